/*
 * Carries the outcome of one transfer: success flag, status code, raw header and body bytes, a
 * separate text and an error text. The fields are independent, so whoever fills a response sets
 * each one itself; storing body bytes does not change the text that getResponseDataString returns.
 */
#include "rycommon/HttpResponse.h"

namespace RYL {

// Starts as a failure with code -1, which is no HTTP status, so an unfilled response cannot pass
// for an answer.
HttpResponse::HttpResponse()
    : succeed(false)
    , responseCode(-1)
{
}

HttpResponse::HttpResponse(const HttpResponse &other) = default;
HttpResponse::HttpResponse(HttpResponse &&other) noexcept = default;
HttpResponse &HttpResponse::operator=(const HttpResponse &other) = default;
HttpResponse &HttpResponse::operator=(HttpResponse &&other) noexcept = default;
HttpResponse::~HttpResponse() = default;

void HttpResponse::setSucceed(bool value)
{
    succeed = value;
}
bool HttpResponse::isSucceed() const
{
    return succeed;
}

void HttpResponse::setResponseData(const std::vector<char> &data)
{
    responseData = data;
}
void HttpResponse::setResponseData(std::vector<char> &&data)
{
    responseData = std::move(data);
}
// Gives access to the response's own buffer, not a copy: changes through the pointer change the
// response, and the pointer ends with it.
std::vector<char> *HttpResponse::getResponseData()
{
    return &responseData;
}

void HttpResponse::setResponseHeader(const std::vector<char> &header)
{
    responseHeader = header;
}
void HttpResponse::setResponseHeader(std::vector<char> &&header)
{
    responseHeader = std::move(header);
}
std::vector<char> *HttpResponse::getResponseHeader()
{
    return &responseHeader;
}

void HttpResponse::setResponseCode(long code)
{
    responseCode = code;
}
long HttpResponse::getResponseCode() const
{
    return responseCode;
}

void HttpResponse::setResponseDataString(const std::string &text)
{
    responseDataString = text;
}
void HttpResponse::setResponseDataString(std::string &&text)
{
    responseDataString = std::move(text);
}
const std::string &HttpResponse::getResponseDataString() const
{
    return responseDataString;
}

// Builds a new string from the raw body at each call, zero bytes included.
std::string HttpResponse::responseDataAsString() const
{
    return std::string(responseData.begin(), responseData.end());
}

void HttpResponse::setErrorBuffer(const std::string &text)
{
    errorBuffer = text;
}
void HttpResponse::setErrorBuffer(std::string &&text)
{
    errorBuffer = std::move(text);
}
const std::string &HttpResponse::gerErrorBuffer() const
{
    return errorBuffer;
}

void HttpResponse::setNeverSent(bool value)
{
    neverSent = value;
}
bool HttpResponse::wasNeverSent() const
{
    return neverSent;
}

} // namespace RYL
