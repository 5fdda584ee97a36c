// The HTTP client against the local school server.
#include "HttpTestSupport.h"

#include "rycommon/private/HttpCookie.h"

#include "ChildProcess.h"
#include "DeviceUserAgent.h"
#include "RefusedPort.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

using namespace rycommontest;
using RYL::HTTP_GET;
using RYL::HTTP_POST;
using RYL::HttpResponse;
using testsupport::deviceUserAgent;

namespace {

// Shares one server and one folder of files among the tests of the suite, because they are created
// once in SetUpTestSuite. Each test gets its own client and starts with the routes reset and the
// request record emptied, so the counts it checks come from its own traffic.
class RyCommonHttpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        files = new testsupport::TempDir();
        // The length is given because the text holds zero bytes: without it the string would end
        // after "head". The 16 bytes are 4 letters, 2 zeros, 3 letters, 1 zero, 4 letters, 0xFF
        // and a last zero.
        std::string withNul("head\0\0mid\0tail\xFF\x00", 16);
        // Adds 2000 bytes with a zero at each multiple of 7 and otherwise the low byte of the
        // index: 7 gives 0, 8 gives 8 and 300 gives 44. The file is 2016 bytes long in the end.
        for (int i = 0; i < 2000; ++i)
            withNul.push_back(static_cast<char>(i % 7 == 0 ? 0 : i % 256));
        files->write("nul.bin", withNul);
        testsupport::SchoolSim::Options options;
        options.filesDir = files->path();
        sim = new testsupport::SchoolSim(options);
    }

    static void TearDownTestSuite()
    {
        // The server was given the folder to serve files from, so it goes first.
        delete sim;
        delete files;
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a server that did not start is
        // reported once and not as a string of failed requests.
        ASSERT_TRUE(sim->ok());
        sim->resetRoutes();
        sim->clearRequests();
    }

    Json::Value recorded(const std::string &path) { return parse(sim->requests(path)); }

    // The response of one request through asyncRequest.
    static HttpResponse sendAsync(RYL::IHttpClient *client, const RYL::HttpRequest &r)
    {
        // The flag is set after the response has been moved into place, and being atomic it also
        // publishes that write: once the waiting thread sees true, the result is complete. Setting
        // it first would let the caller read a half-written response.
        std::atomic<bool> done{false};
        HttpResponse result;
        client->asyncRequest(r, [&](HttpResponse response) {
            result = std::move(response);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done.load(); }, 20000));
        return result;
    }

    static testsupport::TempDir *files;
    static testsupport::SchoolSim *sim;
    ClientHolder client{2};
};

testsupport::TempDir *RyCommonHttpClientTest::files = nullptr;
testsupport::SchoolSim *RyCommonHttpClientTest::sim = nullptr;

TEST_F(RyCommonHttpClientTest, GetSucceedsWithBodyAndHeaders)
{
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/json","json":{"a":1,"b":"x"}})"));
    HttpResponse response;
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/json")), &response);
    EXPECT_TRUE(response.isSucceed());
    EXPECT_EQ(response.getResponseCode(), 200);
    EXPECT_EQ(response.responseDataAsString(), R"({"a":1,"b":"x"})");
    // Searching backwards from position 0 can match at the very start only, so this checks that
    // the headers begin with the status line.
    EXPECT_EQ(headerText(response).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(headerText(response).find("application/json"), std::string::npos);
    EXPECT_TRUE(response.gerErrorBuffer().empty());
}

TEST_F(RyCommonHttpClientTest, PostSendsBodyHeadersAndUserAgent)
{
    RYL::HttpRequest post = request(HTTP_POST, sim->url("/echo"));
    const std::string body = R"({"roomId":12,"text":"中文"})";
    post.setRequestData(body);
    post.setHeaders({"Content-Type: application/json", "X-Test: yes"});
    HttpResponse response;
    client->syncRequest(post, &response);
    ASSERT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    const Json::Value data = parse(response.responseDataAsString())["data"];
    EXPECT_EQ(data["method"].asString(), "POST");
    EXPECT_EQ(data["body"]["text"].asString(), "中文");
    EXPECT_EQ(data["headers"]["x-test"].asString(), "yes");
    EXPECT_EQ(data["headers"]["content-type"].asString(), "application/json");

    // The echo shows the body as parsed JSON; the server's own record holds the raw text, so the
    // comparison below also catches a changed byte or a lost part of the non-ASCII characters.
    const Json::Value seen = recorded("/echo");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["headers"]["user-agent"].asString(), deviceUserAgent());
    EXPECT_EQ(seen[0]["body"].asString(), body);
}

