// The HTTP-DNS resolver: session id, signature, reply reading and the cache
// against the school server's HTTP-DNS service.
#include "BizTestSupport.h"
#include "rymanager/CHttpDns.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

using biztest::configureDns;
using biztest::waitFor;

// A loopback listener that never accepts, its accept queue filled: a further
// connect to it hangs in SYN_SENT until the kernel gives up (minutes).
class FullListener
{
public:
    // Listens on a loopback port with a backlog of 0, then opens up to eight connects until one is
    // seen hanging. When the set-up fails, m_port stays 0, and ok() reports that.
    FullListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so bind picks a free one; getsockname reads it
        // back into the same structure, which the fillers then connect to.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Connections until one hangs: the queue is full from then on.
        for (int i = 0; i < 8 && hanging() == 0; ++i) {
            // Non-blocking, so that the connect returns at once; a blocking one would hold up this
            // constructor on the very connect that is meant to hang.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            // Kept open until the destructor: closing a filler that is still in SYN_SENT would
            // take its row out of the table, and hanging() would drop again.
            m_fillers.push_back(fd);
            waitFor([&] { return hanging() > 0; }, 300);
        }
    }
    ~FullListener()
    {
        for (int fd : m_fillers)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    bool ok() const { return m_port > 0 && hanging() > 0; }
    int port() const { return m_port; }
    // Connects to this port waiting for an answer (SYN_SENT in /proc/net/tcp).
    int hanging() const
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        // The first line of the table holds the column headings.
        std::getline(table, line);
        char remote[16];
        // The table writes ports as four upper-case hex digits after a colon: port 8080 is looked
        // for as ":1F90".
        std::snprintf(remote, sizeof remote, ":%04X", m_port);
        int count = 0;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state;
            fields >> slot >> local >> peer >> state;
            // Only the remote end is compared, so a row that has this port as its local end does
            // not count. The size check keeps size() - 5 from wrapping around on a short field;
            // state 02 is SYN_SENT.
            count += peer.size() > 5 && peer.compare(peer.size() - 5, 5, remote) == 0 && state == "02" ? 1 : 0;
        }
        return count;
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

// One character codes a value from 0 to 59: ten digits, then A to Z for 10 to 35, then a to x for
// 36 to 59. The session id is built from such characters after a leading W.
TEST(RyManagerHttpDns, SessionIdCodesTheLocalTime)
{
    EXPECT_EQ(RYL::CHttpDns::formatCode(0), "0");
    EXPECT_EQ(RYL::CHttpDns::formatCode(9), "9");
    EXPECT_EQ(RYL::CHttpDns::formatCode(10), "A");
    EXPECT_EQ(RYL::CHttpDns::formatCode(35), "Z");
    EXPECT_EQ(RYL::CHttpDns::formatCode(36), "a");
    EXPECT_EQ(RYL::CHttpDns::formatCode(59), "x");

    const std::string id = RYL::CHttpDns::makeSessionId();
    ASSERT_GE(id.size(), 10u);
    ASSERT_LE(id.size(), 12u);
    EXPECT_EQ(id[0], 'W');
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so for 2025 it is 125, the remainder is 25 and the expected
    // character is P.
    EXPECT_EQ(id.substr(1, 1), RYL::CHttpDns::formatCode(local.tm_year % 100));
    // tm_mon starts at 0; with one added, December is 12 and is coded as C.
    EXPECT_EQ(id.substr(2, 1), RYL::CHttpDns::formatCode(local.tm_mon + 1));
    // The last two characters must be lower-case hex digits; npos means that no other character
    // was found among them.
    EXPECT_EQ(id.substr(id.size() - 2).find_first_not_of("0123456789abcdef"), std::string::npos) << id;
}

