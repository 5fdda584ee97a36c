// Settings read from "RyCommon.ini" beside the program: each case runs a
// copy of a probe program in a folder of its own.
#include "ChildProcess.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every run is a new process started from the test's own folder, so no settings read by one run
// can carry over into the next or into another test.
class RyCommonIni : public ::testing::Test
{
protected:
    std::string probe;

    void SetUp() override
    {
        probe = dir.file("probe");
        // The program itself is copied because it looks for its settings in the folder it is
        // started from.
        fs::copy_file(RYCOMMON_PROBE, probe);
    }

    void writeIni(const std::string &text) { dir.write("RyCommon.ini", text); }

    // Every output line of one run of the probe.
    std::vector<std::string> run(const std::vector<std::string> &args)
    {
        testsupport::ChildProcess child;
        EXPECT_TRUE(child.start(probe, args));
        std::vector<std::string> lines;
        // Reads at most 100 times, waiting up to five seconds each time. An empty result while the
        // probe still runs is only a pause; together with an ended probe it means there is no more
        // output.
        for (int i = 0; i < 100; ++i) {
            std::string line = child.readLine(5000);
            if (line.empty() && !child.running())
                break;
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> runUntil(const std::vector<std::string> &args, const std::string &prefix)
    {
        std::vector<std::string> found;
        for (const auto &line : run(args))
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line.substr(prefix.size()));
        return found;
    }

    testsupport::TempDir dir;
};

TEST_F(RyCommonIni, ProfileHostIsTheApiBase)
{
    struct Case
    {
        const char *host;
        const char *url;
    };
    // One slash at the end of the host is dropped before the path is joined. With two, one remains
    // and meets the path's own slash, hence the // in the last case.
    const Case cases[] = {
        {"http://api.test:81/uapi", "http://api.test:81/uapi/room/login"},
        {"http://api.test/uapi/", "http://api.test/uapi/room/login"},
        {"http://api.test/uapi//", "http://api.test/uapi//room/login"},
    };
    for (const auto &c : cases) {
        writeIni(std::string("[Profile]\nHost = ") + c.host + "\n");
        const auto lines = run({"url", "/room/login"});
        // Stops the test before lines[0] would be read from an empty vector.
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.url) << c.host;
    }
}

TEST_F(RyCommonIni, EmptyOrMissingHostKeepsTheBuiltInBase)
{
    writeIni("[Profile]\nHost=\n");
    const auto withEmpty = run({"url", "/x"});
    // The key has a usable value here but stands in another section, so it must not count.
    writeIni("[Other]\nHost=http://nothere\n");
    const auto withoutSection = run({"url", "/x"});
    ASSERT_EQ(withEmpty.size(), 2u);
    ASSERT_EQ(withoutSection.size(), 2u);
    // The probe prints the full URL first and the built-in base second, so the check needs no
    // fixed host name.
    EXPECT_EQ(withEmpty[0], withEmpty[1] + "/x");
    EXPECT_EQ(withEmpty[0], withoutSection[0]);
    EXPECT_EQ(withEmpty[1].rfind("https://", 0), 0u);
}

TEST_F(RyCommonIni, ConfiguredBaseStaysAfterTheFileIsGone)
{
    writeIni("[Profile]\nHost=http://configured/uapi\n");
    const auto lines = run({"url-twice", "/a"});
    ASSERT_EQ(lines.size(), 2u);
    // Both lines must carry the configured base; falling back to the built-in one would show in
    // the second.
    EXPECT_EQ(lines[0], "http://configured/uapi/a");
    EXPECT_EQ(lines[1], "http://configured/uapi/a");
}

