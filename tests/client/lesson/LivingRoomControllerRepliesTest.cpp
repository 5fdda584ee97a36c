// The controller's in-class replies and its failed requests, against a
// recording HTTP operator: what each reply turns into (signals, toasts,
// properties, follow-up requests) and what a request error or a time-out
// tells the student.
#include "lesson/LivingRoomController.h"

#include "RecordingHttpOperator.h"
#include "lesson/VideoUser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The error test puts this prefix, with its leading slash, before a case's path and then a host
// before that, because the operator's error signals carry a reported path and a full URL.
const QString kReplyBase = QStringLiteral("/tav/learning/studentWin/");

// Dynamic properties of qApp outlive a test and its controller, so TearDown resets these names to
// keep one test's values from reaching the next.
const char *const kReplyProperties[] = {"ryId",           "courseId",        "diyLessonId", "qvzStudentId",
                                        "lessonGoldNum",  "localCombo",      "pkGroupCode", "InteractiveLogId",
                                        "InteractiveEnd", "isSpecialCourse", "lectureId",   "roomType"};

// The envelope carries both "success" and "code" because the handlers differ in which they read:
// the hand and diamond replies go by "code", while the evaluation and combo replies are failed
// here through "success".
QJsonObject ok(const QJsonValue &data)
{
    return QJsonObject{{"success", true}, {"code", "SUCCESS"}, {"data", data}};
}

