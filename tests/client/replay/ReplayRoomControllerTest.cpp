// The replay controller against the local school server, the SDK bridge over
// our own SDK and the program's replay player: the parameter requests and
// their replies, the playback login and the bounded stop.

#include "shell/PlayerWrapper.h"
#include "replay/ReplayRoomController.h"

#include "BridgeSessionSupport.h"
#include "HostedHttpOperator.h"
#include "MaskPopAnswerer.h"
#include "LogCapture.h"
#include "MjpegAviWriter.h"
#include "QtTestHelpers.h"
#include "SchoolAnswerPlay.h"
#include "TempDir.h"

#include <playback/PlayBack.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>

namespace {

const char *const kProperties[] = {"ryId",
                                   "qvzStudentId",
                                   "courseId",
                                   "lectureId",
                                   "courseTypeFlag",
                                   "lecturePackageId",
                                   "lectureType",
                                   "roomId",
                                   "parentRoomId",
                                   "userLectureId",
                                   "teacherRoomId",
                                   "assistantRoomId",
                                   "classId",
                                   "lessonId",
                                   "tutorId",
                                   "teacherId",
                                   "isSpecialCourse",
                                   "lessonGoldNum",
                                   "replayVideoStartTime",
                                   "replayVideoEndTime"};

std::string postRoute(const std::string &path, const std::string &json, int status = 200)
{
    return "{\"method\":\"POST\",\"path\":\"/tav/learning/studentWin/user/live/" + path
           + "\",\"status\":" + std::to_string(status) + ",\"json\":" + json + "}";
}

// The recorded lesson of the playback fixtures: record 501 of room 880001,
// the student's sign in the assistant room (its id as text).
std::string lessonParams(bool withClass = true, const std::string &liveMode = "302", int playbackId = 501)
{
    return R"({"success":true,"code":"SUCCESS","data":{)"
           R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":770001,"sign":"teacher-signature"},)"
           R"("assistantLiveRoomSignDto":{"appId":1001,"role":2,"roomId":"880001","sign":"room-signature",)"
           R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-login","groupId":""},)"
           R"("courseLessonDto":{"classId":31,"lessonId":41,"liveMode":)"
           + liveMode + R"(,"rylPlaybackId":)" + std::to_string(playbackId) + R"(,"hlsPlaybackId":0,"userLectureId":77)"
           + (withClass ? R"(,"learningClassDto":{"teacherId":501,"assistantId":601,"name":"一班"}})" : "}")
           + R"(,"liveRoomUserInfo":{"userName":"小明"}}})";
}

const QJsonObject kRecordedLesson{
    {"courseId", 9001},
    {"learningLetureDto",
     QJsonObject{{"courseTypeFlag", 2}, {"lectureId", 12}, {"lecturePackageId", 13}, {"lectureType", 1}}}};

class ReplayControllerSession : public calyxtest::BridgeSession
{
protected:
    void SetUp() override
    {
        BridgeSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qApp->setProperty("ryId", "ry-1");
        qApp->setProperty("qvzStudentId", "1");
        ASSERT_TRUE(harness().sim().addRoute(
            postRoute("v2/status", R"({"success":true,"data":{"studentInfoDto":{"lessonGoldNum":5}}})")));
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(harness().sim().baseUrl()));
        controller = std::make_unique<ReplayRoomController>();
        controller->setHttpOperator(http.get());
        results = std::make_unique<QSignalSpy>(controller.get(), &ReplayRoomController::signalReplayInitResult);
    }

    void TearDown() override
    {
        if (controller)
            controller->stopReplay();
        results.reset();
        controller.reset();
        for (const char *name : kProperties)
            qApp->setProperty(name, QVariant());
        BridgeSession::TearDown();
    }

    QList<QJsonObject> bodies(const std::string &path)
    {
        QList<QJsonObject> list;
        for (const QJsonValue &request :
             testsupport::jsonArray(harness().sim().requests("/tav/learning/studentWin/user/live/" + path)))
            list << testsupport::jsonObject(request.toObject().value("body").toString().toStdString());
        return list;
    }

