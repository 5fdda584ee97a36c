// Join records filled from live-resources replies, their log record, and
// the room user ids inside live uids.

#include "rymanager/RyLiveJoinParam.h"
#include "rymanager/RyLiveSession.h"

#include "SdkLogFiles.h"
#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"

#include <gtest/gtest.h>

using RYL::RyLiveJoinParam;

namespace {

using Reply = RYL::ResponseBase<RYL::RyLiveGetResourceResponse>;

// A successful reply with no resources; a test adds the list it needs, and without one of the
// right kind the fill ends in NoResource.
Reply success()
{
    Reply reply;
    reply.success = true;
    reply.code = "200";
    return reply;
}

// The signature is derived from the user id, so s-1 gives sig-s-1. Expiry and server address are
// the same for every resource and cannot tell two of them apart.
RYL::RyRtcResource rtc(const std::string &appId, const std::string &userId, int roomId)
{
    RYL::RyRtcResource resource;
    resource.sdkAppId = appId;
    resource.userId = userId;
    resource.userSig = "sig-" + userId;
    resource.roomId = roomId;
    resource.expire = 1765652400;
    resource.sdkServerAdd = "hrtc.example:443";
    return resource;
}

// Every field is derived from the uid, so a value taken from the wrong resource shows in the
// comparison: 12 gives app-12, ch-12 and tok-12.
RYL::RyAgoraResource agora(const std::string &uid)
{
    RYL::RyAgoraResource resource;
    resource.uid = uid;
    resource.sdkAppId = "app-" + uid;
    resource.roomId = "ch-" + uid;
    resource.token = "tok-" + uid;
    return resource;
}

// The token and room id set here are the values the Xylink test expects back in its record.
RYL::RyLiveSession loggedIn()
{
    RYL::RyLiveSession session;
    session.hasUser = session.hasRoom = true;
    session.user.roomId = 880001;
    session.room.id = 880001;
    session.token = "room-token";
    return session;
}

} // namespace

TEST(LiveJoinParam, RtcRepliesUseTheirFirstResource)
{
    // Both platforms read the same resource list. Reply and record are new in each pass, so values
    // left by platform 1 cannot satisfy the checks for platform 3.
    for (int platform : {1, 3}) {
        Reply reply = success();
        reply.data.liveSolution.rtcResources = {rtc("1400", "s-1", 880001), rtc("1500", "s-2", 990001)};
        RYL::RyLiveJoinContext join;
        ASSERT_EQ(RyLiveJoinParam::fill(join, reply, platform, loggedIn()), RyLiveJoinParam::Filled);
        EXPECT_EQ(join.sdkAppId, "1400");
        EXPECT_EQ(join.userId, "s-1");
        EXPECT_EQ(join.userSig, "sig-s-1");
        // The numeric room id of the resource becomes text in the record.
        EXPECT_EQ(join.roomId, "880001");
        EXPECT_EQ(join.expire, 1765652400);
        EXPECT_EQ(join.role, 2);
        // The parser fills the server address only for HRTC replies; the
        // record takes what it is given.
        EXPECT_EQ(join.serverAddress, "hrtc.example:443");
        // The session does hold room-token, so an empty token shows that it is not copied for
        // these platforms.
        EXPECT_TRUE(join.token.empty());
    }
}

TEST(LiveJoinParam, AgoraSplitsCameraAndScreenCapture)
{
    Reply reply = success();
    // Position does not decide here: 12345 comes first but ends up nowhere, 12 fills the main
    // fields and ab0c the capture channel.
    reply.data.liveSolution.agoraResources = {agora("12345"), agora("12"), agora("ab0c")};
    RYL::RyLiveJoinContext join;
    ASSERT_EQ(RyLiveJoinParam::fill(join, reply, 2, loggedIn()), RyLiveJoinParam::Filled);
    EXPECT_EQ(join.userId, "12");
    EXPECT_EQ(join.sdkAppId, "app-12");
    EXPECT_EQ(join.roomId, "ch-12");
    EXPECT_EQ(join.token, "tok-12");
    EXPECT_EQ(join.captureChannel.uid, "ab0c");
    EXPECT_EQ(join.captureChannel.appId, "app-ab0c");
    EXPECT_EQ(join.captureChannel.channelId, "ch-ab0c");
    EXPECT_EQ(join.captureChannel.token, "tok-ab0c");
}

