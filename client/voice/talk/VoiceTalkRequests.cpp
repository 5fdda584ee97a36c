#include "voice/talk/VoiceTalkRequests.h"

#include "services/KWOSchoolApi.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"

#include <QCoreApplication>
#include <QVariant>

namespace VoiceTalkRequests {

const char *const kTopicDetailPath = KWOSchoolApi::path(KWOSchoolApi::TopicDetail);
const char *const kAnswerSavePath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
const char *const kReplyNoticePath = KWOSchoolApi::path(KWOSchoolApi::ReplyNotice);

namespace {
void copyProperties(QJsonObject &body, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        body.insert(QLatin1String(name), kwo::AppProperty::text(name));
}

int playType(bool localRecordMode)
{
    return localRecordMode ? 2 : 1;
}
} // namespace

QJsonObject topicDetail(const QJsonObject &exercise, bool localRecordMode)
{
    QJsonObject body{{"topicId", kwo::JsonText::of(exercise, "exciseId")},
                     {"source", kwo::JsonText::of(exercise, "source")},
                     {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                     {"playType", playType(localRecordMode)},
                     {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                     {"studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar)},
                     {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                     {"logId", kwo::JsonText::of(exercise, "exciseLogId")}};
    copyProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::ClassId,
                          kwo::appkey::QvzStudentId, kwo::appkey::ParentRoomId, kwo::appkey::RoomId});
    return body;
}

QJsonObject answerSave(const QJsonObject &exercise, bool localRecordMode, const QString &answer, bool isTalkEnd,
                       bool talkSettlement, const QString &sentenceId)
{
    QJsonObject body{{"answer", answer},
                     {"source", exercise.value(QStringLiteral("source")).toVariant().toInt()},
                     {"questionId", kwo::JsonText::of(exercise, "exciseId")},
                     {"logId", kwo::JsonText::of(exercise, "exciseLogId")},
                     {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                     {"studentId", kwo::AppProperty::text(kwo::appkey::RyId)},
                     {"groupCode", kwo::AppProperty::text(kwo::appkey::PkGroupCode)},
                     {"interactType", 2},
                     {"playType", playType(localRecordMode)},
                     {"isTalkEnd", isTalkEnd},
                     {"talkSettlement", talkSettlement},
                     {"sentenceId", sentenceId}};
    copyProperties(body,
                   {kwo::appkey::CourseId, kwo::appkey::TutorName, kwo::appkey::ClassName, kwo::appkey::CourseName,
                    kwo::appkey::LessonName, kwo::appkey::TutorId, kwo::appkey::ClassId, kwo::appkey::DiyLessonId,
                    kwo::appkey::RoomId, kwo::appkey::RyId, kwo::appkey::TeacherId, kwo::appkey::TeacherName,
                    kwo::appkey::QvzStudentId, kwo::appkey::UserLectureId, kwo::appkey::ParentRoomId});
    return body;
}

QJsonObject replyNotice(const QJsonObject &exercise, bool partnerGone)
{
    QJsonObject body{{"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                     {"teacherType", 1},
                     {"logId", kwo::JsonText::of(exercise, "exciseLogId")},
                     {"outType", partnerGone ? 3 : 4},
                     {"outReason", QString()},
                     {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)}};
    copyProperties(body,
                   {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::ClassId, kwo::appkey::QvzStudentId,
                    kwo::appkey::ParentRoomId, kwo::appkey::RoomId, kwo::appkey::TeacherId});
    return body;
}

} // namespace VoiceTalkRequests
