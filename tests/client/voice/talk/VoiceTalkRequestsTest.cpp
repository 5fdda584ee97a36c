// The voice talk's request bodies: each field under its wire name, filled
// from the exercise, the arguments and the application properties.

#include "voice/talk/VoiceTalkRequests.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each property's value differs from its name, so that a body field filled
// from the wrong property shows.
const char *const kProperties[][2] = {
    {"courseId", "c1"},         {"diyLessonId", "d1"},      {"classId", "k1"},       {"qvzStudentId", "7"},
    {"parentRoomId", "pr2"},    {"roomId", "r3"},           {"groupId", "g4"},       {"pkGroupCode", "pk5"},
    {"studentShowName", "Mia"}, {"studentAvatar", "a.png"}, {"courseTypeFlag", "1"}, {"ryId", "ry6"},
    {"tutorName", "Tia"},       {"tutorId", "tu7"},         {"className", "K"},      {"courseName", "Maths"},
    {"lessonName", "Shapes"},   {"teacherId", "t8"},        {"teacherName", "Ted"},  {"userLectureId", "ul9"}};

// The request builders read most fields from application properties, so the fixture sets the whole
// table before a body is built. Afterwards each property is removed with an invalid QVariant, and
// the plain test at the end of the file runs without them.
class VoiceTalkRequestsBodies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto &p : kProperties)
            qApp->setProperty(p[0], p[1]);
    }
    void TearDown() override
    {
        for (const auto &p : kProperties)
            qApp->setProperty(p[0], QVariant());
    }
};

// The builders take different arguments; wrapping each call in a function of the exercise alone
// lets them share one list. The body is the complete expected object, not a selection of its
// fields.
struct BodyCase
{
    const char *name;
    std::function<QJsonObject(const QJsonObject &exercise)> build;
    QJsonObject body;
};

TEST_F(VoiceTalkRequestsBodies, EachBodyCarriesItsFieldsUnderTheirWireNames)
{
    // The ids and the source are given as numbers because the bodies differ in how they send them:
    // exciseId 41 goes out as the string "41", while source 3 is "3" in the topic detail but stays
    // the number 3 in the answer save.
    const QJsonObject exercise{{"exciseId", 41}, {"source", 3}, {"exciseLogId", "el9"}};
    // Some fields change their origin with the request. The group code is groupId, g4, in the live
    // topic detail and in the notice, but pkGroupCode, pk5, in the replay's save. That save also
    // sends ryId, ry6, as studentId, next to the qvzStudentId of 7.
    const QList<BodyCase> cases{
        {"topic detail, live",
         [](const QJsonObject &e) { return VoiceTalkRequests::topicDetail(e, false); },
         {{"topicId", "41"},
          {"source", "3"},
          {"groupCode", "g4"},
          {"playType", 1},
          {"studentName", "Mia"},
          {"studentAvatar", "a.png"},
          {"courseType", "1"},
          {"logId", "el9"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"classId", "k1"},
          {"qvzStudentId", "7"},
          {"parentRoomId", "pr2"},
          {"roomId", "r3"}}},
        {"answer save of a turn in a replay",
         [](const QJsonObject &e) { return VoiceTalkRequests::answerSave(e, true, "{}", false, false, "s1"); },
         {{"answer", "{}"},          {"source", 3},
          {"questionId", "41"},      {"logId", "el9"},
          {"studentName", "Mia"},    {"studentId", "ry6"},
          {"groupCode", "pk5"},      {"interactType", 2},
          {"playType", 2},           {"isTalkEnd", false},
          {"talkSettlement", false}, {"sentenceId", "s1"},
          {"courseId", "c1"},        {"tutorName", "Tia"},
          {"className", "K"},        {"courseName", "Maths"},
          {"lessonName", "Shapes"},  {"tutorId", "tu7"},
          {"classId", "k1"},         {"diyLessonId", "d1"},
          {"roomId", "r3"},          {"ryId", "ry6"},
          {"teacherId", "t8"},       {"teacherName", "Ted"},
          {"qvzStudentId", "7"},     {"userLectureId", "ul9"},
          {"parentRoomId", "pr2"}}},
        {"notice that the partner is gone",
         [](const QJsonObject &e) { return VoiceTalkRequests::replyNotice(e, true); },
         {{"groupCode", "g4"},
          {"teacherType", 1},
          {"logId", "el9"},
          {"outType", 3},
          {"outReason", ""},
          {"courseType", "1"},
          {"courseId", "c1"},
          {"diyLessonId", "d1"},
          {"classId", "k1"},
          {"qvzStudentId", "7"},
          {"parentRoomId", "pr2"},
          {"roomId", "r3"},
          {"teacherId", "t8"}}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the trace names
    // the case that failed.
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Whole objects are compared, so a missing field, an extra one, or a number sent as a
        // string fails the case.
        EXPECT_EQ(c.build(exercise), c.body);
    }
}

} // namespace

// Ids of the pushed exercise beyond 64 bits go out as no id.
TEST(VoiceTalkRequestsTest, IdsBeyondSixtyFourBitsAreSentEmpty)
{
    // Signed 64-bit integers end near 9.2e18 on either side of zero, so 2.2e34 is too large and
    // -1e300 too small. The ordinary source beside them must still go out as "3".
    const QJsonObject exercise{{"exciseId", 2.2e34}, {"source", 3}, {"exciseLogId", -1e300}};
    const QJsonObject body = VoiceTalkRequests::topicDetail(exercise, false);
    EXPECT_EQ(body.value("topicId").toString(), "");
    EXPECT_EQ(body.value("logId").toString(), "");
    EXPECT_EQ(body.value("source").toString(), "3");
}
