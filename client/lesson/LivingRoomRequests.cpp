#include "lesson/LivingRoomRequests.h"

#include "lesson/ClassroomValues.h"

#include "common/JsonText.h"
#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "services/KWOSchoolApi.h"
#include "services/KWOSchoolApiHeader.h"

#include <kwonetwork/IKWOHttpOperator.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QSysInfo>
#include <QVariant>

namespace {

// A request's path as the table names it.
QString api(KWOSchoolApi::Request request)
{
    return QLatin1String(KWOSchoolApi::path(request));
}

// Properties sent under their own names.
void addProperties(QJsonObject &body, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        body.insert(QLatin1String(name), kwo::AppProperty::text(name));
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
    : m_livingParams(livingParams)
    , m_owner(owner)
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
    return m_underWay.add(m_operator->post(KWOSchoolApiHeader::make(), body, path, QString()));
}

void LivingRoomRequests::getNormalLivingParams()
{
    QJsonObject body = lessonBody();
    body.insert("liveCheckVersion", 1);
    body.insert("appVasVersion", 4);
    body.insert("studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar));
    addDevice(body);
    post("getNormalLivingParams", api(KWOSchoolApi::LiveInit), body);
}

void LivingRoomRequests::getNormalReplayParams()
{
    QJsonObject body = lessonBody();
    body.insert("appVasVersion", 4);
    addDevice(body);
    post("getNormalReplayParams", api(KWOSchoolApi::LiveInit), body);
}

int LivingRoomRequests::getMarkListInfo()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::LessonId});
    body.insert("studentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId));
    body.insert("startTime", QString::number(qApp->property(kwo::appkey::ReplayVideoStartTime).toLongLong()));
    body.insert("endTime", QString::number(qApp->property(kwo::appkey::ReplayVideoEndTime).toLongLong()));
    body.insert("parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId));
    return post("getMarkListInfo", api(KWOSchoolApi::MarkerList), body);
}

void LivingRoomRequests::getRecordLivingParams()
{
    QJsonObject body = lessonBody();
    body.insert("appVasVersion", qApp->property(kwo::appkey::AppVasVersion).toInt());
    addProperties(body, {kwo::appkey::LectureId, kwo::appkey::LecturePackageId});
    body.insert("lectureType", qApp->property(kwo::appkey::LectureType).toInt());
    addDevice(body);
    post("getRecordLivingParams", api(KWOSchoolApi::LiveLecture), body);
}

void LivingRoomRequests::getLivingStatusV2()
{
    QJsonObject body{{"ryId", kwo::AppProperty::text(kwo::appkey::RyId)}};
    addProperties(body,
                  {kwo::appkey::CourseId, kwo::appkey::LessonId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId});
    body.insert("teacehrRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("assistantRoomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("teacherId", classValue("teacherId"));
    body.insert("assistantId", classValue("assistantId"));
    post("getLivingStatusV2", api(KWOSchoolApi::LiveStatusV2), body);
}

void LivingRoomRequests::getGroupStudent()
{
    QJsonObject body;
    addProperties(body,
                  {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId, kwo::appkey::TeacherId});
    post("getGroupStudent", api(KWOSchoolApi::GroupStudent), body);
}

QJsonObject LivingRoomRequests::groupBody() const
{
    QJsonObject body;
    addProperties(body,
                  {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId, kwo::appkey::ClassId});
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
    post("getGroupInitInfo", api(KWOSchoolApi::GroupInit), body);
}

void LivingRoomRequests::getGroupSpeakResult()
{
    QJsonObject body = groupBody();
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    post("getGroupSpeakResult", api(KWOSchoolApi::GroupSpeakResult), body);
}

void LivingRoomRequests::getLikeCount()
{
    QJsonObject body = groupBody();
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    post("getLikeCount", api(KWOSchoolApi::GroupLikesCount), body);
}

void LivingRoomRequests::getSignalPkResult(const QJsonValue &data)
{
    qDebug().noquote() << "LivingRoomController::getSignalPkResult"
                       << QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    const QString logId = kwo::JsonText::id(data.toObject(), "exciseLogId");
    if (logId.isEmpty()) {
        qInfo() << "LivingRoomController::getSignalPkResult"
                << "no exercise log id: not asked for";
        return;
    }
    QJsonObject body;
    addProperties(body,
                  {kwo::appkey::ClassId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId, kwo::appkey::CourseId});
    body.insert("interactLogId", logId);
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    addProperties(body, {kwo::appkey::RoomId, kwo::appkey::ParentRoomId});
    post("getSignalPkResult", api(KWOSchoolApi::GroupPkResult), body);
}

void LivingRoomRequests::getFinalPkResult()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::ClassId, kwo::appkey::DiyLessonId, kwo::appkey::CourseId});
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    post("getFinalPkResult", api(KWOSchoolApi::GroupFinalPkResult), body);
}