// Each test gets a new controller with an open lesson and an operator that records posts. The
// usual step is reply(): it makes the controller send a real request, answers it through the
// operator and drops its record, so the test can look at signals, properties and whatever
// follow-up posts remain.
class LivingRoomControllerRepliesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The student id 7 matters beyond the request bodies: user "tav_s_7" is the local student
        // in these tests, and a combo reply for 7 goes to localCombo.
        qApp->setProperty("ryId", "ry-7");
        qApp->setProperty("qvzStudentId", "7");
        qApp->setProperty("diyLessonId", "d-3");
        // A praise under way, whose list and star may be asked.
        qApp->setProperty("praiseLogId", "p-1");
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        // Opening the lesson connects the controller to the operator.
        ASSERT_TRUE(controller->requestLivingParams(QJsonObject{{"courseId", 9001}}));
        // Posts recorded while the lesson opened are dropped, so a test that counts posts starts
        // from zero.
        op.posts.clear();
        // The spy is attached after the lesson has opened, so it holds only toasts from the test's
        // own steps.
        toasts = std::make_unique<QSignalSpy>(controller.get(), &LivingRoomController::signalShowToast);
    }
    void TearDown() override
    {
        // The spy goes before the object it watches. A test may already have destroyed the
        // controller; resetting an empty pointer does nothing.
        toasts.reset();
        controller.reset();
        // Setting an invalid QVariant removes a dynamic property, so the next test finds it unset
        // rather than empty.
        for (const char *name : kReplyProperties)
            qApp->setProperty(name, QVariant());
    }

    // The controller sends the request of that path; its id, -1 when none.
    int ask(const QString &path)
    {
        // The value is saved to be put back once the request is sent. If the property was unset,
        // the saved QVariant is invalid and writing it back removes the property again.
        const QVariant roomType = qApp->property("roomType");
        // The hand goes to the lecturer's endpoint in the lecturer's room.
        qApp->setProperty("roomType", path.contains("lecturer") ? 1 : 2);
        LivingRoomController &c = *controller;
        // Maps the end of a path to the controller call that sends it. A new endpoint needs a row
        // here before reply() can be used on it. The segment before the slash keeps similar names
        // apart: "linkmic/raiseHand" does not match a path ending in "linkmic/lecturerRaiseHand".
        const QList<QPair<const char *, std::function<void()>>> requests{
            {"linkmic/raiseHand", [&c] { c.studentHandsUp(); }},
            {"linkmic/lecturerRaiseHand", [&c] { c.studentHandsUp(); }},
            {"linkmic/cancelRaiseHand", [&c] { c.studentCancelHandsUp(); }},
            {"linkmic/lecturerCancelRaiseHand", [&c] { c.studentCancelHandsUp(); }},
            {"getLastPushLogStatus", [&c] { c.reacquireInteractiveProblem(); }},
            {"evaluation/pop", [&c] { c.getEvaluationWidgetIsVisible(); }},
            {"evaluationTag/query", [&c] { c.getEvaluationLabel(); }},
            {"evaluation/save", [&c] { c.saveTeacherEvaluation(QJsonArray{}); }},
            {"special/approvalAudio", [&c] { c.specialCourseStudentMicrophoneOpened(1); }},
            {"getDiamonds", [&c] { c.updateDiamonds(); }},
            {"getComboData", [&c] { c.getLocalComboData("log-1", "7"); }},
            {"ranking/count", [&c] { c.getRankingCount(QJsonObject{}); }},
            {"getGroupStudent", [&c] { c.getGroupStudent(); }},
            {"getPraiseList", [&c] { c.getPraiseList(); }},
            {"groupInit", [&c] { c.getGroupInitInfo(); }},
            {"likesCount", [&c] { c.getLikeCount(); }},
            {"getSpeakResult", [&c] { c.getGroupSpeakResult(); }},
            {"getFinalPkResult", [&c] { c.getFinalPkResult(); }},
            {"getPkResult",
             [&c] {
                 c.getSignalPkResult(QJsonObject{{"exciseLogId", "ex-1"}});
             }},
            {"getPraiseStar", [&c] { c.getPraiseStar(1); }},
            {"praiseStatus", [&c] { c.getPraiseStatus(); }},
            {"switchLive", [&c] { c.switchLive(1); }},
            {"collect/status", [&c] { c.collectStatus(1); }},
            {"topic/result", [&c] { c.getVoiceTalkResult(); }},
            {"special/studentList", [&c] { c.getSpecialCourseStudentList(); }},
        };
        for (const auto &request : requests)
            if (path.endsWith(QLatin1String(request.first))) {
                // Only the matching call runs; the other lambdas are built but never invoked. A
                // path without a row sends nothing.
                request.second();
                break;
            }
        qApp->setProperty("roomType", roomType);
        const int id = op.requestId(path);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns an int.
        EXPECT_GE(id, 0) << "the controller sent no request on " << path.toStdString();
        return id;
    }
    // The post of that id leaves the record: what stays are follow-ups.
    void forget(int id)
    {
        // Stepping i back after a removal makes the loop look at the element that moved into the
        // gap. With ids 5, 5, 9 and id 5, index 0 is removed twice before 9 is reached and kept.
        for (int i = 0; i < op.posts.size(); ++i)
            if (op.posts.at(i).id == id)
                op.posts.removeAt(i--);
    }
    // The controller asks, and the server answers that very request.
    void reply(const QString &path, const QJsonObject &json)
    {
        // The id is taken before the answer, since handling the answer may post a follow-up. Only
        // this id is forgotten, so the follow-up stays in op.posts for the test to check. Nothing
        // after the answer touches the controller, which a receiver may have deleted by then.
        const int id = ask(path);
        EXPECT_TRUE(op.answer(path, json));
        forget(id);
    }
    // Texts in the order they were shown, collected since the spy was made or last cleared. Tests
    // compare the whole list, so an extra toast fails them as much as a missing one.
    QStringList toastTexts() const
    {
        QStringList list;
        for (const QList<QVariant> &args : *toasts)
            list << args.at(0).toString();
        return list;
    }

    // Declared before the controller, which is given its address: members are destroyed in reverse
    // order, so the operator outlives the controller even without TearDown.
    RecordingHttpOperator op;
    // Held by pointer so that a test can destroy the controller in the middle of a signal and
    // create another.
    std::unique_ptr<LivingRoomController> controller;
    std::unique_ptr<QSignalSpy> toasts;
};

