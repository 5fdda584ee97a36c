/*
 * Holds what one HTTP transfer is asked to do, from method, URL and body to headers, time-outs and
 * completion callback, and builds the URL from a host and a path. A relative setUrl looks in the
 * settings file beside the program for a host first and falls back on the stored one, so setHost
 * has to come before setUrl to affect the URL. Nothing here locks, so one thread must not change a
 * request while another uses it.
 */
#include "rycommon/HttpRequest.h"

#include "rycommon/HttpResponse.h"
#include "rycommon/IniFile.h"
#include "rycommon/RyCommonConfig.h"
#include "rycommon/UtilsString.h"

namespace RYL {

namespace {
// The school's API host with the fixed scheme and path prefix.
constexpr const char *kBuiltInHost = "https://api.kwo.example/uapi";
// Values longer than the profile reader's buffer come back cut.
constexpr size_t kMaxIniValue = 259;
} // namespace

const char *HttpRequest::builtInHost()
{
    return kBuiltInHost;
}

// No method is chosen yet, so the caller picks one with setRequestType. Unless changed, the
// time-outs are 20 seconds to connect and 40 to read.
HttpRequest::HttpRequest()
    : requestType(HTTP_NONE)
    , host(kBuiltInHost)
    , timeoutForConnect(20)
    , timeoutForRead(40)
{
}

HttpRequest::HttpRequest(const HttpRequest &other) = default;
HttpRequest::HttpRequest(HttpRequest &&other) noexcept = default;
HttpRequest &HttpRequest::operator=(const HttpRequest &other) = default;
HttpRequest &HttpRequest::operator=(HttpRequest &&other) noexcept = default;
HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestType(HTTP_METHOD_TYPE type)
{
    requestType = type;
}
HTTP_METHOD_TYPE HttpRequest::getRequestType() const
{
    return requestType;
}

// A whole URL is stored as given and leaves the host alone. Otherwise the path is appended with no
// separator added, so it has to bring its own leading slash: host "h/api" with "/login" gives
// "h/api/login".
void HttpRequest::setUrl(const std::string &pathOrUrl, bool wholeUrl)
{
    if (wholeUrl) {
        url = pathOrUrl;
        return;
    }
    const std::string configured = getHostFromIni();
    // A configured host replaces the stored one, even one given to setHost, and stays for later
    // calls should the file stop naming one.
    if (!configured.empty())
        host = configured;
    url = host + pathOrUrl;
}

void HttpRequest::setUrl(std::string &&pathOrUrl, bool wholeUrl)
{
    if (wholeUrl) {
        url = std::move(pathOrUrl);
        return;
    }
    // Handed on as a const reference to reach the copying overload; as an rvalue it would call
    // this one again without end.
    setUrl(static_cast<const std::string &>(pathOrUrl), false);
}

void HttpRequest::setUrlIP(const std::string &newUrl)
{
    url = newUrl;
}
const char *HttpRequest::getUrl() const
{
    return url.c_str();
}

void HttpRequest::setRequestData(const char *data, size_t length)
{
    // Null data or a zero length both clear the body, so assign never gets a null pointer.
    if (data == nullptr || length == 0)
        requestData.clear();
    else
        requestData.assign(data, data + length);
}

void HttpRequest::setRequestData(const std::string &data)
{
    requestData.assign(data.begin(), data.end());
}

// An empty body reads as null. The bytes carry no terminating zero of their own, so take the
// length from getRequestDataSize.
const char *HttpRequest::getRequestData() const
{
    return requestData.empty() ? nullptr : requestData.data();
}

size_t HttpRequest::getRequestDataSize() const
{
    return requestData.size();
}

void HttpRequest::setHeaders(const std::vector<std::string> &list)
{
    headers = list;
}
void HttpRequest::setHeaders(std::vector<std::string> &&list)
{
    headers = list;
}
const std::vector<std::string> &HttpRequest::getHeaders() const
{
    return headers;
}

void HttpRequest::setTag(const std::string &value)
{
    tag = value;
}
void HttpRequest::setTag(std::string &&value)
{
    tag = std::move(value);
}
const std::string &HttpRequest::getTag() const
{
    return tag;
}
void HttpRequest::setQueryString(const std::string &value)
{
    queryString = value;
}
void HttpRequest::setQueryString(std::string &&value)
{
    queryString = std::move(value);
}
const std::string &HttpRequest::getQueryString() const
{
    return queryString;
}
void HttpRequest::setHost(const std::string &value)
{
    host = value;
}
void HttpRequest::setHost(std::string &&value)
{
    host = std::move(value);
}
const std::string &HttpRequest::getHost() const
{
    return host;
}
void HttpRequest::setUploadFilePath(const std::string &value)
{
    uploadFilePath = value;
}
void HttpRequest::setUploadFilePath(std::string &&value)
{
    uploadFilePath = std::move(value);
}
const std::string &HttpRequest::getUploadFilePath() const
{
    return uploadFilePath;
}

void HttpRequest::setUserData(std::shared_ptr<void> data)
{
    userData = std::move(data);
}
// The pointer is borrowed: it holds only while this request or another owner keeps the object
// alive.
const void *HttpRequest::getUserData() const
{
    return userData.get();
}

void HttpRequest::setCallback(const std::function<void(HttpResponse)> &value)
{
    callback = value;
}
void HttpRequest::setCallback(std::function<void(HttpResponse)> &&value)
{
    callback = std::move(value);
}
const std::function<void(HttpResponse)> &HttpRequest::getResponseCallback() const
{
    return callback;
}

void HttpRequest::setTimeoutForConnect(int seconds)
{
    timeoutForConnect = seconds;
}
int HttpRequest::getTimeoutForConnect() const
{
    return timeoutForConnect;
}
void HttpRequest::setTimeoutForRead(int seconds)
{
    timeoutForRead = seconds;
}
int HttpRequest::getTimeoutForRead() const
{
    return timeoutForRead;
}
void HttpRequest::setMaxResponseBytes(size_t bytes)
{
    maxResponseBytes = bytes;
}
size_t HttpRequest::getMaxResponseBytes() const
{
    return maxResponseBytes;
}
void HttpRequest::setSentOnce(bool once)
{
    sentOnce = once;
}
bool HttpRequest::isSentOnce() const
{
    return sentOnce;
}

std::string HttpRequest::getHostFromIni()
{
    if (!RyCommonConfig::iniExists())
        return std::string();
    // Read afresh at each call, so an edited host counts from the next relative setUrl on.
    std::string value = ReadIni("Profile", "Host", "", s2ws(RyCommonConfig::iniPath()));
    // One trailing slash goes, since paths bring their own: "h/api/" becomes "h/api".
    if (!value.empty() && value.back() == '/')
        value.pop_back();
    return value;
}

std::string HttpRequest::ReadIni(std::string section, std::string key, std::string defaultValue, std::wstring fileName)
{
    std::string value = IniFile::readValue(ws2s(fileName), section, key, defaultValue);
    // Applies to the default too; a 300-byte value comes back as its first 259 bytes.
    if (value.size() > kMaxIniValue)
        value.resize(kMaxIniValue);
    return value;
}

std::wstring HttpRequest::s2ws(const std::string &text)
{
    return UtilsString::AnsiToUnicode(text);
}

std::string HttpRequest::ws2s(const std::wstring &text)
{
    return UtilsString::UnicodeToAnsi(text);
}

} // namespace RYL
