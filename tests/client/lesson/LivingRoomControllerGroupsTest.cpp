// The group's and the special course's member lists and the recorded
// lesson's start, run by the controller against the SDK bridge, our own SDK
// (its member list, stream state and playback data), the recorded-lesson
// player and the local school server.
#include "LivingRoomSessionSupport.h"

#include "InfoBoxAnswerer.h"
#include "MjpegAviWriter.h"
#include "lesson/VideoUser.h"

#include <QUrl>
#include <QWidget>

using livingsession::bridgeCalls;
using livingsession::ControllerSession;
using livingsession::postRoute;
using testsupport::waitUntil;

namespace {

QStringList joinedIds(const QSignalSpy &spy)
{
    QStringList ids;
    for (const auto &args : spy)
        ids << args.at(0).value<VideoUser *>()->getId();
    return ids;
}

TEST_F(ControllerSession, GroupAndSpecialCourseListsBecomeMembers)
{
    ASSERT_TRUE(openLesson()); // the SDK's members: the student and "tav_s_2"
    VideoUser *local = controller->getVideoUser("tav_s_1");
    VideoUser *mate = controller->getVideoUser("tav_s_2");
    ASSERT_TRUE(local && mate);
    qRegisterMetaType<VideoUser *>();
    QSignalSpy joined(controller.get(), &LivingRoomController::signalOnUserJoin);

    // The group: the known members are updated and announced again, the
    // one the SDK does not know becomes an off-line member with the
    // microphone off; the student stays the local member.
    const QJsonObject data{{"liveGroupStudentDto", QJsonObject{{"groupCode", "grp-7"}}},
                           {"resultList", QJsonArray{QJsonObject{{"qvzStudentId", 1},
                                                                 {"studentName", QStringLiteral("小明")},
                                                                 {"groupCode", "grp-7"},
                                                                 {"comboCount", 4}},
                                                     QJsonObject{{"qvzStudentId", 2},
                                                                 {"studentName", QStringLiteral("小舟")},
                                                                 {"groupCode", "grp-7"},
                                                                 {"comboCount", 2}},
                                                     QJsonObject{{"qvzStudentId", 3},
                                                                 {"studentName", QStringLiteral("小禾")},
                                                                 {"groupCode", "grp-7"}}}}};
    controller->initGroupResult(data);
    EXPECT_EQ(qApp->property("groupId").toString(), "grp-7");
    EXPECT_EQ(joinedIds(joined), (QStringList{"tav_s_1", "tav_s_2", "tav_s_3"}));
    EXPECT_EQ(controller->getVideoUser("tav_s_1"), local);
    EXPECT_EQ(controller->getVideoUser("tav_s_2"), mate);
    EXPECT_TRUE(local->isLocal());
    EXPECT_TRUE(local->isSameGroup());
    EXPECT_EQ(local->getCombo(), 4);
    EXPECT_FALSE(mate->isLocal());
    EXPECT_TRUE(mate->isOnline());
    EXPECT_TRUE(mate->isSameGroup());
    EXPECT_EQ(mate->getCombo(), 2);
    // The parent room lets no audio through; no group member shows video
    // from this step.
    ASSERT_EQ(sdk()->GetStreamState().parentRoomEnableAudio, 0);
    EXPECT_FALSE(mate->isEnableAudio());
    for (VideoUser *user : {local, mate})
        EXPECT_FALSE(user->isEnableVideo()) << user->getId().toStdString();
    VideoUser *newcomer = controller->getVideoUser("tav_s_3");
    ASSERT_NE(newcomer, nullptr);
    EXPECT_FALSE(newcomer->isOnline());
    EXPECT_FALSE(newcomer->isEnableAudio());
    EXPECT_EQ(newcomer->getInfo().value("studentName").toString(), QStringLiteral("小禾"));
    EXPECT_EQ(controller->getLivingParams().value("liveGroupStudentDto").toObject(), data);

    // The special course: the student is skipped, the others become
    // special-course members with their texts as texts; members that a
    // later list does not name stay.
    joined.clear();
    controller->initSpecialGroupResult(
        QJsonArray{QJsonObject{{"qvzStudentId", 1}, {"studentName", QStringLiteral("小明")}},
                   QJsonObject{{"qvzStudentId", 2}, {"studentName", QStringLiteral("小舟")}, {"path", 7}},
                   QJsonObject{{"qvzStudentId", 5}}});
    EXPECT_EQ(joinedIds(joined), (QStringList{"tav_s_2", "tav_s_5"}));
    EXPECT_FALSE(local->isSpecialCourseStudent());
    EXPECT_TRUE(mate->isSpecialCourseStudent());
    EXPECT_EQ(mate->getInfo(),
              (QJsonObject{{"qvzStudentId", "2"}, {"studentName", QStringLiteral("小舟")}, {"path", "7"}}));
    EXPECT_FALSE(controller->getVideoUser("tav_s_5")->isOnline());
    EXPECT_EQ(controller->getVideoUsers().keys(), (QStringList{"tav_s_1", "tav_s_2", "tav_s_3", "tav_s_5"}));

    // The room's video: every student, no teacher.
    VideoUser *teacher = controller->creatVideoUser(QJsonObject{{"id", "tav_t_1"}, {"type", "teacher"}});
    controller->muteAllStudentVideo(true);
    for (VideoUser *user : controller->getVideoUsers())
        EXPECT_EQ(user->isVideoMutedByRoom(), user != teacher) << user->getId().toStdString();

    // A receiver that ends the controller on the first announcement ends
    // the list there.
    QObject::connect(controller.get(), &LivingRoomController::signalOnUserJoin, [this] { controller.reset(); });
    LivingRoomController *ending = controller.get();
    ending->initGroupResult(data);
    EXPECT_EQ(controller, nullptr);
}

// The recorded lesson's parameters: a playback of the harness's room in the
// given live mode.
std::string recordedLesson(int liveMode, int playbackId)
{
    return postRoute("user/live/lecture",
                     R"({"success":true,"data":{"teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":880001,)"
                     R"("sign":"room-signature","userFlag":"tav_s_1","userName":"小明","requestId":"req-login"},)"
                     R"("courseLessonDto":{"classId":31,"lessonId":41,"liveMode":)"
                         + std::to_string(liveMode) + R"(,"userLectureId":77,"rylPlaybackId":400,"hlsPlaybackId":)"
                         + std::to_string(playbackId) + R"(,"learningClassDto":{"teacherId":501}}}})");
}

const QJsonObject kRecorded{{"courseId", 9001},
                            {"learningLetureDto", QJsonObject{{"courseTypeFlag", 2}, {"lectureId", 11}}}};

// The room's playbacks as the school's storage lists them, with media files
// on this machine: 801 has a camera and a courseware video, 802 only a
// camera. Neither has recorded messages.
bool serveRecordings(testsupport::SdkHarness &h, const QString &cam, const QString &share)
{
    return calyxtest::serveRecordings(h, {{801, {{cam, "main"}, {share, "aux"}}}, {802, {{cam, "main"}}}});
}

TEST_F(ControllerSession, RecordedLessonStartsThePlayerWhenItsMediaAreThere)
{
    // The player asks the school's lesson clock.
    qApp->setProperty("cloudHost", QString::fromStdString(harness().sim().baseUrl()));
    qApp->setProperty("diyLessonId", "d-1");
    const QString cam = QString::fromStdString(tmp.file("cam.avi"));
    const QString share = QString::fromStdString(tmp.file("share.avi"));
    ASSERT_TRUE(testsupport::writeMjpegAvi(cam, {4, 2, 64, 48}));
    ASSERT_TRUE(testsupport::writeMjpegAvi(share, {4, 2, 64, 48}));
    ASSERT_TRUE(serveRecordings(harness(), cam, share));
    const QString camUrl = QUrl::fromLocalFile(cam).toString();
    const QString shareUrl = QUrl::fromLocalFile(share).toString();
    struct Case
    {
        int liveMode;
        int playbackId;
        bool opens;
        QStringList player; // what the player was given
    };
    const Case cases[] = {
        {302, 802, false, {}},
        {302, 801, true, {"type:3,live_type:0", "cw url:" + shareUrl + ",cam url:" + camUrl + ","}},
        {306, 802, true, {"type:4,live_type:0", "cw url:" + camUrl + ",cam url:,"}},
        {306, 801, true, {"type:4,live_type:0", "cw url:" + camUrl + ",cam url:,"}},
    };
    QWidget *cwPlayer = nullptr;
    QWidget *camPlayer = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE("live mode " + std::to_string(c.liveMode) + ", playback " + std::to_string(c.playbackId));
        ASSERT_TRUE(harness().sim().addRoute(recordedLesson(c.liveMode, c.playbackId)));
        ASSERT_TRUE(harness().sim().clearRequests());
        testsupport::LogCapture log;
        InfoBoxAnswerer answerer;
        QSignalSpy opened(controller.get(), &LivingRoomController::signalLivingInitResult);
        QSignalSpy status(controller.get(), &LivingRoomController::signal_live_room_status_changed);
        const std::optional<bool> result = startLesson(kRecorded);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.opens);
        EXPECT_EQ(bridgeCalls(log, {"SetPlaybackParams", "Join"}),
                  QStringList{QStringLiteral("SetPlaybackParams %1 true true false").arg(c.playbackId)});
        EXPECT_EQ(bridgeCalls(log, {"Login"}).value(0).section(' ', -1), "playback");
        EXPECT_EQ(qApp->property("userLectureId").toString(), "77");
        EXPECT_EQ(serverBodies("user/live/lecture").value(0).value("lectureId"), QJsonValue("11"));
        if (!c.opens) {
            EXPECT_EQ(answerer.boxes, QStringList{QStringLiteral("初始化失败/获取精品课资源失败")});
            // The player was not touched (nor made).
            EXPECT_FALSE(log.has("Enter Live"));
            EXPECT_EQ(controller->getCWPlayerWidget(), nullptr);
            EXPECT_EQ(controller->getCamPlayerWidget(), nullptr);
        } else {
            EXPECT_TRUE(answerer.boxes.isEmpty());
            for (const QString &given : c.player)
                EXPECT_TRUE(log.has(given)) << given.toStdString();
            // One player for every lesson, its widgets with it.
            ASSERT_NE(controller->getCWPlayerWidget(), nullptr);
            if (!cwPlayer) {
                cwPlayer = controller->getCWPlayerWidget();
                camPlayer = controller->getCamPlayerWidget();
            }
            EXPECT_EQ(controller->getCWPlayerWidget(), cwPlayer);
            EXPECT_EQ(controller->getCamPlayerWidget(), camPlayer);
            // The lesson clock is asked for this lesson, and the status the
            // player draws from it is relayed.
            ASSERT_TRUE(waitCount(status, 1));
            const QJsonObject clock = serverBodies("user/lesson/timeCheck").value(0);
            EXPECT_EQ(clock.value("courseId"), QJsonValue("9001"));
            EXPECT_EQ(clock.value("diyLessonId"), QJsonValue("d-1"));
            EXPECT_EQ(clock.value("qvzStudentId"), QJsonValue("1"));
        }
        // One start result per lesson, however many lessons came before.
        settle(100);
        EXPECT_EQ(opened.count(), 1);

