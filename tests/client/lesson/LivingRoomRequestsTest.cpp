/*
 * Checks the requests that LivingRoomRequests posts by letting a recording operator keep them and
 * comparing path, JSON body and header with literals. The input comes from two places, dynamic
 * properties on the application object and the lesson's JSON object; the fixture fills both before
 * a test and clears the properties after it. One test walks a table of calls, while the others
 * change an input, such as an emptied lesson or a missing praise log id, and look at what is
 * posted and logged. Application properties are global to the process, so one that a test sets has
 * to be cleared again in the tear-down.
 */
#include "lesson/LivingRoomRequests.h"

#include "LogCapture.h"
#include "RecordingHttpOperator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSysInfo>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pairs of property name and value, all text. The values differ from each other and from the ids
// in the lesson JSON (teacherId is t1 here and ct3 there, roomId is r-prop here and 880000 or
// 880001 there), so a posted body shows which source a request read.
const char *const kProperties[][2] = {
    {"ryId", "ry9"},         {"courseId", "c1"},           {"diyLessonId", "d1"},      {"lessonId", "l1"},
    {"studentName", "Mia"},  {"qvzStudentId", "7"},        {"studentAvatar", "a.png"}, {"appVersion", "2.1"},
    {"OSInfo", "Linux"},     {"lectureId", "31"},          {"lecturePackageId", "p4"}, {"teacherId", "t1"},
    {"classId", "k1"},       {"classCode", "cc"},          {"groupId", "g1"},          {"handLogId", "h5"},
    {"tutorId", "tu2"},      {"praiseLogId", "pl6"},       {"roomId", "r-prop"},       {"parentRoomId", "pr-prop"},
    {"courseTypeFlag", "2"}, {"studentShowName", "Mia S"}, {"token", "tok"},           {"userId", "u7"},
    {"deviceId", "dev"},     {"courseName", "Maths"},      {"lessonName", "Shapes"},   {"linkmicLogId", "lm3"},
    {"tutorName", "Tia"}};

// GoogleTest builds a new fixture for each test, so the members start fresh. The application
// properties outlive it, which is why TearDown has to clear them.
class LivingRoomRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Setting a name that the application object does not declare makes a dynamic property, so
        // the application object must exist before the tests run.
        for (const auto &p : kProperties)
            qApp->setProperty(p[0], p[1]);
        // Version and lecture type are set as text, but the recorded lesson's body expects the
        // numbers 6 and 3, so the request has to convert them.
        qApp->setProperty("appVasVersion", "6");
        qApp->setProperty("lectureType", "3");
        // Chooses where a hand goes: 2 leads to the assistant's endpoint and 1 to the lecturer's.
        // The room entry posts it as switchRoom.
        qApp->setProperty("roomType", 2);
        // The voice talk row reads this object: the numbers 41 and 2 are expected as the text "41"
        // and "2", and exciseLogId becomes the logId "el9".
        qApp->setProperty("exerciseInfo",
                          QJsonObject{{"exciseId", 41}, {"source", 2}, {"exciseLogId", "el9"}, {"topicType", 10}});
        // Room ids as numbers, class ids as text and number.
        params = QJsonObject{{"teacherLiveRoomSignDto", QJsonObject{{"roomId", 880000}}},
                             {"assistantLiveRoomSignInfoDto", QJsonObject{{"roomId", "880001"}}},
                             {"learningClassDto", QJsonObject{{"teacherId", "ct3"}, {"assistantId", 55}}}};
        // The operator is a plain member passed by address, so the fixture keeps ownership. One
        // test later passes null instead.
        requests.setHttpOperator(&op);
    }
    void TearDown() override
    {
        // Setting an invalid QVariant removes a dynamic property, so the next test finds it unset
        // rather than empty.
        for (const auto &p : kProperties)
            qApp->setProperty(p[0], QVariant());
        // These names are not in kProperties. SetUp sets the first four and a table row sets the
        // two replay times, so the loop above would leave them behind.
        for (const char *name :
             {"appVasVersion", "lectureType", "exerciseInfo", "roomType", "replayVideoStartTime", "replayVideoEndTime"})
            qApp->setProperty(name, QVariant());
    }

    // SetUp fills this object after requests was built from it, so the expected ids can only
    // appear if requests refers to this object and not to a copy made at construction.
    QJsonObject params;
    // Declared after params, because members are initialised in the order of their declaration and
    // this one takes params.
    LivingRoomRequests requests{params};
    // Keeps host, path, header and body of each post in call order, which lets the tests index
    // posts by position.
    RecordingHttpOperator op;
};

