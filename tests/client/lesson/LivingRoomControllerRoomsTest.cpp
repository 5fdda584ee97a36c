// Hands-up, the special-course microphone and the student's moves between
// rooms, run by the controller against the SDK bridge, our own SDK, the
// simulated TRTC room and the local school server.
#include "LivingRoomSessionSupport.h"

#include "lesson/VideoUser.h"

#include "rtcsim/RtcSimControl.h"

namespace control = rtcsim::control;
using calyxtest::kApp;
using calyxtest::kRoom;
using calyxtest::kTeacher;
using livingsession::bridgeCalls;
using livingsession::ControllerSession;
using testsupport::waitUntil;

namespace {

// Each key becomes a dynamic property of the application, which is where the controller finds the
// lesson's ids and names when it builds a request.
void setProperties(const QJsonObject &values)
{
    // The UTF-8 copy of the key is a temporary that lives until the end of the full statement, so
    // the pointer stays valid for the call. An existing property of the same name is overwritten.
    for (auto it = values.begin(); it != values.end(); ++it)
        qApp->setProperty(it.key().toUtf8().constData(), it.value().toVariant());
}

// The bridge calls of a room move.
const QStringList kRoomCalls{"EnableSubGroupMessageFilter",
                             "StopGroupPreview",
                             "StopPublish",
                             "LeaveGroup",
                             "StopPreview",
                             "Leave",
                             "StopRemotePreview",
                             "Join"};

// Runs without opening a lesson: the properties set here are enough for the requests. The room
// type and the direction of the hand choose the endpoint, and each body is compared whole, so an
// extra or a missing field fails too.
TEST_F(ControllerSession, HandsUpAndMicrophoneRequestsGoToTheRoomsEndpoints)
{
    // The two student names differ on purpose of the checks: raising a hand in the lecturer's room
    // must send 小明, the microphone request 明明. The tutor's name and id reach the server as
    // assistantName and assistantId.
    setProperties({{"courseId", "9001"},
                   {"diyLessonId", "d-1"},
                   {"lessonId", "41"},
                   {"linkmicLogId", "lm-5"},
                   {"roomId", "880001"},
                   {"parentRoomId", "770001"},
                   {"studentName", QStringLiteral("小明")},
                   {"studentShowName", QStringLiteral("明明")},
                   {"tutorName", QStringLiteral("李助教")},
                   {"tutorId", "601"}});
    // The fields shared by the five hand requests. The student's id is not among the properties
    // set above.
    const QJsonObject common{{"courseId", "9001"}, {"diyLessonId", "d-1"},     {"linkmicLogId", "lm-5"},
                             {"roomId", "880001"}, {"parentRoomId", "770001"}, {"qvzStudentId", "1"}};
    // Works on a copy, so one case's extra fields never leak into the next.
    const auto with = [&common](const QJsonObject &more) {
        QJsonObject body = common;
        for (auto it = more.begin(); it != more.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    };
    struct Case
    {
        int roomType;
        bool up;
        const char *path;
        QJsonObject body;
    };
    // Room type 1 takes the lecturer's endpoints, while 2 and 0 both take the assistant's. The
    // lecturer's bodies carry the lesson id, the assistant's carry the assistant's id instead.
    const Case cases[] = {
        {1, true, "user/live/linkmic/lecturerRaiseHand",
         with({{"lessonId", "41"},
               {"studentName", QStringLiteral("小明")},
               {"assistantName", QStringLiteral("李助教")}})},
        {2, true, "user/live/linkmic/raiseHand", with({{"assistantId", "601"}})},
        {0, true, "user/live/linkmic/raiseHand", with({{"assistantId", "601"}})},
        // Lowered in the lecturer's room: no assistant named.
        {1, false, "user/live/linkmic/lecturerCancelRaiseHand", with({{"lessonId", "41"}})},
        {2, false, "user/live/linkmic/cancelRaiseHand", with({{"assistantId", "601"}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in room " + std::to_string(c.roomType));
        qApp->setProperty("roomType", c.roomType);
        // Counted per path because raiseHand serves two cases: the second of them starts at 1 and
        // must wait for 2, or it would compare the earlier body.
        const int before = serverBodies(c.path).size();
        if (c.up)
            controller->studentHandsUp();
        else
            controller->studentCancelHandsUp();
        // Has to stop the test on failure, since taking the last element of an empty list is not
        // allowed.
        ASSERT_TRUE(waitUntil([&] { return serverBodies(c.path).size() == before + 1; }));
        EXPECT_EQ(serverBodies(c.path).last(), c.body);
    }

    // This body is built apart from the hand requests: it has no course or link log fields, and
    // the approval goes out as the number 1, not as text.
    controller->specialCourseStudentMicrophoneOpened(1);
    ASSERT_TRUE(waitUntil([&] { return !serverBodies("user/live/special/approvalAudio").isEmpty(); }));
    EXPECT_EQ(serverBodies("user/live/special/approvalAudio").at(0),
              (QJsonObject{{"roomId", "880001"},
                           {"qvzStudentId", "1"},
                           {"studentName", QStringLiteral("明明")},
                           {"assistantId", "601"},
                           {"approval", 1}}));
}

TEST_F(ControllerSession, PublishingInTheMainRoomSwitchesOncePerChange)
{
    ASSERT_TRUE(openLesson());
    qApp->setProperty("handLogId", "hl-3");
    VideoUser *local = controller->getVideoUser("tav_s_1");
    ASSERT_NE(local, nullptr);
    // In the logged calls the last word names the engine, true for the group and false for the
    // room. "StopPublish true" followed by "StartPublish false" is thus the group push ending
    // before the room push begins.
    const QStringList names{"StartPublish", "StopPublish", "MuteLocalVideoStream", "MuteLocalAudioStream"};

    // The main room: the group push stops, the room publish starts, and the
    // microphone opens although the parent room's audio is off; a second
    // call changes nothing and does nothing.
    ASSERT_EQ(sdk()->GetStreamState().parentRoomEnableAudio, 0);
    // Capturing starts after the lesson has opened, so publishing done while opening cannot mix
    // with the calls of the switch.
    testsupport::LogCapture log;
    controller->switchPushRoom(true);
    EXPECT_TRUE(local->isPushInParentRoom());
    EXPECT_EQ(bridgeCalls(log, names),
              (QStringList{"StopPublish true", "StartPublish false", "MuteLocalVideoStream true false",
                           "MuteLocalAudioStream false false"}));
    log.clear();
    controller->switchPushRoom(true);
    EXPECT_TRUE(bridgeCalls(log, names).isEmpty());

    // Back in the group.
    controller->switchPushRoom(false);
    EXPECT_FALSE(local->isPushInParentRoom());
    EXPECT_EQ(bridgeCalls(log, names),
              (QStringList{"StopPublish false", "StartPublish true", "MuteLocalVideoStream true true",
                           "MuteLocalAudioStream false true"}));

    // One report per change (in either order at the server), naming the
    // group's room and the lecturer's.
    ASSERT_TRUE(waitUntil([&] { return serverBodies("user/live/group/switchLive").size() >= 2; }));
    // The wait above is already content with two reports. This pause gives a surplus third one
    // time to arrive and be caught below.
    settle(200);
    // Sorting by mode makes the order of arrival irrelevant, and a multimap keeps duplicates: a
    // change reported twice would give the keys 1, 1, 2 and fail.
    QMultiMap<int, QJsonObject> reports;
    for (const QJsonObject &body : serverBodies("user/live/group/switchLive"))
        reports.insert(body.value("switchMode").toInt(), body);
    ASSERT_EQ(reports.keys(), (QList<int>{1, 2}));
    const QJsonObject expected{{"courseId", "9001"},   {"diyLessonId", ""},   {"qvzStudentId", "1"},
                               {"classId", "31"},      {"roomId", "880001"},  {"parentRoomId", "770001"},
                               {"assistantId", "601"}, {"lecturerId", "501"}, {"classCode", "class-9"},
                               {"groupCode", "sg-1"},  {"logId", "hl-3"},     {"switchMode", 1}};
    EXPECT_EQ(reports.value(1), expected);
}

TEST_F(ControllerSession, RoomSwitchLeavesTheOldRoomAndJoinsTheOther)
{
    // Must exist before the lesson opens, so that the opening join is entry 0 and the two room
    // switches are entries 1 and 2.
    QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
    ASSERT_TRUE(openLesson());
    ASSERT_TRUE(waitCount(joined, 1));
    // A classmate of the student's group heard in the room, and the
    // teacher's camera and screen.
    controller->initGroupResult(
        QJsonObject{{"liveGroupStudentDto", QJsonObject{{"groupCode", "grp-7"}}},
                    {"resultList", QJsonArray{QJsonObject{{"qvzStudentId", 2}, {"groupCode", "grp-7"}}}}});
    control::join(kApp, kRoom, "1400_tav_s_2_main");
    control::publish(kApp, kRoom, "1400_tav_s_2_main", false, true);
    // The switch stops this classmate's stream under the id used in the room, so the controller
    // must have tied that id to the member first.
    ASSERT_TRUE(waitUntil([&] { return controller->getVideoUser("tav_s_2")->getSdkId() == "1400_tav_s_2_main"; }));
    controller->startRemotePreview(kTeacher, 0, false);
    controller->startRemotePreview(kTeacher, 1, false);
    const QStringList members{"tav_s_1", "tav_s_2", "tav_t_1", "tav_t_1_screen"};
    ASSERT_EQ(controller->getVideoUsers().keys(), members);

    // Into the assistant's room: the group first, then the room, every
    // remote stream, and the join with the assistant room's flag.
    testsupport::LogCapture log;
    controller->switchLivingRoom(2);
    // Compared without waiting: the whole sequence is logged by the time the switch returns, while
    // the join's result comes later. The screen is stopped under the teacher's id with stream type
    // 1, not under its member name, and the local student has no remote preview to stop.
    EXPECT_EQ(
        bridgeCalls(log, kRoomCalls),
        (QStringList{"EnableSubGroupMessageFilter false", "StopGroupPreview", "StopPublish true", "LeaveGroup",
                     "StopPreview false", "StopPublish false", "Leave", "StopRemotePreview 1400_tav_s_2_main 0 true",
                     "StopRemotePreview tav_t_1 0 false", "StopRemotePreview tav_t_1 1 false", "Join 2 false"}));
    EXPECT_EQ(qApp->property("roomType").toInt(), 2);
    // A room switch stops the streams but keeps the member models, unlike leaving the lesson,
    // which empties the list.
    EXPECT_EQ(controller->getVideoUsers().keys(), members);
    const QJsonObject status = controller->getLivingParams().value("livingStatus").toObject();
    EXPECT_EQ(status.value("studentAssistantRoomStatus").toObject().value("assistantRoomLiveStatus"), QJsonValue(1));
    EXPECT_EQ(status.value("studentLecturerRoomStatus").toObject().value("teacherRoomLiveStatus"), QJsonValue(1));
    ASSERT_TRUE(waitCount(joined, 2));
    EXPECT_EQ(joined.at(1).at(0).toInt(), 0);
    // (The reports may reach the server in either order.)
    const auto reportedRoom = [this](int room) {
        // Searches every report, because opening the lesson already sent one for room 1.
        return waitUntil([&] {
            for (const QJsonObject &body : serverBodies("user/live/studentEnterRoom"))
                if (body.value("switchRoom") == QJsonValue(room))
                    return true;
            return false;
        });
    };
    EXPECT_TRUE(reportedRoom(2));

    // The next hand goes to the assistant.
    controller->studentHandsUp();
    // No room type is set by hand here; the switch itself stored 2, and that steers the request.
    // Checking the lecturer's endpoint after this wait makes its emptiness meaningful.
    ASSERT_TRUE(waitUntil([&] { return !serverBodies("user/live/linkmic/raiseHand").isEmpty(); }));
    EXPECT_TRUE(serverBodies("user/live/linkmic/lecturerRaiseHand").isEmpty());

    // Back to the lecturer's room: no group to leave.
    log.clear();
    controller->switchLivingRoom(1);
    // The start and the end of the sequence are checked, leaving the remote streams stopped in
    // between open. Both the message filter and the join carry true for the lecturer's room, where
    // the assistant's room had false.
    const QStringList back = bridgeCalls(log, kRoomCalls);
    EXPECT_EQ(back.first(), "EnableSubGroupMessageFilter true");
    EXPECT_EQ(back.mid(1, 3), (QStringList{"StopPreview false", "StopPublish false", "Leave"}));
    EXPECT_EQ(back.last(), "Join 2 true");
    EXPECT_FALSE(back.contains("LeaveGroup"));
    EXPECT_EQ(qApp->property("roomType").toInt(), 1);
    ASSERT_TRUE(waitCount(joined, 3));
    EXPECT_EQ(joined.at(2).at(0).toInt(), 0);
}

} // namespace
