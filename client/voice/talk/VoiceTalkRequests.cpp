/*
 * Puts together the JSON bodies for the three school calls of a voice talk, without sending
 * anything or keeping any state. Values of the exercise come from the object passed in, those of
 * the student, the lesson and the room from the application properties at the moment of the call.
 * A body is therefore a snapshot: one that is kept and sent again later still carries the
 * properties of the time it was built. VoiceTalkSaves relies on two fields of the answer save,
 * talkSettlement and sentenceId.
 */
#include "voice/talk/VoiceTalkRequests.h"

#include "lesson/ClassroomValues.h"
#include "services/KWOSchoolApi.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

namespace VoiceTalkRequests {

// At namespace scope a const pointer is private to its file by default; the extern declarations in
// the header, included above, are what make these three visible to other files.
const char *const kTopicDetailPath = KWOSchoolApi::path(KWOSchoolApi::TopicDetail);
const char *const kAnswerSavePath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
const char *const kReplyNoticePath = KWOSchoolApi::path(KWOSchoolApi::ReplyNotice);

namespace {
// Shared by the topic detail and the answer save, so that both requests of one talk report the
// same mode.
int playType(bool localRecordMode)
{
    return localRecordMode ? 2 : 1;
}
} // namespace

// The keys "exciseId" and "exciseLogId" are spelled as the exercise data has them; a corrected
// spelling would look up a key that is not there. The exercise's id goes out as topicId here and
// as questionId in answerSave(), so the two requests name the same exercise under different keys.
QJsonObject topicDetail(const QJsonObject &exercise, bool localRecordMode)
{
    // The keys need no particular order, as QJsonObject keeps them sorted itself. groupCode is
    // filled from GroupId here and in replyNotice(), but from PkGroupCode in answerSave(), so
    // these bodies cannot simply share one common part.
    return QJsonObject{{"topicId", kwo::JsonText::of(exercise, "exciseId")},
                       {"source", kwo::JsonText::of(exercise, "source")},
                       {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                       {"playType", playType(localRecordMode)},
                       {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                       {"studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar)},
                       {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                       {"logId", kwo::JsonText::of(exercise, "exciseLogId")},
                       {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                       {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)}};
}

// The result is JSON kept as text, because answerSave() puts it into a string field; whoever reads
// the request has to parse that field a second time. A recordUrl of "a.mp3" with voiceData
// {"score":80} gives {"recordUrl":"a.mp3","voiceData":{"score":80}} on a single line. Without a
// recording the score is left out too, even when voiceData is filled.
QString answerText(const QString &recordUrl, const QJsonObject &voiceData)
{
    if (recordUrl.isEmpty())
        return QString();
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"recordUrl", recordUrl}, {"voiceData", voiceData}}).toJson(QJsonDocument::Compact));
}

// One body serves both a turn and the settlement, and talkSettlement tells them apart. It has to
// stay a JSON boolean: VoiceTalkSaves compares it with true to decide whether the save must wait
// for the lines of its talk. isTalkEnd is an independent flag and plays no part in that decision.
QJsonObject answerSave(const QJsonObject &exercise, bool localRecordMode, const QString &answer, bool isTalkEnd,
                       bool talkSettlement, const QString &sentenceId)
{
    // The source passes through classroom::countOf here, while topicDetail() sends it as text.
    // studentId and ryId both carry the RyId property; the student's other id goes separately as
    // qvzStudentId.
    return QJsonObject{{"answer", answer},
                       {"source", classroom::countOf(exercise.value(QStringLiteral("source")))},
                       {"questionId", kwo::JsonText::of(exercise, "exciseId")},
                       {"logId", kwo::JsonText::of(exercise, "exciseLogId")},
                       {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                       {"studentId", kwo::AppProperty::text(kwo::appkey::RyId)},
                       {"groupCode", kwo::AppProperty::text(kwo::appkey::PkGroupCode)},
                       {"interactType", 2},
                       {"playType", playType(localRecordMode)},
                       {"isTalkEnd", isTalkEnd},
                       {"talkSettlement", talkSettlement},
                       {"sentenceId", sentenceId},
                       {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"tutorName", kwo::AppProperty::text(kwo::appkey::TutorName)},
                       {"className", kwo::AppProperty::text(kwo::appkey::ClassName)},
                       {"courseName", kwo::AppProperty::text(kwo::appkey::CourseName)},
                       {"lessonName", kwo::AppProperty::text(kwo::appkey::LessonName)},
                       {"tutorId", kwo::AppProperty::text(kwo::appkey::TutorId)},
                       {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                       {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
                       {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                       {"teacherName", kwo::AppProperty::text(kwo::appkey::TeacherName)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"userLectureId", kwo::AppProperty::text(kwo::appkey::UserLectureId)},
                       {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)}};
}

// partnerGone picks the outType alone; the other fields are the same in both cases. Unlike the
// topic detail, the notice names the teacher, but neither the student's name nor the play type.
QJsonObject replyNotice(const QJsonObject &exercise, bool partnerGone)
{
    return QJsonObject{{"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                       {"teacherType", 1},
                       {"logId", kwo::JsonText::of(exercise, "exciseLogId")},
                       {"outType", partnerGone ? 3 : 4},
                       {"outReason", QString()},
                       {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                       {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                       {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                       {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)}};
}

} // namespace VoiceTalkRequests
