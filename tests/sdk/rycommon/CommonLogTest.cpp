/*
 * Runs the shared log object through its life of choosing a folder, init, writing and release, and
 * judges it by the files it leaves on disk. Each test starts from a released log, picks a
 * temporary folder, and searches the joined text of the log files for what must and must not be
 * there. The checks cover which levels are written, how secrets are masked, how values are escaped
 * and cut, and who may read the files. The folder has to be chosen before init for it to take
 * effect in these tests.
 */
#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Text of every ".txt" log file in a folder.
std::string logText(const std::string &folder, int *files = nullptr)
{
    std::string text;
    int count = 0;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, so the result is then an empty text and a count of 0.
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            text += testsupport::readFile(entry.path().string());
            ++count;
        }
    }
    if (files)
        *files = count;
    return text;
}

class RyCommonCommonLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log = getRyCommonLogInstance();
        // The object is shared and outlives a fixture, so an init left over from elsewhere has to
        // be undone before the folder settings are changed.
        log->release();
        log->setSubFolder("");
        log->setLogPath("");
    }
    // Runs before the fixture's members are destroyed, so the log is released while dir still
    // exists.
    void TearDown() override { log->release(); }

    RYL::IRyCommonLog *log = nullptr;
    testsupport::TempDir dir;
};

TEST_F(RyCommonCommonLog, OneInstance)
{
    EXPECT_EQ(getRyCommonLogInstance(), log);
    EXPECT_FALSE(log->isInited());
}

