//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"

#include <string>
#include <vector>

namespace RYL {

// Outcome of one HTTP transfer: success flag, status, body and header bytes
// exactly as received, and the transfer library's error text.
class RYCOMMON_API HttpResponse
{
public:
    HttpResponse();
    HttpResponse(const HttpResponse &other);
    HttpResponse(HttpResponse &&other) noexcept;
    HttpResponse &operator=(const HttpResponse &other);
    HttpResponse &operator=(HttpResponse &&other) noexcept;
    ~HttpResponse();

    void setSucceed(bool succeed);
    bool isSucceed() const;

    void setResponseData(const std::vector<char> &data);
    void setResponseData(std::vector<char> &&data);
    // The body vector itself; the client appends to it.
    std::vector<char> *getResponseData();

    void setResponseHeader(const std::vector<char> &header);
    void setResponseHeader(std::vector<char> &&header);
    std::vector<char> *getResponseHeader();

    void setResponseCode(long code);
    long getResponseCode() const;

    void setResponseDataString(const std::string &text);
    void setResponseDataString(std::string &&text);
    const std::string &getResponseDataString() const;

    // Every body byte (zero bytes included) as a string.
    std::string responseDataAsString() const;

    void setErrorBuffer(const std::string &text);
    void setErrorBuffer(std::string &&text);
    const std::string &gerErrorBuffer() const;

    // True only when the request provably never reached the server: no
    // connection to it was made (its name not resolved, the connection
    // refused, timed out or its TLS handshake failed) and no byte of the
    // request went out. False whenever the server may have received it,
    // whatever the outcome.
    void setNeverSent(bool neverSent);
    bool wasNeverSent() const;

private:
    bool succeed;
    std::vector<char> responseData;
    std::vector<char> responseHeader;
    long responseCode;
    std::string responseDataString;
    std::string errorBuffer;
    bool neverSent = false;
};

} // namespace RYL
