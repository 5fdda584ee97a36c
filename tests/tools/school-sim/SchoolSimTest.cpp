/*
 * Checks the school server from outside: the tests start it through SchoolSim, send it HTTP
 * requests over loopback and compare the answers. Routes go in as JSON text through addRoute() or
 * as data files given at start, and requests() and uploads() read back what the server noted. Each
 * test starts its own server and stops at once when ok() is false, since the later steps need it
 * running. Within a test the order of steps counts, because routes, recorded requests, storage
 * tokens and votes build up in the server until something resets them.
 */
#include "SchoolSim.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::SchoolSim;
using testsupport::TempDir;

namespace {

// This program checks the school server itself: it starts this build's own
// program even where a run names another one for the other tests
// (KWO_TEST_SCHOOL_SIM, tests/support/SchoolSim.cpp).
[[maybe_unused]] const bool kThisBuildsServer = (::unsetenv("KWO_TEST_SCHOOL_SIM"), true);

// A text that does not parse fails the test without ending it, and the text is shown in the
// failure. The root may be an array as well as an object, as in the lists of requests and uploads.
Json::Value parse(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << text;
    return value;
}

// The limits are seconds. Each call makes a new client, so threads that ask at the same time do
// not share one; a test whose answer is held back longer than 10 seconds must raise the read
// limit.
httplib::Client clientOf(const SchoolSim &sim)
{
    httplib::Client client("127.0.0.1", sim.port());
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
}

// The status is not looked at, so an error answer with a JSON body is parsed like any other.
// Without a reply the test fails and the caller gets a null value.
Json::Value getJson(const SchoolSim &sim, const std::string &path)
{
    auto client = clientOf(sim);
    const auto result = client.Get(path);
    EXPECT_TRUE(result) << path;
    return result ? parse(result->body) : Json::Value();
}

// Waits until the server has recorded a request on the path (it may still
// hold its answer); true when it recorded exactly one.
bool arrivedOnce(const SchoolSim &sim, const std::string &path)
{
    // Up to 5000 rounds with a pause of 2 ms give a request at least 10 seconds to arrive.
    for (int i = 0; i < 5000 && parse(sim.requests(path)).size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Counted afresh after the wait: no request at all and two requests both give false.
    return parse(sim.requests(path)).size() == 1;
}

} // namespace

TEST(SchoolSimTest, LaterRoutesOverrideEarlierOnesAndTimesRunOut)
{
    // The path /ping gets an answer from a data file first and from an added route later, so each
    // answer tells by its "from" which of the two was chosen.
    TempDir data;
    data.write("10-ping.json", R"({"routes": [{"method": "GET", "path": "/ping", "json": {"from": "test data"}}]})");
    SchoolSim sim(SchoolSim::Options{{data.path()}, {}});
    ASSERT_TRUE(sim.ok());

    EXPECT_EQ(getJson(sim, "/ping")["from"].asString(), "test data");

    // With "times" at 1 this route answers the first request below with 201; the second request
    // finds it used up and gets the data file's answer.
    ASSERT_TRUE(sim.addRoute(R"({"path": "/ping", "status": 201, "json": {"from": "added"}, "times": 1,
                                 "headers": {"X-Extra": "yes"}})"));
    auto client = clientOf(sim);
    auto first = client.Get("/ping");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(first->get_header_value("X-Extra"), "yes");
    EXPECT_EQ(first->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(parse(first->body)["from"].asString(), "added");
    EXPECT_EQ(getJson(sim, "/ping")["from"].asString(), "test data"); // used up: falls through

    // A route for another method does not answer; an unknown path is 404.
    ASSERT_TRUE(sim.addRoute(R"({"routes": [{"method": "POST", "path": "/only-post", "body": "posted"}]})"));
    // The path is known but only for POST, and the server treats that as no route at all: 404,
    // with the same code repeated in the JSON body.
    const auto wrongMethod = client.Get("/only-post");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 404);
    const Json::Value missing = parse(wrongMethod->body);
    EXPECT_FALSE(missing["success"].asBool());
    EXPECT_EQ(missing["code"].asInt(), 404);
    EXPECT_EQ(missing["message"].asString(), "no route");
    const auto posted = client.Post("/only-post", "", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "posted");

    // Back to the data files: the added route is gone.
    ASSERT_TRUE(sim.resetRoutes());
    // The same request was answered with "posted" before the reset, so the 404 can only come from
    // the route being gone.
    EXPECT_EQ(client.Post("/only-post", "", "text/plain")->status, 404);
}

TEST(SchoolSimTest, RoutesWithQueryValuesAnswerOnlyMatchingRequests)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // The route without a query comes first on purpose. Later routes are tried before earlier
    // ones, so in last place it would answer each of these requests and hide the two narrower
    // routes.
    ASSERT_TRUE(sim.addRoute(R"({"routes": [{"path": "/res", "json": {"from": "any"}},
                                 {"path": "/res", "query": {"roomId": "880000"}, "json": {"from": "parent"}},
                                 {"path": "/res", "query": {"roomId": "880001", "type": "2"}, "json": {"from": "both"}}]})"));
    // The extra token value does not matter: a route asks only for the values it names.
    EXPECT_EQ(getJson(sim, "/res?roomId=880000&token=t")["from"].asString(), "parent");
    EXPECT_EQ(getJson(sim, "/res?roomId=880001&type=2")["from"].asString(), "both");
    // One value missing or different: an older route answers.
    EXPECT_EQ(getJson(sim, "/res?roomId=880001")["from"].asString(), "any");
    // The value starts with 880000 but has one more digit, so this fails if values are compared by
    // their beginning instead of as a whole.
    EXPECT_EQ(getJson(sim, "/res?roomId=8800001")["from"].asString(), "any");
    EXPECT_EQ(getJson(sim, "/res")["from"].asString(), "any");
}

