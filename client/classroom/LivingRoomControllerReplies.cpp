// The controller's school API replies: matching by path, and the replies on
// the road into a lesson (lesson parameters and live status).
#include "ClassroomValues.h"
#include "LivingRoomController.h"
#include "VideoUser.h"

#include <QDebug>

#include <iterator>

using namespace classroom;

namespace {

enum class Match { Equal, Contains };
// How a reply proves success. CodeData wants both "code" and "data" present and the code equal to
// "SUCCESS"; Code wants the code alone; Flag wants "success" to be the boolean true; None puts no
// condition, so such a reply counts as successful.
enum class Success { None, CodeData, Flag, Code };

struct ReplyRow
{
    const char *path; // below "tav/learning/studentWin/"
    Match match;
    Success success;
};

// In matching order: the first row that matches handles the reply.
const ReplyRow kRows[] = {
    {"user/live/init", Match::Equal, Success::CodeData},
    {"user/live/lecture", Match::Equal, Success::Flag},
    {"user/live/v2/status", Match::Contains, Success::Flag},
    {"user/live/group/getGroupStudent", Match::Equal, Success::Flag},
    {"user/live/praise/getPraiseList", Match::Equal, Success::None},
    {"user/live/getLastPushLogStatus", Match::Equal, Success::Flag},
    {"user/live/group/groupInit", Match::Equal, Success::None},
    {"user/live/group/likesCount", Match::Equal, Success::None},
    {"user/live/group/getSpeakResult", Match::Equal, Success::None},
    {"user/live/group/switchLive", Match::Equal, Success::None},
    {"user/live/group/getFinalPkResult", Match::Equal, Success::None},
    {"user/live/group/getPkResult", Match::Equal, Success::None},
    {"user/live/linkmic/raiseHand", Match::Equal, Success::Code},
    {"user/live/linkmic/lecturerRaiseHand", Match::Equal, Success::Code},
    {"user/live/linkmic/cancelRaiseHand", Match::Equal, Success::Code},
    {"user/live/linkmic/lecturerCancelRaiseHand", Match::Equal, Success::Code},
    {"user/live/praise/getPraiseStar", Match::Equal, Success::None},
    {"user/live/praise/praiseStatus", Match::Equal, Success::None},
    {"user/status/collect/status", Match::Contains, Success::None},
    {"combo/getComboData", Match::Contains, Success::Flag},
    {"ranking/count", Match::Contains, Success::Flag},
    {"live/homework/getDiamonds", Match::Contains, Success::Code},
    {"user/course/evaluation/pop", Match::Contains, Success::Flag},
    {"user/course/evaluationTag/query", Match::Contains, Success::Flag},
    {"user/course/evaluation/save", Match::Contains, Success::Flag},
    {"user/live/interact/topic/result", Match::Contains, Success::Flag},
    {"user/live/special/studentList", Match::Contains, Success::Flag},
    {"user/live/special/approvalAudio", Match::Contains, Success::Flag},
};

// Positions in kRows, used by the switch in slotRequestReturn. The first three rows must keep
// their places: a row inserted above them would send replies to the wrong handler.
enum Row { NormalParams = 0, RecordParams = 1, LiveStatus = 2 };

// Returns the index in kRows, or -1 for a path that is not listed. An Equal row needs the whole
// path with its leading slash, so "/tav/learning/studentWin/user/live/init" gives 0 and the same
// path with anything appended gives -1. A Contains row accepts text before and after its path.
int matchRow(const QString &api)
{
    const QString base = QStringLiteral("tav/learning/studentWin/");
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const QString path = base + QLatin1String(kRows[i].path);
        if (kRows[i].match == Match::Equal ? api == QLatin1Char('/') + path : api.contains(path)) return i;
    }
    return -1;
}

bool succeeded(const QJsonObject &reply, Success test)
{
    switch (test) {
    case Success::CodeData:
        return reply.contains("code") && reply.contains("data") && asText(reply.value("code")) == "SUCCESS";
    case Success::Flag:
        return reply.value("success").toBool();
    case Success::Code:
        return asText(reply.value("code")) == "SUCCESS";
    case Success::None:
        break;
    }
    return true;
}

bool isKickOffCode(const QString &code)
{
    return code == QLatin1String("1003") || code == QLatin1String("1006");
}

} // namespace

void LivingRoomController::slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    const int row = matchRow(api);
    if (row < 0) return;
    // The row's success test serves only this log line; the three handlers test the reply again
    // themselves, so changing a test in the table does not change what they accept.
    qDebug().noquote() << "LivingRoomController::slotRequestReturn" << api << "return" << masked(jsonObj)
                       << "success ===" << succeeded(jsonObj, kRows[row].success);
    switch (row) {
    case NormalParams:
        onNormalLivingParams(jsonObj);
        break;
    case RecordParams:
        onRecordLivingParams(jsonObj);
        break;
    case LiveStatus:
        onLivingStatus(jsonObj);
        break;
    default:
        // The in-class replies are handled by their own receivers.
        break;
    }
}

void LivingRoomController::slotHttpTimeOut(QString api)
{
    Q_UNUSED(api)
}

void LivingRoomController::slotHttpRequestError(QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(urlPath)
    Q_UNUSED(errCode)
    Q_UNUSED(requestUrl)
}

