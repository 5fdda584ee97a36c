/*
 * Turns lesson events into JSON requests and posts them through one operator. A method gathers its
 * body when it is called, from the application's properties and from the living params, so both
 * must hold the current lesson, room and student before the call. It then takes the endpoint from
 * the KWOSchoolApi table through api() and ends in post(), which logs and sends. Shared bodies
 * come from lessonBody(), groupBody(), praiseBody() and handBody(), and callers add their own keys
 * on top. No reply is read here. The praise requests also share a flag that keeps repeated skips
 * out of the log.
 */
#include "lesson/LivingRoomRequests.h"

#include "lesson/ClassroomValues.h"

#include "common/JsonText.h"
#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "services/KWOSchoolApi.h"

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
    // The table's path is read as Latin-1, one byte per character, so a path with characters
    // outside that set would come out wrong.
    return QLatin1String(KWOSchoolApi::path(request));
}

// Base of the three requests that fetch lesson params: live, replay and recorded. It carries two
// ids for the student, RyId under "userId" and QvzStudentId under its own name; they are separate
// properties and must not be swapped.
QJsonObject lessonBody()
{
    return QJsonObject{{"userId", kwo::AppProperty::text(kwo::appkey::RyId)},
                       {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"userName", kwo::AppProperty::text(kwo::appkey::StudentName)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
}

// Adds to the caller's body in place, and an insert replaces a key that is already there. Call it
// on a body that does not use these four keys for something else.
void addDevice(QJsonObject &body)
{
    body.insert("appVersion", kwo::AppProperty::text(kwo::appkey::AppVersion));
    // "brand" is filled with the OS info text, while "osVersion" below is the kernel's version as
    // Qt reports it, which can differ from the version the system shows its user.
    body.insert("brand", kwo::AppProperty::text(kwo::appkey::OSInfo));
    body.insert("platform", "PC");
    body.insert("osVersion", QSysInfo::kernelVersion());
}

} // namespace

using classroom::asText;

// The owner's name serves only as the prefix of the log lines in post(). The skip messages of
// getSignalPkResult() and hasPraiseLogId() spell out the controller's name instead, so they don't
// change with it.
LivingRoomRequests::LivingRoomRequests(const QJsonObject &livingParams, const char *owner)
    : m_livingParams(livingParams)
    , m_owner(owner)
{
}

// Looks up "roomId" inside the sign object named by the key. With "teacherLiveRoomSignDto" that is
// the lecturer's room, with "assistantLiveRoomSignInfoDto" the group's. A missing sign object
// reads as an empty one, so asText() is then given an undefined value and nothing fails here.
QString LivingRoomRequests::signRoomId(const char *signKey) const
{
    return asText(m_livingParams.value(QLatin1String(signKey)).toObject().value("roomId"));
}

// Same lookup for the class description: a missing "learningClassDto" or key doesn't stop the
// request, it only hands asText() an undefined value.
QString LivingRoomRequests::classValue(const char *key) const
{
    return asText(m_livingParams.value("learningClassDto").toObject().value(QLatin1String(key)));
}

// The single way out for the requests here. The name is used for logging alone, and the body goes
// out as given, without a check for empty values. Returns -1 when nothing was sent, otherwise what
// the operator wrapper's post() returns.
int LivingRoomRequests::post(const char *name, const QString &path, const QJsonObject &body, bool log)
{
    // Logged before the operator is checked, so this line shows that a request was built, not that
    // it left; a "not sent" warning may follow. noquote() keeps the JSON free of escaped quotes.
    if (log)
        qDebug().noquote() << QStringLiteral("%1::%2").arg(QLatin1String(m_owner), QLatin1String(name))
                           << path + QStringLiteral("  params===")
                           << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    // This warning ignores the log flag, so a polled request that is silent otherwise still
    // reports a missing operator on each call.
    if (!m_underWay.httpOperator()) {
        qWarning() << m_owner << ": no HTTP operator," << name << "not sent";
        return -1;
    }
    return m_underWay.post(body, path);
}

// Uses the same endpoint as getNormalReplayParams(). The bodies differ by "liveCheckVersion" and
// "studentAvatar", which only the live request carries, so a change to one method should be
// weighed against the other.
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

// The one request whose number is passed on to the caller, so that a reply can be matched to it;
// -1 means it was not sent.
int LivingRoomRequests::getMarkListInfo()
{
    const QJsonObject body{
        {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
        {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
        {"studentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
        {"startTime", QString::number(qApp->property(kwo::appkey::ReplayVideoStartTime).toLongLong())},
        {"endTime", QString::number(qApp->property(kwo::appkey::ReplayVideoEndTime).toLongLong())},
        {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)}};
    return post("getMarkListInfo", api(KWOSchoolApi::MarkerList), body);
}

// Unlike the live and replay requests, which send a fixed 4, this one takes "appVasVersion" from
// the application's properties. toInt() turns an unset version or lecture type into 0.
void LivingRoomRequests::getRecordLivingParams()
{
    QJsonObject body = lessonBody();
    body.insert("appVasVersion", qApp->property(kwo::appkey::AppVasVersion).toInt());
    body.insert("lectureId", kwo::AppProperty::text(kwo::appkey::LectureId));
    body.insert("lecturePackageId", kwo::AppProperty::text(kwo::appkey::LecturePackageId));
    body.insert("lectureType", qApp->property(kwo::appkey::LectureType).toInt());
    addDevice(body);
    post("getRecordLivingParams", api(KWOSchoolApi::LiveLecture), body);
}

// Rooms, teacher and assistant come from the living params, the rest from the properties. The
// params therefore have to be filled by the time the status is asked for.
void LivingRoomRequests::getLivingStatusV2()
{
    const QJsonObject body{{"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"teacehrRoomId", signRoomId("teacherLiveRoomSignDto")},
                           {"assistantRoomId", signRoomId("assistantLiveRoomSignInfoDto")},
                           {"teacherId", classValue("teacherId")},
                           {"assistantId", classValue("assistantId")}};
    post("getLivingStatusV2", api(KWOSchoolApi::LiveStatusV2), body);
}

// Takes the teacher from the property, where getLivingStatusV2() takes the one of
// "learningClassDto"; the two sources are filled separately.
void LivingRoomRequests::getGroupStudent()
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)}};
    post("getGroupStudent", api(KWOSchoolApi::GroupStudent), body);
}