TEST(RyManagerHttpDns, Md5HexOfKnownTexts)
{
    EXPECT_EQ(RYL::CHttpDns::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(RYL::CHttpDns::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // A thousand bytes take fifteen full 64-byte blocks and a part of one more, so this covers
    // input that spans blocks, which the two short texts do not.
    EXPECT_EQ(RYL::CHttpDns::md5Hex(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");
}

TEST(RyManagerHttpDns, ParseReplyTreatsWrongTypesAsMissing)
{
    struct Case
    {
        const char *body;
        int result;
        size_t ips;
        int ttl;
    };
    // Each row gives the body, the return value and what the reply must hold. A JSON object always
    // parses, with a member of the wrong type left at its empty value; an array at the top, plain
    // text and an empty body give -1.
    const Case cases[] = {
        {R"({"host":"h","client_ip":"1.2.3.4","ttl":60,"origin_ttl":30,"ips":["10.0.0.1","10.0.0.2"]})", 0, 2, 60},
        {R"({"ips":{"a":"10.0.0.1"},"ttl":"60"})", 0, 0, 0},
        {R"({"host":5,"ips":"10.0.0.1","ttl":1.5})", 0, 0, 0},
        {R"({})", 0, 0, 0},
        {R"(["10.0.0.1"])", -1, 0, 0},
        {"not json", -1, 0, 0},
        {"", -1, 0, 0},
    };
    for (const auto &c : cases) {
        // A fresh reply for each row, so that the addresses and ttl of the first row cannot show
        // up in the later ones.
        RYL::RyHttpDnsReply reply;
        EXPECT_EQ(RYL::CHttpDns::parseReply(c.body, reply), c.result) << c.body;
        EXPECT_EQ(reply.ips.size(), c.ips) << c.body;
        EXPECT_EQ(reply.ttl, c.ttl) << c.body;
    }
}

TEST(RyManagerHttpDns, StoreKeepsOnlyIpAddressesAndIgnoresEmptyReplies)
{
    // startThreads is not called here, so the cache changes only through storeIps and nothing is
    // asked of the address given.
    RYL::CHttpDns dns("127.0.0.1:1", "api.test", "172839", "secret");
    // The entry put in beforehand shows that getIps empties the caller's list even when it has
    // nothing to give and returns false.
    std::vector<std::string> ips{"stale"};
    EXPECT_FALSE(dns.getIps(ips));
    EXPECT_TRUE(ips.empty());

    RYL::RyHttpDnsReply reply;
    // Six entries, of which four are kept in their order: the host-like text and the empty string
    // are dropped, and the IPv6 address stays.
    reply.ips = {"10.0.0.3", "evil.example;rm", "10.0.0.1", "::1", "", "10.0.0.2"};
    dns.storeIps(reply);
    ASSERT_TRUE(dns.getIps(ips));
    EXPECT_EQ(ips, (std::vector<std::string>{"10.0.0.3", "10.0.0.1", "::1", "10.0.0.2"}));
    EXPECT_FALSE(dns.refreshDue());

    // From here a refresh is due. Neither a reply with no valid address nor an empty one may
    // settle that or replace the four addresses held.
    dns.networkChanged();
    reply.ips = {"not-an-address"};
    dns.storeIps(reply);
    reply.ips.clear();
    dns.storeIps(reply);
    ASSERT_TRUE(dns.getIps(ips));
    EXPECT_EQ(ips.size(), 4u);
    EXPECT_TRUE(dns.refreshDue());
}

class RyManagerHttpDnsService : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    std::unique_ptr<RYL::CHttpDns> makeResolver(const std::string &secret = "6f8f90db54e2b5dfd4dbd9cb0fcb611c")
    {
        return std::make_unique<RYL::CHttpDns>("127.0.0.1:" + std::to_string(sim.port()), "api.kwo.test", "172839",
                                               secret);
    }
    // Counts what the server recorded for this account, whether or not the answer was of any use
    // to the resolver.
    size_t queries() { return biztest::requests(sim, "/172839/sign_d").size(); }
    std::vector<std::string> ipsOf(RYL::CHttpDns &dns)
    {
        std::vector<std::string> ips;
        dns.getIps(ips);
        return ips;
    }

    testsupport::SchoolSim sim;
};

TEST_F(RyManagerHttpDnsService, SignedQueryFillsTheCacheInAnswerOrder)
{
    ASSERT_TRUE(configureDns(sim, R"({"answers":{"api.kwo.test":["10.1.0.3","10.1.0.1","10.1.0.2"]}})"));
    auto dns = makeResolver();
    std::vector<std::string> ips;
    EXPECT_FALSE(dns->getIps(ips));
    dns->startThreads();
    ASSERT_TRUE(waitFor([&] { return dns->getIps(ips); }));
    EXPECT_EQ(ips, (std::vector<std::string>{"10.1.0.3", "10.1.0.1", "10.1.0.2"}));

    const Json::Value recorded = biztest::requests(sim, "/172839/sign_d");
    ASSERT_EQ(recorded.size(), 1u);
    const Json::Value &query = recorded[0]["query"];
    const std::string t = query["t"].asString();
    EXPECT_EQ(query["host"].asString(), "api.kwo.test");
    EXPECT_EQ(query["sid"].asString(), dns->sessionId());
    // The signature is the MD5 of host, secret and t joined by hyphens, so it can be recomputed
    // here from the recorded t.
    EXPECT_EQ(query["s"].asString(), RYL::CHttpDns::md5Hex("api.kwo.test-6f8f90db54e2b5dfd4dbd9cb0fcb611c-" + t));
    const long long expires = std::stoll(t);
    // t lies 60000 seconds ahead of the current time, that is 16 hours and 40 minutes; five
    // seconds are allowed for the time between the query and this line.
    EXPECT_NEAR(static_cast<double>(expires), static_cast<double>(std::time(nullptr) + 60000), 5.0);
    EXPECT_EQ(recorded[0]["rawQuery"].asString(),
              "host=api.kwo.test&t=" + t + "&s=" + query["s"].asString() + "&sid=" + dns->sessionId());

    // No further query while nothing changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(queries(), 1u);
}

TEST_F(RyManagerHttpDnsService, WrongSecretLeavesTheCacheEmptyAndRetries)
{
    // The control path refuses settings it does not know.
    EXPECT_FALSE(configureDns(sim, R"({"bogus":1})"));
    // The addresses of a host must come as a list; a single string is refused, and so is a
    // negative count below.
    EXPECT_FALSE(configureDns(sim, R"({"answers":{"h":"10.0.0.1"}})"));
    EXPECT_FALSE(configureDns(sim, R"({"fail":-1})"));

    auto dns = makeResolver("00000000000000000000000000000000");
    dns->startThreads();
    // A second query shows that the resolver tries again by itself after a refused signature;
    // nothing here calls networkChanged.
    ASSERT_TRUE(waitFor([&] { return queries() >= 2; }));
    EXPECT_TRUE(ipsOf(*dns).empty());
    EXPECT_TRUE(dns->refreshDue());
}

TEST_F(RyManagerHttpDnsService, EmptyFailedOrMalformedAnswersKeepTheOldListAndRetryASecondLater)
{
    ASSERT_TRUE(configureDns(sim, R"({"answers":{"api.kwo.test":["10.2.0.1","10.2.0.2"]}})"));
    auto dns = makeResolver();
    dns->startThreads();
    ASSERT_TRUE(waitFor([&] { return !ipsOf(*dns).empty(); }));
    const std::vector<std::string> first{"10.2.0.1", "10.2.0.2"};

    for (const char *trouble : {R"({"empty":true})", R"({"malformed":true})", R"({"fail":1000})"}) {
        SCOPED_TRACE(trouble);
        ASSERT_TRUE(configureDns(sim, trouble));
        const size_t before = queries();
        dns->networkChanged();
        ASSERT_TRUE(waitFor([&] { return queries() >= before + 1; }));
        // Taken once the first query of this round is recorded. The next may come only about a
        // second later; 800 ms leaves room for the delay with which the polling notices each one.
        const auto firstRetry = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return queries() >= before + 2; }));
        const auto gap = std::chrono::steady_clock::now() - firstRetry;
        EXPECT_GE(gap, std::chrono::milliseconds(800));
        EXPECT_EQ(ipsOf(*dns), first);
        EXPECT_TRUE(dns->refreshDue());
        // All three troubles are switched off together, and the wait below lets a good answer
        // settle the refresh, so that the next round starts from a resolver at rest.
        ASSERT_TRUE(configureDns(sim, R"({"empty":false,"malformed":false,"fail":0})"));
        ASSERT_TRUE(waitFor([&] { return !dns->refreshDue(); }));
    }

    ASSERT_TRUE(configureDns(sim, R"({"answers":{"api.kwo.test":["10.2.0.9"]}})"));
    dns->networkChanged();
    ASSERT_TRUE(waitFor([&] { return ipsOf(*dns) == std::vector<std::string>{"10.2.0.9"}; }));
}

