// A playback login through the bridge: the lesson's record and its recorded
// messages, and what a failed list load answers.

#include "BridgeSessionSupport.h"

#include <QSignalSpy>

using calyxtest::BridgeSession;

// Runs two playback logins in one fixture: the first must fill the record and message lists that
// the getters return, the second must fail and leave the record list empty. Both answers add up in
// loginStatus, so the second is read at index 1.
TEST_F(BridgeSession, PlaybackLoginLoadsTheRecordAndItsMessagesInOrder)
{
    sdk()->SetPlaybackParams(501, true, false, true);
    sdk()->Login(loginParam(), true);
    ASSERT_TRUE(waitCount(*loginStatus, 1, 30000));
    // Leaves time for a surplus answer to arrive, which the exact count below would then catch.
    settle(300);
    ASSERT_EQ(loginStatus->count(), 1);
    ASSERT_EQ(loginStatus->at(0).at(0).toInt(), 0);

    const QList<CPlaybackInfo> info = sdk()->GetPlaybackInfo();
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].playbackId, "501");
    EXPECT_EQ(info[0].startTime, 1765566000000LL);
    EXPECT_EQ(info[0].endTime, 1765566060000LL);
    EXPECT_EQ(info[0].camUrl, "http://media.test/cam.mp4");
    EXPECT_EQ(info[0].playbackUrl, "http://media.test/share.mp4");

    const QList<CPlaybackMsg> messages = sdk()->GetPlaybackMsg();
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[0].timestamp, 1765566001000LL);
    EXPECT_TRUE(messages[0].content.contains("\"m1\""));
    for (int i = 1; i < messages.size(); ++i) {
        EXPECT_LE(messages[i - 1].timestamp, messages[i].timestamp);
        // Content and timestamp together identify a message, so neighbours may share a time, as
        // the check above allows, but not both.
        EXPECT_NE(messages[i - 1].content + QString::number(messages[i - 1].timestamp),
                  messages[i].content + QString::number(messages[i].timestamp)); // one of each
    }

    // Logged out, the next playback login finds no lists: its resources fail.
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    sdk()->Logout();
    ASSERT_TRUE(waitCount(logout, 1));
    ASSERT_TRUE(harness().sim().addRoute(
        "{\"method\":\"GET\",\"path\":\"/playback/records\",\"json\":{\"success\":false,\"code\":500,"
        "\"message\":\"refused\"}}"));
    sdk()->Login(loginParam(), true);
    ASSERT_TRUE(waitCount(*loginStatus, 2, 30000));
    settle(300);
    ASSERT_EQ(loginStatus->count(), 2);
    // A failed playback login answers 2, whereas the refused live logins in
    // BridgeSessionEndsTest.cpp answer 1.
    EXPECT_EQ(loginStatus->at(1).at(0).toInt(), 2);
    // Record 501 from the first login must not linger.
    EXPECT_TRUE(sdk()->GetPlaybackInfo().isEmpty());
}