// Shared by the group requests and switchLive(). "roomId" is the group's and "parentRoomId" the
// lecturer's; both come from the sign objects and not from the RoomId and ParentRoomId properties
// that handBody() uses. Returned by value, so callers can add keys freely.
QJsonObject LivingRoomRequests::groupBody() const
{
    // The group's room and the lecturer's, whichever room the student is in.
    return QJsonObject{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                       {"roomId", signRoomId("assistantLiveRoomSignInfoDto")},
                       {"parentRoomId", signRoomId("teacherLiveRoomSignDto")},
                       {"classCode", kwo::AppProperty::text(kwo::appkey::ClassCode)},
                       {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)}};
}

void LivingRoomRequests::getGroupInitInfo()
{
    QJsonObject body = groupBody();
    body.insert("teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId));
    post("getGroupInitInfo", api(KWOSchoolApi::GroupInit), body);
}

// Sends the same body as getLikeCount(), with the hand log id telling which turn is meant; only
// the endpoint decides whether the result or the likes are asked for.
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

// Takes the exercise's log id out of the event's data. Data that is not an object reads as an
// empty one and so ends in the skip below.
void LivingRoomRequests::getSignalPkResult(const QJsonValue &data)
{
    qDebug().noquote() << "LivingRoomController::getSignalPkResult"
                       << QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    const QString logId = kwo::JsonText::id(data.toObject(), "exciseLogId");
    // The result belongs to one exercise, so without its log id there is nothing to ask about, and
    // the request is dropped with a note in the log.
    if (logId.isEmpty()) {
        qInfo() << "LivingRoomController::getSignalPkResult"
                << "no exercise log id: not asked for";
        return;
    }
    const QJsonObject body{{"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"interactLogId", logId},
                           {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                           {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                           {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)}};
    post("getSignalPkResult", api(KWOSchoolApi::GroupPkResult), body);
}

// Needs no log id, unlike getSignalPkResult(): class, lesson and group alone name what is asked
// for, so it is sent unconditionally.
void LivingRoomRequests::getFinalPkResult()
{
    const QJsonObject body{{"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)}};
    post("getFinalPkResult", api(KWOSchoolApi::GroupFinalPkResult), body);
}

// The TutorId property travels as "assistantId" here but as "tutorId" in getEvaluationLabel(); the
// key follows the endpoint, not the property.
void LivingRoomRequests::getSpecialCourseStudentList()
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"assistantId", kwo::AppProperty::text(kwo::appkey::TutorId)}};
    post("getSpecialCourseStudentList", api(KWOSchoolApi::SpecialStudentList), body);
}

// Asks by room and assistant rather than by praise log id, so it can be sent before a praise has
// begun, when getPraiseList() and getPraiseStar() would skip.
void LivingRoomRequests::getPraiseStatus()
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"roomId", signRoomId("assistantLiveRoomSignInfoDto")},
                           {"parentRoomId", signRoomId("teacherLiveRoomSignDto")},
                           {"assistantId", classValue("assistantId")}};
    post("getPraiseStatus", api(KWOSchoolApi::PraiseStatus), body);
}

