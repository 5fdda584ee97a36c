/*
 * Tests the process-wide SDK manager: its start and stop, the signal codes it registers, the
 * record types it makes known to Qt, and the device state it reports. All tests share the one
 * instance, so the fixture brings it back to the uninitialised state around each of them and gives
 * each its own temporary folder. The device test also changes the simulated devices, which UnInit
 * is not relied on to restore, so it resets them itself.
 */
#include <calyx/CSDKManager.h>

#include <QDir>
#include <QMetaType>
#include <QSequentialIterable>
#include <QVariant>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

#include "rtcsim/RtcSimControl.h"

using testsupport::qstr;

namespace {

// The codes the student client registers at start-up, in its order.
QList<int> clientSignalCodes()
{
    // The blocks are appended out of numeric order on purpose: the order test compares the whole
    // list, so a manager that sorted its codes would fail.
    QList<int> codes;
    for (int c = 1000001; c <= 1000020; ++c)
        codes << c;
    codes << 1000029 << 1000030;
    for (int c = 1000100; c <= 1000104; ++c)
        codes << c;
    codes << 1000021 << 1050001 << 1050002 << 1050003 << 1050005 << 1050008 << 1050009 << 1000035 << 1000105 << 1000106;
    for (int c = 1000031; c <= 1000034; ++c)
        codes << c;
    codes << 1000037 << 1000038 << 1000039;
    return codes;
}

class CSDKManagerTest : public ::testing::Test
{
protected:
    // UnInit runs before the test as well as after it, because the instance may carry state from
    // code that ran earlier in the process outside this fixture. It therefore has to work on a
    // manager that was never initialised.
    void SetUp() override { CSDKManager::GetSDKManagerInst()->UnInit(); }
    void TearDown() override { CSDKManager::GetSDKManagerInst()->UnInit(); }

    testsupport::TempDir tmp;
};

TEST_F(CSDKManagerTest, OneInstanceForTheProcess)
{
    CSDKManager *first = CSDKManager::GetSDKManagerInst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, CSDKManager::GetSDKManagerInst());
    // A QObject parent would delete the instance along with itself, while the pointer is expected
    // to stay good for the whole process.
    EXPECT_EQ(first->parent(), nullptr);
}

TEST_F(CSDKManagerTest, InitCreatesTheLogFolderAndRemembersTheClient)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    const QString logDir = qstr(tmp.file("log/sdk"));
    // Makes sure the folder is absent beforehand, so that the later isDir check proves Init
    // created it. The path has two new levels, log and sdk, so parents must be made too.
    ASSERT_FALSE(QFileInfo::exists(logDir));

    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_TRUE(sdk->Init(logDir, ESDK_CLIENT_TYPE_STUDENT));
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_TRUE(QFileInfo(logDir).isDir());
    // The folder is expected back in absolute form, whatever form was passed in.
    EXPECT_EQ(sdk->LogDir(), QDir(logDir).absolutePath());
    EXPECT_EQ(sdk->ClientType(), ESDK_CLIENT_TYPE_STUDENT);
}

TEST_F(CSDKManagerTest, InitRefusesBadArgumentsAndChangesNothing)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    // A folder below a plain file cannot be created.
    const QString belowFile = qstr(tmp.write("plain-file", "x")) + "/log";
    const struct
    {
        const char *what;
        QString dir;
        ESDK_CLIENT_TYPE type;
    } cases[] = {
        {"empty folder", QString(), ESDK_CLIENT_TYPE_STUDENT},
        {"blank folder", QStringLiteral("   "), ESDK_CLIENT_TYPE_STUDENT},
        {"folder that cannot be made", belowFile, ESDK_CLIENT_TYPE_STUDENT},
        {"no client type", qstr(tmp.file("a")), ESDK_CLIENT_TYPE_NONE},
        {"unknown client type", qstr(tmp.file("b")), static_cast<ESDK_CLIENT_TYPE>(7)},
    };
    // There is no UnInit between the cases: each refusal must leave the manager untouched, or the
    // following cases would start from a changed state.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sdk->Init(c.dir, c.type));
        EXPECT_FALSE(sdk->IsInitialized());
        EXPECT_TRUE(sdk->LogDir().isEmpty());
        EXPECT_EQ(sdk->ClientType(), ESDK_CLIENT_TYPE_NONE);
    }
    // This case had a usable path and only a bad client type, so the type has to be checked before
    // the folder is created.
    EXPECT_FALSE(QFileInfo::exists(qstr(tmp.file("a"))));
}

TEST_F(CSDKManagerTest, SecondInitIsRefusedUntilUnInit)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    const QString first = qstr(tmp.file("first"));
    const QString second = qstr(tmp.file("second"));
    ASSERT_TRUE(sdk->Init(first, ESDK_CLIENT_TYPE_STUDENT));
    EXPECT_FALSE(sdk->Init(second, ESDK_CLIENT_TYPE_STUDENT));
    // The refused call must not replace the folder of the running session.
    EXPECT_EQ(sdk->LogDir(), QDir(first).absolutePath());

    sdk->UnInit();
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_TRUE(sdk->LogDir().isEmpty());
    EXPECT_TRUE(sdk->Init(second, ESDK_CLIENT_TYPE_STUDENT));
    EXPECT_EQ(sdk->LogDir(), QDir(second).absolutePath());
}

