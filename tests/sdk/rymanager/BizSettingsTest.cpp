// Settings of the business API from "RyCommon.ini": each case runs a copy
// of a probe program in a folder of its own.
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> probeWith(const std::string *ini)
{
    testsupport::TempDir dir;
    const std::string probe = dir.file("probe");
    fs::copy_file(RYMANAGER_PROBE, probe);
    if (ini)
        dir.write("RyCommon.ini", *ini);
    testsupport::ChildProcess child;
    EXPECT_TRUE(child.start(probe, {}));
    std::map<std::string, std::string> values;
    // Bounded at 20 reads: it ends early at seven distinct names, or when an empty line comes from
    // a child that has stopped. An empty line from a running child just uses up a round.
    for (int i = 0; i < 20; ++i) {
        const std::string line = child.readLine(5000);
        if (line.empty() && !child.running())
            break;
        // Splits at the first '=', so "a=b=c" gives "b=c" for "a".
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        if (values.size() == 7)
            break;
    }
    return values;
}

TEST(RyManagerBizSettings, DefaultsWithoutIniFile)
{
    auto values = probeWith(nullptr);
    EXPECT_EQ(values["apiBase"], "https://api.kwo.example/uapi");
    EXPECT_EQ(values["apiHost"], "api.kwo.example");
    EXPECT_EQ(values["dnsServer"], "203.0.113.53");
    EXPECT_EQ(values["dnsAccount"], "172839");
    EXPECT_EQ(values["dnsSecretIsEmpty"], "1");
}

TEST(RyManagerBizSettings, IniOverridesEverySetting)
{
    const std::string withBase = "[Profile]\nHost=http://api.other.test:8080/v1/\n";
    auto values = probeWith(&withBase);
    // The trailing slash is dropped, and apiHost loses scheme, port and path.
    EXPECT_EQ(values["apiBase"], "http://api.other.test:8080/v1");
    EXPECT_EQ(values["apiHost"], "api.other.test");

    const std::string all = withBase
                            + "[HttpDns]\nApiHost=api.pinned.test\nServerAddress=127.0.0.1:8600\n"
                              "AccountId=100001\nSecretKey=custom-secret\n";
    values = probeWith(&all);
    // An explicit ApiHost wins over the host taken from Host.
    EXPECT_EQ(values["apiHost"], "api.pinned.test");
    EXPECT_EQ(values["dnsServer"], "127.0.0.1:8600");
    EXPECT_EQ(values["dnsAccount"], "100001");
    EXPECT_EQ(values["dnsSecret"], "custom-secret");
}

} // namespace