TEST_F(RyCommonHttpClientTest, PostWithEmptyBody)
{
    HttpResponse response;
    client->syncRequest(request(HTTP_POST, sim->url("/echo")), &response);
    ASSERT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    const Json::Value seen = recorded("/echo");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"].asString(), "POST");
    EXPECT_EQ(seen[0]["body"].asString(), "");
    // A POST without data must still announce its length as zero, instead of leaving the server to
    // wait for a body.
    EXPECT_EQ(seen[0]["headers"]["content-length"].asString(), "0");
}

TEST_F(RyCommonHttpClientTest, NotFoundKeepsBodyWithoutErrorText)
{
    HttpResponse response;
    testing::internal::CaptureStderr();
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/nowhere")), &response);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(response.isSucceed());
    EXPECT_EQ(response.getResponseCode(), 404);
    EXPECT_EQ(parse(response.responseDataAsString())["message"].asString(), "no route");
    // An error status is not a transfer error: the exchange itself worked, so the code and the
    // body are kept and the error text stays empty. Callers have to look at the response code to
    // tell the two apart.
    EXPECT_TRUE(response.gerErrorBuffer().empty());
    // The message names libcurl's result, which is "No error" here because the failure comes from
    // the 404 alone.
    EXPECT_NE(err.find("curl_easy_perform() failed: No error\n"), std::string::npos) << err;
}

TEST_F(RyCommonHttpClientTest, GetFollowsRedirectPostDoesNot)
{
    // The "*" lets the same route answer GET and POST, so the different outcomes below come from
    // the client and not from the server.
    ASSERT_TRUE(sim->addRoute(R"({"method":"*","path":"/ryc/old","status":302,
                                 "headers":{"Location":"/ryc/new"},"body":"moved"})"));
    ASSERT_TRUE(sim->addRoute(R"({"method":"*","path":"/ryc/new","json":{"here":true}})"));

    HttpResponse got;
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/old")), &got);
    EXPECT_TRUE(got.isSucceed());
    EXPECT_EQ(got.getResponseCode(), 200);
    EXPECT_EQ(got.responseDataAsString(), R"({"here":true})");
    // Header lines of both responses, in order.
    const std::string headers = headerText(got);
    const auto first = headers.find("HTTP/1.1 302");
    const auto second = headers.find("HTTP/1.1 200");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    // The header text gathers each hop, so after a redirect its first status line is not the final
    // one; getResponseCode() gives the last.
    EXPECT_LT(first, second);

    HttpResponse posted;
    RYL::HttpRequest post = request(HTTP_POST, sim->url("/ryc/old"));
    post.setRequestData("x=1");
    // The 302 counts as a failure and may print a message; it is captured to keep it out of the
    // test output and then thrown away.
    testing::internal::CaptureStderr();
    client->syncRequest(post, &posted);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(posted.isSucceed());
    EXPECT_EQ(posted.getResponseCode(), 302);
    EXPECT_EQ(posted.responseDataAsString(), "moved");
    EXPECT_EQ(recorded("/ryc/new").size(), 1u); // only the GET went on
}

TEST_F(RyCommonHttpClientTest, BodyWithZeroBytesArrivesExactly)
{
    const std::string expected = testsupport::readFile(files->file("nul.bin"));
    ASSERT_GT(expected.size(), 2000u);
    HttpResponse response;
    client->syncRequest(request(HTTP_GET, sim->url("/files/nul.bin")), &response);
    ASSERT_TRUE(response.isSucceed());
    EXPECT_EQ(response.getResponseData()->size(), expected.size());
    // Compared as a plain condition, so that a mismatch does not print two kilobytes of binary
    // data.
    EXPECT_TRUE(response.responseDataAsString() == expected);
}

TEST_F(RyCommonHttpClientTest, SyncRequestAppendsToAFilledResponse)
{
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/text","body":"second"})"));
    HttpResponse response;
    // The body already in the response is kept and the new one is added after it, so a caller who
    // uses a response object twice has to empty it in between.
    response.setResponseData(std::vector<char>{'f', 'i', 'r', 's', 't'});
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/text")), &response);
    EXPECT_EQ(response.responseDataAsString(), "firstsecond");
}