TEST_F(LivingRoomControllerRepliesTest, HandsUpRepliesGiveTheHandOrAFailure)
{
    struct Case
    {
        const char *path;
        QJsonObject reply;
        // The value signalStudentHandsUp must carry: 1 for a raised hand, 2 for a cancelled one,
        // -1 for any failure of either request.
        int handsUp;
    };
    // "code" alone decides. "SUCCESS" with "success" false still gives 1, and "FAIL" with
    // "success" true gives -1. A missing code or a numeric 0 is a failure too.
    const QList<Case> cases{
        {"user/live/linkmic/raiseHand", QJsonObject{{"code", "SUCCESS"}}, 1},
        {"user/live/linkmic/lecturerRaiseHand", QJsonObject{{"code", "SUCCESS"}, {"success", false}}, 1},
        {"user/live/linkmic/raiseHand", QJsonObject{{"code", "FAIL"}, {"success", true}}, -1},
        {"user/live/linkmic/lecturerRaiseHand", QJsonObject{{"code", 0}}, -1},
        {"user/live/linkmic/cancelRaiseHand", QJsonObject{{"code", "SUCCESS"}}, 2},
        {"user/live/linkmic/lecturerCancelRaiseHand", QJsonObject{{"code", "SUCCESS"}}, 2},
        {"user/live/linkmic/cancelRaiseHand", QJsonObject{}, -1},
        {"user/live/linkmic/lecturerCancelRaiseHand", QJsonObject{{"code", "ERROR"}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + QJsonDocument(c.reply).toJson(QJsonDocument::Compact).toStdString());
        // A new spy for each case, so the count of one belongs to this reply alone.
        QSignalSpy hands(controller.get(), &LivingRoomController::signalStudentHandsUp);
        reply(c.path, c.reply);
        ASSERT_EQ(hands.count(), 1);
        EXPECT_EQ(hands.at(0).at(0).toInt(), c.handsUp);
    }
    // A refused hand is reported through the signal only, with no toast in any of the cases.
    EXPECT_TRUE(toasts->isEmpty());
}

// A reply to "get the last question again" can yield a dot, a toast, and a vote or an exercise.
// Each case states all of these, so an outcome that should not occur is checked as well.
TEST_F(LivingRoomControllerRepliesTest, LastPushedQuestionIsRebuiltOrExplained)
{
    qApp->setProperty("courseId", "c-1");
    // The log id of the question the student last had. Together with InteractiveEnd, set for each
    // case, it decides whether a pushed question counts as over.
    qApp->setProperty("InteractiveLogId", "900");
    struct Case
    {
        const char *name;
        QJsonObject reply;
        bool interactiveEnd;
        QString dotStatus; // empty: no dot
        QStringList toasts;
        int votes;
        int exercises;
    };
    // The vote and the exercise deliberately use different JSON types for the same fields: flags
    // come as true/false or 1/0, and ids as numbers or text. The handler must accept both.
    const QJsonObject vote{
        {"exerciseStatus", true},       {"isAnswer", false},   {"interactType", 1}, {"exerciseId", 55},
        {"teachingExerciseLogId", 901}, {"templateCode", "T1"}};
    const QJsonObject exercise{
        {"exerciseStatus", 1},          {"isAnswer", 0}, {"interactType", "2"}, {"exerciseId", "66"},
        {"teachingExerciseLogId", 902}, {"source", 4},   {"layoutId", "3"},     {"topicType", 2},
        {"showPKProgress", 1}};
    // The same vote with the log id "900", equal to the InteractiveLogId property.
    QJsonObject endedVote = vote;
    endedVote.insert("teachingExerciseLogId", "900");
    // A question is held back as ended only if its log id matches and InteractiveEnd is true. Id
    // 900 with true gives the toast, 900 with false starts the vote, and 901 with true starts it
    // as well. The dot has status 2 when nothing is pushed and 1 when something is, even if
    // answered, ended or of another type; a failed reply sends none.
    const QList<Case> cases{
        {"no pushed question", ok(QJsonObject{{"exerciseStatus", false}}), false, "2", {"当前老师未推题"}, 0, 0},
        {"already answered",
         ok(QJsonObject{{"exerciseStatus", true}, {"isAnswer", true}}),
         false,
         "1",
         {"当前题目已提交"},
         0,
         0},
        {"that question has ended", ok(endedVote), true, "1", {"当前老师未推题"}, 0, 0},
        {"same question, not ended", ok(endedVote), false, "1", {}, 1, 0},
        {"a vote", ok(vote), true, "1", {}, 1, 0},
        {"an exercise", ok(exercise), false, "1", {}, 0, 1},
        {"another type", ok(QJsonObject{{"exerciseStatus", true}, {"interactType", 3}}), false, "1", {}, 0, 0},
        {"unsupported type",
         QJsonObject{{"success", false}, {"failCode", 650036}},
         false,
         "",
         {"当前题型不支持重新获取"},
         0,
         0},
        {"any other failure",
         QJsonObject{{"success", false}, {"failCode", "650037"}, {"msg", "x"}},
         false,
         "",
         {},
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qApp->setProperty("InteractiveEnd", c.interactiveEnd);
        // This spy lives as long as the fixture, unlike the three made below for each case, so it
        // has to be emptied by hand.
        toasts->clear();
        QSignalSpy dots(controller.get(), &LivingRoomController::sigAddDot);
        QSignalSpy votes(controller.get(), &LivingRoomController::signalVoteStart);
        QSignalSpy exercises(controller.get(), &LivingRoomController::signalEserciseSend);
        reply("user/live/getLastPushLogStatus", c.reply);
        if (c.dotStatus.isEmpty()) {
            EXPECT_TRUE(dots.isEmpty());
        } else {
            ASSERT_EQ(dots.count(), 1);
            EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_143");
            // The dot's second argument is JSON text. Parsing it makes the comparison independent
            // of key order and spacing.
            const QJsonObject dot = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
            EXPECT_EQ(dot, (QJsonObject{{"courseId", "c-1"},
                                        {"diyLessonId", "d-3"},
                                        {"qvzStudentId", "7"},
                                        {"status", c.dotStatus.toInt()}}));
        }
        EXPECT_EQ(toastTexts(), c.toasts);
        EXPECT_EQ(votes.count(), c.votes);
        EXPECT_EQ(exercises.count(), c.exercises);
        // The "same question, not ended" case also starts a vote, but with log id 900, so the
        // payload with 901 is checked for this case only.
        if (QString(c.name) == "a vote") {
            // The numeric ids 55 and 901 leave as the texts "55" and "901", while interactType
            // stays a number.
            EXPECT_EQ(
                votes.at(0).at(0).toJsonValue(),
                QJsonValue(QJsonObject{
                    {"questionId", "55"}, {"interactLogId", "901"}, {"interactType", 1}, {"templateCode", "T1"}}));
        }
        if (c.exercises == 1) {
            // The conversion runs the other way for some fields: "66", "2" and "3" become the
            // numbers 66, 2 and 3, but the log id 902 becomes the text "902".
            EXPECT_EQ(exercises.at(0).at(0).toJsonValue(), QJsonValue(QJsonObject{{"exciseId", 66},
                                                                                  {"exciseLogId", "902"},
                                                                                  {"interactType", 2},
                                                                                  {"source", 4},
                                                                                  {"layoutId", 3},
                                                                                  {"topicType", 2},
                                                                                  {"showPKProgress", 1}}));
            EXPECT_TRUE(exercises.at(0).at(1).toBool());
            EXPECT_FALSE(exercises.at(0).at(2).toBool());
        }
    }
}

// Follows the evaluation from the pop question through the labels to saving, then sends the same
// three requests into failure.
TEST_F(LivingRoomControllerRepliesTest, EvaluationRepliesChainAndReportFailures)
{
    QSignalSpy shown(controller.get(), &LivingRoomController::signalShowEvaluationWidget);
    QSignalSpy finished(controller.get(), &LivingRoomController::signalEvaluationFinished);
    // The operator records paths without a leading slash, unlike those built from kReplyBase.
    const QString tagPath = "tav/learning/studentWin/user/course/evaluationTag/query";

    reply("user/course/evaluation/pop", ok(QJsonObject{{"pop", false}}));
    // Data that is an array instead of an object counts as no pop and sends nothing further.
    reply("user/course/evaluation/pop", ok(QJsonArray{}));
    EXPECT_TRUE(op.posts.isEmpty());
    reply("user/course/evaluation/pop", ok(QJsonObject{{"pop", true}}));
    // The pop request itself was forgotten by reply(), so the one post left is the label query
    // that the controller sent on its own.
    ASSERT_EQ(op.posts.size(), 1);
    EXPECT_EQ(op.posts.at(0).path, tagPath);

    const QJsonObject tags{{"tags", QJsonArray{"耐心"}}};
    reply("user/course/evaluationTag/query", ok(tags));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toJsonObject(), tags);
    // Saving needs only "success"; the data may be null.
    reply("user/course/evaluation/save", ok(QJsonValue()));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(toasts->isEmpty());

    // The server's "busy" must not reach the student: these three endpoints show fixed texts, and
    // the one for saving asks to submit again.
    const QJsonObject failed{{"success", false}, {"msg", "busy"}};
    reply("user/course/evaluation/pop", failed);
    reply("user/course/evaluationTag/query", failed);
    reply("user/course/evaluation/save", failed);
    EXPECT_EQ(toastTexts(), (QStringList{"系统开小差", "系统开小差", "系统开小差，请重复提交"}));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    // Still just the label query from the earlier pop, which was never forgotten. The failed
    // replies added no follow-up.
    EXPECT_EQ(op.posts.size(), 1);
}

// For each path, one request fails and a second one times out, and the texts and their order are
// compared. Signals that belong to other requests are mixed in and must be ignored.
TEST_F(LivingRoomControllerRepliesTest, RequestErrorsAndTimeOutsTellTheStudent)
{
    struct Case
    {
        const char *path;
        QString onError;
        QString onTimeOut;
    };
    // Empty texts mean that the student is told nothing, as for the praise list. The evaluation
    // requests word an error and a time-out differently; the question and the microphone approval
    // use one text for both.
    const QList<Case> cases{
        {"user/live/getLastPushLogStatus", "获取失败，请重试", "获取失败，请重试"},
        {"user/course/evaluation/pop", "系统开小差", "网络异常，请检查网络"},
        {"user/course/evaluationTag/query", "系统开小差", "网络异常，请检查网络"},
        {"user/course/evaluation/save", "系统开小差，请重复提交", "网络异常，请重新提交"},
        {"user/live/special/approvalAudio", "请求错误，请检查网络或重试", "请求错误，请检查网络或重试"},
        {"user/live/praise/getPraiseList", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = kReplyBase + c.path;
        const QString url = "https://school.example" + path;
        const bool approval = QString(c.path).contains("approvalAudio");
        // The approval's exception comes before its toast.
        QStringList order;
        auto a = QObject::connect(controller.get(), &LivingRoomController::signalApprovalAudioException,
                                  [&order] { order << "exception"; });
        auto b = QObject::connect(controller.get(), &LivingRoomController::signalShowToast,
                                  [&order](const QString &text) { order << text; });
        // Another sender's failure and time-out on the same path tell nothing.
        const int own = ask(c.path);
        // Four signals that must not count: two without any request id, and two whose id, own +
        // 1000, is not the controller's. Path and URL are right in each, so matching by those
        // alone would show a toast here.
        emit op.sglHttpRequestError(path, 500, url);
        emit op.sglHttpRequestFailed(own + 1000, path, 500, url);
        emit op.sglhttptimeout(url);
        emit op.sglHttpRequestTimedOut(own + 1000, url);
        EXPECT_TRUE(order.isEmpty());
        ASSERT_TRUE(op.fail(c.path));
        // A second failure of the same request is not told again.
        emit op.sglHttpRequestFailed(own, path, 500, url);
        // The first request ended with its failure, so the time-out needs a request of its own.
        ask(c.path);
        ASSERT_TRUE(op.timeOut(c.path));
        // The controller lives on through the loop while "order" is local to one pass. Without
        // disconnecting, the lambdas would write to a destroyed list in the next case.
        QObject::disconnect(a);
        QObject::disconnect(b);
        // For the approval the full sequence is exception, text, exception, text; for the other
        // paths that speak it is the two texts only.
        QStringList expected;
        if (!c.onError.isEmpty()) {
            if (approval)
                expected << "exception";
            expected << c.onError;
            if (approval)
                expected << "exception";
            expected << c.onTimeOut;
        }
        EXPECT_EQ(order, expected);
    }
    // The error slot reads the full request URL, not the reported path.
    toasts->clear();
    QSignalSpy finished(controller.get(), &LivingRoomController::signalEvaluationFinished);
    const int save = ask("user/course/evaluation/save");
    // The id and the reported path are those of the pending save, but the URL ends in "/other", so
    // no toast may appear.
    emit op.sglHttpRequestFailed(save, kReplyBase + "user/course/evaluation/save", 404, "https://school.example/other");
    EXPECT_TRUE(toasts->isEmpty());
    // A late reply after a time-out is handled like any reply.
    ask("user/course/evaluation/save");
    ASSERT_TRUE(op.timeOut("user/course/evaluation/save"));
    ASSERT_TRUE(op.answer("user/course/evaluation/save", ok(QJsonValue())));
    EXPECT_EQ(finished.count(), 1);
}

// Unlike the evaluation, a refused approval shows the server's own message, after the exception
// signal.
TEST_F(LivingRoomControllerRepliesTest, MicrophoneApprovalFailureReportsTheExceptionBeforeItsToast)
{
    QStringList order;
    QObject::connect(controller.get(), &LivingRoomController::signalApprovalAudioException,
                     [&order] { order << "exception"; });
    QObject::connect(controller.get(), &LivingRoomController::signalShowToast,
                     [&order](const QString &t) { order << t; });
    reply("user/live/special/approvalAudio", QJsonObject{{"success", false}, {"msg", "审批失败"}});
    EXPECT_EQ(order, (QStringList{"exception", "审批失败"}));

    // Success announces a special-course student's own microphone state again.
    order.clear();
    // The id must be that of the local student, number 7 from SetUp, and the user must be marked
    // as a special-course student for the success reply to reach it.
    VideoUser *local = controller->creatVideoUser(
        QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}, {"isSpecialCourseStudent", true}});
    ASSERT_NE(local, nullptr);
    QSignalSpy audio(local, &VideoUser::signalAudioStateChanged);
    reply("user/live/special/approvalAudio", ok(QJsonObject{}));
    ASSERT_EQ(audio.count(), 1);
    // The signal repeats the state the user already has, so it is compared with isEnableAudio()
    // rather than with a fixed value.
    EXPECT_EQ(audio.at(0).at(0).toBool(), local->isEnableAudio());
    EXPECT_FALSE(audio.at(0).at(1).toBool());
    EXPECT_TRUE(order.isEmpty());
}