// One row of the table: a call and the single post it has to produce.
struct RequestCase
{
    // Goes into the failure message through SCOPED_TRACE, the only hint at which row failed, so
    // keep it distinct.
    const char *name;
    // A row may set application properties around its call as well as make it.
    std::function<void(LivingRoomRequests &)> send;
    // Compared in full, a leading slash included.
    QString path;
    // Compared as a whole object: key order does not matter, but a missing key, an extra key or a
    // number in place of text fails the row.
    QJsonObject body;
};

// The rows run one after another on the same fixture, so a row that changes a property which later
// rows depend on has to put it back.
TEST_F(LivingRoomRequestsTest, EachRequestPostsItsPathAndBody)
{
    // Read at run time because the expected value depends on the machine that runs the test.
    const QString os = QSysInfo::kernelVersion();
    // Has no leading slash; the voice talk row, which expects one, puts it in front.
    const QString base = "tav/learning/studentWin/";
    // The rooms here come from the lesson JSON: roomId is the assistant's and parentRoomId the
    // teacher's. The teacher's is the number 880000 there but is expected as text. The logId is
    // the handLogId property, h5.
    const QJsonObject speak{{"courseId", "c1"},         {"diyLessonId", "d1"}, {"qvzStudentId", "7"},
                            {"classId", "k1"},          {"roomId", "880001"},  {"logId", "h5"},
                            {"parentRoomId", "880000"}, {"classCode", "cc"},   {"groupCode", "g1"}};
    // Same key logId as above, but filled from praiseLogId, pl6.
    const QJsonObject praise{
        {"courseId", "c1"}, {"diyLessonId", "d1"}, {"qvzStudentId", "7"}, {"logId", "pl6"}, {"classId", "k1"}};
    // A copy, so that the count does not get into the body expected of the praise list.
    QJsonObject star = praise;
    // A count of zero is still sent, and as a number.
    star["count"] = 0;
    // Starts from the speak body and so keeps the lesson's rooms, yet the two people come from the
    // properties tutorId and teacherId (tu2 and t1), not from the lesson's 55 and ct3. The
    // switchMode is the argument of the call.
    QJsonObject roomSwitch = speak;
    roomSwitch["assistantId"] = "tu2";
    roomSwitch["lecturerId"] = "t1";
    roomSwitch["switchMode"] = 2;
    // A hand up or down: the lecturer's endpoints add the lesson (and to a
    // hand up the student's and the assistant's names), the assistant's the
    // assistant.
    const QJsonObject hand{{"courseId", "c1"},   {"diyLessonId", "d1"},       {"linkmicLogId", "lm3"},
                           {"roomId", "r-prop"}, {"parentRoomId", "pr-prop"}, {"qvzStudentId", "7"}};
    // The assistant is the tutorId property here too, and the rooms are the properties r-prop and
    // pr-prop, unlike in the speak body.
    QJsonObject toAssistant = hand;
    toAssistant["assistantId"] = "tu2";
    QJsonObject toLecturer = hand;
    toLecturer["lessonId"] = "l1";
    QJsonObject handUpToLecturer = toLecturer;
    handUpToLecturer["studentName"] = "Mia";
    // Filled from the tutorName property. The student's name beside it is studentName, Mia, and
    // not the shown name Mia S.
    handUpToLecturer["assistantName"] = "Tia";

    // Similar keys do not always have the same source, so check a row before reusing its body. The
    // normal lesson expects appVasVersion 4 although the property is 6, while the recorded lesson
    // expects the property's value. The userId in a body is the ryId property, ry9, but in the
    // header it is u7. The assistantId is the lesson's 55 for the live status and the praise
    // status, and the property tu2 for the special-course list and the room entry.
    const QList<RequestCase> cases{
        {"normal lesson parameters",
         [](LivingRoomRequests &r) { r.getNormalLivingParams(); },
         base + "user/live/init",
         {{"userId", "ry9"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"userName", "Mia"},
          {"qvzStudentId", "7"},
          {"liveCheckVersion", 1},
          {"appVasVersion", 4},
          {"studentAvatar", "a.png"},
          {"appVersion", "2.1"},
          {"brand", "Linux"},
          {"platform", "PC"},
          {"osVersion", os}}},
        {"recorded lesson parameters",
         [](LivingRoomRequests &r) { r.getRecordLivingParams(); },
         base + "user/live/lecture",
         {{"userId", "ry9"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"userName", "Mia"},
          {"qvzStudentId", "7"},
          {"appVasVersion", 6},
          {"lectureId", "31"},
          {"lecturePackageId", "p4"},
          {"lectureType", 3},
          {"appVersion", "2.1"},
          {"brand", "Linux"},
          {"platform", "PC"},
          {"osVersion", os}}},
        {"live status",
         [](LivingRoomRequests &r) { r.getLivingStatusV2(); },
         base + "user/live/v2/status",
         {{"ryId", "ry9"},
          {"courseId", "c1"},
          {"lessonId", "l1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"teacehrRoomId", "880000"},
          {"assistantRoomId", "880001"},
          {"teacherId", "ct3"},
          {"assistantId", "55"}}},
        {"group students",
         [](LivingRoomRequests &r) { r.getGroupStudent(); },
         base + "user/live/group/getGroupStudent",
         {{"courseId", "c1"}, {"diyLessonId", "d1"}, {"qvzStudentId", "7"}, {"teacherId", "t1"}}},
        {"group set-up",
         [](LivingRoomRequests &r) { r.getGroupInitInfo(); },
         base + "user/live/group/groupInit",
         {{"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"classId", "k1"},
          {"roomId", "880001"},
          {"teacherId", "t1"},
          {"parentRoomId", "880000"},
          {"classCode", "cc"},
          {"groupCode", "g1"}}},
        {"speak result: rooms from the lesson", [](LivingRoomRequests &r) { r.getGroupSpeakResult(); },
         base + "user/live/group/getSpeakResult", speak},
        {"like count", [](LivingRoomRequests &r) { r.getLikeCount(); }, base + "user/live/group/likesCount", speak},
        {"PK result: rooms from the properties",
         [](LivingRoomRequests &r) {
             // This id is 2^32 + 1. Cut to 32 bits it would become 1, so the expected text
             // "4294967297" only comes out if the id is converted at its full width.
             r.getSignalPkResult(QJsonObject{{"exciseLogId", 4294967297LL}});
         },
         base + "user/live/group/getPkResult",
         {{"classId", "k1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"courseId", "c1"},
          {"interactLogId", "4294967297"},
          {"groupCode", "g1"},
          {"roomId", "r-prop"},
          {"parentRoomId", "pr-prop"}}},
        {"final PK result",
         [](LivingRoomRequests &r) { r.getFinalPkResult(); },
         base + "user/live/group/getFinalPkResult",
         {{"classId", "k1"}, {"diyLessonId", "d1"}, {"courseId", "c1"}, {"groupCode", "g1"}}},
        {"special-course list sends the tutor as assistant",
         [](LivingRoomRequests &r) { r.getSpecialCourseStudentList(); },
         base + "user/live/special/studentList",
         {{"courseId", "c1"}, {"assistantId", "tu2"}}},
        {"praise status",
         [](LivingRoomRequests &r) { r.getPraiseStatus(); },
         base + "user/live/praise/praiseStatus",
         {{"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"roomId", "880001"},
          {"parentRoomId", "880000"},
          {"assistantId", "55"}}},
        {"praise list", [](LivingRoomRequests &r) { r.getPraiseList(); }, base + "user/live/praise/getPraiseList",
         praise},
        {"praise star", [](LivingRoomRequests &r) { r.getPraiseStar(0); }, base + "user/live/praise/getPraiseStar",
         star},
        {"combo of a joined member",
         [](LivingRoomRequests &r) { r.getLocalComboData("", "12"); },
         base + "combo/getComboData",
         {{"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "12"},
          {"roomId", "r-prop"},
          {"parentRoomId", "pr-prop"},
          {"teacherId", "t1"},
          {"classId", "k1"},
          {"groupCode", "g1"},
          {"courseType", "2"},
          {"logId", ""}}},
        {"ranking count: extra keys replace",
         [](LivingRoomRequests &r) {
             // One key is new and one is already part of the request. The given roomId wins and
             // stays the number 3, while parentRoomId and tutorId still come from the lesson as
             // text.
             r.getRankingCount(QJsonObject{{"pushLogId", "pk1"}, {"roomId", 3}});
         },
         base + "ranking/count",
         {{"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"roomId", 3},
          {"parentRoomId", "880000"},
          {"tutorId", "55"},
          {"pushLogId", "pk1"}}},
        {"evaluation popup",
         [](LivingRoomRequests &r) { r.getEvaluationWidgetIsVisible(); },
         base + "user/course/evaluation/pop",
         {{"courseId", "c1"}, {"lessonId", "l1"}, {"diyLessonId", "d1"}, {"qvzStudentId", "7"}, {"teacherId", "t1"}}},
        {"evaluation labels",
         [](LivingRoomRequests &r) { r.getEvaluationLabel(); },
         base + "user/course/evaluationTag/query",
         {{"teacherId", "t1"}, {"tutorId", "tu2"}}},
        {"voice talk result on a path with a leading slash",
         [](LivingRoomRequests &r) { r.getVoiceTalkResult(); },
         "/" + base + "user/live/interact/topic/result",
         {{"topicId", "41"},
          {"source", "2"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"classId", "k1"},
          {"groupCode", "g1"},
          {"qvzStudentId", "7"},
          {"logId", "el9"},
          {"parentRoomId", "pr-prop"},
          {"roomId", "r-prop"},
          {"playType", 1},
          {"studentName", "Mia S"},
          {"studentAvatar", "a.png"},
          {"courseType", "2"}}},
        {"room entry with the room type as a number",
         [](LivingRoomRequests &r) { r.reportEnterRoom(); },
         base + "user/live/studentEnterRoom",
         {{"ryId", "ry9"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"parentRoomId", "pr-prop"},
          {"roomId", "r-prop"},
          {"teacherId", "t1"},
          {"assistantId", "tu2"},
          {"switchRoom", 2}}},
        {"last pushed question of the teacher room",
         [](LivingRoomRequests &r) { r.reacquireInteractiveProblem(); },
         base + "user/live/getLastPushLogStatus",
         {{"roomId", "880000"},
          {"diyLessonId", "d1"},
          {"courseId", "c1"},
          {"qvzStudentId", "7"},
          {"teacherId", "t1"},
          {"teacherType", 1}}},
        {"evaluation saved",
         [](LivingRoomRequests &r) {
             // The array has to arrive unchanged under evaluationList, with tagId still a number.
             // The rooms in this body come from the lesson, the names from the properties.
             r.saveTeacherEvaluation(QJsonArray{QJsonObject{{"tagId", 3}}});
         },
         base + "user/course/evaluation/save",
         {{"roomId", "880001"},
          {"parentRoomId", "880000"},
          {"courseId", "c1"},
          {"courseName", "Maths"},
          {"classId", "k1"},
          {"lessonId", "l1"},
          {"lessonName", "Shapes"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"studentName", "Mia"},
          {"courseType", "2"},
          {"evaluationList", QJsonArray{QJsonObject{{"tagId", 3}}}}}},
        {"window shown",
         [](LivingRoomRequests &r) { r.collectStatus(1); },
         base + "user/status/collect/status",
         {{"courseId", "c1"},
          {"classId", "k1"},
          {"lessonId", "l1"},
          {"diyLessonId", "d1"},
          {"qvzStudentId", "7"},
          {"status", 1}}},
        {"replay parameters",
         [](LivingRoomRequests &r) { r.getNormalReplayParams(); },
         base + "user/live/init",
         {{"userId", "ry9"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"userName", "Mia"},
          {"qvzStudentId", "7"},
          {"appVasVersion", 4},
          {"appVersion", "2.1"},
          {"brand", "Linux"},
          {"platform", "PC"},
          {"osVersion", os}}},
        {"marks of the replayed span",
         [](LivingRoomRequests &r) {
             // Set here because SetUp leaves the replay times unset. Both exceed 32 bits and are
             // expected as text with every digit kept. This body names the student studentId,
             // where other rows use qvzStudentId.
             qApp->setProperty("replayVideoStartTime", 1700000000000LL);
             qApp->setProperty("replayVideoEndTime", 1700000360000LL);
             r.getMarkListInfo();
         },
         base + "user/live/marker/list",
         {{"courseId", "c1"},
          {"lessonId", "l1"},
          {"studentId", "7"},
          {"startTime", "1700000000000"},
          {"endTime", "1700000360000"},
          {"parentRoomId", "pr-prop"}}},
        {"hand up to the assistant", [](LivingRoomRequests &r) { r.studentHandsUp(); },
         base + "user/live/linkmic/raiseHand", toAssistant},
        {"hand up to the lecturer",
         [](LivingRoomRequests &r) {
             // The endpoint is chosen when the call runs, so the property must change before it.
             qApp->setProperty("roomType", 1);
             r.studentHandsUp();
             // Put back at once, since the next row lowers the hand and expects the assistant's
             // endpoint.
             qApp->setProperty("roomType", 2);
         },
         base + "user/live/linkmic/lecturerRaiseHand", handUpToLecturer},
        {"hand down to the assistant", [](LivingRoomRequests &r) { r.studentCancelHandsUp(); },
         base + "user/live/linkmic/cancelRaiseHand", toAssistant},
        {"hand down to the lecturer",
         [](LivingRoomRequests &r) {
             // The same switch for lowering the hand. The expected body has the lesson id but
             // neither of the two names.
             qApp->setProperty("roomType", 1);
             r.studentCancelHandsUp();
             qApp->setProperty("roomType", 2);
         },
         base + "user/live/linkmic/lecturerCancelRaiseHand", toLecturer},
        {"special-course microphone",
         [](LivingRoomRequests &r) { r.specialCourseStudentMicrophoneOpened(1); },
         base + "user/live/special/approvalAudio",
         {{"roomId", "r-prop"},
          {"qvzStudentId", "7"},
          {"studentName", "Mia S"},
          {"assistantId", "tu2"},
          {"approval", 1}}},
        {"room switch", [](LivingRoomRequests &r) { r.switchLive(2); }, base + "user/live/group/switchLive",
         roomSwitch},
        {"diamonds",
         [](LivingRoomRequests &r) { r.updateDiamonds(); },
         base + "live/homework/getDiamonds",
         {{"diyLessonId", "d1"}, {"courseId", "c1"}, {"qvzStudentId", "7"}}},
    };

    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous row's post, so that the size check below counts this row's alone.
        op.posts.clear();
        c.send(requests);
        // Stops the whole test, later rows included, because first() must not be called on an
        // empty list. A call that posts twice fails here as well.
        ASSERT_EQ(op.posts.size(), 1);
        const RecordingHttpOperator::Post &post = op.posts.first();
        EXPECT_EQ(post.path, c.path);
        EXPECT_EQ(post.body, c.body);
        // The request names only a path and leaves the host to the operator.
        EXPECT_TRUE(post.host.isEmpty());
        // The same header is expected for every row. The token property fills two keys and the
        // userId property two more, so a change to either property shows up twice.
        EXPECT_EQ(post.header, (QJsonObject{{"Content-Type", "application/json"},
                                            {"ptkwozxswin", "tok"},
                                            {"token", "tok"},
                                            {"ptkwozxswinUserId", "u7"},
                                            {"userId", "u7"},
                                            {"systemType", "windows"},
                                            {"deviceId", "dev"}}));
    }
}

// Requests made too early still go out, with empty text for an unknown id and 0 for an unknown
// number, and the keys stay in the body.
TEST_F(LivingRoomRequestsTest, BeforeTheLessonIsKnownIdsGoOutEmpty)
{
    // Emptying the fixture's object is enough, because requests looks at it again on each call.
    params = QJsonObject();
    qApp->setProperty("appVasVersion", QVariant());
    requests.getLivingStatusV2();
    requests.getRecordLivingParams();
    // Guards the two index accesses below.
    ASSERT_EQ(op.posts.size(), 2);
    // A missing key would give an undefined value, which is not equal to empty text, so this also
    // proves that the keys are present. The spelling teacehrRoomId is the key as posted and has to
    // match it letter for letter.
    for (const char *key : {"teacehrRoomId", "assistantRoomId", "teacherId", "assistantId"})
        EXPECT_EQ(op.posts[0].body.value(key), QJsonValue("")) << key;
    // A property that was never set converts to the number 0, not to empty text.
    EXPECT_EQ(op.posts[1].body.value("appVasVersion"), QJsonValue(0));
}

// The praise star is the poll: it is posted like the list but must leave no line of its own.
TEST_F(LivingRoomRequestsTest, LogLinesNameTheRequestButThePollIsSilent)
{
    testsupport::LogCapture log;
    requests.getPraiseList();
    requests.getPraiseStar(0);
    // The logged name starts with LivingRoomController, not with the class under test, so a search
    // of the log has to use that name.
    EXPECT_TRUE(log.has(
        "LivingRoomController::getPraiseList tav/learning/studentWin/user/live/praise/getPraiseList  params==="));
    EXPECT_FALSE(log.has("getPraiseStar"));
    EXPECT_FALSE(log.has("tok")) << "the token stays out of the log";

    // With no operator a request has to return quietly. The list is emptied next, so anything
    // found in it afterwards was posted without an operator.
    requests.setHttpOperator(nullptr);
    op.posts.clear();
    requests.getPraiseList();
    EXPECT_TRUE(op.posts.isEmpty());
}

// Without a praise log id (no praise under way, or one whose id was no id)
// the praise list and the praise star are not asked for: each skip is
// logged, the polled star's once until a praise begins.
TEST_F(LivingRoomRequestsTest, WithoutAPraiseLogIdThePraiseIsNotAskedFor)
{
    // Empty text here and a removed property at the end both have to count as no id.
    qApp->setProperty("praiseLogId", "");
    testsupport::LogCapture log;
    requests.getPraiseList();
    requests.getPraiseStar(0);
    requests.getPraiseStar(0);
    // Another count does not make this a new skip: three skipped star calls still give one line.
    requests.getPraiseStar(3);
    EXPECT_TRUE(op.posts.isEmpty());
    EXPECT_EQ(log.count("LivingRoomController::getPraiseList no praise log id: not asked for"), 1);
    EXPECT_EQ(log.count("LivingRoomController::getPraiseStar no praise log id: not asked for"), 1);

    // The id is looked up on each call, so the same object starts posting without being rebuilt.
    // Having found an id, the star call also makes its next skip worth a line again.
    qApp->setProperty("praiseLogId", "pl7");
    requests.getPraiseStar(2);
    requests.getPraiseList();
    ASSERT_EQ(op.posts.size(), 2);
    // Posts are in call order, the star first and the list second.
    EXPECT_EQ(op.posts[0].body.value("logId").toString(), "pl7");
    EXPECT_EQ(op.posts[0].body.value("count").toInt(), 2);
    EXPECT_EQ(op.posts[1].body.value("logId").toString(), "pl7");

    // The praise ended: the next skip is told again.
    qApp->setProperty("praiseLogId", QVariant());
    // Nothing more is posted, so the size stays 2, while the count of skip lines goes from 1 to 2.
    requests.getPraiseStar(0);
    EXPECT_EQ(op.posts.size(), 2);
    EXPECT_EQ(log.count("LivingRoomController::getPraiseStar no praise log id: not asked for"), 2);
}

} // namespace