TEST_F(RyCommonHttpClientTest, UnknownMethodSendsNothing)
{
    RYL::HttpRequest none = request(RYL::HTTP_NONE, sim->url("/echo"));
    HttpResponse response;
    // An arbitrary mark: still finding 77 afterwards shows that the response was not touched at
    // all.
    response.setResponseCode(77);
    client->syncRequest(none, &response);
    EXPECT_EQ(response.getResponseCode(), 77);
    // The two callbacks add different amounts, so the sum tells which of them ran: 10 means the
    // GET alone, 11 would mean that the request without a method was answered too.
    std::atomic<int> calls{0};
    client->asyncRequest(none, [&calls](HttpResponse) { ++calls; });
    client->asyncRequest(request(HTTP_GET, sim->url("/ping")), [&calls](HttpResponse) { calls += 10; });
    ASSERT_TRUE(waitFor([&] { return calls >= 10; }));
    // Gives a late callback the time to arrive before the sum is checked for being exactly 10.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(recorded("/echo").size(), 0u);
}

TEST_F(RyCommonHttpClientTest, TransferFailuresCarryTheLibraryText)
{
    // Nothing listens on this port.
    const int port = testsupport::freeLoopbackPort();
    HttpResponse refused;
    client->syncRequest(request(HTTP_GET, "http://127.0.0.1:" + std::to_string(port) + "/x"), &refused);
    EXPECT_FALSE(refused.isSucceed());
    // Without any HTTP answer the code is -1, which no status can be, and the reason is found in
    // the error text.
    EXPECT_EQ(refused.getResponseCode(), -1);
    EXPECT_FALSE(refused.gerErrorBuffer().empty());

    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/slow","delayMs":3000,"body":"late"})"));
    RYL::HttpRequest slow = request(HTTP_GET, sim->url("/ryc/slow"));
    // The limit runs out well before the 3000 ms delay of the route, so no part of the answer
    // arrives in time.
    slow.setTimeoutForRead(1);
    HttpResponse timedOut;
    client->syncRequest(slow, &timedOut);
    EXPECT_FALSE(timedOut.isSucceed());
    EXPECT_EQ(timedOut.getResponseCode(), -1);
    EXPECT_NE(timedOut.gerErrorBuffer().find("timed out"), std::string::npos) << timedOut.gerErrorBuffer();
}