TEST_F(LivingRoomControllerRepliesTest, CountsReachPropertiesMembersAndSignals)
{
    qApp->setProperty("lessonGoldNum", 10);
    // The homework diamonds replace the lesson's count on "code" "SUCCESS" only.
    reply("live/homework/getDiamonds", QJsonObject{{"code", "FAIL"}, {"data", 99}});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
    reply("live/homework/getDiamonds", QJsonObject{{"code", "SUCCESS"}, {"data", 25}});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 25);

    // Combo: the local student's count goes to localCombo, any member's to it.
    VideoUser *other = controller->creatVideoUser(QJsonObject{{"id", "tav_s_8"}, {"type", "student"}});
    ASSERT_NE(other, nullptr);
    // The student comes from the reply, not the request: ask() always asks for "7", yet the next
    // reply, for "8", changes the other user. The id and the count may each be a number or text.
    reply("combo/getComboData", ok(QJsonObject{{"qvzStudentId", 7}, {"comboCount", "4"}}));
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);
    reply("combo/getComboData", ok(QJsonObject{{"qvzStudentId", "8"}, {"comboCount", 6}}));
    EXPECT_EQ(other->getCombo(), 6);
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);
    // The failed reply has no comboCount. Reading it anyway would turn 6 into 0, so the unchanged
    // 6 shows that it was ignored.
    reply("combo/getComboData", QJsonObject{{"success", false}, {"data", QJsonObject{{"qvzStudentId", "8"}}}});
    EXPECT_EQ(other->getCombo(), 6);

    QSignalSpy ranking(controller.get(), &LivingRoomController::signalRankingCount);
    reply("ranking/count", ok("12"));
    // A failed ranking reply emits nothing, not even a zero, so the spy keeps its single entry of
    // 12.
    reply("ranking/count", QJsonObject{{"success", false}, {"data", 3}});
    ASSERT_EQ(ranking.count(), 1);
    EXPECT_EQ(ranking.at(0).at(0).toInt(), 12);
}

