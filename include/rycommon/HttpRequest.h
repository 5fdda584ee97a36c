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

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RYL {

class HttpResponse;

// Methods the HTTP client performs. A new request holds 4, which the client
// never performs.
enum HTTP_METHOD_TYPE : int {
    HTTP_GET = 0,
    HTTP_POST = 1,
    HTTP_NONE = 4,
};

// One HTTP request of the SDK: method, URL, body, extra header lines,
// time-outs and opaque caller data.
class RYCOMMON_API HttpRequest
{
public:
    HttpRequest();
    HttpRequest(const HttpRequest &other);
    HttpRequest(HttpRequest &&other) noexcept;
    HttpRequest &operator=(const HttpRequest &other);
    HttpRequest &operator=(HttpRequest &&other) noexcept;
    ~HttpRequest();

    void setRequestType(HTTP_METHOD_TYPE type);
    HTTP_METHOD_TYPE getRequestType() const;

    // With wholeUrl false the URL is the API base (configured or built-in)
    // followed directly by the path; with true the argument is the URL.
    void setUrl(const std::string &pathOrUrl, bool wholeUrl);
    void setUrl(std::string &&pathOrUrl, bool wholeUrl);
    // Stores the URL as it is (used after the host name was replaced by an IP).
    void setUrlIP(const std::string &url);
    const char *getUrl() const;

    void setRequestData(const char *data, size_t length);
    void setRequestData(const std::string &data);
    // First body byte, or nullptr when the body is empty.
    const char *getRequestData() const;
    size_t getRequestDataSize() const;

    // Extra header lines, each "Name: value".
    void setHeaders(const std::vector<std::string> &headers);
    void setHeaders(std::vector<std::string> &&headers);
    const std::vector<std::string> &getHeaders() const;

    void setTag(const std::string &tag);
    void setTag(std::string &&tag);
    const std::string &getTag() const;
    void setQueryString(const std::string &query);
    void setQueryString(std::string &&query);
    const std::string &getQueryString() const;
    void setHost(const std::string &host);
    void setHost(std::string &&host);
    const std::string &getHost() const;
    void setUploadFilePath(const std::string &path);
    void setUploadFilePath(std::string &&path);
    const std::string &getUploadFilePath() const;

    void setUserData(std::shared_ptr<void> data);
    const void *getUserData() const;

    void setCallback(const std::function<void(HttpResponse)> &callback);
    void setCallback(std::function<void(HttpResponse)> &&callback);
    const std::function<void(HttpResponse)> &getResponseCallback() const;

    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;
    // Largest body (after decoding) kept of the response; a larger one fails
    // the request. 0: the client's own bound.
    void setMaxResponseBytes(size_t bytes);
    size_t getMaxResponseBytes() const;
    // A GET that changes something on the server is sent once, over a
    // connection of its own closed after it, as every POST is: libcurl sends
    // a request again when a kept connection gives back nothing or only part
    // of an answer, and the server may have acted on it. False (a read that
    // may be sent again) for a new request.
    void setSentOnce(bool once);
    bool isSentOnce() const;

    // [Profile] Host of "RyCommon.ini" beside the program without one
    // trailing "/", or "" when the file is missing.
    std::string getHostFromIni();
    // One value of an ini file (values are cut to 259 characters).
    std::string ReadIni(std::string section, std::string key, std::string defaultValue, std::wstring fileName);

    // The built-in API base URL.
    static const char *builtInHost();

private:
    static std::wstring s2ws(const std::string &text);
    static std::string ws2s(const std::wstring &text);

    HTTP_METHOD_TYPE requestType;
    std::string url;
    std::vector<char> requestData;
    std::string tag;
    std::string queryString;
    std::string host;
    std::shared_ptr<void> userData;
    std::function<void(HttpResponse)> callback;
    std::vector<std::string> headers;
    std::string uploadFilePath;
    int timeoutForConnect;
    int timeoutForRead;
    size_t maxResponseBytes = 0;
    bool sentOnce = false;
};

} // namespace RYL