TEST(LiveJoinParam, XylinkTakesTheSessionWhenLoggedIn)
{
    Reply reply = success();
    // The application id comes from the live data, not from the resource, and turns from the
    // number 42 into text.
    reply.data.live.appId = 42;
    RYL::RyXyLinkResource resource;
    resource.enterpriseId = "ent";
    resource.xyLinkRoomId = "xy-room";
    resource.xyLinkRoomPassword = "pw";
    resource.cloudServer = "cloud.example";
    resource.userId = "xy-user";
    reply.data.liveSolution.xyLinkResources = {resource};

    RYL::RyLiveJoinContext join;
    ASSERT_EQ(RyLiveJoinParam::fill(join, reply, 4, loggedIn()), RyLiveJoinParam::Filled);
    EXPECT_EQ(join.sdkAppId, "42");
    EXPECT_EQ(join.enterpriseId, "ent");
    EXPECT_EQ(join.roomId, "xy-room");
    EXPECT_EQ(join.roomPassword, "pw");
    EXPECT_EQ(join.cloudServer, "cloud.example");
    EXPECT_EQ(join.userId, "xy-user");
    EXPECT_EQ(join.token, "room-token");
    EXPECT_EQ(join.userRoomId, 880001);

    // A session without user and room still gives a filled record; only the token and the user's
    // room id stay at their empty values.
    RYL::RyLiveJoinContext outside;
    ASSERT_EQ(RyLiveJoinParam::fill(outside, reply, 4, RYL::RyLiveSession()), RyLiveJoinParam::Filled);
    EXPECT_TRUE(outside.token.empty());
    EXPECT_EQ(outside.userRoomId, 0);
}

TEST(LiveJoinParam, FailuresChangeTheMessageAndLeaveTheRecord)
{
    // The success flag is left at its default, and the expected Failed result relies on that being
    // false.
    Reply failed;
    failed.code = "500";
    failed.message = "x";
    RYL::RyLiveJoinContext join;
    EXPECT_EQ(RyLiveJoinParam::fill(join, failed, 1, loggedIn()), RyLiveJoinParam::Failed);
    // The fill rewrites the reply's own message, joining message and code with an underscore: x
    // and 500 become x_500.
    EXPECT_EQ(failed.message, "x_500");

    // A reply holding resources of another back end holds none of this one.
    for (int platform : {1, 2, 3, 4}) {
        Reply empty = success();
        // Platform 2 reads the Agora list, so it is given an RTC resource instead; the other three
        // are given an Agora one.
        if (platform != 2)
            empty.data.liveSolution.agoraResources = {agora("12")};
        else
            empty.data.liveSolution.rtcResources = {rtc("1400", "s-1", 1)};
        EXPECT_EQ(RyLiveJoinParam::fill(join, empty, platform, loggedIn()), RyLiveJoinParam::NoResource) << platform;
        EXPECT_EQ(empty.message, "livesolution size less than 1");
    }
    // One record went through all five calls, so these checks cover each failure.
    EXPECT_TRUE(join.sdkAppId.empty());
    EXPECT_TRUE(join.userId.empty());
}

TEST(LiveJoinParam, UserIdOfLiveUid)
{
    // With two or more underscores the id lies between the first and the last, so a_b_c_d gives
    // b_c. With one it is everything after it, which for a lone underscore is empty. Without any,
    // the whole text is returned.
    const std::pair<const char *, const char *> cases[] = {
        {"a_b_c", "b"}, {"a_b_c_d", "b_c"}, {"a_b", "b"}, {"ab", "ab"}, {"_", ""}, {"s_123_screen", "123"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RyLiveJoinParam::userIdOfLiveUid(c.first), c.second) << c.first;
}

TEST(LiveJoinParam, LogRecordHidesTokensAndSignatures)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::startSdkLog(dir.path()));
    RYL::RyLiveJoinContext join;
    join.sdkAppId = "1400";
    join.userId = "s-1";
    join.roomId = "880001";
    // All three hidden values contain the word secret, so the single search at the end covers them
    // together.
    join.token = "tok-secret";
    join.userSig = "sig-secret";
    join.captureChannel.uid = "ab0c";
    join.captureChannel.token = "capture-secret";
    RyLiveJoinParam::log("getJoinParm", join);
    // The log is released before its files are read back, as the count below expects the finished
    // record.
    getRyCommonLogInstance()->release();

    const auto lines = testsupport::sdkLogLines(dir.path(), {"[MOD=liveMgr][EV=getJoinParm]"});
    ASSERT_EQ(lines.size(), 1u);
    const std::string &line = lines.front();
    // The fields are matched as one run of text, so their order and the masks are checked along
    // with the values.
    EXPECT_NE(line.find("[appId=1400][UID=s-1][channelId=880001][token=***][userSig=***]"), std::string::npos) << line;
    EXPECT_NE(line.find("[tokenEx=***][userIdEx=ab0c]"), std::string::npos) << line;
    // Empty capture fields are left out.
    EXPECT_EQ(line.find("appIdEx"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}