    std::unique_ptr<HostedHttpOperator> http;
    std::unique_ptr<ReplayRoomController> controller;
    std::unique_ptr<QSignalSpy> results;
};

TEST_F(ReplayControllerSession, NormalLessonAsksLiveInitAndARefusedSecondStartSendsNothing)
{
    ASSERT_TRUE(harness().sim().addRoute(postRoute("init", lessonParams(false))));
    MaskPopAnswerer boxes;
    ASSERT_TRUE(controller->startReplay(QJsonObject{{"courseId", 9001}}));
    EXPECT_EQ(qApp->property("lectureId").toString(), "-1");
    EXPECT_EQ(qApp->property("courseId").toString(), "9001");
    // Still wired: refused, and nothing more goes out.
    EXPECT_FALSE(controller->startReplay(QJsonObject{{"courseId", 9001}}));
    ASSERT_TRUE(waitCount(*results, 1));
    settle();
    const QList<QJsonObject> sent = bodies("init");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("appVasVersion"), QJsonValue(4));
    EXPECT_EQ(sent[0].value("platform"), "PC");
    EXPECT_EQ(sent[0].value("userId"), "ry-1");
    EXPECT_TRUE(bodies("lecture").isEmpty());

    // A class missing from the reply fails the start with its box.
    EXPECT_FALSE(results->at(0).at(0).toBool());
    EXPECT_EQ(boxes.boxes, QStringList{"初始化失败/获取回放参数失败"});
    EXPECT_TRUE(boxes.plainText);

    // Failed before the login: the stop unwires, and the next start goes out.
    controller->stopReplay();
    ASSERT_TRUE(controller->startReplay(QJsonObject{{"courseId", 9001}}));
    ASSERT_TRUE(waitCount(*results, 2));
    EXPECT_EQ(bodies("init").size(), 2);
}

// A marker list that answers an earlier replay's request after the next
// replay began is dropped; the new lesson's own list is the one passed on.
TEST_F(ReplayControllerSession, ALateMarkerListOfAnEarlierReplayIsDropped)
{
    ASSERT_TRUE(harness().sim().addRoute(postRoute("init", lessonParams(false))));
    ASSERT_TRUE(harness().sim().addRoute(postRoute("marker/list", R"({"code":"SUCCESS","data":{"lesson":"second"}})")));
    // The first lesson's answer comes late. Told apart by the request's
    // lesson, not by its arrival: on a busy machine the server may take up
    // the second request first.
    ASSERT_TRUE(harness().sim().addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/live/marker/list","delayMs":1500,)"
        R"("bodyHas":{"courseId":"9001"},"json":{"code":"SUCCESS","data":{"lesson":"first"}}})"));
    QSignalSpy markers(controller.get(), &ReplayRoomController::signalMarkerList);
    QSignalSpy replies(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    const auto markerReplies = [&] {
        int count = 0;
        for (const QList<QVariant> &reply : replies)
            count += reply.at(0).toString().contains("marker/list") ? 1 : 0;
        return count;
    };
    MaskPopAnswerer boxes;
    for (int lesson = 1; lesson <= 2; ++lesson) {
        SCOPED_TRACE(lesson);
        results->clear();
        ASSERT_TRUE(controller->startReplay(QJsonObject{{"courseId", 9000 + lesson}}));
        ASSERT_TRUE(waitCount(*results, 1));
        controller->getMarkListInfo();
        if (lesson == 1)
            controller->stopReplay();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return markerReplies() == 2; }, 20000));
    settle();
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers.at(0).at(0).toJsonObject().value("data").toObject().value("lesson"), "second");
}