void LivingRoomRequests::getSpecialCourseStudentList()
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"assistantId", kwo::AppProperty::text(kwo::appkey::TutorId)}};
    post("getSpecialCourseStudentList", api(KWOSchoolApi::SpecialStudentList), body);
}

void LivingRoomRequests::getPraiseStatus()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId});
    body.insert("roomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("parentRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("assistantId", classValue("assistantId"));
    post("getPraiseStatus", api(KWOSchoolApi::PraiseStatus), body);
}

namespace {
QJsonObject praiseBody()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId});
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::PraiseLogId));
    body.insert("classId", kwo::AppProperty::text(kwo::appkey::ClassId));
    return body;
}
} // namespace

bool LivingRoomRequests::hasPraiseLogId(const char *name, bool polled)
{
    if (!kwo::AppProperty::text(kwo::appkey::PraiseLogId).isEmpty()) {
        m_praiseSkipTold = false;
        return true;
    }
    // A polled request's skip is told once until a praise begins.
    if (!polled || !m_praiseSkipTold)
        qInfo().noquote() << QStringLiteral("LivingRoomController::%1").arg(QLatin1String(name))
                          << "no praise log id: not asked for";
    m_praiseSkipTold = m_praiseSkipTold || polled;
    return false;
}

void LivingRoomRequests::getPraiseList()
{
    if (!hasPraiseLogId("getPraiseList", false))
        return;
    post("getPraiseList", api(KWOSchoolApi::PraiseList), praiseBody());
}

void LivingRoomRequests::getPraiseStar(int count)
{
    if (!hasPraiseLogId("getPraiseStar", true))
        return;
    QJsonObject body = praiseBody();
    body.insert("count", count);
    post("getPraiseStar", api(KWOSchoolApi::PraiseStar), body, false);
}

void LivingRoomRequests::getLocalComboData(const QString &logId, const QString &studentId)
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId});
    body.insert("qvzStudentId", studentId);
    addProperties(body, {kwo::appkey::RoomId, kwo::appkey::ParentRoomId, kwo::appkey::TeacherId, kwo::appkey::ClassId});
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    body.insert("courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    body.insert("logId", logId);
    post("getLocalComboData", api(KWOSchoolApi::ComboData), body);
}

void LivingRoomRequests::getRankingCount(const QJsonObject &extra)
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId});
    body.insert("roomId", signRoomId("assistantLiveRoomSignInfoDto"));
    body.insert("parentRoomId", signRoomId("teacherLiveRoomSignDto"));
    body.insert("tutorId", classValue("assistantId"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    post("getRankingCount", api(KWOSchoolApi::RankingCount), body);
}

void LivingRoomRequests::getEvaluationWidgetIsVisible()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::LessonId, kwo::appkey::DiyLessonId,
                         kwo::appkey::QvzStudentId, kwo::appkey::TeacherId});
    post("getEvaluationWidgetIsVisible", api(KWOSchoolApi::EvaluationPop), body);
}

void LivingRoomRequests::getEvaluationLabel()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::TeacherId, kwo::appkey::TutorId});
    post("getEvaluationLabel", api(KWOSchoolApi::EvaluationTag), body);
}