TEST(SchoolSimTest, RoutesWithBodyMembersAnswerOnlyMatchingRequests)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // As with the query routes, the general route stands first so that the narrower one is tried
    // before it.
    ASSERT_TRUE(sim.addRoute(R"({"routes": [{"path": "/save", "json": {"from": "any"}},
                                 {"path": "/save", "bodyHas": {"interactType": 2, "kind": "voice"}, "json": {"from": "voice"}}]})"));
    auto client = clientOf(sim);
    // A lost connection comes back as the text "no reply", which matches no expected value and so
    // shows up in the comparison.
    const auto answer = [&](const std::string &body) {
        const auto reply = client.Post("/save", body, "application/json");
        return reply ? parse(reply->body)["from"].asString() : std::string("no reply");
    };
    // The body has a member the route does not name, logId, and still matches.
    EXPECT_EQ(answer(R"({"interactType": 2, "kind": "voice", "logId": "7"})"), "voice");
    // A member missing or of another value or type, or a body that is no
    // JSON object: an older route answers.
    EXPECT_EQ(answer(R"({"interactType": 2})"), "any");
    // The text "2" is not the number 2: types are compared along with values.
    EXPECT_EQ(answer(R"({"interactType": "2", "kind": "voice"})"), "any");
    EXPECT_EQ(answer(R"({"interactType": 3, "kind": "voice"})"), "any");
    // An array is valid JSON but has no members, while the form text after it does not parse at
    // all; both count as not matching instead of as an error.
    EXPECT_EQ(answer("[2]"), "any");
    EXPECT_EQ(answer("interactType=2"), "any");
    // The members to look for must be given as an object with their values; a list of names alone
    // is refused.
    EXPECT_FALSE(sim.addRoute(R"({"path": "/x", "bodyHas": ["interactType"]})"));
}

TEST(SchoolSimTest, BadRoutesAreRefused)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // In turn: text that is no JSON, a route without a path, an unknown method, a query value that
    // is a number, a query that is no object, and a negative "times". In the last text the first
    // route is good, which the check after the loop relies on.
    for (const char *bad : {"not json", R"({"json": {}})", R"({"path": "/x", "method": "FETCH"})",
                            R"({"path": "/x", "query": {"roomId": 880000}})", R"({"path": "/x", "query": "roomId"})",
                            R"({"routes": [{"path": "/ok"}, {"path": "/x", "times": -1}]})"}) {
        EXPECT_FALSE(sim.addRoute(bad)) << bad;
    }
    // Nothing of a refused list was added.
    auto client = clientOf(sim);
    // The route /ok stood before the bad one in its list, so a 404 here shows that a list is taken
    // whole or not at all.
    EXPECT_EQ(client.Get("/ok")->status, 404);
}

TEST(SchoolSimTest, EchoAndRecordingReportWhatWasSent)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // An echo route answers with a description of the request itself, under "data".
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": "/api/echo", "echo": true})"));
    auto client = clientOf(sim);
    // The query has an encoded space, the header name has capitals and the id is too large for 32
    // bits; the checks below follow each of these through the server.
    const auto echoed = client.Post("/api/echo?a=1&name=x%20y", httplib::Headers{{"X-Token-Name", "abc"}},
                                    R"({"id": 12345678901234})", "application/json");
    ASSERT_TRUE(echoed);
    const Json::Value data = parse(echoed->body)["data"];
    EXPECT_EQ(data["method"].asString(), "POST");
    EXPECT_EQ(data["path"].asString(), "/api/echo");
    EXPECT_EQ(data["query"]["name"].asString(), "x y");
    // Header names come back in lower case, whatever the client wrote, so lookups must use lower
    // case too.
    EXPECT_EQ(data["headers"]["x-token-name"].asString(), "abc");
    // The echo gives the JSON body parsed, with the number intact; the record further down keeps
    // the same body as plain text.
    EXPECT_EQ(data["body"]["id"].asInt64(), 12345678901234);

    // No route answers this path, yet the request must be in the record as the second of three.
    client.Get("/nowhere");
    // The item without a file name is expected under "form", the one with a file name under
    // "files".
    client.Post("/form", httplib::MultipartFormDataItems{{"field", "value", "", ""},
                                                         {"file", "12345", "a.bin", "application/octet-stream"}});
    sim.requests(); // control paths are not recorded

    const Json::Value all = parse(sim.requests());
    // The echo, /nowhere and /form make three; the addRoute() call and the earlier requests() call
    // must not add to them.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["seq"].asInt(), 1);
    // The raw query keeps %20 as sent, while the echo above gave the name decoded as "x y".
    EXPECT_EQ(all[0]["rawQuery"].asString(), "a=1&name=x%20y");
    EXPECT_EQ(all[0]["query"]["a"].asString(), "1");
    EXPECT_EQ(all[0]["headers"]["content-type"].asString(), "application/json");
    EXPECT_EQ(all[0]["body"].asString(), R"({"id": 12345678901234})");
    EXPECT_EQ(all[1]["path"].asString(), "/nowhere");
    EXPECT_EQ(all[1]["rawQuery"].asString(), "");
    EXPECT_EQ(all[2]["seq"].asInt(), 3);
    EXPECT_EQ(all[2]["form"]["field"].asString(), "value");
    ASSERT_EQ(all[2]["files"].size(), 1u);
    EXPECT_EQ(all[2]["files"][0]["name"].asString(), "file");
    EXPECT_EQ(all[2]["files"][0]["filename"].asString(), "a.bin");
    // The size is that of the content "12345", in bytes.
    EXPECT_EQ(all[2]["files"][0]["size"].asInt(), 5);

    // Given a path, requests() returns only the entries for that path.
    const Json::Value one = parse(sim.requests("/nowhere"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["method"].asString(), "GET");

    ASSERT_TRUE(sim.clearRequests());
    EXPECT_EQ(parse(sim.requests()).size(), 0u);
}