TEST_F(CSDKManagerTest, RegisteredCodesKeepTheirOrder)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    const QList<int> codes = clientSignalCodes();
    // The blocks of the list add up as 20 + 2 + 5 + 10 + 4 + 3 = 44, which guards against a code
    // lost or doubled while editing it.
    ASSERT_EQ(codes.size(), 44);

    // Registration works before Init: the client registers its codes while it
    // sets itself up, long before the bridge logs in.
    sdk->RegisterSignalType(codes);
    EXPECT_EQ(sdk->RegisteredSignalTypes(), codes);
    EXPECT_TRUE(sdk->IsSignalTypeRegistered(1050009));
    // 1000022 lies between registered codes (1000021 and 1000029), so a lookup that tested a range
    // instead of the list would be caught here.
    EXPECT_FALSE(sdk->IsSignalTypeRegistered(1000022));

    ASSERT_TRUE(sdk->Init(qstr(tmp.file("log")), ESDK_CLIENT_TYPE_STUDENT));
    // Init must keep codes registered before it; only UnInit empties the list.
    EXPECT_EQ(sdk->RegisteredSignalTypes(), codes);
}

TEST_F(CSDKManagerTest, LaterRegistrationsAppendAndRepeatsKeepTheirPlace)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    sdk->RegisterSignalType({3, 1, 2});
    sdk->RegisterSignalType({2, 5, 1, 4, 5});
    // From the second call, 2 and 1 are known and keep their places, 5 and 4 are appended in order
    // of first appearance, and the repeated 5 is dropped.
    EXPECT_EQ(sdk->RegisteredSignalTypes(), (QList<int>{3, 1, 2, 5, 4}));
    sdk->RegisterSignalType({});
    EXPECT_EQ(sdk->RegisteredSignalTypes(), (QList<int>{3, 1, 2, 5, 4}));
}

TEST_F(CSDKManagerTest, UnInitForgetsTheCodesAndIsSafeToRepeat)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    sdk->RegisterSignalType({1000001, 1000002});
    ASSERT_TRUE(sdk->Init(qstr(tmp.file("log")), ESDK_CLIENT_TYPE_STUDENT));
    sdk->UnInit();
    // The second call meets a manager that is already down and must change nothing.
    sdk->UnInit();
    EXPECT_TRUE(sdk->RegisteredSignalTypes().isEmpty());
    EXPECT_FALSE(sdk->IsInitialized());
    // The log folder itself stays: it holds the logs of the run.
    EXPECT_TRUE(QFileInfo(qstr(tmp.file("log"))).isDir());
}

} // namespace

TEST_F(CSDKManagerTest, RecordsTravelInVariantsUnderTheirNames)
{
    CSDKManager::GetSDKManagerInst(); // registers the names
    for (const char *name : {"CRyStreamState", "CRyUser", "CSignalMessageInfo", "std::vector<CSignalMessageInfo>",
                             "CMessageInfo", "CPlaybackInfo", "CPlaybackMsg", "CDeviceState", "CDeviceInfo"}) {
        SCOPED_TRACE(name);
        // QMetaType::type looks the name up at run time and gives UnknownType for one never
        // registered, so the spelling must match the registration exactly, also for the vector.
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType));
    }
    // The list of messages can be walked as a sequence.
    CSignalMessageInfo first;
    first.code = QStringLiteral("a");
    CSignalMessageInfo second;
    second.code = QStringLiteral("b");
    const QVariant list = QVariant::fromValue(std::vector<CSignalMessageInfo>{first, second});
    // Checked first because the iteration below depends on the vector being registered as a
    // sequence; without that the loop would have nothing to walk.
    ASSERT_TRUE(list.canConvert<QVariantList>());
    QStringList codes;
    for (const QVariant &item : list.value<QSequentialIterable>())
        codes << item.value<CSignalMessageInfo>().code;
    EXPECT_EQ(codes, (QStringList{"a", "b"}));

    // Defaults the client relies on.
    EXPECT_EQ(CRyRoomLoginParam().userGroup, "all");
    EXPECT_TRUE(CRyRoomLoginParam().sign.isEmpty());
    EXPECT_EQ(CSignalMessageInfo().msgScope, 3);
    EXPECT_EQ(CMessageInfo().role, -1);
    EXPECT_EQ(CRyStreamState().userEnableAudio, 0);
    // A variant of another type converts to a default record.
    EXPECT_EQ(QVariant(42).value<CRyUser>().userId, QString());
}

TEST_F(CSDKManagerTest, DeviceStateFollowsTheDevicesThatArePlugged)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    // Starts from the simulator's full set of devices, whatever an earlier test unplugged.
    rtcsim::control::reset();
    const CDeviceState all = sdk->GetDeviceState();
    EXPECT_EQ(all.enableVideo, 1);
    EXPECT_EQ(all.enableAudio, 1);
    EXPECT_EQ(all.enableMic, 1);
    // Every microphone has to go, since a single one left could keep enableMic at 1.
    for (const rtcsim::Device &mic : rtcsim::control::devices(0))
        rtcsim::control::unplugDevice(0, mic.id);
    const CDeviceState noMic = sdk->GetDeviceState();
    EXPECT_EQ(noMic.enableVideo, 1);
    EXPECT_EQ(noMic.enableMic, 0);
    // Plugs the microphones back in for later tests; a failed EXPECT does not end the test, so
    // this line is still reached.
    rtcsim::control::reset();
}
