// The beauty manager against a test companion started from a package folder
// of its own: starting, commands on the wire, restarts of a silent
// companion, shutting down, and ending while a restart is under way.

#include "BeautyPackage.h"
#include "ChildProcess.h"

#include "rylivertc/RyBeautyManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;

using beautytest::BeautyPackage;
using beautytest::waitFor;

namespace {

constexpr int kShortKeepAliveMs = 20;
// The test companion may take seconds to start on a busy machine (a
// sanitizer build beside the whole suite): six tries this far apart give
// it well over twenty seconds.
constexpr int kPatientConnectPauseMs = 4000;

// A manager of the package that waits for a slow companion.
std::unique_ptr<RYL::RyBeautyManager> managerOf(const BeautyPackage &package)
{
    auto manager = std::make_unique<RYL::RyBeautyManager>(package.settings());
    manager->setConnectPause(kPatientConnectPauseMs);
    return manager;
}

Json::Value parse(const std::string &text)
{
    Json::Value value;
    std::istringstream in(text);
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << text;
    return value;
}

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> startPids(const BeautyPackage &package)
{
    std::vector<std::string> pids;
    for (const std::string &entry : package.entries())
        if (entry.compare(0, 6, "start ") == 0)
            pids.push_back(entry.substr(6));
    return pids;
}

} // namespace

TEST(BeautyManager, CommandsReachTheCompanionAsStyledJsonWhileEnabled)
{
    BeautyPackage package;
    auto manager = managerOf(package);
    manager->setBeautyEffectOptions({1, 2, 3, 4});
    manager->setStickersEffect(1);
    manager->sendScreenGreenCommand();
    EXPECT_FALSE(package.running(package.program()));

    const long long before = nowMs();
    ASSERT_TRUE(manager->enableBeautyEffect(true));
    ASSERT_TRUE(waitFor([&] { return package.count("connect") == 1; }));
    RYL::RyBeautyEffectOptions options;
    options.brightening = 10;
    options.dermabrasioning = 20;
    options.beying = -30;
    options.thining = 400;
    manager->setBeautyEffectOptions(options);
    manager->setStickersEffect(7);
    manager->sendScreenGreenCommand();
    ASSERT_TRUE(waitFor([&] { return package.commands().size() == 3; }));
    const long long after = nowMs();

    const std::vector<std::string> commands = package.commands();
    std::smatch match;
    const std::regex styled(
        "\\{\n\t\"code\" : 1,\n\t\"data\" : \n\t\\{\n\t\t\"beying\" : -30,\n\t\t\"brightening\" : 10,"
        "\n\t\t\"dermabrasioning\" : 20,\n\t\t\"thining\" : 400\n\t\\},\n\t\"ts\" : ([0-9]+)\n\\}");
    ASSERT_TRUE(std::regex_match(commands[0], match, styled)) << commands[0];
    const long long ts = std::stoll(match[1]);
    EXPECT_GE(ts, before);
    EXPECT_LE(ts, after);

    const Json::Value sticker = parse(commands[1]);
    EXPECT_EQ(sticker["code"].asInt(), 2);
    EXPECT_EQ(sticker["data"].asInt(), 7);
    const Json::Value green = parse(commands[2]);
    EXPECT_EQ(green["code"].asInt(), 4);
    EXPECT_TRUE(green["data"].isBool() && green["data"].asBool());

    EXPECT_TRUE(manager->enableBeautyEffect(false));
    EXPECT_TRUE(waitFor([&] { return !package.running(package.program()); }));
    // Off again: nothing more is sent.
    manager->setStickersEffect(8);
    EXPECT_EQ(package.commands().size(), 3u);
}

TEST(BeautyManager, GreenScreenFollowsTheConnectionAndSwitchingOffEndsThePackage)
{
    BeautyPackage package;
    testsupport::ChildProcess lustra;
    ASSERT_TRUE(lustra.start(package.installLustra(), {}));
    auto manager = managerOf(package);

    // On an idle manager the green screen starts the companion.
    EXPECT_TRUE(manager->enableScreenGreenEffect(true));
    ASSERT_TRUE(waitFor([&] { return package.commands().size() == 1; }));
    Json::Value command = parse(package.commands()[0]);
    EXPECT_EQ(command["code"].asInt(), 3);
    EXPECT_TRUE(command["data"].asBool());

    EXPECT_TRUE(manager->enableBeautyEffect(false));
    EXPECT_TRUE(waitFor([&] { return !lustra.running(); }));
    EXPECT_TRUE(waitFor([&] { return !package.running(package.program()); }));

    // The flag stays set: beauty on again re-sends it right after connecting.
    ASSERT_TRUE(manager->enableBeautyEffect(true));
    ASSERT_TRUE(waitFor([&] { return package.commands().size() == 2; }));
    const std::vector<std::string> entries = package.entries();
    ASSERT_GE(entries.size(), 3u);
    auto second = std::find(entries.begin(), entries.end(), "connect");
    second = std::find(second + 1, entries.end(), "connect");
    ASSERT_NE(second, entries.end());
    auto next = std::find_if(second + 1, entries.end(), [](const std::string &e) { return e != "heartbeat"; });
    ASSERT_NE(next, entries.end());
    command = parse(*next);
    EXPECT_EQ(command["code"].asInt(), 3);
    EXPECT_TRUE(command["data"].asBool());

    // While on, switching the green screen off only sends it.
    EXPECT_TRUE(manager->enableScreenGreenEffect(false));
    ASSERT_TRUE(waitFor([&] { return package.commands().size() == 3; }));
    EXPECT_FALSE(parse(package.commands()[2])["data"].asBool());
    EXPECT_EQ(startPids(package).size(), 2u);
    EXPECT_TRUE(manager->enableBeautyEffect(false));
}

