// The controller's road into a lesson without an SDK session: the
// parameter request, the start-up replies, the praise poll and a leave
// while logged out, against a recording HTTP operator.
#include "lesson/LivingRoomController.h"

#include "InfoBoxAnswerer.h"
#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "RecordingHttpOperator.h"
#include "lesson/VideoUser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The controller's own form of the base path starts with a slash, while the recorded posts show it
// without one ("tav/learning/..."). This form is for replies emitted by hand and for the log
// checks.
const QString kBase = QStringLiteral("/tav/learning/studentWin/");

// Properties on qApp outlive a test because the application object is shared. A name listed here
// is cleared in TearDown, so a lesson's values do not leak into the next test.
const char *const kProperties[] = {"ryId",           "courseId",      "diyLessonId",      "studentName",
                                   "qvzStudentId",   "lectureId",     "lecturePackageId", "lectureType",
                                   "courseTypeFlag", "teacherRoomId", "assistantRoomId",  "classId",
                                   "lessonId",       "tutorId",       "teacherId",        "tutorName",
                                   "teacherName",    "className",     "isSpecialCourse",  "studentShowName",
                                   "lessonGoldNum",  "localCombo",    "roomType",         "liveMode",
                                   "appVasVersion",  "groupId"};

// Returns a fresh object per call, so a test can change its copy without touching another's. The
// two room ids differ in type on purpose, one a number and one a text; the live-status request has
// to carry both as text.
QJsonObject normalParamsReply()
{
    return QJsonObject{
        {"code", "SUCCESS"},
        {"data",
         QJsonObject{{"teacherLiveRoomSignDto", QJsonObject{{"roomId", 880001}, {"sign", "t-sign"}}},
                     {"assistantLiveRoomSignDto", QJsonObject{{"roomId", "990001"}, {"sign", "a-sign"}}},
                     {"courseLessonDto", QJsonObject{{"classId", 31},
                                                     {"lessonId", 41},
                                                     {"liveMode", 303},
                                                     {"courseType", 1},
                                                     {"learningClassDto", QJsonObject{{"teacherId", 501},
                                                                                      {"assistantId", 601},
                                                                                      {"assistantName", "李助教"},
                                                                                      {"teacherName", "王老师"},
                                                                                      {"name", "五年级一班"}}}}},
                     {"liveRoomUserInfo", QJsonObject{{"userName", "小溪"}}}}}};
}

// Runs a controller against a recording operator: the controller's requests pile up in op.posts,
// and nothing is answered until a test calls reply. So a test decides when, and with what, the
// start-up moves on.
class LivingRoomControllerLessonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "ry-7" comes back as userId in the request bodies, and student "7" is the local one,
        // which makes the member "tav_s_7" local. "old-course" has to be replaced by the requested
        // lesson's course.
        qApp->setProperty("ryId", "ry-7");
        qApp->setProperty("courseId", "old-course");
        qApp->setProperty("qvzStudentId", "7");
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
    }
    void TearDown() override
    {
        // The controller goes first, so nothing of it is alive while the properties are removed.
        // Setting an invalid QVariant deletes a dynamic property instead of leaving an empty one.
        controller.reset();
        for (const char *name : kProperties)
            qApp->setProperty(name, QVariant());
    }

    // Answers the newest request of that path that the controller sent.
    void reply(const QString &path, const QJsonObject &json)
    {
        // The path is given without the base, as in "user/live/init". An EXPECT here marks the
        // test failed but lets it run on, so later checks may fail as a consequence.
        EXPECT_TRUE(op.answer(path, json)) << "no request to answer on " << path.toStdString();
    }
    QStringList paths() const
    {
        QStringList list;
        for (const auto &post : op.posts)
            list << post.path;
        return list;
    }
    // Opens a normal lesson and answers its parameters.
    void openNormalLesson()
    {
        // A failed ASSERT leaves just this helper, not the calling test. After a success op.posts
        // holds two requests, because the answered parameters make the controller post the
        // live-status request by itself.
        ASSERT_TRUE(controller->requestLivingParams(QJsonObject{{"courseId", 9001}}));
        reply("user/live/init", normalParamsReply());
    }

    // Declared before the controller, which holds a pointer to it: members are destroyed in
    // reverse order, so the operator outlives the controller even without TearDown.
    RecordingHttpOperator op;
    std::unique_ptr<LivingRoomController> controller;
};

