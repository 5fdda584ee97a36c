// The library as a host program sees it: its factories, the server-time
// helper over the business API named by "RyCommon.ini" and the log facade,
// in a program of its own.

#include "BizTestSupport.h"
#include "ChildProcess.h"
#include "SdkLogFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Runs the probe from a folder of its own beside the ini; its lines by key.
std::map<std::string, std::string> runProbe(const testsupport::TempDir &dir, const std::string &ini,
                                            const std::vector<std::string> &args)
{
    const std::string probe = dir.file("bin/factories_probe");
    if (!fs::exists(probe)) {
        fs::create_directories(dir.file("bin"));
        fs::copy_file(RYMANAGER_FACTORIES_PROBE, probe);
        ::chmod(probe.c_str(), 0755);
    }
    dir.write("bin/RyCommon.ini", ini);
    testsupport::ChildProcess child;
    EXPECT_TRUE(child.start(probe, args));
    std::map<std::string, std::string> values;
    std::string line;
    while ((line = child.readLine(30000)) != "done" && !line.empty()) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    values["done"] = line == "done" ? "1" : "0";
    return values;
}

} // namespace

TEST(RyManagerFactories, ServerTimeAndLogFacadeThroughTheExportedFactories)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    testsupport::TempDir dir;
    const std::string port = std::to_string(sim.port());
    const std::string ini = "[Profile]\nHost=http://127.0.0.1:" + port + "\n[HttpDns]\nServerAddress=127.0.0.1:" + port
                            + "\nAccountId=172839\nSecretKey=" + biztest::settingsFor(sim).dnsSecret + "\n";
    // The first time request fails, the second gets the shipped answer.
    ASSERT_TRUE(sim.addRoute("{\"method\":\"GET\",\"path\":\"/system/time\",\"times\":1,"
                             "\"json\":{\"success\":false,\"code\":500,\"message\":\"busy\"}}"));
    const std::string logs = dir.file("logs");
    fs::create_directories(logs);

    auto values = runProbe(dir, ini, {logs});
    EXPECT_EQ(values["done"], "1");
    EXPECT_EQ(values["logInit"], "1");
    EXPECT_EQ(values["sameLog"], "1");
    EXPECT_EQ(values["sameCourseware"], "1");
    EXPECT_EQ(values["samePlayback"], "1");
    EXPECT_EQ(values["sameHelper"], "1");
    EXPECT_EQ(values["time1"], "");
    EXPECT_EQ(values["time2"], "1765566000000");
    EXPECT_FALSE(testsupport::sdkLogLines(logs + "/RyManage", {"[MOD=CoursewareManager]", "[EV=create]"}).empty());

    // A log folder that cannot be made is reported.
    const std::string file = dir.write("not-a-folder", "x");
    values = runProbe(dir, ini, {file, "logOnly"});
    EXPECT_EQ(values["done"], "1");
    EXPECT_EQ(values["logInit"], "0");
}