// A count is a whole number from 0 up to the int range: anything else (a
// negative count, one past the range, a fraction, other text) counts as 0,
// so that no total wraps to a negative one.
TEST_F(LivingRoomControllerRepliesTest, CountsOutsideTheirRangeCountAsNothing)
{
    VideoUser *other = controller->creatVideoUser(QJsonObject{{"id", "tav_s_8"}, {"type", "student"}});
    ASSERT_NE(other, nullptr);
    QSignalSpy ranking(controller.get(), &LivingRoomController::signalRankingCount);
    // Each value runs through all three readers of counts: diamonds, combo and ranking. 2147483647
    // is the largest int and is kept as number or text; one more, 2147483648, gives 0 in both
    // forms.
    const struct
    {
        QJsonValue count;
        int read;
    } cases[] = {
        {2147483647.0, 2147483647},
        {QStringLiteral("2147483647"), 2147483647},
        {2147483648.0, 0},
        {QStringLiteral("2147483648"), 0},
        {-3, 0},
        {1e300, 0},
        {2.5, 0},
        {QStringLiteral("x"), 0},
        {QJsonValue(), 0},
    };
    for (const auto &c : cases) {
        // QJsonDocument takes only an object or an array at its top, so the bare value is wrapped
        // in an array to be printed.
        const std::string name = QJsonDocument(QJsonArray{c.count}).toJson(QJsonDocument::Compact).toStdString();
        // The starting values, 10 here and 5 for the combo, differ from every expected result, so
        // a count that was skipped instead of set to 0 is noticed.
        qApp->setProperty("lessonGoldNum", 10);
        reply("live/homework/getDiamonds", QJsonObject{{"code", "SUCCESS"}, {"data", c.count}});
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.read) << name;
        other->setCombo(5);
        reply("combo/getComboData", ok(QJsonObject{{"qvzStudentId", "8"}, {"comboCount", c.count}}));
        EXPECT_EQ(other->getCombo(), c.read) << name;
        ranking.clear();
        reply("ranking/count", ok(c.count));
        ASSERT_EQ(ranking.count(), 1) << name;
        EXPECT_EQ(ranking.at(0).at(0).toInt(), c.read) << name;
    }
}

