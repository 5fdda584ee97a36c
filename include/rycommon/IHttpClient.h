//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/RyCommonExport.h"

#include <functional>
#include <string>
#include <vector>

namespace RYL {

// The SDK's HTTP client: GET and POST over libcurl, on the caller's thread
// (syncRequest) or on a pool of worker threads (asyncRequest). TLS peer and
// host are always verified: against the CA bundle set with setCaFile, else
// the [Http] CaFile setting of "RyCommon.ini", else the system's CA store.
//
// Created by getHttpClient and ended only by destroyHttpClient.
class RYCOMMON_API IHttpClient
{
public:
    // An empty name stores "cookieFile.txt"; before any call no cookie file
    // is used.
    virtual void setCookieFile(const std::string &fileName) = 0;
    virtual const std::string &getCookieFile() = 0;
    virtual void setCaFile(std::string &&path) = 0;
    virtual void setCaFile(const std::string &path) = 0;
    virtual const std::string &getCaFile() = 0;
    // Always 0.
    virtual int getReservedValue() = 0;
    // Queues the request; the completion runs once on a worker thread when
    // the transfer ends. Requests other than GET and POST, requests queued
    // after the client began to stop and empty completions call nothing.
    virtual void asyncRequest(const HttpRequest &request, const std::function<void(HttpResponse)> &completion) = 0;
    // 1: hand the resolve list to every transfer; other values: don't.
    virtual void setUseResolveList(int use) = 0;
    // Entries "host:port:address" ("-host:port" removes one).
    virtual void setResolveList(const std::vector<std::string> &entries) = 0;
    // Performs the request on the calling thread; the body and header bytes
    // are appended to those already in `response`.
    virtual void syncRequest(const HttpRequest &request, HttpResponse *response) = 0;
    // Ends every request queued or under way at the time of the call: each
    // transfer under way is aborted (within about a second) and each queued
    // request is not performed; their completions run as usual, with a failed
    // response. Requests queued later are not affected.
    virtual void cancelRequests() = 0;

protected:
    ~IHttpClient() = default;
};

} // namespace RYL

// A new client whose pool runs `threadCount` workers (negative counts as 0;
// with 0 asynchronous requests are queued but never run).
RYCOMMON_API RYL::IHttpClient *getHttpClient(int threadCount);
// Refuses new requests, performs every queued request and calls its
// completion, joins the workers and frees the client. Null is ignored.
// Called from one of the client's own completions, it returns at once and
// the client is freed on a thread of the library's once that completion has
// returned; the process's exit waits for that end, queued requests included.
RYCOMMON_API void destroyHttpClient(RYL::IHttpClient *client);