// The kind is normal when there is no lecture object or its courseTypeFlag is 1. The other tested
// forms, flag 2 and a lecture object without a flag, are recorded lessons and go to another path.
TEST_F(LivingRoomControllerLessonTest, ParameterRequestPicksTheLessonKindAndRefusesASecondLesson)
{
    struct Case
    {
        const char *name;
        QJsonObject lesson;
        QString path;
        bool normal;
        QString lectureId;
    };
    const QJsonObject recorded{
        {"courseId", 9002},
        {"learningLetureDto",
         QJsonObject{{"courseTypeFlag", 2}, {"lectureId", 11}, {"lecturePackageId", 12}, {"lectureType", 3}}}};
    // The order matters after the loop: the last case leaves course 9003 and lecture 6 in the
    // properties, and a recorded lesson connected, for the refusal check that follows.
    const QList<Case> cases{
        {"no lecture object: a normal lesson", QJsonObject{{"courseId", 9001}},
         "tav/learning/studentWin/user/live/init", true, "-1"},
        {"courseTypeFlag 1: a normal lesson",
         QJsonObject{{"courseId", 9001}, {"learningLetureDto", QJsonObject{{"courseTypeFlag", 1}, {"lectureId", 5}}}},
         "tav/learning/studentWin/user/live/init", true, "5"},
        {"courseTypeFlag 2: a recorded lesson", recorded, "tav/learning/studentWin/user/live/lecture", false, "11"},
        {"no courseTypeFlag: a recorded lesson",
         QJsonObject{{"courseId", 9003}, {"learningLetureDto", QJsonObject{{"lectureId", 6}}}},
         "tav/learning/studentWin/user/live/lecture", false, "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A controller that has sent its request refuses another lesson until it is disconnected,
        // so a case cannot reuse the one before it.
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        // The operator is shared by the cases. Without the clear, the check for exactly one path
        // would see the earlier requests too.
        op.posts.clear();
        ASSERT_TRUE(controller->requestLivingParams(c.lesson));
        ASSERT_EQ(paths(), QStringList{c.path});
        EXPECT_EQ(controller->isNormalLiving(), c.normal);
        EXPECT_EQ(qApp->property("lectureId").toString(), c.lectureId);
        EXPECT_EQ(qApp->property("courseId").toString(), c.lesson.value("courseId").toVariant().toString());
        const QJsonObject body = op.posts.at(0).body;
        EXPECT_EQ(body.value("userId"), QJsonValue("ry-7"));
        EXPECT_EQ(op.posts.at(0).host, QString());
        if (c.normal) {
            EXPECT_EQ(body.value("liveCheckVersion"), QJsonValue(1));
            EXPECT_EQ(body.value("appVasVersion"), QJsonValue(4));
            EXPECT_EQ(body.value("platform"), QJsonValue("PC"));
        }
    }
    // The last case names no lectureType, so 0 has to replace the 3 that the recorded case before
    // it stored.
    EXPECT_EQ(qApp->property("lectureType").toInt(), 0);

    // Still connected: a second lesson is refused and changes nothing.
    const QVariant course = qApp->property("courseId");
    // The refused lesson would bring course 9002 and lecture 11. Finding 9003 and 6 unchanged
    // shows that the refusal comes before any of these properties is written.
    const QVariant lecture = qApp->property("lectureId");
    EXPECT_FALSE(controller->requestLivingParams(recorded));
    EXPECT_EQ(op.posts.size(), 1);
    EXPECT_EQ(qApp->property("courseId"), course);
    EXPECT_EQ(qApp->property("lectureId"), lecture);
    EXPECT_FALSE(controller->isNormalLiving()); // still the last lesson's kind

    // Once disconnected, the next lesson goes out.
    controller->initSDK(false);
    // The same lesson that was refused a moment ago now passes, so the connected state alone
    // decided. Its request is the second post, after the one left from the last case.
    EXPECT_TRUE(controller->requestLivingParams(recorded));
    EXPECT_EQ(qApp->property("lectureType").toInt(), 3);
    EXPECT_EQ(qApp->property("courseTypeFlag").toString(), "2");
    EXPECT_EQ(op.posts.size(), 2);
}

// Follows the two replies that lead to the login: the parameters trigger the status request, and
// the status reply triggers signalBeforeSDKLogin. No SDKLogin is called here, so the start result
// has to stay silent.
TEST_F(LivingRoomControllerLessonTest, ParametersThenLiveStatusLeadToTheLogin)
{
    QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
    QSignalSpy result(controller.get(), &LivingRoomController::signalLivingInitResult);
    openNormalLesson();

    ASSERT_EQ(paths(),
              (QStringList{"tav/learning/studentWin/user/live/init", "tav/learning/studentWin/user/live/v2/status"}));
    // Room and person ids are sent as text whatever their type in the reply: the number 880001
    // becomes "880001". The keys are compared letter for letter, teacehrRoomId included.
    const QJsonObject status = op.posts.at(1).body;
    EXPECT_EQ(status.value("teacehrRoomId"), QJsonValue("880001"));
    EXPECT_EQ(status.value("assistantRoomId"), QJsonValue("990001"));
    EXPECT_EQ(status.value("teacherId"), QJsonValue("501"));
    EXPECT_EQ(status.value("assistantId"), QJsonValue("601"));
    EXPECT_EQ(qApp->property("teacherRoomId").toString(), "880001");
    EXPECT_EQ(qApp->property("classId").toString(), "31");
    EXPECT_EQ(qApp->property("lessonId").toString(), "41");
    // The tutor properties are filled from the assistant fields of learningClassDto: assistantId
    // 601 gives tutorId "601".
    EXPECT_EQ(qApp->property("tutorId").toString(), "601");
    EXPECT_EQ(qApp->property("tutorName").toString(), QStringLiteral("李助教"));
    EXPECT_EQ(qApp->property("className").toString(), QStringLiteral("五年级一班"));
    EXPECT_EQ(qApp->property("studentShowName").toString(), QStringLiteral("小溪"));
    EXPECT_FALSE(qApp->property("isSpecialCourse").toBool());
    const QJsonObject params = controller->getLivingParams();
    // The kept parameters are rearranged compared with the reply: the assistant's sign object sits
    // under assistantLiveRoomSignInfoDto, and learningClassDto is lifted out of courseLessonDto.
    // The values keep their JSON types, so teacherId is still the number 501.
    EXPECT_EQ(params.value("assistantLiveRoomSignInfoDto").toObject().value("roomId"), QJsonValue("990001"));
    EXPECT_EQ(params.value("learningClassDto").toObject().value("teacherId"), QJsonValue(501));

    reply("user/live/v2/status",
          QJsonObject{{"success", true},
                      {"data", QJsonObject{{"switchStream", 1},
                                           {"studentInfoDto", QJsonObject{{"lessonGoldNum", 12}}},
                                           {"studentLecturerRoomStatus",
                                            QJsonObject{{"interactStatus", QJsonObject{{"comboCount", "4"}}}}}}}});
    // The argument is false because live mode 303 with course type 1 is neither of the cases that
    // ask for the notice.
    ASSERT_EQ(before.count(), 1);
    EXPECT_FALSE(before.at(0).at(0).toBool());
    EXPECT_EQ(result.count(), 0);
    // roomType takes the reply's switchStream. The combo count arrives as the text "4" and still
    // has to be read as the number 4.
    EXPECT_EQ(qApp->property("roomType").toInt(), 1);
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 12);
    // The live mode was in the parameter reply, not in this one; the status data is kept whole
    // under livingStatus beside it.
    EXPECT_EQ(qApp->property("liveMode").toInt(), 303);
    EXPECT_EQ(controller->getLivingParams().value("livingStatus").toObject().value("switchStream"), QJsonValue(1));
}