TEST_F(LivingRoomControllerRepliesTest, GroupStudentsAreStoredOrOnlyKickOff)
{
    QSignalSpy group(controller.get(), &LivingRoomController::signalRecGroupResult);
    QSignalSpy kicked(controller.get(), &LivingRoomController::signalUserKickOff);
    // Of the two failures only 1006 kicks the student off; 1004 passes silently. The code may
    // arrive as a number and is handed on as the text "1006".
    reply("user/live/group/getGroupStudent", QJsonObject{{"success", false}, {"errorCode", "1004"}});
    reply("user/live/group/getGroupStudent", QJsonObject{{"success", false}, {"errorCode", 1006}});
    EXPECT_TRUE(group.isEmpty());
    ASSERT_EQ(kicked.count(), 1);
    EXPECT_EQ(kicked.at(0).at(0).toString(), "1006");
    EXPECT_FALSE(controller->getLivingParams().contains("liveGroupStudentDto"));

    const QJsonObject data{{"groupPk", QJsonObject{{"groupCode", "G-9"}}}, {"groupId", "g-1"}};
    reply("user/live/group/getGroupStudent", ok(data));
    ASSERT_EQ(group.count(), 1);
    EXPECT_EQ(group.at(0).at(0).toJsonObject(), data);
    // The group is kept whole in the living params, and its nested groupCode is also copied to the
    // pkGroupCode property. The failures before left the params without that key.
    EXPECT_EQ(controller->getLivingParams().value("liveGroupStudentDto").toObject(), data);
    EXPECT_EQ(qApp->property("pkGroupCode").toString(), "G-9");
}