// Answers are compressed with gzip for a client that accepts it, never with
// brotli; the record keeps the header as the client sent it.
TEST(SchoolSimTest, AnswersAreGzipCompressedForClientsThatAcceptItAndNeverBrotli)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // 16 characters repeated 1024 times make a body of 16,384 bytes.
    ASSERT_TRUE(sim.addRoute(R"({"path": "/big", "body": "0123456789abcdef", "repeat": 1024})"));
    auto client = clientOf(sim);
    // The client must hand over the body as it arrived; unpacking it would hide what the server
    // sent.
    client.set_decompress(false);
    const struct
    {
        const char *accepted;
        const char *coding; // the answer's Content-Encoding; "" for none
    } cases[] = {
        {"br, gzip, deflate", "gzip"},       // the library's own client
        {"deflate, gzip, br, zstd", "gzip"}, // libcurl's
        {"gzip;q=1.0, br;q=1.0", "gzip"},
        {"br", ""},
        {"BR, deflate", ""},
        {"gzip, deflate", "gzip"}, // Qt's
        {"identity", ""},
    };
    // The rows mix orders, q values and capitals: gzip is chosen wherever it is listed, even
    // behind br, and a client that offers only br, deflate or identity gets the plain body.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.accepted);
        // The record is emptied for each row, since the check below expects exactly one request
        // for /big.
        ASSERT_TRUE(sim.clearRequests());
        const auto answer = client.Get("/big", httplib::Headers{{"Accept-Encoding", c.accepted}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->get_header_value("Content-Encoding"), c.coding);
        // Only the plain answer has a size known beforehand; a compressed one depends on the
        // compressor.
        if (*c.coding == 0)
            EXPECT_EQ(answer->body.size(), 16u * 1024u);
        const Json::Value recorded = parse(sim.requests("/big"));
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0]["headers"]["accept-encoding"].asString(), c.accepted);
    }
}

TEST(SchoolSimTest, BrokenAnswersStallOrDropTheConnection)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // Three ways to break an answer: end the connection after 4 of 10 bytes, reset it before the
    // first byte, and stop partway for 60 seconds.
    ASSERT_TRUE(sim.addRoute(R"({"routes": [
        {"path": "/cut", "body": "0123456789", "closeAfterBytes": 4},
        {"path": "/reset", "body": "never sent", "reset": true},
        {"path": "/stall", "body": "0123456789", "stallMs": 60000}]})"));
    auto client = clientOf(sim);
    const auto cut = client.Get("/cut");
    // Only part of the body arrives, so the library reports a failed request instead of handing
    // over a short body.
    EXPECT_FALSE(cut);

    // A reset: the request is read and recorded, and the client's next read
    // finds the connection reset, with no byte of an answer before it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A plain socket is used here because the test looks at the result of a single read and its
    // errno, which the HTTP client does not hand out.
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(sim.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // HTTP/1.1 asks for the Host header, and the empty line ends the request; without it the
    // server would go on waiting for more headers.
    const std::string request = "GET /reset HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // With MSG_NOSIGNAL a connection that is already closed makes send() fail instead of ending
    // the test program with SIGPIPE.
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // Ten seconds at most: a read that runs out of time fails with another errno than ECONNRESET,
    // so a server that only stays silent does not pass.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    const ssize_t read = ::recv(fd, &byte, 1, 0);
    // Saved before close(), which may change errno.
    const int error = errno;
    ::close(fd);
    // An orderly close would give 0 and a byte of an answer 1; only a failed read gives -1.
    EXPECT_EQ(read, -1);
    EXPECT_EQ(error, ECONNRESET);
    EXPECT_EQ(parse(sim.requests("/reset")).size(), 1u);
    EXPECT_TRUE(client.Get("/nowhere")); // and the server goes on

    // The stalled answer outlasts the client's patience; stopping the server
    // does not wait for the stall to end.
    client.set_read_timeout(1);
    // The request ends as a failure without a response to look at, so the receiver collects the
    // bytes as they come in.
    std::string received;
    const auto stalled = client.Get("/stall", [&](const char *data, size_t length) {
        received.append(data, length);
        return true;
    });
    EXPECT_FALSE(stalled);
    // Five of the ten bytes arrive before the stall; the client then gives up after its one
    // second.
    EXPECT_EQ(received, "01234");
}