namespace {
// Doesn't check the praise log id itself; both callers pass hasPraiseLogId() first, and a new
// caller should do the same.
QJsonObject praiseBody()
{
    return QJsonObject{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"logId", kwo::AppProperty::text(kwo::appkey::PraiseLogId)},
                       {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)}};
}
} // namespace

// Gate for the requests that need a praise log id; it also decides whether a skip is logged.
// Without an id, three polled calls in a row log once: the first finds the flag false and sets it,
// the next two stay silent. A call that isn't polled logs every time and leaves the flag as it
// was.
bool LivingRoomRequests::hasPraiseLogId(const char *name, bool polled)
{
    if (!kwo::AppProperty::text(kwo::appkey::PraiseLogId).isEmpty()) {
        // An id means a praise is running, so the flag is cleared, and the first polled skip after
        // this praise is told again.
        m_praiseSkipTold = false;
        return true;
    }
    // A polled request's skip is told once until a praise begins.
    if (!polled || !m_praiseSkipTold)
        qInfo().noquote() << QStringLiteral("LivingRoomController::%1").arg(QLatin1String(name))
                          << "no praise log id: not asked for";
    // Only ever raises the flag. Assigning polled directly would let a skipped getPraiseList()
    // clear it, and the next poll would log once more.
    m_praiseSkipTold = m_praiseSkipTold || polled;
    return false;
}

void LivingRoomRequests::getPraiseList()
{
    if (!hasPraiseLogId("getPraiseList", false))
        return;
    post("getPraiseList", api(KWOSchoolApi::PraiseList), praiseBody());
}

// Treated as polled: its skips are logged once, and the request itself is kept out of the log by
// the false passed to post(). The count is sent as given.
void LivingRoomRequests::getPraiseStar(int count)
{
    if (!hasPraiseLogId("getPraiseStar", true))
        return;
    QJsonObject body = praiseBody();
    body.insert("count", count);
    post("getPraiseStar", api(KWOSchoolApi::PraiseStar), body, false);
}