// Ends the entry into a lesson. A kick-off code is passed on as a signal; any other code,
// including an empty one, brings up the error box instead.
bool LivingRoomController::failLesson(const QString &errorCode)
{
    // A receiver of the signals below may delete this controller. The QPointer then turns null,
    // and no member may be touched after that, so it is checked after each emit; false tells the
    // caller that the object is gone.
    QPointer<LivingRoomController> self(this);
    emit signalLivingInitResult(false);
    if (!self) return false;
    initSDK(false);
    if (isKickOffCode(errorCode)) {
        emit signalUserKickOff(errorCode);
        return !self.isNull();
    }
    return showInfoBox(QStringLiteral("初始化失败"), QStringLiteral("获取直播参数失败"));
}

void LivingRoomController::onNormalLivingParams(const QJsonObject &reply)
{
    if (!succeeded(reply, Success::CodeData)) {
        const QString errorCode = asText(reply.value("errorCode"));
        qWarning() << "Living slotReceiveLivingParam return error, code is" << asText(reply.value("code"));
        failLesson(errorCode);
        return;
    }
    const QJsonValue dataValue = reply.value("data");
    // The success test asks only that "data" is present, so null or an array gets this far and has
    // to be refused here.
    if (!dataValue.isObject()) {
        failLesson(QString());
        return;
    }
    const bool complete = takeNormalLessonParams(m_livingParams, dataValue.toObject());
    if (complete)
        getLivingStatusV2();
    else
        failLesson(QString());
}

void LivingRoomController::onRecordLivingParams(const QJsonObject &reply)
{
    if (!reply.value("success").toBool()) {
        const QString errorCode = asText(reply.value("errorCode"));
        qWarning() << "Living slotReceiveRecordLivingParam return error, code is" << asText(reply.value("code"));
        // A kick-off code on this road emits its signal directly, without the steps of failLesson.
        // Other codes go there as an empty string, which leads to the error box.
        if (isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        else
            failLesson(QString());
        return;
    }
    takeRecordLessonParams(m_livingParams, reply.value("data").toObject());
    getLivingStatusV2();
}

void LivingRoomController::onLivingStatus(const QJsonObject &reply)
{
    if (!reply.value("success").toBool()) {
        const QString errorCode = asText(reply.value("errorCode"));
        qWarning() << "Living slotReceiveLivingStatus return error, code is" << asText(reply.value("code"));
        failLesson(errorCode);
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    m_livingParams.insert("livingStatus", data);
    // Going through QVariant accepts a number as well as its text form: 5 and "5" both give 5,
    // where QJsonValue::toInt would give 0 for the text. A missing object or key at any level also
    // ends as 0.
    setProp("lessonGoldNum", data.value("studentInfoDto").toObject().value("lessonGoldNum").toVariant().toInt());
    // Has to be set before takeLinkmicMember, which reads localCombo back for the student's own
    // entry.
    setProp("localCombo", data.value("studentLecturerRoomStatus")
                              .toObject()
                              .value("interactStatus")
                              .toObject()
                              .value("comboCount")
                              .toVariant()
                              .toInt());
    const int switchStream = data.value("switchStream").toVariant().toInt();
    setProp("roomType", switchStream);
    takeLinkmicMember(data, switchStream);
    qDebug().noquote() << "Living: live status:" << masked(m_livingParams.value("livingStatus").toObject());
    // The live mode comes from the stored lesson parameters, not from this reply, so they must be
    // in m_livingParams before the status is handled; otherwise it reads as 0.
    const int liveMode = m_livingParams.value("courseLessonDto").toObject().value("liveMode").toVariant().toInt();
    setProp("liveMode", liveMode);
    // Emitted last, so that receivers find the properties and the linkmic member already in place.
    emit signalBeforeSDKLogin(liveMode == 306 || qApp->property("isSpecialCourse").toBool());
}

void LivingRoomController::takeLinkmicMember(const QJsonObject &data, int switchStream)
{
    const bool assistant = switchStream == 2;
    // The assistant's and the lecturer's rooms hold the same facts under different keys;
    // switchStream 2 selects the assistant's set here and in each lookup below.
    const QJsonObject linkmic =
        assistant ? data.value("studentAssistantRoomStatus").toObject().value("assistantLinkmic").toObject()
                  : data.value("studentLecturerRoomStatus").toObject().value("lecturerLinkmic").toObject();
    // Log ids name server objects and are read as 64-bit.
    const qint64 logId =
        linkmic.value(assistant ? "assistantLinkmicLogId" : "lecturerLinkmicLogId").toVariant().toLongLong();
    // Zero also results when the room status or its linkmic object is missing, so a reply without
    // a linkmic adds no member.
    if (logId == 0) return;
    const QString studentId =
        asText(linkmic.value(assistant ? "linkmicStudentId" : "lecturerLinkmicStudentId"));
    // Members are looked up by the prefixed id, "tav_s_123" for student 123, while the test for
    // the local student below compares the bare id.
    const QString memberId = QStringLiteral("tav_s_") + studentId;
    // A member who already exists is left as is, and m_linkmicUser does not change.
    if (getVideoUser(memberId)) return;
    const bool local = studentId == prop("qvzStudentId");
    const QString name = asText(linkmic.value(assistant ? "linkmicStudentName" : "lecturerLinkmicStudentName"));
    QJsonObject member{{"id", memberId},
                       {"type", "student"},
                       {"isLocal", local},
                       {"isOnline", true},
                       {"info", QJsonObject{{"studentName", name}, {"qvzStudentId", studentId}}},
                       {"lectureLinkmic", true}};
    if (local) member.insert("combo", propInt("localCombo"));
    m_linkmicUser = creatVideoUser(member);
}