// Another sender's failure and answer on the parameters path while the
// replay's own parameters are held back by the server: neither ends nor
// feeds the start; the replay logs in with its own rooms.
TEST_F(ReplayControllerSession, AnotherSendersParametersAnswerAndFailureAreNotTheReplays)
{
    MaskPopAnswerer boxes;
    const std::string init = R"({"method":"POST","path":"/tav/learning/studentWin/user/live/init",)";
    ASSERT_TRUE(harness().sim().addRoute(init + R"("delayMs":2500,"bodyHas":{"courseId":"9001"},"json":)"
                                         + lessonParams(true, "306") + "}"));
    ASSERT_TRUE(harness().sim().addRoute(init + R"("status":500,"bodyHas":{"courseId":"7777"},"json":{}})"));
    ASSERT_TRUE(harness().sim().addRoute(
        init
        + R"("bodyHas":{"courseId":"7778"},"json":{"success":true,"code":"SUCCESS","data":{)"
          R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":990099,"sign":"other-signature"},)"
          R"("courseLessonDto":{"classId":99,"lessonId":99,"liveMode":306,)"
          R"("learningClassDto":{"teacherId":9,"assistantId":9,"name":"九班"}}}}})"));
    QSignalSpy answers(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy failures(http->getObject(), SIGNAL(sglHttpRequestFailed(int, QString, int, QString)));
    ASSERT_TRUE(controller->startReplay(QJsonObject{{"courseId", 9001}}));
    const QString path = QStringLiteral("tav/learning/studentWin/user/live/init");
    const QJsonObject header{{"Content-Type", "application/json"}};
    http->post(header, QJsonObject{{"courseId", "7777"}}, path, QString());
    http->post(header, QJsonObject{{"courseId", "7778"}}, path, QString());
    ASSERT_TRUE(waitCount(failures, 1));
    ASSERT_TRUE(waitCount(answers, 1));
    // The start was not ended by the other failure: the replay logs in.
    EXPECT_TRUE(results->isEmpty());
    ASSERT_TRUE(waitCount(*loginStatus, 1, 30000));
    EXPECT_EQ(qApp->property("roomId").toString(), "880001");
    ASSERT_TRUE(waitCount(*results, 1, 30000));
    EXPECT_EQ(controller->getLivingParams().value("teacherLiveRoomSignDto").toObject().value("roomId"),
              QJsonValue(770001));
}

// Each start begins from empty lesson values: a lesson without an assistant
// room logs in to its teacher's room, not to the room of the lesson before.
TEST_F(ReplayControllerSession, ALessonWithoutAnAssistantRoomDoesNotTakeTheLastOnes)
{
    MaskPopAnswerer boxes;
    ASSERT_TRUE(harness().sim().addRoute(postRoute("init", lessonParams(true, "306"))));
    ASSERT_TRUE(controller->startReplay(QJsonObject{{"courseId", 9001}}));
    ASSERT_TRUE(waitCount(*loginStatus, 1, 30000));
    EXPECT_EQ(qApp->property("roomId").toString(), "880001");
    ASSERT_TRUE(waitCount(*results, 1, 30000));
    controller->stopReplay();
    EXPECT_EQ(controller->getLivingParams().value("assistantLiveRoomSignInfoDto").toObject().value("sign"),
              "room-signature");

    ASSERT_TRUE(harness().sim().addRoute(postRoute(
        "init", R"({"success":true,"code":"SUCCESS","data":{)"
                R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":770002,"sign":"teacher-signature"},)"
                R"("courseLessonDto":{"classId":32,"lessonId":42,"liveMode":306,)"
                R"("learningClassDto":{"teacherId":502,"assistantId":602,"name":"二班"}}}})")));
    results->clear();
    loginStatus->clear();
    ASSERT_TRUE(controller->startReplay(QJsonObject{{"courseId", 9002}}));
    ASSERT_TRUE(waitCount(*loginStatus, 1, 30000));
    EXPECT_EQ(qApp->property("roomId").toString(), "770002");
    EXPECT_EQ(qApp->property("assistantRoomId").toString(), "");
    EXPECT_FALSE(controller->getLivingParams().contains("assistantLiveRoomSignInfoDto"));
    ASSERT_TRUE(waitCount(*results, 1, 30000));
}

// Failed parameter replies: what the start reports, which box it shows, and
// whether the student is sent out.
TEST_F(ReplayControllerSession, FailedParameterRepliesEndTheStart)
{
    struct Case
    {
        const char *name;
        std::string path;
        std::string json;
        int status;
        QStringList boxes;
        QString kickOff;
    };
    const Case cases[] = {
        {"kick-off", "init", R"({"code":"FAIL","errorCode":"1006","data":null})", 200, {}, "1006"},
        {"server error", "init", R"({"message":"down"})", 500, {}, QString()},
        {"lecture refused",
         "lecture",
         R"({"success":false,"errorCode":"2001"})",
         200,
         {"初始化失败/获取回放参数失败"},
         QString()},
        {"lecture kick-off", "lecture", R"({"success":false,"errorCode":"1003"})", 200, {}, "1003"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(harness().sim().addRoute(postRoute(c.path, c.json, c.status)));
        MaskPopAnswerer boxes;
        QSignalSpy kicked(controller.get(), &ReplayRoomController::signalUserKickOff);
        results->clear();
        ASSERT_TRUE(controller->startReplay(c.path == "init" ? QJsonObject{{"courseId", 9001}} : kRecordedLesson));
        ASSERT_TRUE(waitCount(*results, 1));
        settle();
        EXPECT_EQ(results->size(), 1);
        EXPECT_FALSE(results->at(0).at(0).toBool());
        EXPECT_EQ(boxes.boxes, c.boxes);
        ASSERT_EQ(kicked.size(), c.kickOff.isEmpty() ? 0 : 1);
        if (!c.kickOff.isEmpty()) {
            EXPECT_EQ(kicked.at(0).at(0).toString(), c.kickOff);
        }
        EXPECT_TRUE(controller->isLoggedOut());
        controller->stopReplay();
    }
}

TEST_F(ReplayControllerSession, RecordedLessonLogsInForPlaybackAndStopsWithinTheBound)
{
    ASSERT_TRUE(harness().sim().addRoute(postRoute("lecture", lessonParams())));
    testsupport::LogCapture log;
    MaskPopAnswerer boxes;
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    PlayerWrapper::instance()->getPlayBack()->setStartTimeoutMs(3000);
    ASSERT_TRUE(controller->startReplay(kRecordedLesson));
    ASSERT_TRUE(waitCount(*loginStatus, 1, 30000));
    EXPECT_EQ(loginStatus->at(0).at(0).toInt(), 0);

    const QList<QJsonObject> sent = bodies("lecture");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("lectureId"), "12");
    EXPECT_EQ(sent[0].value("lectureType"), QJsonValue(1));
    EXPECT_EQ(qApp->property("courseTypeFlag").toString(), "2");
    EXPECT_EQ(qApp->property("roomId").toString(), "880001");
    EXPECT_EQ(qApp->property("parentRoomId").toString(), "770001");
    EXPECT_EQ(qApp->property("userLectureId").toString(), "77");
    // The record's times are kept for the marker list.
    EXPECT_EQ(qApp->property("replayVideoStartTime").toLongLong(), 1765566000000LL);
    // Two streams: the courseware stream first. The fixture's streams cannot
    // be played, and the player's answer is the start's result.
    EXPECT_TRUE(log.has("Playback:url: http://media.test/share.mp4 cam_url: http://media.test/cam.mp4"));
    ASSERT_TRUE(waitCount(*results, 1, 20000));
    EXPECT_FALSE(results->at(0).at(0).toBool());
    EXPECT_TRUE(log.has("Playback: Start Play:0"));
    // The student is told.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !boxes.boxes.isEmpty(); }));
    EXPECT_EQ(boxes.boxes, QStringList{"初始化失败/该回放暂时无法播放，请稍后再试"});
    EXPECT_FALSE(log.has("room-signature"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bodies("v2/status").isEmpty(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return qApp->property("lessonGoldNum").toInt() == 5; }));
    EXPECT_EQ(bodies("v2/status").at(0).value("teacehrRoomId"), "770001");

    controller->stopReplay();
    EXPECT_EQ(logout.size(), 1);
    EXPECT_TRUE(controller->isLoggedOut());
    EXPECT_FALSE(log.has("living:sdk logout timeout"));
    // Stopped already: the second stop sends nothing.
    const int logouts = log.count("CSDKManager::Logout");
    controller->stopReplay();
    settle();
    EXPECT_EQ(log.count("CSDKManager::Logout"), logouts);
    EXPECT_EQ(logout.size(), 1);
}

} // namespace