TEST(BeautyManager, GreenScreenOffOnAnIdleManagerStartsNothing)
{
    BeautyPackage package;
    auto manager = managerOf(package);
    EXPECT_TRUE(manager->enableScreenGreenEffect(false));
    EXPECT_FALSE(package.running(package.program()));
    EXPECT_TRUE(package.entries().empty());
}

TEST(BeautyManager, SilentCompanionIsStartedAgain)
{
    BeautyPackage package(BeautyPackage::Silent);
    auto manager = managerOf(package);
    manager->setKeepAliveInterval(kShortKeepAliveMs);
    ASSERT_TRUE(manager->enableBeautyEffect(true));
    ASSERT_TRUE(waitFor([&] { return startPids(package).size() >= 2 && package.count("connect") >= 2; }));
    const pid_t first = static_cast<pid_t>(std::stol(startPids(package)[0]));
    EXPECT_TRUE(waitFor([&] { return ::kill(first, 0) != 0; }));
    EXPECT_TRUE(manager->enableBeautyEffect(false));
    EXPECT_TRUE(waitFor([&] { return !package.running(package.program()); }));
}

TEST(BeautyManager, SilentCompanionIsLeftAloneWithoutAutoRestart)
{
    BeautyPackage package(BeautyPackage::Silent);
    auto manager = managerOf(package);
    manager->setKeepAliveInterval(kShortKeepAliveMs);
    manager->setAutoRestart(false);
    ASSERT_TRUE(manager->enableBeautyEffect(true));
    // Eleven unanswered keep-alives make the connection silent; a restart
    // would follow within a few periods.
    ASSERT_TRUE(waitFor([&] { return package.count("heartbeat") >= 11; }));
    EXPECT_FALSE(waitFor([&] { return startPids(package).size() > 1; }, 30 * kShortKeepAliveMs));
    EXPECT_TRUE(package.running(package.program()));
    EXPECT_TRUE(manager->enableBeautyEffect(false));
}

TEST(BeautyManager, StartFailuresReportFalse)
{
    struct Case
    {
        const char *name;
        BeautyPackage::Companion companion;
        mode_t programMode;
        mode_t folderMode;
        // The program is a link to the companion in a folder open to all.
        bool linkedIntoOpenFolder = false;
    };
    const Case cases[] = {
        {"missing", BeautyPackage::Missing, 0, 0755},
        {"program writable by the group", BeautyPackage::Answering, 0775, 0755},
        {"folder writable by everyone", BeautyPackage::Answering, 0755, 0777},
        {"a link into a folder writable by everyone", BeautyPackage::Answering, 0755, 0755, true},
        {"never listens", BeautyPackage::NotListening, 0755, 0755},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeautyPackage package(c.companion);
        if (c.programMode != 0)
            ::chmod(package.programPath().c_str(), c.programMode);
        ::chmod(package.folder().c_str(), c.folderMode);
        if (c.linkedIntoOpenFolder) {
            const std::string open = package.dir().file("open");
            fs::create_directories(open);
            ::chmod(open.c_str(), 0777);
            // With its conf beside it: started, it would answer.
            fs::rename(package.programPath(), open + "/" + package.program());
            fs::copy_file(package.programPath() + ".conf", open + "/" + package.program() + ".conf");
            fs::create_symlink(open + "/" + package.program(), package.programPath());
        }
        auto manager = managerOf(package);
        manager->setConnectPause(50); // no connection is expected
        EXPECT_FALSE(manager->enableBeautyEffect(true));
        EXPECT_TRUE(waitFor([&] { return !package.running(package.program()); }));
        EXPECT_TRUE(package.entries().empty());
        manager->setStickersEffect(3);
        EXPECT_TRUE(manager->enableBeautyEffect(false));
    }
}

// Ending the manager while its connection runs, or while a silent
// connection is being restarted, joins every thread it started.
TEST(BeautyManager, EndsCleanlyWhileConnectedOrRestarting)
{
    for (int heartbeats : {0, 11, 12}) {
        SCOPED_TRACE(heartbeats);
        BeautyPackage package(BeautyPackage::Silent);
        auto manager = managerOf(package);
        manager->setKeepAliveInterval(5);
        ASSERT_TRUE(manager->enableBeautyEffect(true));
        ASSERT_TRUE(waitFor([&] { return package.count("heartbeat") >= heartbeats; }));
        manager.reset();
    }
}
