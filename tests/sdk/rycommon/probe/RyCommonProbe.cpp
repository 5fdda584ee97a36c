// A small program that tests copy into a folder of their own, next to a
// "RyCommon.ini" they write, to see how the library reads its settings.
//
//   rycommon_probe url <path>          the URL of setUrl(path, false), then the host kept
//   rycommon_probe url-twice <path>    setUrl, delete the ini, setUrl again: both URLs
//   rycommon_probe get <url>           a GET: "<succeeded> <status>"
//   rycommon_probe get-body <url>      a GET: "body <succeeded> <body bytes> <error text>"
//   rycommon_probe get-body-rewrite <url> <ini text>
//                                      two such GETs on one client, the ini
//                                      rewritten with <ini text> between them
//   rycommon_probe get-body-rewrite-pool <url> <ini text>
//                                      the same through a pool's workers
//   rycommon_probe server              the address the socket server reports
//   rycommon_probe end-in-completion <slow url> <fast url>
//                                      GETs both on a client that the fast one's
//                                      completion destroys, then returns from
//                                      main: "returning", then "slow <succeeded>"
#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"
#include "rycommon/RyCommonConfig.h"
#include "rycommon/private/SocketServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

namespace {
RYL::HttpRequest getRequest(const std::string &url)
{
    RYL::HttpRequest request;
    request.setRequestType(RYL::HTTP_GET);
    request.setUrl(url, true);
    return request;
}

// A GET of the URL over `client`.
RYL::HttpResponse get(RYL::IHttpClient *client, const std::string &url)
{
    RYL::HttpResponse response;
    client->syncRequest(getRequest(url), &response);
    return response;
}

// A GET of the URL through the workers of `client`, waited for.
RYL::HttpResponse getQueued(RYL::IHttpClient *client, const std::string &url)
{
    std::promise<RYL::HttpResponse> done;
    client->asyncRequest(getRequest(url), [&done](RYL::HttpResponse response) { done.set_value(std::move(response)); });
    return done.get_future().get();
}

// A GET of the URL over a client of its own.
RYL::HttpResponse get(const std::string &url)
{
    RYL::IHttpClient *client = getHttpClient(0);
    RYL::HttpResponse response = get(client, url);
    destroyHttpClient(client);
    return response;
}

void printBody(RYL::HttpResponse &response)
{
    std::printf("body %d %zu %s\n", response.isSucceed() ? 1 : 0, response.getResponseData()->size(),
                response.gerErrorBuffer().c_str());
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    const std::string arg = argc > 2 ? argv[2] : "";
    if (mode == "url") {
        RYL::HttpRequest request;
        request.setUrl(arg, false);
        std::printf("%s\n%s\n", request.getUrl(), request.getHost().c_str());
        return 0;
    }
    if (mode == "url-twice") {
        RYL::HttpRequest request;
        request.setUrl(arg, false);
        std::printf("%s\n", request.getUrl());
        std::remove(RYL::RyCommonConfig::iniPath().c_str());
        request.setUrl(arg, false);
        std::printf("%s\n", request.getUrl());
        return 0;
    }
    if (mode == "get") {
        RYL::HttpResponse response = get(arg);
        std::printf("%d %ld\n", response.isSucceed() ? 1 : 0, response.getResponseCode());
        return 0;
    }
    if (mode == "get-body") {
        RYL::HttpResponse response = get(arg);
        printBody(response);
        return 0;
    }
    if ((mode == "get-body-rewrite" || mode == "get-body-rewrite-pool") && argc > 3) {
        const bool pool = mode == "get-body-rewrite-pool";
        RYL::IHttpClient *client = getHttpClient(pool ? 2 : 0);
        RYL::HttpResponse before = pool ? getQueued(client, arg) : get(client, arg);
        printBody(before);
        std::FILE *ini = std::fopen(RYL::RyCommonConfig::iniPath().c_str(), "w");
        if (ini) {
            std::fputs(argv[3], ini);
            std::fclose(ini);
        }
        RYL::HttpResponse after = pool ? getQueued(client, arg) : get(client, arg);
        printBody(after);
        destroyHttpClient(client);
        return 0;
    }
    if (mode == "end-in-completion" && argc > 3) {
        static std::atomic<bool> destroyed{false};
        static RYL::IHttpClient *client = getHttpClient(2);
        RYL::HttpRequest slow;
        slow.setRequestType(RYL::HTTP_GET);
        slow.setUrl(arg, true);
        client->asyncRequest(slow, [](RYL::HttpResponse response) {
            std::printf("slow %d\n", response.isSucceed() ? 1 : 0);
            std::fflush(stdout);
        });
        RYL::HttpRequest fast;
        fast.setRequestType(RYL::HTTP_GET);
        fast.setUrl(argv[3], true);
        client->asyncRequest(fast, [](RYL::HttpResponse) {
            destroyHttpClient(client);
            destroyed = true;
        });
        while (!destroyed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::printf("returning\n");
        std::fflush(stdout);
        return 0;
    }
    if (mode == "server") {
        SocketServer *server = SocketServer::getInstance();
        server->startCallback = [](const char *ip) { std::printf("ip %s\n", ip); };
        const bool ok = server->startServer(0, true);
        std::printf("started %d\n", ok ? 1 : 0);
        server->destroyInstance();
        return 0;
    }
    return 2;
}