namespace {

class ReplayControllerMedia : public ReplayControllerSession
{
protected:
    void SetUp() override
    {
        ReplayControllerSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString cam = QString::fromStdString(tmp.file("cam.avi"));
        const QString share = QString::fromStdString(tmp.file("share.avi"));
        ASSERT_TRUE(testsupport::writeMjpegAvi(cam, {4, 2, 64, 48}));
        ASSERT_TRUE(testsupport::writeMjpegAvi(share, {4, 2, 64, 48}));
        // A video that no player can open.
        const QString broken = QString::fromStdString(tmp.file("broken.avi"));
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        // 801 has a camera and a courseware video, 802 only the camera, 803
        // only the courseware, 804 a camera video that cannot be opened.
        ASSERT_TRUE(calyxtest::serveRecordings(harness(), {{801, {{cam, "main"}, {share, "aux"}}},
                                                           {802, {{cam, "main"}}},
                                                           {803, {{share, "aux"}}},
                                                           {804, {{broken, "main"}}}}));
        PlayerWrapper::instance()->getPlayBack()->setStartTimeoutMs(20000);
    }

    testsupport::TempDir tmp;
};

// What the start reports once the SDK has answered the playback login: the
// player's answer when the videos are there, else the box that says why.
TEST_F(ReplayControllerMedia, PlaybackLoginOutcomes)
{
    struct Case
    {
        const char *name;
        const char *liveMode;
        int playbackId;
        bool roomRefused;
        bool started;
        QStringList boxes;
    };
    const Case cases[] = {
        {"two streams", "302", 801, false, true, {}},
        {"camera only", "306", 802, false, true, {}},
        {"no camera video for two streams", "302", 803, false, false, {"初始化失败/获取回放资源失败"}},
        {"no such recording", "306", 999, false, false, {"初始化失败/获取回放资源失败"}},
        {"room login refused", "306", 802, true, false, {"初始化失败/SDK登录失败"}},
        {"a video that cannot be opened", "306", 804, false, false, {"初始化失败/该回放暂时无法播放，请稍后再试"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(harness().sim().addRoute(postRoute("lecture", lessonParams(true, c.liveMode, c.playbackId))));
        if (c.roomRefused) {
            ASSERT_TRUE(harness().sim().addRoute(
                R"({"method":"GET","path":"/room/login","times":1,"json":{"success":false,"code":403,"message":"refused","data":null}})"));
        }
        MaskPopAnswerer boxes;
        results->clear();
        PlayBack *player = PlayerWrapper::instance()->getPlayBack();
        // The window learns the interaction breakpoints before the result.
        QStringList order;
        QObject context;
        QObject::connect(player, &PlayBack::signal_feedback_breakpoints, &context, [&] { order << "breakpoints"; });
        QObject::connect(controller.get(), &ReplayRoomController::signalReplayInitResult, &context,
                         [&](bool ok) { order << (ok ? "started" : "failed"); });
        ASSERT_TRUE(controller->startReplay(kRecordedLesson));
        ASSERT_TRUE(waitCount(*results, 1, 30000));
        settle();
        EXPECT_EQ(results->size(), 1);
        EXPECT_EQ(results->at(0).at(0).toBool(), c.started);
        EXPECT_EQ(order, c.started ? QStringList({"breakpoints", "started"}) : QStringList{"failed"});
        EXPECT_EQ(boxes.boxes, c.boxes);
        EXPECT_EQ(player->isStarted(), c.started);
        // The recording's first moment is kept for the marker list.
        if (c.playbackId != 999 && !c.roomRefused) {
            EXPECT_EQ(qApp->property("replayVideoStartTime").toLongLong(), calyxtest::kRecordStart);
        }

        // Leaving stops the player and ends the SDK session.
        controller->stopReplay();
        EXPECT_TRUE(controller->isLoggedOut());
        EXPECT_FALSE(player->isStarted());
    }
}

// A started replay is answered once: a stream that breaks later is a
// playback error, and a second answer from the player changes nothing.
TEST_F(ReplayControllerMedia, ABreakAfterTheStartIsAPlaybackErrorNotASecondAnswer)
{
    ASSERT_TRUE(harness().sim().addRoute(postRoute("lecture", lessonParams(true, "306", 802))));
    QSignalSpy errors(controller.get(), &ReplayRoomController::signalReplayPlayError);
    ASSERT_TRUE(controller->startReplay(kRecordedLesson));
    ASSERT_TRUE(waitCount(*results, 1, 30000));
    ASSERT_TRUE(results->at(0).at(0).toBool());

    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    emit player->signal_play_error(QStringLiteral("the stream cannot be played"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "the stream cannot be played");
    emit player->signal_out_start_play(false);
    settle();
    EXPECT_EQ(results->size(), 1);

    // The next start is answered again.
    controller->stopReplay();
    results->clear();
    ASSERT_TRUE(controller->startReplay(kRecordedLesson));
    ASSERT_TRUE(waitCount(*results, 1, 30000));
    EXPECT_TRUE(results->at(0).at(0).toBool());
}

// The SDK's logout answer is awaited for a bounded time only; a late answer
// changes nothing, and the next replay starts.
TEST_F(ReplayControllerMedia, UnansweredLogoutEndsAtTheBound)
{
    ASSERT_TRUE(harness().sim().addRoute(postRoute("lecture", lessonParams(true, "306", 802))));
    ASSERT_TRUE(controller->startReplay(kRecordedLesson));
    ASSERT_TRUE(waitCount(*results, 1, 30000));
    ASSERT_TRUE(results->at(0).at(0).toBool());
    // The school's room service is slow to confirm the logout.
    ASSERT_TRUE(harness().sim().addRoute(
        R"({"method":"GET","path":"/room/logout","times":1,"delayMs":2500,"json":{"success":true,"code":200,"message":"","data":{"result":true}}})"));
    testsupport::LogCapture log;
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    controller->setLogoutWaitMs(300);
    controller->stopReplay();
    // Returned on the bound, before the answer.
    EXPECT_EQ(logout.size(), 0);
    EXPECT_TRUE(log.has("living:sdk logout timeout"));
    EXPECT_TRUE(controller->isLoggedOut());
    EXPECT_FALSE(PlayerWrapper::instance()->getPlayBack()->isStarted());

    // The late answer finds the controller unwired.
    ASSERT_TRUE(waitCount(logout, 1, 10000));
    settle();
    EXPECT_FALSE(log.has("living:slotOnLogout"));
    results->clear();
    ASSERT_TRUE(controller->startReplay(kRecordedLesson));
    ASSERT_TRUE(waitCount(*results, 1, 30000));
    EXPECT_TRUE(results->at(0).at(0).toBool());
}

} // namespace

namespace {

using testsupport::Outcome;
using testsupport::ReaderRun;

// What the student sees of a replay start: the start's outcome and the
// notices shown.
QString startSeen(const QSignalSpy &results, const MaskPopAnswerer &boxes)
{
    QStringList outcomes;
    for (const QList<QVariant> &result : results)
        outcomes << (result.at(0).toBool() ? "true" : "false");
    return QString("result '%1', boxes '%2'").arg(outcomes.join(','), boxes.boxes.join(','));
}

// What the marker panel shows of each list passed on: its lesson, or that
// it could not be loaded.
QString markersSeen(const QSignalSpy &markers)
{
    QStringList shown;
    for (const QList<QVariant> &list : markers) {
        const QJsonObject reply = list.at(0).toJsonObject();
        shown << (reply.value("code") == "SUCCESS" ? reply.value("data").toObject().value("lesson").toString()
                                                   : QString("load failed"));
    }
    return QString("markers '%1'").arg(shown.join(','));
}

// The replay's controller among the readers of school answers (the table of
// tests/client/interactions/cards, with the same outcomes): the parameters
// that start a recorded lesson's replay and the marker list, each against
// every outcome of its own request, another request's answer and failure on
// its path while its own is under way, and its own answer after the replay
// was left. Each row has a controller of its own; a replay that logs in is
// left only once its start was answered.
TEST_F(ReplayControllerMedia, HearsEveryOutcomeOfItsOwnRequestsAndNothingOfAnother)
{
    MaskPopAnswerer boxes;
    testsupport::SchoolAnswerPlay rows(harness().sim(), *http);
    struct Row
    {
        const char *name;
        testsupport::ReaderRequest request;
        std::function<ReaderRun()> make;
        testsupport::SeenAfter seen;
    };
    const auto made = [this] {
        auto made = std::make_shared<ReplayRoomController>();
        made->setHttpOperator(http.get());
        made->setLogoutWaitMs(5000);
        return made;
    };
    const auto leave = [](const std::shared_ptr<ReplayRoomController> &replay, QSignalSpy &results) {
        if (!replay->isLoggedOut())
            waitCount(results, 1, 30000);
        replay->stopReplay();
    };
    const Row table[] = {
        {"parameters",
         {"/tav/learning/studentWin/user/live/lecture", testsupport::jsonObject(lessonParams(true, "306", 802))},
         [&] {
             auto replay = made();
             auto results = std::make_shared<QSignalSpy>(replay.get(), &ReplayRoomController::signalReplayInitResult);
             boxes.boxes.clear();
             return ReaderRun{[replay] { replay->startReplay(kRecordedLesson); },
                              [replay, results, &boxes] {
                                  // A start that logs in is answered by the player.
                                  if (!replay->isLoggedOut())
                                      waitCount(*results, 1, 30000);
                                  return startSeen(*results, boxes);
                              },
                              [replay, results, leave] { leave(replay, *results); }};
         },
         {"result 'true', boxes ''", "result 'false', boxes ''", "result '', boxes ''", "result '', boxes ''"}},
        {"marker list",
         {"/tav/learning/studentWin/user/live/marker/list",
          QJsonObject{{"code", "SUCCESS"}, {"data", QJsonObject{{"lesson", "own"}}}}},
         [&] {
             auto replay = made();
             auto results = std::make_shared<QSignalSpy>(replay.get(), &ReplayRoomController::signalReplayInitResult);
             auto markers = std::make_shared<QSignalSpy>(replay.get(), &ReplayRoomController::signalMarkerList);
             // A replay whose start the school refused still lists its markers.
             EXPECT_TRUE(harness().sim().addRoute(postRoute("lecture", "{}", 500)));
             replay->startReplay(kRecordedLesson);
             EXPECT_TRUE(waitCount(*results, 1));
             return ReaderRun{[replay] { replay->getMarkListInfo(); }, [markers] { return markersSeen(*markers); },
                              [replay, results, leave] { leave(replay, *results); }};
         },
         {"markers 'own'", "markers 'load failed'", "markers ''", "markers ''"}},
    };
    for (const Row &row : table) {
        for (Outcome outcome : testsupport::kAllOutcomes) {
            std::function<QString()> seen;
            const QString shown = rows.play(
                row.request, outcome,
                [&] {
                    ReaderRun run = row.make();
                    seen = run.seen;
                    return run;
                },
                [&] { return seen(); });
            EXPECT_EQ(shown.toStdString(), row.seen.of(outcome).toStdString())
                << row.name << ": " << testsupport::outcomeName(outcome);
        }
    }
}

} // namespace
