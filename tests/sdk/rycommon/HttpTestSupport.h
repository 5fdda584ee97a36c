#pragma once

#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"

#include "WaitFor.h"

#include <json/json.h>

#include <chrono>
#include <string>
#include <thread>

namespace rycommontest {

inline Json::Value parse(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

inline RYL::HttpRequest request(RYL::HTTP_METHOD_TYPE type, const std::string &url)
{
    RYL::HttpRequest r;
    r.setRequestType(type);
    r.setUrl(url, true);
    // A TLS handshake that loads the system's store takes seconds in the
    // sanitizers' builds on a busy machine.
    r.setTimeoutForConnect(testsupport::scaledMs(5000) / 1000);
    r.setTimeoutForRead(testsupport::scaledMs(10000) / 1000);
    return r;
}

inline std::string headerText(RYL::HttpResponse &response)
{
    return std::string(response.getResponseHeader()->begin(), response.getResponseHeader()->end());
}

// Owns a client for one test.
struct ClientHolder
{
    explicit ClientHolder(int threads)
        : client(getHttpClient(threads))
    {
    }
    ~ClientHolder() { destroyHttpClient(client); }
    RYL::IHttpClient *operator->() const { return client; }
    RYL::IHttpClient *client;
};

} // namespace rycommontest