// The student is the caller's choice and goes out as "qvzStudentId" in place of the property, so
// the combo of another student can be asked for as well as the own one.
void LivingRoomRequests::getLocalComboData(const QString &logId, const QString &studentId)
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", studentId},
                           {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                           {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                           {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                           {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                           {"logId", logId}};
    post("getLocalComboData", api(KWOSchoolApi::ComboData), body);
}

// The caller's extra keys are laid over the base body. An empty object leaves the base as it is.
void LivingRoomRequests::getRankingCount(const QJsonObject &extra)
{
    QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                     {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                     {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                     {"roomId", signRoomId("assistantLiveRoomSignInfoDto")},
                     {"parentRoomId", signRoomId("teacherLiveRoomSignDto")},
                     {"tutorId", classValue("assistantId")}};
    // Has to run after the base is built, because insert() replaces an equal key: an extra
    // "roomId" of "7" wins over the one from the sign object.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    post("getRankingCount", api(KWOSchoolApi::RankingCount), body);
}

void LivingRoomRequests::getEvaluationWidgetIsVisible()
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)}};
    post("getEvaluationWidgetIsVisible", api(KWOSchoolApi::EvaluationPop), body);
}

// Asks by teacher and tutor only, so the labels requested don't depend on the course, lesson or
// student.
void LivingRoomRequests::getEvaluationLabel()
{
    const QJsonObject body{{"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                           {"tutorId", kwo::AppProperty::text(kwo::appkey::TutorId)}};
    post("getEvaluationLabel", api(KWOSchoolApi::EvaluationTag), body);
}

// Identifies the exercise by the ExerciseInfo property, which must still hold the exercise just
// answered. An unset property gives an empty object, and the request is sent all the same, whereas
// getSignalPkResult() stops without its log id.
void LivingRoomRequests::getVoiceTalkResult()
{
    const QJsonObject exercise = qApp->property(kwo::appkey::ExerciseInfo).toJsonObject();
    const QJsonObject body{{"topicId", asText(exercise.value("exciseId"))},
                           {"source", asText(exercise.value("source"))},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"logId", asText(exercise.value("exciseLogId"))},
                           {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                           {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                           {"playType", 1},
                           {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                           {"studentAvatar", kwo::AppProperty::text(kwo::appkey::StudentAvatar)},
                           {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)}};
    post("getVoiceTalkResult", api(KWOSchoolApi::TopicResult), body);
}

// "switchRoom" is the RoomType property. switchLivingRoom() stores the new type before it reports,
// so the number names the room being entered and not the one left; reversing that order would
// report the old room.
void LivingRoomRequests::reportEnterRoom()
{
    const QJsonObject body{{"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                           {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                           {"assistantId", kwo::AppProperty::text(kwo::appkey::TutorId)},
                           {"switchRoom", qApp->property(kwo::appkey::RoomType).toInt()}};
    post("reportEnterRoom", api(KWOSchoolApi::StudentEnterRoom), body);
}

// Here "roomId" is the lecturer's room, while in groupBody() and saveTeacherEvaluation() that key
// holds the group's and the lecturer's goes under "parentRoomId". Copying a body between them
// would name the wrong room.
void LivingRoomRequests::reacquireInteractiveProblem()
{
    const QJsonObject body{{"roomId", signRoomId("teacherLiveRoomSignDto")},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                           {"teacherType", 1}};
    post("reacquireInteractiveProblem", api(KWOSchoolApi::LastPushLogStatus), body);
}

// The list is passed through untouched, so its entries must already have the form the endpoint
// takes; an empty list is sent as an empty array.
void LivingRoomRequests::saveTeacherEvaluation(const QJsonArray &evaluationList)
{
    const QJsonObject body{{"roomId", signRoomId("assistantLiveRoomSignInfoDto")},
                           {"parentRoomId", signRoomId("teacherLiveRoomSignDto")},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"courseName", kwo::AppProperty::text(kwo::appkey::CourseName)},
                           {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                           {"lessonName", kwo::AppProperty::text(kwo::appkey::LessonName)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"studentName", kwo::AppProperty::text(kwo::appkey::StudentName)},
                           {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                           {"evaluationList", evaluationList}};
    post("saveTeacherEvaluation", api(KWOSchoolApi::EvaluationSave), body);
}

// The status is forwarded without a range check; its meaning is settled between the caller and the
// endpoint.
void LivingRoomRequests::collectStatus(int status)
{
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"status", status}};
    post("collectStatus", api(KWOSchoolApi::CollectStatus), body);
}

// Carries no amount, only the lesson, the course and the student.
void LivingRoomRequests::updateDiamonds()
{
    const QJsonObject body{{"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
    post("updateDiamonds", api(KWOSchoolApi::Diamonds), body);
}

namespace {
// Room type 1 is the lecturer's room, the same value for which switchLivingRoom() joins with a
// true flag. Type 2 and an unset property, which reads as 0, both count as the assistant's.
bool inLecturerRoom()
{
    return qApp->property(kwo::appkey::RoomType).toInt() == 1;
}

// The keys of a hand up or down: the link-mic and the student's rooms; the
// lecturer's endpoints add the lesson, the assistant's the assistant.
QJsonObject handBody(bool lecturer)
{
    QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                     {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                     {"linkmicLogId", kwo::AppProperty::text(kwo::appkey::LinkmicLogId)},
                     {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                     {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                     {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
    // Exactly one of the two keys is added, so the flag must match the endpoint the body is posted
    // to.
    if (lecturer)
        body.insert("lessonId", kwo::AppProperty::text(kwo::appkey::LessonId));
    else
        body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    return body;
}
} // namespace

// Raises the hand with whoever leads the room the student is in now. The lecturer's endpoint also
// gets the names of the student and the tutor.
void LivingRoomRequests::studentHandsUp()
{
    // Read once and used for both the body and the endpoint, so the two can't disagree.
    const bool lecturer = inLecturerRoom();
    QJsonObject body = handBody(lecturer);
    if (lecturer) {
        body.insert("studentName", kwo::AppProperty::text(kwo::appkey::StudentName));
        body.insert("assistantName", kwo::AppProperty::text(kwo::appkey::TutorName));
    }
    post("studentHandsUp", api(lecturer ? KWOSchoolApi::LecturerRaiseHand : KWOSchoolApi::RaiseHand), body);
}

// Chooses by the room type at the time of the call, not by where the hand was raised. After a
// change from room type 1 to 2 in between, the cancel goes to the assistant's endpoint.
void LivingRoomRequests::studentCancelHandsUp()
{
    const bool lecturer = inLecturerRoom();
    post("studentCancelHandsUp", api(lecturer ? KWOSchoolApi::LecturerCancelRaiseHand : KWOSchoolApi::CancelRaiseHand),
         handBody(lecturer));
}

// Sends the name from StudentShowName, as getVoiceTalkResult() does, where studentHandsUp() uses
// StudentName. The approval value is forwarded as it comes.
void LivingRoomRequests::specialCourseStudentMicrophoneOpened(int approval)
{
    const QJsonObject body{{"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                           {"assistantId", kwo::AppProperty::text(kwo::appkey::TutorId)},
                           {"approval", approval}};
    post("specialCourseStudentMicrophoneOpened", api(KWOSchoolApi::ApprovalAudio), body);
}

// Tells the server where the student's stream now goes. switchPushRoom() passes 1 after moving it
// to the main room and 2 after moving it to the group. The body names both rooms in either case,
// so the mode alone gives the direction.
void LivingRoomRequests::switchLive(int switchMode)
{
    QJsonObject body = groupBody();
    body.insert("assistantId", kwo::AppProperty::text(kwo::appkey::TutorId));
    body.insert("lecturerId", kwo::AppProperty::text(kwo::appkey::TeacherId));
    body.insert("logId", kwo::AppProperty::text(kwo::appkey::HandLogId));
    body.insert("switchMode", switchMode);
    post("switchLive", api(KWOSchoolApi::SwitchLive), body);
}
