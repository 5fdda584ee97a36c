#include "voice/talk/VoiceTalkRequests.h"

#include "services/KWOSchoolApi.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QVariant>

namespace VoiceTalkRequests {

const char *const kTopicDetailPath = KWOSchoolApi::path(KWOSchoolApi::TopicDetail);
const char *const kAnswerSavePath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
const char *const kReplyNoticePath = KWOSchoolApi::path(KWOSchoolApi::ReplyNotice);

namespace {
QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toVariant().toString();
}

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
    QJsonObject body{{"topicId", text(exercise, "exciseId")},
                     {"source", text(exercise, "source")},
                     {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                     {"playType", playType(localRecordMode)},
                     {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                     {"studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar)},
                     {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                     {"logId", text(exercise, "exciseLogId")}};
    copyProperties(body, {"courseId", "diyLessonId", "classId", "qvzStudentId", "parentRoomId", "roomId"});
    return body;
}

QJsonObject answerSave(const QJsonObject &exercise, bool localRecordMode, const QString &answer, bool isTalkEnd,
                       bool talkSettlement, const QString &sentenceId)
{
    QJsonObject body{{"answer", answer},
                     {"source", exercise.value(QStringLiteral("source")).toVariant().toInt()},
                     {"questionId", text(exercise, "exciseId")},
                     {"logId", text(exercise, "exciseLogId")},
                     {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                     {"studentId", kwo::AppProperty::text(kwo::appkey::RyId)},
                     {"groupCode", kwo::AppProperty::text(kwo::appkey::PkGroupCode)},
                     {"interactType", 2},
                     {"playType", playType(localRecordMode)},
                     {"isTalkEnd", isTalkEnd},
                     {"talkSettlement", talkSettlement},
                     {"sentenceId", sentenceId}};
    copyProperties(body, {"courseId", "tutorName", "className", "courseName", "lessonName", "tutorId", "classId",
                          "diyLessonId", "roomId", "ryId", "teacherId", "teacherName", "qvzStudentId",
                          "userLectureId", "parentRoomId"});
    return body;
}

QJsonObject replyNotice(const QJsonObject &exercise, bool partnerGone)
{
    QJsonObject body{{"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                     {"teacherType", 1},
                     {"logId", text(exercise, "exciseLogId")},
                     {"outType", partnerGone ? 3 : 4},
                     {"outReason", QString()},
                     {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)}};
    copyProperties(body, {"courseId", "diyLessonId", "classId", "qvzStudentId", "parentRoomId", "roomId", "teacherId"});
    return body;
}

} // namespace VoiceTalkRequests
