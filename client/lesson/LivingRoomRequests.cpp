#include "lesson/LivingRoomRequests.h"

#include "lesson/ClassroomValues.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "services/KWOSchoolApiHeader.h"

#include <kwonetwork/IKWOHttpOperator.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QSysInfo>
#include <QVariant>

namespace {

const QString kBase = QStringLiteral("tav/learning/studentWin/");

// Properties sent under their own names.
void addProperties(QJsonObject &body, std::initializer_list<const char *> names)
{
    for (const char *name : names) body.insert(QLatin1String(name), kwo::AppProperty::text(name));
}

QJsonObject lessonBody()
{
    return QJsonObject{{"userId", kwo::AppProperty::text(kwo::appkey::RyId)},
                       {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"userName", kwo::AppProperty::text(kwo::appkey::StudentName)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
}

void addDevice(QJsonObject &body)
{
    body.insert("appVersion", kwo::AppProperty::text(kwo::appkey::AppVersion));
    body.insert("brand", kwo::AppProperty::text(kwo::appkey::OSInfo));
    body.insert("platform", "PC");
    body.insert("osVersion", QSysInfo::kernelVersion());
}

} // namespace

using classroom::asText;

LivingRoomRequests::LivingRoomRequests(const QJsonObject &livingParams, const char *owner)
    : m_livingParams(livingParams), m_owner(owner)
{
}

QString LivingRoomRequests::signRoomId(const char *signKey) const
{
    return asText(m_livingParams.value(QLatin1String(signKey)).toObject().value("roomId"));
}

QString LivingRoomRequests::classValue(const char *key) const
{
    return asText(m_livingParams.value("learningClassDto").toObject().value(QLatin1String(key)));
}

int LivingRoomRequests::post(const char *name, const QString &path, const QJsonObject &body, bool log)
{
    if (log)
        qDebug().noquote() << QStringLiteral("%1::%2").arg(QLatin1String(m_owner), QLatin1String(name))
                           << path + QStringLiteral("  params===")
                           << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!m_operator) {
        qWarning() << m_owner << ": no HTTP operator," << name << "not sent";
        return -1;
    }
    return m_operator->post(KWOSchoolApiHeader::make(), body, path, QString());
}

void LivingRoomRequests::getNormalLivingParams()
{
    QJsonObject body = lessonBody();
    body.insert("liveCheckVersion", 1);
    body.insert("appVasVersion", 4);
    body.insert("studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar));
    addDevice(body);
    post("getNormalLivingParams", kBase + "user/live/init", body);
}

void LivingRoomRequests::getNormalReplayParams()
{
    QJsonObject body = lessonBody();
    body.insert("appVasVersion", 4);
    addDevice(body);
    post("getNormalReplayParams", kBase + "user/live/init", body);
}

int LivingRoomRequests::getMarkListInfo()
{
    QJsonObject body;
    addProperties(body, {"courseId", "lessonId"});
    body.insert("studentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId));
    body.insert("startTime", QString::number(qApp->property(kwo::appkey::ReplayVideoStartTime).toLongLong()));
    body.insert("endTime", QString::number(qApp->property(kwo::appkey::ReplayVideoEndTime).toLongLong()));
    body.insert("parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId));
    return post("getMarkListInfo", kBase + "user/live/marker/list", body);
}

void LivingRoomRequests::getRecordLivingParams()
{
    QJsonObject body = lessonBody();
    body.insert("appVasVersion", qApp->property(kwo::appkey::AppVasVersion).toInt());
    addProperties(body, {"lectureId", "lecturePackageId"});
    body.insert("lectureType", qApp->property(kwo::appkey::LectureType).toInt());
    addDevice(body);
    post("getRecordLivingParams", kBase + "user/live/lecture", body);
}

void LivingRoomRequests::getLivingStatusV2()
{
    QJsonObject body{{"ryId", kwo::AppProperty::text(kwo::appkey::RyId)}};
    addProperties(body, {"courseId", "lessonId", "diyLessonId", "qvzStudentId"});
    body.insert("teacehrRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("assistantRoomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("teacherId", classValue("teacherId"));
    body.insert("assistantId", classValue("assistantId"));
    post("getLivingStatusV2", kBase + "user/live/v2/status", body);
}

void LivingRoomRequests::getGroupStudent()
{
    QJsonObject body;
    addProperties(body, {"courseId", "diyLessonId", "qvzStudentId", "teacherId"});
    post("getGroupStudent", kBase + "user/live/group/getGroupStudent", body);
}

QJsonObject LivingRoomRequests::groupBody() const
{
    QJsonObject body;
    addProperties(body, {"courseId", "diyLessonId", "qvzStudentId", "classId"});
    // The group's room and the lecturer's, whichever room the student is in.
    body.insert("roomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("parentRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("classCode", kwo::AppProperty::text(kwo::appkey::ClassCode));
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    return body;
}

void LivingRoomRequests::getGroupInitInfo()
{
    QJsonObject body = groupBody();
    body.insert("teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId));
    post("getGroupInitInfo", kBase + "user/live/group/groupInit", body);
}

void LivingRoomRequests::getGroupSpeakResult()
{
    QJsonObject body = groupBody();
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    post("getGroupSpeakResult", kBase + "user/live/group/getSpeakResult", body);
}

void LivingRoomRequests::getLikeCount()
{
    QJsonObject body = groupBody();
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    post("getLikeCount", kBase + "user/live/group/likesCount", body);
}

void LivingRoomRequests::getSignalPkResult(const QJsonValue &data)
{
    qDebug().noquote() << "LivingRoomController::getSignalPkResult"
                       << QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    QJsonObject body;
    addProperties(body, {"classId", "diyLessonId", "qvzStudentId", "courseId"});
    body.insert("interactLogId", asText(data.toObject().value("exciseLogId")));
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    addProperties(body, {"roomId", "parentRoomId"});
    post("getSignalPkResult", kBase + "user/live/group/getPkResult", body);
}

void LivingRoomRequests::getFinalPkResult()
{
    QJsonObject body;
    addProperties(body, {"classId", "diyLessonId", "courseId"});
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    post("getFinalPkResult", kBase + "user/live/group/getFinalPkResult", body);
}

void LivingRoomRequests::getSpecialCourseStudentList()
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"assistantId", kwo::AppProperty::text(kwo::appkey::TutorId)}};
    post("getSpecialCourseStudentList", kBase + "user/live/special/studentList", body);
}

void LivingRoomRequests::getPraiseStatus()
{
    QJsonObject body;
    addProperties(body, {"courseId", "diyLessonId", "qvzStudentId"});
    body.insert("roomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("parentRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("assistantId", classValue("assistantId"));
    post("getPraiseStatus", kBase + "user/live/praise/praiseStatus", body);
}

namespace {
QJsonObject praiseBody()
{
    QJsonObject body;
    addProperties(body, {"courseId", "diyLessonId", "qvzStudentId"});
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::PraiseLogId));
    body.insert("classId", kwo::AppProperty::text(kwo::appkey::ClassId));
    return body;
}
} // namespace

void LivingRoomRequests::getPraiseList()
{
    post("getPraiseList", kBase + "user/live/praise/getPraiseList", praiseBody());
}

void LivingRoomRequests::getPraiseStar(int count)
{
    QJsonObject body = praiseBody();
    body.insert("count", count);
    post("getPraiseStar", kBase + "user/live/praise/getPraiseStar", body, false);
}

void LivingRoomRequests::getLocalComboData(const QString &logId, const QString &studentId)
{
    QJsonObject body;
    addProperties(body, {"courseId", "diyLessonId"});
    body.insert("qvzStudentId", studentId);
    addProperties(body, {"roomId", "parentRoomId", "teacherId", "classId"});
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    body.insert("courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    body.insert("logId", logId);
    post("getLocalComboData", kBase + "combo/getComboData", body);
}

void LivingRoomRequests::getRankingCount(const QJsonObject &extra)
{
    QJsonObject body;
    addProperties(body, {"courseId", "diyLessonId", "qvzStudentId"});
    body.insert("roomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("parentRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("tutorId", classValue("assistantId"));
    for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
    post("getRankingCount", kBase + "ranking/count", body);
}

void LivingRoomRequests::getEvaluationWidgetIsVisible()
{
    QJsonObject body;
    addProperties(body, {"courseId", "lessonId", "diyLessonId", "qvzStudentId", "teacherId"});
    post("getEvaluationWidgetIsVisible", kBase + "user/course/evaluation/pop", body);
}

void LivingRoomRequests::getEvaluationLabel()
{
    QJsonObject body;
    addProperties(body, {"teacherId", "tutorId"});
    post("getEvaluationLabel", kBase + "user/course/evaluationTag/query", body);
}

void LivingRoomRequests::getVoiceTalkResult()
{
    const QJsonObject exercise = qApp->property(kwo::appkey::ExerciseInfo).toJsonObject();
    QJsonObject body{{"topicId", asText(exercise.value("exciseId"))}, {"source", asText(exercise.value("source"))}};
    addProperties(body, {"courseId", "diyLessonId", "classId"});
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    body.insert("qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId));
    body.insert("logId", asText(exercise.value("exciseLogId")));
    addProperties(body, {"parentRoomId", "roomId"});
    body.insert("playType", 1);
    body.insert("studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName));
    body.insert("studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar));
    body.insert("courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    post("getVoiceTalkResult", QLatin1Char('/') + kBase + "user/live/interact/topic/result", body);
}

void LivingRoomRequests::reportEnterRoom()
{
    QJsonObject body{{"ryId", kwo::AppProperty::text(kwo::appkey::RyId)}};
    addProperties(body, {"courseId", "diyLessonId", "qvzStudentId", "parentRoomId", "roomId", "teacherId"});
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("switchRoom", qApp->property(kwo::appkey::RoomType).toInt());
    post("reportEnterRoom", kBase + "user/live/studentEnterRoom", body);
}

void LivingRoomRequests::reacquireInteractiveProblem()
{
    QJsonObject body{{"roomId", signRoomId("teacherLiveRoomSignDto")}};
    addProperties(body, {"diyLessonId", "courseId", "qvzStudentId", "teacherId"});
    body.insert("teacherType", 1);
    post("reacquireInteractiveProblem", kBase + "user/live/getLastPushLogStatus", body);
}

void LivingRoomRequests::saveTeacherEvaluation(const QJsonArray &evaluationList)
{
    QJsonObject body{{"roomId", signRoomId("assistantLiveRoomSignInfoDto")},
                     {"parentRoomId", signRoomId("teacherLiveRoomSignDto")}};
    addProperties(body, {"courseId", "courseName", "classId", "lessonId", "lessonName", "diyLessonId", "qvzStudentId",
                         "studentName"});
    body.insert("courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    body.insert("evaluationList", evaluationList);
    post("saveTeacherEvaluation", kBase + "user/course/evaluation/save", body);
}

void LivingRoomRequests::collectStatus(int status)
{
    QJsonObject body;
    addProperties(body, {"courseId", "classId", "lessonId", "diyLessonId", "qvzStudentId"});
    body.insert("status", status);
    post("collectStatus", kBase + "user/status/collect/status", body);
}

void LivingRoomRequests::updateDiamonds()
{
    QJsonObject body;
    addProperties(body, {"diyLessonId", "courseId", "qvzStudentId"});
    post("updateDiamonds", kBase + "live/homework/getDiamonds", body);
}

namespace {
bool inLecturerRoom()
{
    return qApp->property(kwo::appkey::RoomType).toInt() == 1;
}
} // namespace

void LivingRoomRequests::studentHandsUp()
{
    QJsonObject body;
    if (inLecturerRoom()) {
        addProperties(body, {"courseId", "diyLessonId", "lessonId", "linkmicLogId", "roomId", "parentRoomId",
                             "qvzStudentId", "studentName"});
        body.insert("assistantName", kwo::AppProperty::text(kwo::appkey::TutorName));
        post("studentHandsUp", kBase + "user/live/linkmic/lecturerRaiseHand", body);
        return;
    }
    addProperties(body, {"courseId", "diyLessonId", "linkmicLogId", "roomId", "parentRoomId", "qvzStudentId"});
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    post("studentHandsUp", kBase + "user/live/linkmic/raiseHand", body);
}

void LivingRoomRequests::studentCancelHandsUp()
{
    QJsonObject body;
    if (inLecturerRoom()) {
        addProperties(body,
                      {"courseId", "diyLessonId", "lessonId", "linkmicLogId", "roomId", "parentRoomId", "qvzStudentId"});
        post("studentCancelHandsUp", kBase + "user/live/linkmic/lecturerCancelRaiseHand", body);
        return;
    }
    addProperties(body, {"courseId", "diyLessonId", "linkmicLogId", "roomId", "parentRoomId", "qvzStudentId"});
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    post("studentCancelHandsUp", kBase + "user/live/linkmic/cancelRaiseHand", body);
}

void LivingRoomRequests::specialCourseStudentMicrophoneOpened(int approval)
{
    QJsonObject body;
    addProperties(body, {"roomId", "qvzStudentId"});
    body.insert("studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName));
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("approval", approval);
    post("specialCourseStudentMicrophoneOpened", kBase + "user/live/special/approvalAudio", body);
}

void LivingRoomRequests::switchLive(int switchMode)
{
    QJsonObject body = groupBody();
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("lecturerId", kwo::AppProperty::text(kwo::appkey::TeacherId));
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    body.insert("switchMode", switchMode);
    post("switchLive", kBase + "user/live/group/switchLive", body);
}