// Only a transfer that made no connection, so that no byte of its request
// went out, is told as never sent: whatever happened once the server could
// read it (an error status, a reset, an answer cut short or late, a redirect
// to nowhere) may have acted on it.
TEST_F(RyCommonHttpClientTest, OnlyATransferWithoutAConnectionIsToldNeverSent)
{
    testsupport::RefusedPort refusedPort;
    ASSERT_NE(refusedPort.number(), 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusedPort.number()) + "/x";
    // One call adds a whole list of routes. The raw string is interrupted to put the refused
    // address into the Location header of the last one. The "cut" route promises ten bytes and
    // closes after four.
    ASSERT_TRUE(sim->addRoute(R"({"routes": [
        {"path": "/ryc/ok", "body": "fine"},
        {"path": "/ryc/500", "status": 500, "body": "x"},
        {"path": "/ryc/reset", "reset": true},
        {"path": "/ryc/cut", "body": "0123456789", "closeAfterBytes": 4},
        {"path": "/ryc/late", "delayMs": 3000, "body": "late"},
        {"path": "/ryc/away", "status": 302, "headers": {"Location": ")"
                              + refused + R"("}}]})"));
    // The first two cases never reach a server, one for want of a listener and one for want of an
    // address. The last case also ends at a refused port, but its first request had already been
    // answered with the redirect, so it must not be told as never sent.
    const struct
    {
        const char *name;
        std::string url;
        bool neverSent;
    } cases[] = {
        {"refused", refused, true},
        {"name not found", "http://nowhere.ryc.invalid:" + std::to_string(sim->port()) + "/x", true},
        {"answered", sim->url("/ryc/ok"), false},
        {"error status", sim->url("/ryc/500"), false},
        {"reset", sim->url("/ryc/reset"), false},
        {"cut part-way", sim->url("/ryc/cut"), false},
        {"late", sim->url("/ryc/late"), false},
        {"redirected to a refused port", sim->url("/ryc/away"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RYL::HttpRequest r = request(HTTP_GET, c.url);
        r.setSentOnce(true);
        // Bounds the "late" case, whose answer takes 3000 ms; the other cases are not expected to
        // need the limit.
        r.setTimeoutForRead(1);
        testing::internal::CaptureStderr();
        const HttpResponse response = sendAsync(client.client, r);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(response.wasNeverSent(), c.neverSent) << response.gerErrorBuffer();
    }
}

TEST_F(RyCommonHttpClientTest, ResolveListIsUsedOnlyWhenSwitchedOn)
{
    const std::string host = "school.ryc.invalid";
    const std::string url = "http://" + host + ":" + std::to_string(sim->port()) + "/ping";
    // The entry has libcurl's form of host, port and address. A name ending in ".invalid" is
    // reserved and has no address in the DNS, so a request can succeed only by way of this list.
    client->setResolveList({host + ":" + std::to_string(sim->port()) + ":127.0.0.1"});

    // In this switch 1 means on and 2 means off. The list stays set throughout, so the switch
    // alone makes the difference between the two requests.
    client->setUseResolveList(2);
    HttpResponse off;
    client->syncRequest(request(HTTP_GET, url), &off);
    EXPECT_FALSE(off.isSucceed());
    EXPECT_EQ(off.getResponseCode(), -1);

    client->setUseResolveList(1);
    HttpResponse on;
    client->syncRequest(request(HTTP_GET, url), &on);
    EXPECT_TRUE(on.isSucceed()) << on.gerErrorBuffer();
    // The list changes where the connection goes, not what is asked for: the server still sees the
    // host name.
    EXPECT_EQ(recorded("/ping")[0]["headers"]["host"].asString(), host + ":" + std::to_string(sim->port()));
}

TEST_F(RyCommonHttpClientTest, CookieFileWrittenByCurlReadsBack)
{
    testsupport::TempDir dir;
    EXPECT_EQ(client->getCookieFile(), ""); // no cookie handling before a call
    client->setCookieFile(dir.file("cookies.txt"));
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/login",
                                 "headers":{"Set-Cookie":"sid=abc123; Path=/; HttpOnly"},"body":"ok"})"));
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/pref",
                                 "headers":{"Set-Cookie":"lang=zh; Path=/ryc"},"body":"ok"})"));
    HttpResponse a, b, c;
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/login")), &a);
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/pref")), &b);
    ASSERT_TRUE(a.isSucceed() && b.isSucceed());
    // The next transfer reads the file and sends both cookies back.
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/pref")), &c);
    // Index 1 is the second request for this path; the first one, at index 0, is what made the
    // server set the cookie.
    const std::string sent = recorded("/ryc/pref")[1]["headers"]["cookie"].asString();
    EXPECT_NE(sent.find("sid=abc123"), std::string::npos) << sent;
    EXPECT_NE(sent.find("lang=zh"), std::string::npos) << sent;

    const std::string written = testsupport::readFile(dir.file("cookies.txt"));
    // In the cookie file libcurl marks an HttpOnly cookie with this prefix on the domain. A reader
    // that took each line starting with "#" for a comment would lose the cookie, so the checks
    // below expect two cookies and a domain without the prefix.
    EXPECT_NE(written.find("#HttpOnly_127.0.0.1"), std::string::npos) << written;
    RYL::HttpCookie cookies(dir.file("cookies.txt"));
    cookies.readFile();
    ASSERT_EQ(cookies.getCookies()->size(), 2u) << written;
    const RYL::CookieInfo *sid = nullptr;
    for (const auto &cookie : *cookies.getCookies())
        if (cookie.name == "sid")
            sid = &cookie;
    ASSERT_NE(sid, nullptr);
    EXPECT_EQ(sid->domain, "127.0.0.1");
    EXPECT_EQ(sid->value, "abc123");
    EXPECT_EQ(sid->path, "/");
    EXPECT_FALSE(sid->secure);
    ASSERT_NE(cookies.getMatchCookie(sim->url("/any")), nullptr);

    // Written back by the cookie class, the file is read by curl again.
    RYL::CookieInfo added = *sid;
    added.domain = "127.0.0.1";
    added.name = "extra";
    added.value = "v";
    // Remembered before the update, as the test does not assume which of the two cookies the file
    // lists first.
    const std::string replaced = cookies.getCookies()->front().name;
    cookies.updateOrAddCookie(added); // same domain: replaces the first cookie
    ASSERT_EQ(cookies.getCookies()->size(), 2u);
    EXPECT_EQ(cookies.getCookies()->front().name, "extra");
    cookies.writeFile();
    HttpResponse d;
    client->syncRequest(request(HTTP_GET, sim->url("/ryc/pref")), &d);
    // Index 2 is the third request for this path, made after the file was rewritten. It must carry
    // the new cookie and the untouched one, but not the one that was replaced.
    const std::string resent = recorded("/ryc/pref")[2]["headers"]["cookie"].asString();
    EXPECT_NE(resent.find("extra=v"), std::string::npos) << resent;
    EXPECT_EQ(resent.find(replaced + "="), std::string::npos) << resent;
    EXPECT_NE(resent.find(cookies.getCookies()->back().name + "="), std::string::npos) << resent;

    client->setCookieFile("");
    EXPECT_EQ(client->getCookieFile(), "cookieFile.txt");
}

// A worker runs its transfers one after the other on one libcurl handle:
// nothing one transfer was given (method, body, headers, redirects, cookies
// the file no longer holds) reaches the next one.
TEST_F(RyCommonHttpClientTest, AWorkerTransferKeepsNothingOfTheOneBefore)
{
    ASSERT_TRUE(sim->addRoute(R"({"method":"*","path":"/ryc/old","status":302,
                                 "headers":{"Location":"/ryc/new"},"body":"moved"})"));
    ASSERT_TRUE(sim->addRoute(R"({"method":"*","path":"/ryc/new","json":{"here":true}})"));
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/login",
                                 "headers":{"Set-Cookie":"sid=abc123; Path=/"},"body":"ok"})"));
    // With a single worker both requests of a case must run on the same handle; with more, the
    // second might get a fresh one and the test would pass without showing anything.
    ClientHolder one(1);
    auto send = [&](const RYL::HttpRequest &r) { return sendAsync(one.client, r); };
    // Takes the request by value and returns the changed copy, so a case can be written as one
    // expression.
    auto withBody = [](RYL::HttpRequest r, const std::string &body, std::vector<std::string> headers) {
        r.setRequestData(body);
        r.setHeaders(headers);
        return r;
    };
    const std::string echo = sim->url("/echo");
    const std::string json = R"({"a":1})";
    struct Case
    {
        const char *name;
        RYL::HttpRequest first;
        RYL::HttpRequest second;
        const char *path;          // where the second one arrives
        const char *method;        // of the second one
        long code;                 // its answer
        const char *contentLength; // "" for none
        const char *body;          // as the server saw it
        const char *other;         // its X-Other header, "" for none
    };
    // Each pair sets something in the first transfer that would be visible in the second if it
    // stayed: a 3000-byte body before a 3-byte one would show in the length, a followed redirect
    // before a POST would turn its 302 into a 200.
    const std::vector<Case> cases = {
        {"POST with body and headers, then GET",
         withBody(request(HTTP_POST, echo), json, {"Content-Type: application/json", "X-Test: yes"}),
         request(HTTP_GET, echo), "/echo", "GET", 200, "", "", ""},
        {"GET with headers, then GET", withBody(request(HTTP_GET, echo), "", {"X-Test: yes"}), request(HTTP_GET, echo),
         "/echo", "GET", 200, "", "", ""},
        {"GET with headers, then GET with other headers", withBody(request(HTTP_GET, echo), "", {"X-Test: yes"}),
         withBody(request(HTTP_GET, echo), "", {"X-Other: 2"}), "/echo", "GET", 200, "", "", "2"},
        {"POST with body and headers, then POST without",
         withBody(request(HTTP_POST, echo), json, {"Content-Type: application/json", "X-Test: yes"}),
         request(HTTP_POST, echo), "/echo", "POST", 200, "0", "", ""},
        {"POST with a long body, then POST with a short one",
         withBody(request(HTTP_POST, echo), std::string(3000, 'x'), {"X-Test: yes"}),
         withBody(request(HTTP_POST, echo), "b=2", {"X-Other: 2"}), "/echo", "POST", 200, "3", "b=2", "2"},
        {"GET that follows a redirect, then POST", request(HTTP_GET, sim->url("/ryc/old")),
         request(HTTP_POST, sim->url("/ryc/old")), "/ryc/old", "POST", 302, "0", "", ""},
        {"POST, then GET that follows a redirect", withBody(request(HTTP_POST, echo), json, {}),
         request(HTTP_GET, sim->url("/ryc/old")), "/ryc/new", "GET", 200, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim->clearRequests();
        const HttpResponse first = send(c.first);
        EXPECT_TRUE(first.isSucceed()) << first.gerErrorBuffer();
        testing::internal::CaptureStderr();
        const HttpResponse second = send(c.second);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(second.getResponseCode(), c.code) << second.gerErrorBuffer();
        const Json::Value seen = recorded(c.path);
        ASSERT_FALSE(seen.empty());
        // Both transfers may arrive at the same path, so the last record is the one that belongs
        // to the second.
        const Json::Value &last = seen[seen.size() - 1];
        EXPECT_EQ(last["method"].asString(), c.method);
        EXPECT_EQ(last["body"].asString(), c.body);
        // A missing header reads as an empty string here, because a null JSON value converts to
        // one; that is why the table uses "" for none.
        EXPECT_EQ(last["headers"]["content-length"].asString(), c.contentLength);
        EXPECT_FALSE(last["headers"].isMember("x-test"));
        EXPECT_EQ(last["headers"]["x-other"].asString(), c.other);
        // Not compared with an empty string, since libcurl adds a form content type of its own to
        // a POST with a body.
        EXPECT_NE(last["headers"]["content-type"].asString(), "application/json");
        EXPECT_EQ(last["headers"]["user-agent"].asString(), deviceUserAgent());
        // Only a GET goes on to where a redirect points.
        EXPECT_EQ(recorded("/ryc/new").size(), std::string(c.path) == "/ryc/new" || c.code == 302 ? 1u : 0u);
    }

    // A cookie the file no longer holds is not sent again.
    testsupport::TempDir dir;
    one->setCookieFile(dir.file("cookies.txt"));
    sim->clearRequests();
    ASSERT_TRUE(send(request(HTTP_GET, sim->url("/ryc/login"))).isSucceed());
    ASSERT_TRUE(send(request(HTTP_GET, echo)).isSucceed());
    // Leaves a valid file with no cookies in it. The worker's handle may still hold the cookie in
    // memory, so the next request tells whether the file or that memory decides what is sent.
    dir.write("cookies.txt", "# Netscape HTTP Cookie File\n");
    ASSERT_TRUE(send(request(HTTP_GET, echo)).isSucceed());
    const Json::Value seen = recorded("/echo");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["headers"]["cookie"].asString(), "sid=abc123");
    EXPECT_FALSE(seen[1]["headers"].isMember("cookie")) << seen[1]["headers"]["cookie"].asString();
}

// What bounds one transfer of a worker (its time-outs, the size of its
// response, a cancel) bounds that transfer only.
TEST_F(RyCommonHttpClientTest, AWorkerTransferKeepsNoBoundOfTheOneBefore)
{
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/slow","delayMs":1500,"body":"late"})"));
    // The text of 16 bytes is repeated 64 times, which makes 1024 bytes: well over the bound of
    // 100 given to the first transfer and fine for the second, which has none.
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/big","body":"0123456789abcdef","repeat":64})"));
    std::string big;
    for (int i = 0; i < 64; ++i)
        big += "0123456789abcdef";
    RYL::HttpRequest shortTimeOut = request(HTTP_GET, sim->url("/ping"));
    // The later slow answer takes 1500 ms, so a limit of 1 carried over from this request would
    // make it fail.
    shortTimeOut.setTimeoutForRead(1);
    shortTimeOut.setTimeoutForConnect(1);
    RYL::HttpRequest bounded = request(HTTP_GET, sim->url("/ryc/big"));
    bounded.setMaxResponseBytes(100);
    struct Case
    {
        const char *name;
        RYL::HttpRequest first;
        bool cancelFirst;       // once the server has it
        const char *firstError; // part of its error text, "" when it succeeds
        RYL::HttpRequest second;
        std::string body; // of the second one's answer
    };
    const std::vector<Case> cases = {
        {"a short time-out, then a slow answer", shortTimeOut, false, "", request(HTTP_GET, sim->url("/ryc/slow")),
         "late"},
        {"a bound on the response, then a larger one", bounded, false, "larger than 100 bytes",
         request(HTTP_GET, sim->url("/ryc/big")), big},
        {"a cancelled transfer, then another", request(HTTP_GET, sim->url("/ryc/slow")), true, "request cancelled",
         request(HTTP_GET, sim->url("/ryc/big")), big},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client for each case, so that a leftover can come only from the first transfer
        // of the same case.
        ClientHolder one(1);
        sim->clearRequests();
        std::atomic<bool> done{false};
        HttpResponse first;
        // Written out instead of using sendAsync, which would not return before the answer and so
        // leave no moment for the cancel.
        one->asyncRequest(c.first, [&](HttpResponse response) {
            first = std::move(response);
            done = true;
        });
        if (c.cancelFirst) {
            // Cancelling only after the server has recorded the request makes sure that a running
            // transfer is stopped, and not one still waiting in the queue. The route's delay keeps
            // it open meanwhile.
            ASSERT_TRUE(waitFor([&] { return recorded("/ryc/slow").size() == 1; }));
            one->cancelRequests();
        }
        ASSERT_TRUE(waitFor([&] { return done.load(); }, 20000));
        // An empty expected text stands for success. The search below then matches trivially, as
        // an empty text is found in any string.
        EXPECT_EQ(first.isSucceed(), *c.firstError == '\0') << first.gerErrorBuffer();
        EXPECT_NE(first.gerErrorBuffer().find(c.firstError), std::string::npos) << first.gerErrorBuffer();
        const HttpResponse second = sendAsync(one.client, c.second);
        EXPECT_TRUE(second.isSucceed()) << second.gerErrorBuffer();
        EXPECT_EQ(second.responseDataAsString(), c.body);
    }
}