TEST_F(RyCommonCommonLog, WritesKeyValueLinesIntoTheChosenFolder)
{
    log->setLogPath(dir.path().c_str());
    log->setSubFolder("RyManage");
    EXPECT_EQ(log->getLogPath(), dir.path());
    ASSERT_TRUE(log->init());
    EXPECT_TRUE(log->isInited());
    EXPECT_TRUE(log->init()); // a second init changes nothing
    const std::string folder = dir.file("RyManage");
    EXPECT_TRUE(fs::is_directory(folder));
    // The logs are the user's alone.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // Levels 3, 4 and 5 are expected in the file, while 2 and 6 are not. The texts that must stay
    // out all contain "dropped" or "reported", so that one search for each word covers them.
    log->writeKeyValueLog(RyLogParams().add("a", 1).add("b", "x"), 3);
    log->writeKeyValueLog(RyLogParams().add("MOD", "liveMgr").add("EV", "warn"), 4);
    log->writeKeyValueLog(RyLogParams().add("MOD", "liveMgr").add("EV", "fail").add("errCode", -1030001), 5);
    log->writeLog("plain text line", 3);
    log->writeLog("dropped at six", 6);
    log->writeLog("dropped at two", 2);
    log->writeKeyValueLog(RyLogParams().add("dropped", "kv"), 6);
    // The report calls must leave no trace in the local file, even at level 3, which writeLog does
    // write.
    log->reportKeyValueLog(RyLogParams().add("reported", "only"), 3);
    log->reportLog("reported text", 3);
    log->uploadLog("{}", "{}");

    int files = 0;
    const std::string text = logText(folder, &files);
    EXPECT_GE(files, 1);
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // The mask keeps the nine read, write and execute bits, so the comparison also fails
            // when group or others have any access.
            EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
                << entry.path();
        }
    }
    // The leading "] " is the end of the line's prefix and the newline follows the last field, so
    // the match proves that the record holds these two fields and nothing else.
    EXPECT_NE(text.find("] [a=1][b=x]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MOD=liveMgr][EV=warn]\n"), std::string::npos);
    EXPECT_NE(text.find("[MOD=liveMgr][EV=fail][errCode=-1030001]\n"), std::string::npos);
    EXPECT_NE(text.find("plain text line\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_EQ(text.find("reported"), std::string::npos);
    // Lines carry glog's prefix: severity letter, date and time.
    EXPECT_NE(text.find("\nI"), std::string::npos);
    EXPECT_NE(text.find("\nW"), std::string::npos);
    EXPECT_NE(text.find("\nE"), std::string::npos);
}

TEST_F(RyCommonCommonLog, SecretsNeverReachTheFile)
{
    log->setLogPath(dir.path().c_str());
    ASSERT_TRUE(log->init());
    log->writeKeyValueLog(RyLogParams()
                              .add("MOD", "http")
                              .add("token", "tok-SECRET")
                              .add("url", "https://h/uapi/room/login?roomId=1&token=url-SECRET")
                              .add("body", R"({"userSig":"sig-SECRET","roomId":1})"),
                          3);
    log->writeLog("login with password=pw-SECRET and {\"jwt\":\"jwt-SECRET\"}", 5);
    const std::string text = logText(dir.file("morvane"));
    // Each secret above contains the word SECRET, so a single search covers the field value, the
    // URL parameter, the JSON member and the free text.
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    // Masking replaces the secret values alone: roomId=1 in the URL and "roomId":1 in the body
    // must survive, or the log would lose what it is read for.
    EXPECT_NE(text.find("[MOD=http][token=***][url=https://h/uapi/room/login?roomId=1&token=***]"
                        "[body={\"userSig\":\"***\",\"roomId\":1}]"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("login with password=*** and {\"jwt\":\"***\"}"), std::string::npos) << text;
}

// Values chosen by a sender (message codes, topics) cannot start a record
// of their own, and a long one is cut.
TEST_F(RyCommonCommonLog, ValuesAreEscapedAndCut)
{
    log->setLogPath(dir.path().c_str());
    ASSERT_TRUE(log->init());
    log->writeKeyValueLog(RyLogParams()
                              .add("MOD", "NonImMsg")
                              .add("code", "c-1]\nI1214 07:00:00.000000 1 x] [MOD=roomMgr][EV=forged]")
                              .add("signalCode", "c2][MOD=signalMgr][EV=onKickedOut][reason=forged")
                              .add("k=v", "a=b")
                              .add("forge", "x\\x5D\\x5BEV=forged\\")
                              .add("topic", std::string("a\tb\r\x01\x7f", 6))
                              .add("long", std::string(100000, 'y')),
                          3);
    const std::string text = logText(dir.file("morvane"));
    EXPECT_EQ(text.find("\nI1214 07:00:00"), std::string::npos) << text;
    // In a value, "]" becomes \x5D, "[" becomes \x5B and a line break becomes a backslash and an
    // n, so the forged record stays on one line inside its own field.
    EXPECT_NE(text.find("[code=c-1\\x5D\\nI1214 07:00:00.000000 1 x\\x5D \\x5BMOD=roomMgr\\x5D\\x5BEV=forged\\x5D]"),
              std::string::npos)
        << text;
    // No field of a sender's own: its brackets stay inside its value, and a
    // key's "=" does not end it early.
    EXPECT_EQ(text.find("[EV=onKickedOut]"), std::string::npos) << text;
    EXPECT_NE(text.find("[signalCode=c2\\x5D\\x5BMOD=signalMgr\\x5D\\x5BEV=onKickedOut\\x5D\\x5Breason=forged]"),
              std::string::npos)
        << text;
    // The "=" is escaped in the key but left alone in the value, so the first "=" of a field is
    // where its value starts.
    EXPECT_NE(text.find("[k\\x3Dv=a=b]"), std::string::npos) << text;
    // Nor an escaped bracket spelled by a sender, which reads as one the log
    // wrote, nor an escape of the bracket that ends the field.
    EXPECT_NE(text.find("[forge=x\\\\x5D\\\\x5BEV=forged\\\\]"), std::string::npos) << text;
    // Tab and carriage return get their short escapes, other control characters a two-digit
    // hexadecimal one.
    EXPECT_NE(text.find("[topic=a\\tb\\r\\x01\\x7F]"), std::string::npos) << text;
    // Of the 100000 characters 4096 are kept, followed by "...". The size check below makes sure
    // that the rest was not written elsewhere in the file either.
    EXPECT_NE(text.find("[long=" + std::string(4096, 'y') + "...]"), std::string::npos);
    EXPECT_LT(text.size(), 8000u);
}

TEST_F(RyCommonCommonLog, ReleaseThenInitAgainInAnotherFolder)
{
    testsupport::TempDir second;
    log->setLogPath(dir.path().c_str());
    log->setSubFolder("first");
    ASSERT_TRUE(log->init());
    log->writeLog("before release", 3);
    log->release();
    EXPECT_FALSE(log->isInited());
    // Releasing writes a closing line of its own, and the file stays readable afterwards.
    EXPECT_NE(logText(dir.file("first")).find("RyCommonLog release"), std::string::npos);

    log->setLogPath(second.path().c_str());
    log->setSubFolder("again");
    ASSERT_TRUE(log->init());
    log->writeLog("after init again", 3);
    EXPECT_NE(logText(second.file("again")).find("after init again"), std::string::npos);
    // The first folder must not grow after the release, which shows that the second init left the
    // old file behind.
    EXPECT_EQ(logText(dir.file("first")).find("after init again"), std::string::npos);
}

TEST_F(RyCommonCommonLog, MissingBaseFolderFails)
{
    log->setLogPath(dir.file("missing/deeper").c_str());
    EXPECT_FALSE(log->init());
    EXPECT_FALSE(log->isInited());
    // A chosen base folder is not created on demand; a failed init must leave nothing on disk.
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // A later init tries again.
    log->setLogPath(dir.path().c_str());
    EXPECT_TRUE(log->init());
}

TEST_F(RyCommonCommonLog, DefaultFolderIsBelowTheUserDataFolder)
{
    // Each test case runs in a process of its own, so changing the
    // environment here touches no other test.
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    // No base folder is chosen here, and the "data" folder does not exist yet, so init has to
    // create the whole path, unlike with a chosen base folder that is missing.
    ASSERT_TRUE(log->init());
    log->writeLog("default place", 3);
    EXPECT_NE(logText(dir.file("data/RYL/morvane")).find("default place"), std::string::npos);
    EXPECT_EQ(log->getLogPath(), "");
}

TEST_F(RyCommonCommonLog, WritingBeforeInitGoesToStandardErrorOnly)
{
    // The capture has to begin before the write, since the line goes to standard error at once and
    // init is never called in this test.
    testing::internal::CaptureStderr();
    log->writeLog("early line", 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("early line"), std::string::npos);
    log->setCommonInfo("u1", "\xE5\xBC\xA0", "88", 3, 2); // accepted; nothing to observe
}

} // namespace