TEST(SchoolSimTest, HeldAnswersGoWhenTheirNameIsReleasedOrTheRoutesAreReset)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // The two routes are held under different names, so that releasing one can be told from
    // releasing both.
    ASSERT_TRUE(sim.addRoute(R"({"routes": [
        {"path": "/a", "body": "from a", "hold": "first"},
        {"path": "/b", "body": "from b", "hold": "second"}]})"));
    const auto ask = [&](const std::string &path) {
        // The path is captured by value because the thread outlives this call's parameter. The 60
        // seconds replace the usual 10, so that the client does not give up while its answer is
        // held.
        return std::async(std::launch::async, [&sim, path] {
            auto client = clientOf(sim);
            client.set_read_timeout(60);
            const auto answer = client.Get(path);
            return answer ? std::to_string(answer->status) + " " + answer->body : std::string("no answer");
        });
    };
    const auto arrived = [&](const std::string &path) { return arrivedOnce(sim, path); };

    auto a = ask("/a");
    auto b = ask("/b");
    // Both requests must have reached the server first; otherwise the timeouts below could mean a
    // slow request instead of a held answer.
    ASSERT_TRUE(arrived("/a"));
    ASSERT_TRUE(arrived("/b"));
    EXPECT_EQ(a.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Only the answers held under the name released go.
    ASSERT_TRUE(sim.release("first"));
    EXPECT_EQ(a.get(), "200 from a");
    EXPECT_EQ(b.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // A released name holds nothing back later.
    EXPECT_EQ(ask("/a").get(), "200 from a");
    // Resetting the routes lets every held answer go and closes the
    // released names again.
    ASSERT_TRUE(sim.resetRoutes());
    // An answer let go by the reset is still the one its route promised, though the route itself
    // is gone.
    EXPECT_EQ(b.get(), "200 from b");
    // The reset removed this route along with the released names, so it has to be added again.
    ASSERT_TRUE(sim.addRoute(R"({"path": "/a", "body": "from a", "hold": "first"})"));
    // Two requests for /a are already on record, and arrivedOnce() accepts exactly one.
    ASSERT_TRUE(sim.clearRequests());
    auto again = ask("/a");
    ASSERT_TRUE(arrived("/a"));
    // The name "first" was released earlier, so a held answer here shows that the reset closed it
    // again.
    EXPECT_EQ(again.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ASSERT_TRUE(sim.release("first"));
    EXPECT_EQ(again.get(), "200 from a");
}

// Stopped with an answer held, the server lets it go (as "503") and ends of
// its own, not of the SIGKILL that follows a stop it does not finish.
TEST(SchoolSimTest, AHeldAnswerDoesNotKeepTheServerFromStopping)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(sim.addRoute(R"({"path": "/held", "body": "never", "hold": "never released"})"));
    auto held = std::async(std::launch::async, [&sim] {
        auto client = clientOf(sim);
        client.set_read_timeout(60);
        const auto answer = client.Get("/held");
        return answer ? std::to_string(answer->status) : std::string("no answer");
    });
    // Stopping before the request arrived would leave the client without a connection and give "no
    // answer" instead of 503.
    ASSERT_TRUE(arrivedOnce(sim, "/held"));
    sim.stop();
    EXPECT_EQ(held.get(), "503");
}

TEST(SchoolSimTest, FilesAreServedWithRanges)
{
    TempDir files;
    files.write("pkg/app.bin", "0123456789");
    TempDir outside;
    const std::string secret = outside.write("secret.txt", "secret");
    // The link lies inside the served folder and points to a file outside it, so checking the
    // path's text alone would not be enough to refuse it.
    std::filesystem::create_symlink(secret, files.file("pkg/link.txt"));
    SchoolSim sim(SchoolSim::Options{{}, files.path()});
    ASSERT_TRUE(sim.ok());
    auto client = clientOf(sim);

    const auto whole = client.Get("/files/pkg/app.bin");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789");
    EXPECT_EQ(whole->get_header_value("Content-Type"), "application/octet-stream");

    // An empty contentRange means that the answer must not have the header: a missing header reads
    // as empty text.
    struct Case
    {
        std::string url;
        std::string range;
        int status;
        std::string contentRange;
        std::string body;
    };
    // The file has 10 bytes, so "bytes=4-" means offsets 4 to 9 and gives "456789", while a start
    // at 12 lies past the end and gets 416. The URL's own parameters bend the answer: ignoreRange
    // sends the whole file with 200, and rangeStart=1 starts at byte 1 although byte 4 was asked
    // for. Sending in chunks must not change the content.
    const Case cases[] = {
        {"/files/pkg/app.bin", "bytes=4-", 206, "bytes 4-9/10", "456789"},
        {"/files/pkg/app.bin", "bytes=2-5", 206, "bytes 2-5/10", "2345"},
        {"/files/pkg/app.bin", "bytes=12-", 416, "bytes */10", ""},
        {"/files/pkg/app.bin?ignoreRange=1", "bytes=4-", 200, "", "0123456789"},
        {"/files/pkg/app.bin?rangeStart=1", "bytes=4-", 206, "bytes 1-9/10", "123456789"},
        {"/files/pkg/app.bin?chunk=3&chunkDelayMs=5", "bytes=3-", 206, "bytes 3-9/10", "3456789"},
    };
    for (const auto &c : cases) {
        const auto part = client.Get(c.url, httplib::Headers{{"Range", c.range}});
        ASSERT_TRUE(part) << c.url << " " << c.range;
        EXPECT_EQ(part->status, c.status) << c.url << " " << c.range;
        EXPECT_EQ(part->get_header_value("Content-Range"), c.contentRange) << c.url << " " << c.range;
        EXPECT_EQ(part->body, c.body) << c.url << " " << c.range;
    }
    // The connection ends before the 10 bytes are complete, which the client reports as a failure.
    EXPECT_FALSE(client.Get("/files/pkg/app.bin?closeAfter=3"));

    // The Range header is recorded for the download tests.
    const Json::Value recorded = parse(sim.requests("/files/pkg/app.bin"));
    // Entry 0 is the plain request for the whole file, so entry 1 belongs to the first row of the
    // table.
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(recorded[1]["headers"]["range"].asString(), "bytes=4-");

    // Nothing outside the folder is served, however the path is written.
    for (const std::string &path :
         {"/files/../" + std::filesystem::path(secret).parent_path().filename().string() + "/secret.txt",
          std::string("/files/pkg/%2e%2e/%2e%2e/etc/passwd"), std::string("/files//etc/passwd"),
          std::string("/files/pkg/link.txt")}) {
        // The four paths try to leave the folder by "..", by the same dots percent-encoded, by a
        // doubled slash before an absolute path, and by the symbolic link.
        const auto refused = client.Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 403) << path;
        // The word is both the file's content and part of its name, so the refusal may not repeat
        // the path asked for either.
        EXPECT_EQ(refused->body.find("secret"), std::string::npos) << path;
    }
    // A file that is merely missing inside the folder gets 404, so the 403 above stands for a
    // refused path only.
    EXPECT_EQ(client.Get("/files/pkg/missing.bin")->status, 404);
}

TEST(SchoolSimTest, PagesAreServedAsPagesAndOtherFilesAsBytes)
{
    TempDir files;
    // The files differ in two things, the extension and how the content begins, because the
    // content type may come from either one.
    files.write("exercise_qa", "<!DOCTYPE html><title>page</title>");
    files.write("notes", "<p>no document start</p>");
    files.write("web/app.js", "var a = 1;");
    files.write("web/index.HTML.bin", "<!DOCTYPE html>");
    files.write("web/index.html", "<title>index</title>");
    SchoolSim sim(SchoolSim::Options{{}, files.path()});
    ASSERT_TRUE(sim.ok());
    auto client = clientOf(sim);
    // Without an extension the content decides: the document start makes exercise_qa a page, while
    // notes stays bytes. With one the extension decides: index.html is a page without any document
    // start, and the .bin file stays bytes in spite of having one. The query plays no part in
    // finding the file.
    const std::pair<const char *, const char *> cases[] = {
        {"/files/exercise_qa?courseId=1&questionId=2", "text/html; charset=utf-8"},
        {"/files/web/index.html", "text/html; charset=utf-8"},
        {"/files/web/app.js", "text/javascript; charset=utf-8"},
        {"/files/notes", "application/octet-stream"},
        {"/files/web/index.HTML.bin", "application/octet-stream"},
    };
    for (const auto &c : cases) {
        const auto answer = client.Get(c.first);
        ASSERT_TRUE(answer) << c.first;
        EXPECT_EQ(answer->status, 200) << c.first;
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.second) << c.first;
    }
}

TEST(SchoolSimTest, StorageSignsAndKeepsUploads)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    auto client = clientOf(sim);

    // Without a token header the request still gets an answer; the refusal is in the body's
    // "success".
    const auto noCredentials = client.Get("/tav/teacher/tool/storage/token");
    ASSERT_TRUE(noCredentials);
    EXPECT_FALSE(parse(noCredentials->body)["success"].asBool());

    const auto tokenReply = client.Get("/tav/teacher/tool/storage/token", httplib::Headers{{"token", "user"}});
    ASSERT_TRUE(tokenReply);
    const Json::Value token = parse(tokenReply->body);
    ASSERT_TRUE(token["success"].asBool());
    // Storage tokens are numbered from 1 in the order they are issued.
    EXPECT_EQ(token["data"]["token"].asString(), "stoken-1");
    EXPECT_EQ(token["data"]["businessKey"].asString(), "bk-test");

    const std::string request =
        R"({"businessKey":"bk-test","needShortURL":true,"uploadFiles":[{"fileNameOrSuffix":"voice.mp3"}]})";
    // The token from the first step goes into a header of its own here; the signature it buys is
    // what the upload itself needs.
    const auto signed_ = client.Post("/api/upload/post/signature",
                                     httplib::Headers{{"X-Storage-Authorization", "stoken-1"}}, request,
                                     "application/json");
    ASSERT_TRUE(signed_);
    const Json::Value signature = parse(signed_->body);
    ASSERT_EQ(signature["errorCode"].asInt(), 0) << signed_->body;
    const Json::Value info = signature["body"][0]["uploadInfo"];
    EXPECT_EQ(info["url"].asString(), sim.url("/storage/upload"));

    // The signed fields go back exactly as received, followed by the file part; the server
    // compares them with what it signed.
    httplib::MultipartFormDataItems form;
    for (const auto &field : info["bodyArrs"])
        form.push_back({field["key"].asString(), field["value"].asString(), "", ""});
    form.push_back({"file", "ID3-bytes", "voice.mp3", "audio/mpeg"});
    const auto uploaded = client.Post("/storage/upload", form);
    ASSERT_TRUE(uploaded);
    const Json::Value stored = parse(uploaded->body);
    ASSERT_EQ(stored["errorCode"].asInt(), 0) << uploaded->body;
    const std::string fileUrl = stored["body"]["url"].asString();
    // rfind() with position 0 looks only at the beginning, so this checks that the address starts
    // with the storage folder's.
    ASSERT_EQ(fileUrl.rfind(sim.url("/storage/files/uploads/"), 0), 0u) << fileUrl;
    // The client wants a path, so the base address is cut off except for its last character, the
    // slash the path begins with.
    EXPECT_EQ(client.Get(fileUrl.substr(sim.baseUrl().size() - 1))->body, "ID3-bytes");

    const Json::Value uploads = parse(sim.uploads());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["filename"].asString(), "voice.mp3");
    // "ID3-bytes" is 9 bytes long.
    EXPECT_EQ(uploads[0]["size"].asInt(), 9);
    EXPECT_EQ(uploads[0]["url"].asString(), fileUrl);

    // A signature is good for one upload only.
    EXPECT_EQ(parse(client.Post("/storage/upload", form)->body)["errorCode"].asInt(), 403);

    // Fields that do not match the signature are refused; a missing file part too.
    const auto again = client.Post("/api/upload/post/signature",
                                   httplib::Headers{{"X-Storage-Authorization", "stoken-1"}}, request,
                                   "application/json");
    // The first signature is used up, so the two refusals below need a new one.
    ASSERT_TRUE(again);
    const Json::Value secondInfo = parse(again->body)["body"][0]["uploadInfo"];
    httplib::MultipartFormDataItems second;
    for (const auto &field : secondInfo["bodyArrs"])
        second.push_back({field["key"].asString(), field["value"].asString(), "", ""});
    // Copied before any file part is added: the copy gets a changed field and a file, while the
    // original stays correct but without a file, so each upload has one thing wrong.
    httplib::MultipartFormDataItems forged = second;
    ASSERT_EQ(forged.size(), 3u);
    // Only the first of the three signed fields is changed; the other two stay as the server gave
    // them.
    forged[0].content = "uploads/1/other.mp3";
    forged.push_back({"file", "x", "voice.mp3", "audio/mpeg"});
    EXPECT_EQ(parse(client.Post("/storage/upload", forged)->body)["errorCode"].asInt(), 403);
    EXPECT_EQ(parse(client.Post("/storage/upload", second)->body)["errorCode"].asInt(), 400);
    // Neither the repeated upload nor the two refused ones left an entry; the list still holds the
    // first upload alone.
    EXPECT_EQ(parse(sim.uploads()).size(), 1u);
}

TEST(SchoolSimTest, ExpiredOrWrongTokenGets10002)
{
    SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    auto client = clientOf(sim);
    const std::string request =
        R"({"businessKey":"bk-test","needShortURL":true,"uploadFiles":[{"fileNameOrSuffix":"a.png"}]})";
    // Gives the reply's errorCode, where 0 means signed, and -1 when there was no reply at all.
    const auto sign = [&](const std::string &token) {
        const auto reply = client.Post("/api/upload/post/signature",
                                       httplib::Headers{{"X-Storage-Authorization", token}}, request,
                                       "application/json");
        return reply ? parse(reply->body)["errorCode"].asInt() : -1;
    };
    const auto newToken = [&] {
        const auto reply = client.Get("/tav/teacher/tool/storage/token", httplib::Headers{{"token", "t"}});
        return reply ? parse(reply->body)["data"]["token"].asString() : std::string();
    };

    // This is the name the first token will get, but a token does not count before it has been
    // issued.
    EXPECT_EQ(sign("stoken-1"), 10002); // none issued yet
    const std::string first = newToken();
    EXPECT_EQ(sign(first), 0);
    // Issuing a second token ends the first one, though nothing expired it explicitly.
    const std::string second = newToken();
    EXPECT_EQ(sign(first), 10002); // only the newest token is valid
    EXPECT_EQ(sign(second), 0);

    // Both settings act on the next calls: the one planned failure comes first and gives 500, and
    // only the call after it reaches the expired token and gets 10002.
    ASSERT_TRUE(sim.storage(R"({"expireToken": true, "signatureFail": 1})"));
    EXPECT_EQ(sign(second), 500);
    EXPECT_EQ(sign(second), 10002);
    // A new token is enough to recover from an expired one.
    EXPECT_EQ(sign(newToken()), 0);

    ASSERT_TRUE(sim.storage(R"({"rejectAllSignatures": true})"));
    // Even a token issued just now is refused, unlike after expireToken.
    EXPECT_EQ(sign(newToken()), 10002);
    // A setting of the wrong type is refused instead of being ignored.
    EXPECT_FALSE(sim.storage(R"({"tokenFail": "many"})"));
}

namespace {
// True when a TCP connection to the port is accepted.
bool accepts(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    // The probe closes every connection at once: a refused connection fails
    // with Connection, an accepted one with a read error.
    const auto result = client.Get("/");
    // Only a failed connect counts as closed. A read error or a proper HTTP answer both prove that
    // the connection was accepted, so this works for the probe's port and for the API's port
    // alike.
    return result.error() != httplib::Error::Connection;
}
} // namespace

