// Classroom signalling, chat, mute and kick-off through the bridge.

#include "BridgeSessionSupport.h"

#include "QtTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using calyxtest::BridgeSession;
using testsupport::SdkHarness;
using testsupport::waitUntil;

TEST_F(BridgeSession, SignallingChatMuteAndKickOff)
{
    ASSERT_TRUE(login());
    QSignalSpy messages(sdk(), &CSDKManager::sigSignalMessageEx);
    QSignalSpy chat(sdk(), &CSDKManager::sigReceiveIMMsg);
    QSignalSpy mute(sdk(), &CSDKManager::sigOnRoomMute);
    QSignalSpy kickOff(sdk(), &CSDKManager::sigKickOff);
    QSignalSpy members(sdk(), &CSDKManager::sigUserLogin);

    // An unregistered code first, then a registered one: only the second
    // arrives, field by field.
    const std::string body = "{\"code\":1000101,\"data\":{\"topicType\":3}}";
    ASSERT_TRUE(harness().publish(harness().downTopic(), SdkHarness::teacherText(1000002, "other", "{}")));
    ASSERT_TRUE(
        publishUntil(SdkHarness::teacherText(1000101, "push-1", body, "\"sessionContext\":\"{\\\"scope\\\":1}\""),
                     [&] { return messages.count() > 0; }));
    settle(200);
    ASSERT_EQ(messages.count(), 1);
    const CSignalMessageInfo info = messages.at(0).at(0).value<CSignalMessageInfo>();
    EXPECT_EQ(info.type, 1000101);
    EXPECT_EQ(info.code, "push-1");
    EXPECT_EQ(info.userId, "t-1");
    EXPECT_EQ(info.body, QString::fromStdString(body));
    EXPECT_EQ(QJsonDocument::fromJson(info.sessionContext.toUtf8()).object().value("scope").toInt(), 1);

    // Chat: the line goes out on the chat topic; the server's copy to the room
    // comes back with the student's own id.
    ASSERT_TRUE(harness().listen(harness().topic("chat")));
    sdk()->SendIMMsg(QStringLiteral("你好"));
    const std::string heard = harness().nextHeard(10000);
    const std::string prefix = harness().topic("chat") + " ";
    ASSERT_EQ(heard.rfind(prefix, 0), 0u) << heard;
    harness().stopListening();
    ASSERT_TRUE(publishUntil(heard.substr(prefix.size()), [&] { return chat.count() > 0; }));
    const CMessageInfo line = chat.at(0).at(0).value<CMessageInfo>();
    EXPECT_EQ(line.text, QStringLiteral("你好"));
    EXPECT_EQ(line.userId, "tav_s_1");
    EXPECT_EQ(line.userName, QStringLiteral("小明"));

    // Room mute.
    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(2020101, "mute-1", "{\"mute\":1,\"roomId\":880001}"),
                             [&] { return mute.count() > 0; }));
    EXPECT_TRUE(mute.at(0).at(0).toBool());

    // Taken over elsewhere: kick-off, then nothing more.
    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(2010403, "kick-1", "{\"userSid\":\"sid-other\"}"),
                             [&] { return kickOff.count() > 0; }));
    ASSERT_TRUE(harness().publish(harness().downTopic(), SdkHarness::teacherText(1000101, "push-2", body)));
    ASSERT_TRUE(harness().publish(
        harness().downTopic(),
        SdkHarness::teacherText(2010101, "join-x", "{\"userId\":\"tav_s_9\",\"roomId\":880001,\"status\":1}")));
    settle(800);
    EXPECT_EQ(kickOff.count(), 1);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(members.count(), 0);
}

TEST_F(BridgeSession, MissedMessagesArriveAsOneSortedList)
{
    QSignalSpy offline(sdk(), &CSDKManager::sigSignalOfflineMessageEx);
    QSignalSpy messages(sdk(), &CSDKManager::sigSignalMessageEx);
    ASSERT_TRUE(login());
    ASSERT_TRUE(harness().serveOfflineMessages({
        SdkHarness::teacherText(1000101, "off-late", "late", "\"receiveTime\":1765566000300"),
        SdkHarness::teacherText(1000002, "off-other", "other", "\"receiveTime\":1765566000250"),
        SdkHarness::teacherText(1000001, "off-early", "early", "\"receiveTime\":1765566000100"),
    }));
    harness().broker().stop();
    settle(1500);
    ASSERT_TRUE(harness().broker().restart());
    ASSERT_TRUE(waitCount(offline, 1, 40000));
    settle(300);
    ASSERT_EQ(offline.count(), 1);
    const QVariant list = offline.at(0).at(0);
    ASSERT_TRUE(list.canConvert<QVariantList>()); // iterable as a sequence
    const auto records = list.value<std::vector<CSignalMessageInfo>>();
    ASSERT_EQ(records.size(), 2u); // the unregistered code is left out
    EXPECT_EQ(records[0].code, "off-early");
    EXPECT_EQ(records[1].code, "off-late");
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(loginStatus->count(), 1);
}

// The classroom switches rooms with Leave then Join: the session's messages
// go on meanwhile, those waiting for the GUI thread at that moment and those
// that arrive between the two calls.
TEST_F(BridgeSession, ClassroomMessagesPassARoomSwitch)
{
    QSignalSpy messages(sdk(), &CSDKManager::sigSignalMessageEx);
    QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
    ASSERT_TRUE(login());
    sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
    ASSERT_TRUE(waitCount(joined, 1));
    ASSERT_TRUE(publishUntil(SdkHarness::teacherText(1000101, "before", "{}"), [&] { return messages.count() > 0; }));
    settle(200);

    std::vector<std::string> burst;
    for (int i = 0; i < 50; ++i)
        burst.push_back(SdkHarness::teacherText(1000101, "burst-" + std::to_string(i), "{}"));
    const int before = messages.count();
    // Published while the GUI thread handles nothing: they wait for it.
    ASSERT_TRUE(harness().publishLines(harness().downTopic(), burst));
    sdk()->Leave();
    sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
    EXPECT_TRUE(waitCount(messages, before + 50));
    ASSERT_TRUE(waitCount(joined, 2));

    sdk()->Leave();
    const int between = messages.count();
    EXPECT_TRUE(
        publishUntil(SdkHarness::teacherText(1000101, "between", "{}"), [&] { return messages.count() > between; }));
    sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
    settle(200);
    EXPECT_EQ(messages.count(), before + 51);
}