TEST_F(RyCommonIni, SocketServerBindAddressSetting)
{
    // Without a file the server binds to loopback.
    EXPECT_EQ(runUntil({"server"}, "ip "), std::vector<std::string>{"127.0.0.1"});
    writeIni("[Socket]\nServerBindAddress=127.0.0.2\n");
    EXPECT_EQ(runUntil({"server"}, "ip "), std::vector<std::string>{"127.0.0.2"});
    writeIni("[Socket]\nServerBindAddress=not-an-address\n");
    // A bad address makes the start fail, reported as 0, rather than quietly using the default
    // address.
    EXPECT_EQ(runUntil({"server"}, "started "), std::vector<std::string>{"0"});
}

TEST_F(RyCommonIni, ResponsesBeyondTheBodyBoundFailAfterDecoding)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    // 2 MiB of text: sent plainly, or compressed to a few KiB when the
    // client accepts an encoding (it does).
    ASSERT_TRUE(sim.addRoute(R"({"path":"/big","body":"aaaaaaaaaaaaaaaa","repeat":131072})"));
    // 16 characters times 4096 are 65536 bytes, well below the bound of 1048576 set later; the big
    // body is 16 * 131072 = 2097152 bytes, twice that bound.
    ASSERT_TRUE(sim.addRoute(R"({"path":"/small","body":"aaaaaaaaaaaaaaaa","repeat":4096})"));
    const std::string big = sim.url("/big");
    const std::string small = sim.url("/small");

    // The built-in bound is generous.
    EXPECT_EQ(runUntil({"get-body", big}, "body "), std::vector<std::string>{"1 2097152 "});

    writeIni("[Http]\nMaxResponseBytes=1048576\n");
    // The line holds success, body size and error text. A bound on the bytes transferred would let
    // the few compressed KiB pass, so this failure shows that decoded bytes are counted; nothing
    // of the body is kept.
    EXPECT_EQ(runUntil({"get-body", big}, "body "), std::vector<std::string>{"0 0 response larger than 1048576 bytes"});
    EXPECT_EQ(runUntil({"get-body", small}, "body "), std::vector<std::string>{"1 65536 "});

    // A value that is not a positive count keeps the built-in bound.
    writeIni("[Http]\nMaxResponseBytes=-5\n");
    EXPECT_EQ(runUntil({"get-body", big}, "body "), std::vector<std::string>{"1 2097152 "});
}

TEST_F(RyCommonIni, AClientSeesTheBodyBoundChangedBetweenItsTransfers)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(sim.addRoute(R"({"path":"/big","body":"aaaaaaaaaaaaaaaa","repeat":131072})"));
    const std::string big = sim.url("/big");
    // The trailing space belongs to the line: the error text after it is empty.
    const std::string fits = "1 2097152 ";
    const std::string cut = "0 0 response larger than 1048576 bytes";
    struct Case
    {
        const char *before; // the file when the client starts
        const char *after;  // rewritten between its two transfers
        std::vector<std::string> seen;
    };
    // The bound is raised, lowered, removed and added, so a client that kept its first reading
    // would fail every row.
    const std::vector<Case> cases = {
        {"[Http]\nMaxResponseBytes=1048576\n", "[Http]\nMaxResponseBytes=4194304\n", {cut, fits}},
        {"[Http]\nMaxResponseBytes=4194304\n", "[Http]\nMaxResponseBytes=1048576\n", {fits, cut}},
        {"[Http]\nMaxResponseBytes=1048576\n", "[Http]\n", {cut, fits}},
        {"[Http]\n", "[Http]\nMaxResponseBytes=1048576\n", {fits, cut}},
    };
    // On the calling thread, and through a pool's workers (which share their
    // looks at the file among the requests made before each look).
    for (const Case &c : cases) {
        for (const char *mode : {"get-body-rewrite", "get-body-rewrite-pool"}) {
            SCOPED_TRACE(std::string(mode) + ": " + c.after);
            // Written anew for each mode, because the run before left the second text in the file.
            writeIni(c.before);
            // The new text is handed to the probe as an argument, as the change has to happen
            // inside the one process between its two transfers.
            EXPECT_EQ(runUntil({mode, big, c.after}, "body "), c.seen);
        }
    }
}

} // namespace