TEST_F(RyManagerHttpDnsService, DeepOrOversizedAnswersAreRefusedAndTheNextGoodOneIsKept)
{
    // An account the server's own resolver does not serve: its answers come
    // from routes. The newest route answers first; each hostile one once.
    const std::string path = "/hostile/sign_d";
    ASSERT_TRUE(sim.addRoute(R"({"path":")" + path + R"(","json":{"host":"api.kwo.test","ips":["10.7.0.2"]}})"));
    // Over a megabyte of answers, each a good one: a bounded reader never
    // gets to the first.
    ASSERT_TRUE(sim.addRoute(R"({"path":")" + path
                             + R"(","times":1,"contentType":"application/json",)"
                               R"("body":"{\"host\":\"api.kwo.test\",\"ips\":[\"10.7.0.1\"]}","repeat":30000})"));
    // Added last, so it answers first: 100000 opening brackets, a nesting that the parser must
    // refuse. The second query then gets 30000 copies of a 42-byte answer, about 1.26 MB, and the
    // third gets the good one.
    ASSERT_TRUE(sim.addRoute(R"({"path":")" + path + R"(","times":1,"body":"[","repeat":100000})"));

    RYL::CHttpDns dns("127.0.0.1:" + std::to_string(sim.port()), "api.kwo.test", "hostile",
                      "6f8f90db54e2b5dfd4dbd9cb0fcb611c");
    dns.startThreads();
    ASSERT_TRUE(waitFor([&] { return !ipsOf(dns).empty(); }, 15000));
    EXPECT_EQ(ipsOf(dns), std::vector<std::string>{"10.7.0.2"});
    // Three queries in all: one for each refused answer and one for the good one, after which the
    // resolver stops asking.
    EXPECT_EQ(biztest::requests(sim, path).size(), 3u);
}

// A query whose connect hangs does not hold up the resolver's end, even
// with a long connect time-out.
TEST(RyManagerHttpDnsStop, DestroyingTheResolverAbandonsAHangingConnect)
{
    FullListener server;
    ASSERT_TRUE(server.ok());
    // The fillers already hang, so the resolver's own connect is recognised by the count rising
    // above this value.
    const int before = server.hanging();
    auto dns = std::make_unique<RYL::CHttpDns>("127.0.0.1:" + std::to_string(server.port()), "api.kwo.test", "172839",
                                               "6f8f90db54e2b5dfd4dbd9cb0fcb611c");
    // With time-outs this long the connect does not end by itself within the test, so a quick
    // reset() below shows that the destructor broke it off.
    dns->setTimeouts(600000, 600000, 600000);
    dns->startThreads();
    ASSERT_TRUE(waitFor([&] { return server.hanging() > before; }));

    const auto start = std::chrono::steady_clock::now();
    dns.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace
