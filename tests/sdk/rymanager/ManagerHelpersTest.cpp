/*
 * Checks the small helpers the managers share: request ids, the defaults of a request context,
 * error records, JSON parsing and a bounded store of seen codes. Most of these tests need nothing
 * but the helper itself. The error records go through the process-wide log, so their fixture
 * points it at a temporary folder, and a test reads the text back after releasing the log.
 */
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyRequestContext.h"
#include "rymanager/RySeenCodes.h"

#include "rycommon/IRyCommonLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

bool isSixDigitId(const std::string &id)
{
    // Length and digits are checked first, so std::stoi cannot throw. The range then rules out a
    // leading zero: "012345" has six digits but the value 12345.
    if (id.size() != 6 || id.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::stoi(id);
    return value >= 100000 && value <= 999999;
}

TEST(RyManagerHelpers, RequestIdsAreSixDigits)
{
    std::set<std::string> ids;
    // Random draws from 900000 possible ids do repeat: 20000 draws give about 220 repeats, so some
    // 19780 different ids are expected and the limit of 19000 leaves ample room.
    for (int i = 0; i < 20000; ++i) {
        const std::string id = RYL::makeRequestId();
        ASSERT_TRUE(isSixDigitId(id)) << id;
        ids.insert(id);
    }
    // Drawn at random, not counted up from a seed.
    EXPECT_GT(ids.size(), 19000u);
}

TEST(RyManagerHelpers, NewRequestContextHasItsDefaultsAndAFreshId)
{
    const RYL::RyRequestContext context;
    EXPECT_EQ(context.appId, 0);
    EXPECT_TRUE(isSixDigitId(context.requestId)) << context.requestId;
    EXPECT_EQ(context.sdkVersion, "3.9.8");
    EXPECT_EQ(context.sdkType, 14);
    EXPECT_EQ(context.roomId, -1);
    EXPECT_EQ(context.token, "");
    EXPECT_EQ(context.groupId, "");

    const RYL::RyRequestContext second;
    const RYL::RyRequestContext third;
    // Two ids may be equal by chance, so the test fails only if all three are the same.
    EXPECT_FALSE(context.requestId == second.requestId && second.requestId == third.requestId);
}

// Writes through the process-wide common log into a temporary folder.
class RyManagerErrorLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log = getRyCommonLogInstance();
        // The log may still be open from another test in this process. It is released first, so
        // that init() starts with the path and sub folder set here.
        log->release();
        log->setLogPath(dir.path().c_str());
        log->setSubFolder("RyManage");
        ASSERT_TRUE(log->init());
    }
    void TearDown() override { log->release(); }

    // Call this once, after the last record, since it closes the log. Folder entries come in no
    // fixed order, so tests search the joined text for records rather than compare it as a whole.
    std::string written()
    {
        log->release(); // flushes the files
        std::string text;
        for (const auto &entry : fs::directory_iterator(dir.file("RyManage")))
            if (entry.path().extension() == ".txt")
                text += testsupport::readFile(entry.path().string());
        return text;
    }

    RYL::IRyCommonLog *log = nullptr;
    testsupport::TempDir dir;
};

TEST_F(RyManagerErrorLog, RecordCarriesRequestIdAndTypeOnlyWhenGiven)
{
    // An absent request id or type can be given as "" or as nullptr, and both must leave the tag
    // out.
    RYL::logManagerError(-1000101, "no resources", "signalMgr", "", "");
    RYL::logManagerError(-1020101, "mute failed", "imMgr", nullptr, nullptr);
    RYL::logManagerError(-1010401, "user", "roomMgr", "123456", "getUserInfo");
    RYL::logManagerError(-1030001, "live", "liveMgr", "", "initRoom");

    const std::string text = written();
    // The line break in the expected text matters: it shows that no empty requestId or errType tag
    // follows the message.
    EXPECT_NE(text.find("[MOD=signalMgr][EV=error][errCode=-1000101][errMsg=no resources]\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[MOD=imMgr][EV=error][errCode=-1020101][errMsg=mute failed]\n"), std::string::npos);
    EXPECT_NE(text.find("[MOD=roomMgr][EV=error][errCode=-1010401][errMsg=user][requestId=123456]"
                        "[errType=getUserInfo]\n"),
              std::string::npos);
    EXPECT_NE(text.find("[MOD=liveMgr][EV=error][errCode=-1030001][errMsg=live][errType=initRoom]\n"),
              std::string::npos);
}

TEST(RyManagerHelpers, ParseJsonNeverFails)
{
    const Json::Value object = RYL::parseJson(R"({"mute":1,"userId":"u"})");
    EXPECT_EQ(object["mute"].asInt(), 1);
    EXPECT_EQ(object["userId"].asString(), "u");

    EXPECT_TRUE(RYL::parseJson("").isNull());
    const Json::Value broken = RYL::parseJson("not json");
    // For text that is not JSON the test asks no more than that the result is not an object.
    EXPECT_FALSE(broken.isObject());
    EXPECT_EQ(RYL::parseJson("[1,2]").size(), 2u);
}

} // namespace

TEST(SeenCodes, HoldsTheNewestCodesWithinItsCountAndBytes)
{
    RYL::RySeenCodes codes(3, 10);
    for (const char *code : {"a", "b", "b", "c"})
        codes.remember(code);
    EXPECT_EQ(codes.count(), 3u); // a code remembered again stays once
    codes.remember("d");          // past the count: "a" goes
    EXPECT_FALSE(codes.contains("a"));
    EXPECT_TRUE(codes.contains("b") && codes.contains("c") && codes.contains("d"));
    // Here "b", "c" and "d" take 3 bytes, and 8 more make 11, over the bound of 10. Dropping "b"
    // leaves 10 bytes and 3 codes, which meets both bounds exactly, so "c" stays.
    codes.remember("eeeeeeee"); // past the bytes: the oldest go until it fits
    EXPECT_EQ(codes.bytes(), 10u);
    EXPECT_TRUE(codes.contains("c") && codes.contains("d") && codes.contains("eeeeeeee"));
    EXPECT_FALSE(codes.contains("b"));
    // Eleven bytes can never fit into ten, so the code is turned away without pushing out the
    // three already held.
    codes.remember(std::string(11, 'f')); // larger than the whole bound: not held
    EXPECT_FALSE(codes.contains(std::string(11, 'f')));
    EXPECT_EQ(codes.count(), 3u);
    codes.clear();
    EXPECT_EQ(codes.count(), 0u);
    EXPECT_EQ(codes.bytes(), 0u);
}