TEST_F(LivingRoomControllerRepliesTest, RelayedRowsPassTheWholeReplyOnSuccessOrNot)
{
    LivingRoomController *c = controller.get();
    QSignalSpy praiseList(c, &LivingRoomController::signalReceivePraiseList);
    QSignalSpy groupInit(c, &LivingRoomController::signalReceiveGroupInitInfo);
    QSignalSpy likes(c, &LivingRoomController::signalReceiveLikeCount);
    QSignalSpy speak(c, &LivingRoomController::signalReceiveSpeakResult);
    QSignalSpy finalPk(c, &LivingRoomController::signalFinalPkResult);
    QSignalSpy pk(c, &LivingRoomController::signalPkResult);
    QSignalSpy star(c, &LivingRoomController::sigThumbUpTotalCountInfo);
    QSignalSpy praiseStatus(c, &LivingRoomController::sigPraiseStatusInfo);
    const QList<QPair<const char *, QSignalSpy *>> rows{
        {"user/live/praise/getPraiseList", &praiseList}, {"user/live/group/groupInit", &groupInit},
        {"user/live/group/likesCount", &likes},          {"user/live/group/getSpeakResult", &speak},
        {"user/live/group/getFinalPkResult", &finalPk},  {"user/live/group/getPkResult", &pk},
        {"user/live/praise/getPraiseStar", &star},       {"user/live/praise/praiseStatus", &praiseStatus},
    };
    // The same errorCode that kicks the student off in the group request is simply passed along by
    // these endpoints.
    const QJsonObject failed{{"success", false}, {"errorCode", "1006"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first);
        reply(row.first, ok(QJsonObject{{"n", 1}}));
        reply(row.first, failed);
        ASSERT_EQ(row.second->count(), 2);
        // The whole reply, with the id of the request it answers.
        const auto relayed = [&row](int i) { return row.second->at(i).at(0).toJsonObject(); };
        // The controller adds replayId to the relayed object, and a later request must have a
        // greater one. It is then removed so that the rest can be compared with what the server
        // sent.
        EXPECT_LT(relayed(0).value("replayId").toInt(), relayed(1).value("replayId").toInt());
        QJsonObject first = relayed(0), second = relayed(1);
        first.remove("replayId");
        second.remove("replayId");
        EXPECT_EQ(first, ok(QJsonObject{{"n", 1}}));
        EXPECT_EQ(second, failed);
    }
    // Switching rooms and status reports are only logged.
    reply("user/live/group/switchLive", failed);
    reply("user/status/collect/status", failed);
    EXPECT_TRUE(op.posts.isEmpty());
    EXPECT_TRUE(toasts->isEmpty());
}

TEST_F(LivingRoomControllerRepliesTest, VoiceTalkAndSpecialCourseListsOrTheServersMessage)
{
    QSignalSpy voice(controller.get(), &LivingRoomController::signalVoiceTalkResult);
    reply("user/live/interact/topic/result", ok(QJsonObject{{"score", 90}}));
    ASSERT_EQ(voice.count(), 1);
    EXPECT_EQ(voice.at(0).at(0).toJsonObject(), (QJsonObject{{"score", 90}}));
    // The message contains markup on purpose: it must reach the toast signal unchanged, and no
    // voice result may be emitted for it.
    reply("user/live/interact/topic/result", QJsonObject{{"success", false}, {"msg", "<b>稍后再试</b>"}});
    reply("user/live/special/studentList", QJsonObject{{"success", false}, {"msg", "名单为空"}});
    EXPECT_EQ(toastTexts(), (QStringList{"<b>稍后再试</b>", "名单为空"}));
    EXPECT_EQ(voice.count(), 1);

    // A listed student becomes a video user: the numeric id 8 is found again as "tav_s_8".
    reply("user/live/special/studentList", ok(QJsonArray{QJsonObject{{"qvzStudentId", 8}, {"studentName", "小舟"}}}));
    EXPECT_NE(controller->getVideoUser("tav_s_8"), nullptr);
}

TEST_F(LivingRoomControllerRepliesTest, UpdateDiamondsAsksWithTheLessonsKeys)
{
    qApp->setProperty("courseId", "c-1");
    // Called directly rather than through reply(), which would forget the post whose path and body
    // are checked here.
    controller->updateDiamonds();
    ASSERT_EQ(op.posts.size(), 1);
    EXPECT_EQ(op.posts.at(0).path, "tav/learning/studentWin/live/homework/getDiamonds");
    EXPECT_EQ(op.posts.at(0).body, (QJsonObject{{"diyLessonId", "d-3"}, {"courseId", "c-1"}, {"qvzStudentId", "7"}}));
}

// Receivers of a signal may destroy the controller while it is still handling a reply or a
// time-out. The handler must then stop, without emitting its next signal or touching its members.
TEST_F(LivingRoomControllerRepliesTest, AReceiverThatDeletesTheControllerEndsTheReply)
{
    // The approval's exception receiver ends the lesson's controller: no toast follows.
    QObject::connect(controller.get(), &LivingRoomController::signalApprovalAudioException,
                     [this] { controller.reset(); });
    ask("user/live/special/approvalAudio");
    // A time-out of this request normally emits the exception and then a toast; the receiver
    // destroys the controller between the two.
    ASSERT_TRUE(op.timeOut("user/live/special/approvalAudio"));
    EXPECT_EQ(controller, nullptr);
    EXPECT_TRUE(toasts->isEmpty());
    // The same for the question dot that leads to a toast.
    controller = std::make_unique<LivingRoomController>();
    controller->setHttpOperator(&op);
    ASSERT_TRUE(controller->requestLivingParams(QJsonObject{{"courseId", 9001}}));
    // The fixture's spy watched the first controller, so the toasts of the new one are caught by a
    // flag.
    bool toasted = false;
    QObject::connect(controller.get(), &LivingRoomController::sigAddDot, [this] { controller.reset(); });
    QObject::connect(controller.get(), &LivingRoomController::signalShowToast, [&toasted] { toasted = true; });
    // Without the deletion this reply would send a dot with status 2 and then the toast that no
    // question was pushed.
    reply("user/live/getLastPushLogStatus", ok(QJsonObject{{"exerciseStatus", false}}));
    EXPECT_EQ(controller, nullptr);
    EXPECT_FALSE(toasted);
}

} // namespace