// The on-line probe's port closes and opens again on the same port; a
// server without one says so.
TEST(SchoolSimTest, ProbePortClosesAndOpensAgain)
{
    SchoolSim::Options options;
    // The port must be asked for; a server started without this option reports -1, as the end of
    // the test shows.
    options.probePort = true;
    SchoolSim sim(options);
    ASSERT_TRUE(sim.ok());
    const int port = sim.probePort();
    ASSERT_GT(port, 0);
    // It has to be a port of its own, or closing it would take the API down as well.
    ASSERT_NE(port, sim.port());
    EXPECT_TRUE(accepts(port));

    ASSERT_TRUE(sim.setProbeOpen(false));
    EXPECT_FALSE(accepts(port));
    // The server also reports the state itself, on a control path of the API port, which stays
    // reachable while the probe's port is closed.
    EXPECT_FALSE(parse(clientOf(sim).Get("/__sim/probe")->body)["open"].asBool());
    EXPECT_TRUE(accepts(sim.port()));     // the API itself stays up
    ASSERT_TRUE(sim.setProbeOpen(false)); // closing twice is harmless

    ASSERT_TRUE(sim.setProbeOpen(true));
    EXPECT_EQ(sim.probePort(), port);
    EXPECT_TRUE(accepts(port));
    // The value must be a JSON boolean; a text such as "yes" is a bad request.
    EXPECT_EQ(clientOf(sim).Post("/__sim/probe", R"({"open":"yes"})", "application/json")->status, 400);

    SchoolSim plain;
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.probePort(), -1);
    EXPECT_FALSE(plain.setProbeOpen(false));
}

// Route texts name the run's secrets. Without a run's file they answer their
// defaults; with one, the values it gives and, for names it lacks, values
// made at start and written into it for this user only. A file that could
// break a JSON text is refused at start.
TEST(SchoolSimTest, RunSecretsFillTheRoutes)
{
    TempDir dir;
    // The stream is a temporary, so the file is written out and closed before the path is returned
    // and a server can read it.
    const auto write = [&](const std::string &name, const std::string &text) {
        std::ofstream(dir.path() + "/" + name) << text;
        return dir.path() + "/" + name;
    };
    std::filesystem::create_directory(dir.path() + "/routes");
    // Four forms of the marker: a name with a default, one without, the same name once with and
    // once without a default, and a marker that is not closed.
    write("routes/90-secret.json", R"({"routes": [{"path": "/s", "json": {"tok": "{{SECRET:tok|fixed-1}}",
        "sig": "{{SECRET:sig}}", "both": "{{SECRET:tok|fixed-1}}-{{SECRET:tok}}", "cut": "{{SECRET:tok"}}]})");

    SchoolSim plain(SchoolSim::Options({dir.path() + "/routes"}));
    ASSERT_TRUE(plain.ok());
    Json::Value answer = getJson(plain, "/s");
    EXPECT_EQ(answer["tok"].asString(), "fixed-1");
    // With neither a file nor a default there is nothing to put in, and the marker stays in the
    // text as it is.
    EXPECT_EQ(answer["sig"].asString(), "{{SECRET:sig}}");
    // A default counts only for the marker that carries it: the second marker has the same name
    // but stays unfilled.
    EXPECT_EQ(answer["both"].asString(), "fixed-1-{{SECRET:tok}}");

    SchoolSim::Options options({dir.path() + "/routes"});
    options.secretsFile = write("secrets.json", R"({"tok": "Ab1.x~", "unused": "u"})");
    SchoolSim sim(options);
    ASSERT_TRUE(sim.ok());
    answer = getJson(sim, "/s");
    EXPECT_EQ(answer["tok"].asString(), "Ab1.x~");
    // A value from the file goes into each marker of that name and takes precedence over the
    // default.
    EXPECT_EQ(answer["both"].asString(), "Ab1.x~-Ab1.x~");
    // An unclosed marker is ordinary text, even though the file has a value for its name.
    EXPECT_EQ(answer["cut"].asString(), "{{SECRET:tok");
    const std::string made = answer["sig"].asString();
    // The file gives no "sig", so the server made this one, 24 characters long.
    EXPECT_EQ(made.size(), 24u);
    std::ifstream in(options.secretsFile);
    const Json::Value written = parse(std::string(std::istreambuf_iterator<char>(in), {}));
    // The made value must be the one in the file as well, so that others who read the file use the
    // same value as the routes.
    EXPECT_EQ(written["sig"].asString(), made);
    EXPECT_EQ(written["tok"].asString(), "Ab1.x~");
    // An entry that no route names survives the rewriting of the file.
    EXPECT_EQ(written["unused"].asString(), "u");
    // The mask leaves out special bits; read and write for the owner is 0600, with nothing for
    // group or others.
    EXPECT_EQ(std::filesystem::status(options.secretsFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A second run made from no file has values of its own.
    SchoolSim::Options fresh({dir.path() + "/routes"});
    // This file does not exist yet.
    fresh.secretsFile = dir.path() + "/fresh.json";
    SchoolSim other(fresh);
    ASSERT_TRUE(other.ok());
    EXPECT_NE(getJson(other, "/s")["sig"].asString(), made);
    // Once a run has a secrets file, even a name with a default gets a made value; the default is
    // for servers without such a file.
    EXPECT_NE(getJson(other, "/s")["tok"].asString(), "fixed-1");

    // In turn: a value with a quote, which would end the JSON string it is put into, a value that
    // is a number, a root that is a list, a name with a space, and text that is no JSON.
    for (const std::string bad : {R"({"v": "a\"b"})", R"({"v": 5})", R"(["x"])", R"({"bad name": "x"})", "not json"}) {
        SchoolSim::Options refused({dir.path() + "/routes"});
        refused.secretsFile = write("bad.json", bad);
        EXPECT_FALSE(SchoolSim(refused).ok()) << bad;
    }
}