        // The leave stops the player once there is one.
        log.clear();
        controller->leaveLivingRoom(false);
        EXPECT_EQ(log.has("Manager::LeaveLive"), cwPlayer != nullptr);
    }
}

TEST_F(ControllerSession, RecordedStartResultMayEndTheController)
{
    qApp->setProperty("cloudHost", QString::fromStdString(harness().sim().baseUrl()));
    const QString video = QString::fromStdString(tmp.file("lesson.avi"));
    ASSERT_TRUE(testsupport::writeMjpegAvi(video, {4, 2, 64, 48}));
    ASSERT_TRUE(serveRecordings(harness(), video, video));
    ASSERT_TRUE(harness().sim().addRoute(recordedLesson(302, 801)));
    QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
    ASSERT_TRUE(controller->requestLivingParams(kRecorded));
    ASSERT_TRUE(waitCount(before, 1));
    // The receiver of the start result releases the controller and its
    // player while the player is still answering.
    bool started = false;
    QObject::connect(controller.get(), &LivingRoomController::signalLivingInitResult, [this, &started](bool ok) {
        started = ok;
        controller.reset();
    });
    controller->SDKLogin();
    ASSERT_TRUE(waitUntil([this] { return !controller; }, 30000));
    EXPECT_TRUE(started);
    settle(200);
}

} // namespace
