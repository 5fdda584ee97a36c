// A group tile's microphone follows the SDK's stream state in a session.
#include "GroupTilesTest.h"

#include "BridgeSessionSupport.h"
#include <QtTestHelpers.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace grouptilestest;

namespace {

// The microphone of a teammate follows the SDK's stream state of the
// parent room in a session.
class GroupTileSession : public calyxtest::BridgeSession
{
};

TEST_F(GroupTileSession, NoMicrophoneWhileTheLocalAudioStreamIsOff)
{
    for (int parentAudio : {0, 1}) {
        if (parentAudio == 1) {
            QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
            sdk()->Logout();
            ASSERT_TRUE(waitCount(logout, 1));
            ASSERT_TRUE(harness().sim().addRoute(calyxtest::okRoute(
                "/room/getRoomInfo",
                R"({"room":{"id":880001,"status":1,"enableAudio":1,"enableVideo":1,"parentRoomId":770001},)"
                R"("parentRoom":{"id":770001,"status":1,"enableAudio":1,"enableVideo":1}})")));
        }
        ASSERT_TRUE(login()) << parentAudio;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return sdk()->GetStreamState().parentRoomEnableAudio == parentAudio;
        })) << parentAudio;
        AGroupItemWidget tile;
        tile.show();
        Member m;
        m.audio = true;
        auto user = makeMember(m);
        tile.setVideoUser(user.get());
        EXPECT_EQ(tile.audioLabel()->isVisible(), parentAudio == 1) << parentAudio;
        EXPECT_EQ(tile.audioTimer()->isActive(), parentAudio == 1) << parentAudio;
    }
}

} // namespace