// The signal's argument is true for live mode 306 or for course type 8. A successful reply without
// data is still a success and leads on to the login.
TEST_F(LivingRoomControllerLessonTest, LiveStatusAsksForTheNoticeForRecordedAndSpecialLessons)
{
    struct Case
    {
        const char *name;
        int liveMode;
        int courseType;
        QJsonObject status;
        bool show;
    };
    const QList<Case> cases{
        {"live mode 303", 303, 1, QJsonObject{{"success", true}, {"data", QJsonObject{}}}, false},
        {"live mode 306", 306, 1, QJsonObject{{"success", true}, {"data", QJsonObject{}}}, true},
        {"special course", 303, 8, QJsonObject{{"success", true}, {"data", QJsonObject{}}}, true},
        {"no data at all", 302, 1, QJsonObject{{"success", true}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        // A value no reply here contains, so the 0 expected below proves that a status without
        // switchStream overwrites the property rather than leaving it.
        qApp->setProperty("roomType", 9);
        QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
        ASSERT_TRUE(controller->requestLivingParams(QJsonObject{}));
        // QJsonObject::value returns a copy, so a nested change has to be written back level by
        // level, lesson into data and data into params. Leaving out one step would send the
        // unmodified reply.
        QJsonObject params = normalParamsReply();
        QJsonObject data = params.value("data").toObject();
        QJsonObject lesson = data.value("courseLessonDto").toObject();
        lesson["liveMode"] = c.liveMode;
        lesson["courseType"] = c.courseType;
        data["courseLessonDto"] = lesson;
        params["data"] = data;
        reply("user/live/init", params);
        reply("user/live/v2/status", c.status);
        ASSERT_EQ(before.count(), 1);
        EXPECT_EQ(before.at(0).at(0).toBool(), c.show);
        EXPECT_EQ(qApp->property("liveMode").toInt(), c.liveMode);
        EXPECT_EQ(qApp->property("roomType").toInt(), 0);
    }
}

// A failed reply ends in one of two ways: a box with the reason, or, for error codes 1003 and
// 1006, signalUserKickOff with the code and no box. Both report a false start result and
// disconnect, except that the recorded parameters' 1003 gives the kick-off alone and leaves the
// controller connected.
TEST_F(LivingRoomControllerLessonTest, FailedStartUpRepliesEndTheAttempt)
{
    // An empty kickOff means no kick-off signal is expected. connected means the controller still
    // refuses another lesson after the reply.
    struct Case
    {
        const char *name;
        bool recorded;
        QString path;
        QJsonObject reply;
        bool initFalse;
        QString kickOff;
        QStringList boxes;
        bool connected;
    };
    // Differs from the good reply in two things: the class object is gone and the course type is
    // 8. The room signs are intact, so the teacher's room id can still be stored before the
    // attempt fails.
    QJsonObject noClass = normalParamsReply();
    {
        QJsonObject data = noClass.value("data").toObject();
        QJsonObject lesson = data.value("courseLessonDto").toObject();
        lesson.remove("learningClassDto");
        lesson["courseType"] = 8;
        data["courseLessonDto"] = lesson;
        noClass["data"] = data;
    }
    // The part after the slash is the box's text; the last test in this file reads that same text
    // from a live box.
    const QStringList paramsBox{QStringLiteral("初始化失败/获取直播参数失败")};
    // The parameter reply counts as good with the text "SUCCESS", an object as data and the class
    // object inside it. The number 0 as code is therefore a failure, even with data present.
    const QList<Case> cases{
        {"code the number 0",
         false,
         "user/live/init",
         QJsonObject{{"code", 0}, {"data", QJsonObject{}}},
         true,
         {},
         paramsBox,
         false},
        {"code SUCCESS without data",
         false,
         "user/live/init",
         QJsonObject{{"code", "SUCCESS"}},
         true,
         {},
         paramsBox,
         false},
        {"data not an object",
         false,
         "user/live/init",
         QJsonObject{{"code", "SUCCESS"}, {"data", 3}},
         true,
         {},
         paramsBox,
         false},
        {"no class data", false, "user/live/init", noClass, true, {}, paramsBox, false},
        {"ended elsewhere",
         false,
         "user/live/init",
         QJsonObject{{"code", "FAIL"}, {"data", QJsonObject{}}, {"errorCode", "1006"}},
         true,
         "1006",
         {},
         false},
        {"live status failed",
         false,
         "user/live/v2/status",
         QJsonObject{{"success", false}, {"errorCode", "77"}},
         true,
         {},
         paramsBox,
         false},
        {"live status ended elsewhere",
         false,
         "user/live/v2/status",
         QJsonObject{{"success", false}, {"errorCode", "1003"}},
         true,
         "1003",
         {},
         false},
        {"recorded parameters failed",
         true,
         "user/live/lecture",
         QJsonObject{{"success", false}, {"errorCode", "500"}},
         true,
         {},
         paramsBox,
         false},
        {"recorded parameters ended elsewhere",
         true,
         "user/live/lecture",
         QJsonObject{{"success", false}, {"errorCode", "1003"}},
         false,
         "1003",
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        QSignalSpy result(controller.get(), &LivingRoomController::signalLivingInitResult);
        QSignalSpy kick(controller.get(), &LivingRoomController::signalUserKickOff);
        QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
        QJsonObject lesson;
        if (c.recorded)
            lesson["learningLetureDto"] = QJsonObject{{"courseTypeFlag", 2}};
        ASSERT_TRUE(controller->requestLivingParams(lesson));
        // The status request exists only after good parameters were answered; without this step
        // there would be nothing for the reply below to answer.
        if (c.path.endsWith("v2/status"))
            reply("user/live/init", normalParamsReply());
        // Has to exist before the reply, because the box opens and waits for its answer inside the
        // reply call.
        InfoBoxAnswerer answerer;
        reply(c.path, c.reply);
        EXPECT_EQ(answerer.boxes, c.boxes);
        EXPECT_TRUE(answerer.plainText);
        EXPECT_EQ(result.count(), c.initFalse ? 1 : 0);
        // EXPECT does not stop the test, so a missing signal would otherwise lead to reading the
        // first entry of an empty list.
        if (!result.isEmpty()) {
            EXPECT_FALSE(result.at(0).at(0).toBool());
        }
        EXPECT_EQ(kick.count(), c.kickOff.isEmpty() ? 0 : 1);
        if (!kick.isEmpty()) {
            EXPECT_EQ(kick.at(0).at(0).toString(), c.kickOff);
        }
        EXPECT_EQ(before.count(), 0);
        // Disconnected: the next lesson can start; still connected: refused.
        op.posts.clear();
        // The return value serves as a probe of the connected state. In a disconnected case the
        // probe leaves its own request in op.posts; that does no harm, since reply answers the
        // newest request and the next case sends a newer one.
        EXPECT_EQ(controller->requestLivingParams(QJsonObject{}), !c.connected);
    }
    // A lesson without class data kept what it found.
    EXPECT_EQ(qApp->property("teacherRoomId").toString(), "880001");
}

// switchStream selects whose link-mic entry counts, 1 the lecturer room's and 2 the assistant
// room's. The student id gives the member id, so 8 becomes "tav_s_8", and a log id of 0 means
// nobody is linked.
TEST_F(LivingRoomControllerLessonTest, LinkmicStudentOfTheLiveStatusBecomesAMember)
{
    struct Case
    {
        const char *name;
        int switchStream;
        QJsonObject data;
        QString member; // empty: no link-mic member
        bool local;
    };
    // 3000000001 is above 2147483647, the largest 32-bit int, so the log id has to be read in a
    // wider type or a linked student would be lost.
    const QJsonObject lecturer{{"lecturerLinkmic", QJsonObject{{"lecturerLinkmicLogId", 3000000001.0},
                                                               {"lecturerLinkmicStudentId", 8},
                                                               {"lecturerLinkmicStudentName", "小舟"}}}};
    // This entry's student keys have no room prefix, unlike the lecturer's, and its ids are texts.
    // 5000000000 exceeds even an unsigned 32-bit value. Student "7" is the local one set in SetUp.
    const QJsonObject assistant{{"assistantLinkmic", QJsonObject{{"assistantLinkmicLogId", "5000000000"},
                                                                 {"linkmicStudentId", "7"},
                                                                 {"linkmicStudentName", "小溪"}}}};
    // The first two cases carry both rooms' entries, so the differing result can come from
    // switchStream alone.
    const QList<Case> cases{
        {"lecturer room, log id above 2^31", 1,
         QJsonObject{{"studentLecturerRoomStatus", lecturer}, {"studentAssistantRoomStatus", assistant}}, "tav_s_8",
         false},
        {"assistant room, the local student", 2,
         QJsonObject{{"studentLecturerRoomStatus", lecturer}, {"studentAssistantRoomStatus", assistant}}, "tav_s_7",
         true},
        {"log id 0", 1,
         QJsonObject{{"studentLecturerRoomStatus",
                      QJsonObject{{"lecturerLinkmic",
                                   QJsonObject{{"lecturerLinkmicLogId", 0}, {"lecturerLinkmicStudentId", 8}}}}}},
         QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        QSignalSpy joined(controller.get(), &LivingRoomController::signalOnUserJoin);
        openNormalLesson();
        QJsonObject data = c.data;
        data["switchStream"] = c.switchStream;
        reply("user/live/v2/status", QJsonObject{{"success", true}, {"data", data}});
        VideoUser *user = controller->getLinkmicUser();
        if (c.member.isEmpty()) {
            EXPECT_EQ(user, nullptr);
            EXPECT_TRUE(controller->getVideoUsers().isEmpty());
            continue;
        }
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->getId(), c.member);
        EXPECT_EQ(controller->getVideoUser(c.member), user);
        // The flag is expected for the assistant room's student as well, not just for the
        // lecturer's.
        EXPECT_TRUE(user->isLectureLinkmic());
        EXPECT_TRUE(user->isOnline());
        EXPECT_EQ(user->isLocal(), c.local);
        ASSERT_EQ(joined.count(), 1);

        // A second status naming a known member leaves the link-mic member alone.
        controller->setLinkmicUser(nullptr);
        // Asks for the status again without new parameters. The student is already in the member
        // list, since clearing the link-mic pointer does not remove the member, so the reply
        // neither sets the pointer again nor adds a second member.
        controller->getLivingStatusV2();
        reply("user/live/v2/status", QJsonObject{{"success", true}, {"data", data}});
        EXPECT_EQ(controller->getLinkmicUser(), nullptr);
        EXPECT_EQ(controller->getVideoUsers().size(), 1);
    }
}

// Replies are sent past the helper here, with altered paths. The parameter path has to match
// exactly, so "/x" in front makes it unknown, while the status path is also found behind
// "/gateway".
TEST_F(LivingRoomControllerLessonTest, RepliesAreMatchedByPathInTableOrder)
{
    openNormalLesson();
    QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
    const QJsonObject status{{"success", true}, {"data", QJsonObject{}}};
    testsupport::LogCapture log;
    // Equal rows need the exact path; contains rows match inside a longer one.
    controller->getNormalLivingParams();
    QJsonObject params = normalParamsReply();
    // The id of a real request is added by hand because the signal is emitted directly. With a
    // valid id, the path is what is left to decide whether the reply is taken.
    params.insert("replayId", op.requestId("user/live/init"));
    emit op.sglHttpRequestFinish("/x" + kBase + "user/live/init", params, QString());
    QJsonObject statusReply = status;
    statusReply.insert("replayId", op.requestId("user/live/v2/status"));
    emit op.sglHttpRequestFinish("/gateway" + kBase + "user/live/v2/status", statusReply, QString());
    EXPECT_EQ(before.count(), 1);
    // Two posts come from opening the lesson and one from the repeated parameter request. Had the
    // "/x" reply been taken, a status request would have followed as the fourth.
    EXPECT_EQ(op.posts.size(), 3); // the second parameter reply was not taken
    // The in-class rows are recognised and logged; none of these posts again.
    qApp->setProperty("praiseLogId", "p-1");
    controller->getPraiseStar(1);
    controller->getRankingCount(QJsonObject{});
    controller->specialCourseStudentMicrophoneOpened(1);
    // The token in the body is a marker: the path of a recognised reply has to appear in the log,
    // but the reply's content must not.
    for (const char *path : {"user/live/praise/getPraiseStar", "ranking/count", "user/live/special/approvalAudio"}) {
        reply(path, QJsonObject{{"success", true}, {"token", "secret-token-value"}});
        EXPECT_TRUE(log.has(kBase + path)) << path;
    }
    emit op.sglHttpRequestFinish(kBase + "user/live/unknown", QJsonObject{{"success", true}, {"replayId", 1}},
                                 QString());
    EXPECT_FALSE(log.has("user/live/unknown"));
    EXPECT_FALSE(log.has("secret-token-value"));
    EXPECT_EQ(before.count(), 1);
    // The three posts from before plus the three in-class requests. Their replies, and the one on
    // the unknown path, caused no further request.
    EXPECT_EQ(op.posts.size(), 6);
}

TEST_F(LivingRoomControllerLessonTest, PraisePollPostsOneStarRequestPerTick)
{
    qApp->setProperty("praiseLogId", "p-1");
    // Zero and negative intervals are ignored: polling does not start and the default of 2000 ms
    // stays.
    controller->startPraisePolling(0);
    controller->startPraisePolling(-5);
    EXPECT_FALSE(controller->isPraisePolling());
    EXPECT_EQ(controller->praiseInterval(), 2000);

    controller->startPraisePolling(40);
    // Starting again while the poll runs replaces the interval, 40 by 15, on the timer already
    // there.
    controller->startPraisePolling(15);
    EXPECT_TRUE(controller->isPraisePolling());
    EXPECT_EQ(controller->praiseInterval(), 15);
    // The timer is reached through Qt's object tree, so this test relies on it being a child of
    // the controller.
    auto *timer = controller->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 15);
    QSignalSpy ticks(timer, &QTimer::timeout);
    // More than three ticks may pass before the wait notices, so the posts are compared with the
    // counted ticks, not with 3. The poll is stopped first so that no tick falls between the two
    // counts. Equal numbers also show that starting the poll posts nothing by itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ticks.count() >= 3; }));
    controller->stopPraisePolling();
    EXPECT_FALSE(controller->isPraisePolling());
    ASSERT_EQ(op.posts.size(), ticks.count());
    for (const auto &post : op.posts) {
        EXPECT_EQ(post.path, "tav/learning/studentWin/user/live/praise/getPraiseStar");
        EXPECT_EQ(post.body.value("count"), QJsonValue(0));
    }
}

// While logged out, a leave keeps the member list, makes no logged SDK manager call and does not
// create the recorded-lesson player just to stop it.
TEST_F(LivingRoomControllerLessonTest, LeaveWhileLoggedOutTouchesNothing)
{
    controller->creatVideoUser(QJsonObject{{"id", "tav_t_1"}, {"type", "teacher"}});
    testsupport::LogCapture log;
    controller->leaveLivingRoom(false);
    EXPECT_EQ(controller->getVideoUsers().size(), 1);
    EXPECT_FALSE(log.has("CSDKManager::"));
    EXPECT_EQ(controller->getCamPlayerWidget(), nullptr);
    EXPECT_EQ(controller->getCWPlayerWidget(), nullptr);
}

// State 0 opens the lesson; the others give a false result, with a box for 1 and 2 and none for 3.
// A recorded lesson can still fail after a good login, when its media cannot be found.
TEST_F(LivingRoomControllerLessonTest, LoginResultOpensTheLessonOrShowsWhyNot)
{
    struct Case
    {
        const char *name;
        bool recorded;
        int state;
        bool opened;
        QStringList boxes;
    };
    const QList<Case> cases{
        {"logged in", false, 0, true, {}},
        {"login refused", false, 1, false, {QStringLiteral("初始化失败/SDK登录失败")}},
        {"recorded resources failed", true, 2, false, {QStringLiteral("初始化失败/获取精品课资源失败")}},
        {"another code", false, 3, false, {}},
        // Without an SDK session there is no playback data: its resources are unusable.
        {"recorded lesson logged in", true, 0, false, {QStringLiteral("初始化失败/获取精品课资源失败")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        op.posts.clear();
        QJsonObject lesson;
        if (c.recorded)
            lesson["learningLetureDto"] = QJsonObject{{"courseTypeFlag", 2}};
        // The request comes first because it fixes the lesson's kind, which decides what a
        // successful login does next.
        ASSERT_TRUE(controller->requestLivingParams(lesson));
        QSignalSpy result(controller.get(), &LivingRoomController::signalLivingInitResult);
        InfoBoxAnswerer answerer;
        testsupport::LogCapture log;
        // The login result is emitted on the shared SDK manager, in place of a real login. The
        // previous case's controller is already gone and cannot answer it as well.
        emit CSDKManager::GetSDKManagerInst()->sigLoginStatus(c.state);
        ASSERT_EQ(result.count(), 1);
        EXPECT_EQ(result.at(0).at(0).toBool(), c.opened);
        EXPECT_EQ(answerer.boxes, c.boxes);
        // Only an opened lesson joins the room and reports the entry.
        EXPECT_EQ(log.has("CSDKManager::Join 2 false"), c.opened);
        // The list is never empty here, because the parameter request above was recorded; in a
        // failed case that request is still the last one.
        EXPECT_EQ(op.posts.last().path.endsWith("user/live/studentEnterRoom"), c.opened);
    }
}

// The failure box runs its own event loop inside the reply, so the window can be deleted while the
// controller is still in the middle of handling it. Code after the box has to notice that the
// controller no longer exists.
TEST_F(LivingRoomControllerLessonTest, ClosingTheWindowWhileTheFailureBoxIsOpenEndsCleanly)
{
    auto *window = new QWidget;
    // The window is the parent and deletes the controller with itself; the QPointer turns null at
    // that moment, which the last check reads.
    QPointer<LivingRoomController> owned = new LivingRoomController(window);
    owned->setHttpOperator(&op);
    ASSERT_TRUE(owned->requestLivingParams(QJsonObject{}));
    // The fixture's controller uses the same operator, so it is removed to leave one receiver for
    // the reply.
    controller.reset();
    QString shown;
    // This timer fires inside the box's event loop, which is the way to act while reply has not
    // yet returned. It has to be started before the reply.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            // The text is copied now, since the box is destroyed a few lines further on.
            shown = box->text();
            poll.stop();
            EXPECT_EQ(box->parentWidget(), window);
            delete window; // the box and the controller go with it
            // Leaves at once: the widget list being walked still holds pointers to the window and
            // the box that were just deleted.
            return;
        }
    });
    poll.start();
    // Returns only after the box is gone, so by the next line the window and its controller have
    // been destroyed. An empty text there would mean that no box was ever seen.
    reply("user/live/init", QJsonObject{{"code", 0}, {"data", QJsonObject{}}});
    EXPECT_EQ(shown, QStringLiteral("获取直播参数失败"));
    EXPECT_TRUE(owned.isNull());
}

} // namespace