// The demo lesson's vote and answer card: the statistics hold the student's
// own answer of this run among the demo class's votes.
TEST(SchoolSimTest, DemoStatisticsCountTheAnswersGiven)
{
    SchoolSim sim(SchoolSim::Options{{KWO_SCHOOL_SIM_DEMO_ROUTES}});
    ASSERT_TRUE(sim.ok());
    auto client = clientOf(sim);
    const std::string base = "/tav/learning/studentWin/user/live/interact/";
    // Fails the test on any reply but 200, and still returns a value so that the remaining rows
    // can run.
    const auto post = [&](const std::string &path, const Json::Value &body) {
        const auto reply = client.Post(base + path, Json::writeString(Json::StreamWriterBuilder(), body),
                                       "application/json");
        EXPECT_TRUE(reply && reply->status == 200) << path;
        return reply ? parse(reply->body) : Json::Value();
    };
    const auto answer = [&](const std::string &logId, const std::string &student, const std::string &choice) {
        Json::Value body;
        body["logId"] = logId;
        body["qvzStudentId"] = student;
        // The choice goes into a list, since "answers" is an array even for a single option.
        body["answers"].append(choice);
        return post("answer/save", body);
    };
    const auto statistics = [&](const std::string &logId) {
        Json::Value body;
        body["ryId"] = "tav_s_30001";
        // The statistics are always asked for as student 30001, so only that student's answers can
        // show up as the own choice.
        body["qvzStudentId"] = "30001";
        body["pushLogId"] = logId;
        return post("vote/stat", body);
    };
    // The votes per option, as "A:7 B:9 ...".
    const auto votes = [](const Json::Value &data) {
        std::string all;
        for (const Json::Value &option : data["options"])
            all += (all.empty() ? "" : " ") + option["option"].asString() + ":" + option["voteCount"].asString();
        return all;
    };

    // The rows share one server and build on each other, so their order matters. The class alone
    // gives the vote 7+9+5+3 = 24. An answer by 30002 changes nothing for 30001, whose A makes 8
    // and a total of 25; the later C takes that vote back, to A:7 and C:6, still 25. The card's
    // class has 23 votes, A:5 B:14 C:4, and the student's own one makes 24.
    struct Case
    {
        const char *what;
        const char *logId;
        const char *student; // who answers before the statistics ("" nobody)
        const char *choice;
        const char *mine;
        const char *correct;
        const char *counts;
        int total;
    } cases[] = {
        {"vote, not answered", "demo-vote-1", "", "", "", "", "A:7 B:9 C:5 D:3", 24},
        {"vote, a classmate answered", "demo-vote-1", "30002", "D", "", "", "A:7 B:9 C:5 D:3", 24},
        {"vote, answered A", "demo-vote-1", "30001", "A", "A", "", "A:8 B:9 C:5 D:3", 25},
        {"vote, answered again: the last answer counts", "demo-vote-1", "30001", "C", "C", "", "A:7 B:9 C:6 D:3", 25},
        {"card, answered A", "demo-card-1", "30001", "A", "A", "B", "A:6 B:14 C:4", 24},
        {"card, answered B", "demo-card-1", "30001", "B", "B", "B", "A:5 B:15 C:4", 24},
    };
    for (const Case &c : cases) {
        // The first row names no student, so its statistics are read before anyone has answered.
        if (*c.student) {
            const Json::Value saved = answer(c.logId, c.student, c.choice);
            EXPECT_TRUE(saved["success"].asBool()) << c.what;
            // The card's save tells the answer given and the right one.
            if (*c.correct) {
                EXPECT_EQ(saved["data"]["answer"].asString(), c.choice) << c.what;
                EXPECT_EQ(saved["data"]["correctAnswer"].asString(), c.correct) << c.what;
            }
        }
        const Json::Value reply = statistics(c.logId);
        EXPECT_TRUE(reply["success"].asBool()) << c.what;
        const Json::Value &data = reply["data"];
        EXPECT_EQ(data["myChoice"].asString(), c.mine) << c.what;
        // The vote has no right answer, so this is empty for it; for the card it is B whatever the
        // student chose.
        EXPECT_EQ(data["correctChoice"].asString(), c.correct) << c.what;
        EXPECT_EQ(votes(data), c.counts) << c.what;
        EXPECT_EQ(data["totalVoteCount"].asInt(), c.total) << c.what;
    }

    // A tally needs its answers' path and options, and makes the answer alone.
    for (const char *bad : {R"({"path": "/s", "tally": {"options": ["A"]}})",
                            R"({"path": "/s", "tally": {"answerPath": "/a", "options": []}})",
                            R"({"path": "/s", "tally": {"answerPath": "/a", "options": ["A"], "class": {"B": 1}}})",
                            R"({"path": "/s", "tally": {"answerPath": "/a", "options": ["A"], "class": {"A": -1}}})",
                            R"({"path": "/s", "json": {}, "tally": {"answerPath": "/a", "options": ["A"]}})",
                            R"({"path": "/s", "tally": {"answerPath": "/a", "options": ["A"], "reply": "all"}})"}) {
        // Besides a missing path, empty options and a second kind of answer, these are refused:
        // class votes for an option that is not listed, a negative count, and an unknown "reply".
        EXPECT_FALSE(sim.addRoute(bad)) << bad;
    }
}