// Replies on different workers that set cookies at the same time: every
// cookie is kept, sent on the next request and written to a file of the
// user's own.
TEST_F(RyCommonHttpClientTest, ConcurrentRepliesKeepEveryCookie)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("cookies.txt");
    const int count = 8;
    // As many workers as requests, and each answer is held back for 300 ms, so the replies come in
    // close together and their cookie updates compete for the same file.
    ClientHolder workers(count);
    workers->setCookieFile(file);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // For 3 this gives the path "/ryc/c3" and the cookie "k3=v3", valid for all paths, so that
        // one later request can carry the whole set.
        ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/ryc/c)" + n
                                  + R"(","delayMs":300,)"
                                    R"("headers":{"Set-Cookie":"k)"
                                  + n + "=v" + n + R"(; Path=/"},"body":"ok"})"));
    }
    std::atomic<int> done{0};
    // A success adds 1 and a failure 100. Eight successes give exactly 8, while a single failure,
    // such as 7 + 100 = 107, ends the wait and then fails the comparison.
    for (int i = 0; i < count; ++i)
        workers->asyncRequest(request(HTTP_GET, sim->url("/ryc/c" + std::to_string(i))),
                              [&](HttpResponse response) { done += response.isSucceed() ? 1 : 100; });
    ASSERT_TRUE(waitFor([&] { return done >= count; }));
    ASSERT_EQ(done, count);

    HttpResponse next;
    workers->syncRequest(request(HTTP_GET, sim->url("/ryc/c0")), &next);
    const Json::Value sent = recorded("/ryc/c0");
    // The first record is from the concurrent round, the second from the request just made, whose
    // header is examined.
    ASSERT_EQ(sent.size(), 2u);
    const std::string header = sent[1]["headers"]["cookie"].asString();
    const std::string written = testsupport::readFile(file);
    for (int i = 0; i < count; ++i) {
        const std::string cookie = "k" + std::to_string(i) + "=v" + std::to_string(i);
        EXPECT_NE(header.find(cookie), std::string::npos) << header;
        // In the cookie file the name and the value are the last fields of a line, separated by
        // tabs.
        EXPECT_NE(written.find("\tk" + std::to_string(i) + "\tv" + std::to_string(i)), std::string::npos) << written;
    }
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