void LivingRoomRequests::getVoiceTalkResult()
{
    const QJsonObject exercise = qApp->property(kwo::appkey::ExerciseInfo).toJsonObject();
    QJsonObject body{{"topicId", asText(exercise.value("exciseId"))}, {"source", asText(exercise.value("source"))}};
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::ClassId});
    body.insert("groupCode", kwo::AppProperty::text(kwo::appkey::GroupId));
    body.insert("qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId));
    body.insert("logId", asText(exercise.value("exciseLogId")));
    addProperties(body, {kwo::appkey::ParentRoomId, kwo::appkey::RoomId});
    body.insert("playType", 1);
    body.insert("studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName));
    body.insert("studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar));
    body.insert("courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    post("getVoiceTalkResult", api(KWOSchoolApi::TopicResult), body);
}

void LivingRoomRequests::reportEnterRoom()
{
    QJsonObject body{{"ryId", kwo::AppProperty::text(kwo::appkey::RyId)}};
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId,
                         kwo::appkey::ParentRoomId, kwo::appkey::RoomId, kwo::appkey::TeacherId});
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("switchRoom", qApp->property(kwo::appkey::RoomType).toInt());
    post("reportEnterRoom", api(KWOSchoolApi::StudentEnterRoom), body);
}

void LivingRoomRequests::reacquireInteractiveProblem()
{
    QJsonObject body{{"roomId", signRoomId("teacherLiveRoomSignDto")}};
    addProperties(body,
                  {kwo::appkey::DiyLessonId, kwo::appkey::CourseId, kwo::appkey::QvzStudentId, kwo::appkey::TeacherId});
    body.insert("teacherType", 1);
    post("reacquireInteractiveProblem", api(KWOSchoolApi::LastPushLogStatus), body);
}

void LivingRoomRequests::saveTeacherEvaluation(const QJsonArray &evaluationList)
{
    QJsonObject body{{"roomId", signRoomId("assistantLiveRoomSignInfoDto")},
                     {"parentRoomId", signRoomId("teacherLiveRoomSignDto")}};
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::CourseName, kwo::appkey::ClassId, kwo::appkey::LessonId,
                         kwo::appkey::LessonName, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId,
                         kwo::appkey::StudentName});
    body.insert("courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    body.insert("evaluationList", evaluationList);
    post("saveTeacherEvaluation", api(KWOSchoolApi::EvaluationSave), body);
}

void LivingRoomRequests::collectStatus(int status)
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::ClassId, kwo::appkey::LessonId, kwo::appkey::DiyLessonId,
                         kwo::appkey::QvzStudentId});
    body.insert("status", status);
    post("collectStatus", api(KWOSchoolApi::CollectStatus), body);
}

void LivingRoomRequests::updateDiamonds()
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::DiyLessonId, kwo::appkey::CourseId, kwo::appkey::QvzStudentId});
    post("updateDiamonds", api(KWOSchoolApi::Diamonds), body);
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
        addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::LessonId,
                             kwo::appkey::LinkmicLogId, kwo::appkey::RoomId, kwo::appkey::ParentRoomId,
                             kwo::appkey::QvzStudentId, kwo::appkey::StudentName});
        body.insert("assistantName", kwo::AppProperty::text(kwo::appkey::TutorName));
        post("studentHandsUp", api(KWOSchoolApi::LecturerRaiseHand), body);
        return;
    }
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::LinkmicLogId,
                         kwo::appkey::RoomId, kwo::appkey::ParentRoomId, kwo::appkey::QvzStudentId});
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    post("studentHandsUp", api(KWOSchoolApi::RaiseHand), body);
}

void LivingRoomRequests::studentCancelHandsUp()
{
    QJsonObject body;
    if (inLecturerRoom()) {
        addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::LessonId,
                             kwo::appkey::LinkmicLogId, kwo::appkey::RoomId, kwo::appkey::ParentRoomId,
                             kwo::appkey::QvzStudentId});
        post("studentCancelHandsUp", api(KWOSchoolApi::LecturerCancelRaiseHand), body);
        return;
    }
    addProperties(body, {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::LinkmicLogId,
                         kwo::appkey::RoomId, kwo::appkey::ParentRoomId, kwo::appkey::QvzStudentId});
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    post("studentCancelHandsUp", api(KWOSchoolApi::CancelRaiseHand), body);
}

void LivingRoomRequests::specialCourseStudentMicrophoneOpened(int approval)
{
    QJsonObject body;
    addProperties(body, {kwo::appkey::RoomId, kwo::appkey::QvzStudentId});
    body.insert("studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName));
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("approval", approval);
    post("specialCourseStudentMicrophoneOpened", api(KWOSchoolApi::ApprovalAudio), body);
}

void LivingRoomRequests::switchLive(int switchMode)
{
    QJsonObject body = groupBody();
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("lecturerId", kwo::AppProperty::text(kwo::appkey::TeacherId));
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    body.insert("switchMode", switchMode);
    post("switchLive", api(KWOSchoolApi::SwitchLive), body);
}
