// The controller's school API replies: each taken by its own request and read
// by its path, and the replies on the road into a lesson (lesson parameters
// and live status).
#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "services/KWOSchoolApi.h"

#include <QDebug>
#include <QJsonDocument>

#include <iterator>

using namespace classroom;

namespace {

// Equal compares the whole path with replyPath(); Contains is satisfied when the relative path
// occurs anywhere in the reply's path.
enum class Match { Equal, Contains };
// Names which fields of a reply tell success; succeeded() holds the tests. None means that no
// field is checked and the reply counts as successful.
enum class Success { None, CodeData, Flag, Code };

// Ties a request to the way its replies are recognised and judged. What is then done with the
// reply is decided by the row's index, through the names in Row.
struct ReplyRow
{
    KWOSchoolApi::Request request;
    Match match;
    Success success;
};

// In matching order: the first row that matches handles the reply.
const ReplyRow kRows[] = {
    {KWOSchoolApi::LiveInit, Match::Equal, Success::CodeData},
    {KWOSchoolApi::LiveLecture, Match::Equal, Success::Flag},
    {KWOSchoolApi::LiveStatusV2, Match::Contains, Success::Flag},
    {KWOSchoolApi::GroupStudent, Match::Equal, Success::Flag},
    {KWOSchoolApi::PraiseList, Match::Equal, Success::None},
    {KWOSchoolApi::LastPushLogStatus, Match::Equal, Success::Flag},
    {KWOSchoolApi::GroupInit, Match::Equal, Success::None},
    {KWOSchoolApi::GroupLikesCount, Match::Equal, Success::None},
    {KWOSchoolApi::GroupSpeakResult, Match::Equal, Success::None},
    {KWOSchoolApi::SwitchLive, Match::Equal, Success::None},
    {KWOSchoolApi::GroupFinalPkResult, Match::Equal, Success::None},
    {KWOSchoolApi::GroupPkResult, Match::Equal, Success::None},
    {KWOSchoolApi::RaiseHand, Match::Equal, Success::Code},
    {KWOSchoolApi::LecturerRaiseHand, Match::Equal, Success::Code},
    {KWOSchoolApi::CancelRaiseHand, Match::Equal, Success::Code},
    {KWOSchoolApi::LecturerCancelRaiseHand, Match::Equal, Success::Code},
    {KWOSchoolApi::PraiseStar, Match::Equal, Success::None},
    {KWOSchoolApi::PraiseStatus, Match::Equal, Success::None},
    {KWOSchoolApi::CollectStatus, Match::Contains, Success::None},
    {KWOSchoolApi::ComboData, Match::Contains, Success::Flag},
    {KWOSchoolApi::RankingCount, Match::Contains, Success::Flag},
    {KWOSchoolApi::Diamonds, Match::Contains, Success::Code},
    {KWOSchoolApi::EvaluationPop, Match::Contains, Success::Flag},
    {KWOSchoolApi::EvaluationTag, Match::Contains, Success::Flag},
    {KWOSchoolApi::EvaluationSave, Match::Contains, Success::Flag},
    {KWOSchoolApi::TopicResult, Match::Contains, Success::Flag},
    {KWOSchoolApi::SpecialStudentList, Match::Contains, Success::Flag},
    {KWOSchoolApi::ApprovalAudio, Match::Contains, Success::Flag},
};

// One name per row of kRows, in the same order.
enum Row {
    // Must stay at index 0, as matchRow returns an index into kRows and the switches compare it
    // with these names. A new request needs an entry at the same place in both lists.
    NormalParams,
    RecordParams,
    LiveStatus,
    GroupStudent,
    PraiseList,
    LastPushLog,
    GroupInit,
    LikesCount,
    SpeakResult,
    SwitchLive,
    FinalPkResult,
    PkResult,
    RaiseHand,
    LecturerRaiseHand,
    CancelRaiseHand,
    LecturerCancelRaiseHand,
    PraiseStar,
    PraiseStatus,
    CollectStatus,
    ComboData,
    RankingCount,
    Diamonds,
    EvaluationPop,
    EvaluationTag,
    EvaluationSave,
    VoiceTalkResult,
    SpecialStudentList,
    ApprovalAudio,
    RowCount
};
// Compares the counts only. Two names in swapped order would still compile and send replies to
// each other's handlers.
static_assert(RowCount == int(std::size(kRows)), "one name per reply row");

// Failed requests that the student is told about: the path they contain and
// the toast on a request error and on a time-out. The microphone approval
// also reports its exception first.
struct FailureRow
{
    KWOSchoolApi::Request request;
    const char *onError;
    const char *onTimeOut;
    bool approvalAudio;
};

// Serves two purposes: it supplies the toasts, and slotFailed uses membership to decide whether an
// answer of the wrong shape is a failure or is passed on as an empty reply.
const FailureRow kFailureRows[] = {
    {KWOSchoolApi::LastPushLogStatus, "获取失败，请重试", "获取失败，请重试", false},
    {KWOSchoolApi::EvaluationPop, "系统开小差", "网络异常，请检查网络", false},
    {KWOSchoolApi::EvaluationTag, "系统开小差", "网络异常，请检查网络", false},
    {KWOSchoolApi::EvaluationSave, "系统开小差，请重复提交", "网络异常，请重新提交", false},
    {KWOSchoolApi::ApprovalAudio, "请求错误，请检查网络或重试", "请求错误，请检查网络或重试", true},
};

// Finds the first row whose relative path occurs in the url, or null. The row belongs to a static
// table, so the pointer stays valid even if the controller is deleted meanwhile.
const FailureRow *failureRow(const QString &url)
{
    for (const FailureRow &row : kFailureRows)
        if (url.contains(QLatin1String(KWOSchoolApi::relative(row.request))))
            return &row;
    return nullptr;
}

// Gives the index of the first matching row, or -1. The order of kRows matters here: a Contains
// row whose path is part of a longer one would also catch the longer one's replies if it stood
// first.
int matchRow(const QString &api)
{
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const KWOSchoolApi::Request request = kRows[i].request;
        if (kRows[i].match == Match::Equal ? api == KWOSchoolApi::replyPath(request)
                                           : api.contains(QLatin1String(KWOSchoolApi::relative(request))))
            return i;
    }
    return -1;
}

bool succeeded(const QJsonObject &reply, Success test)
{
    switch (test) {
    case Success::CodeData:
        // All three conditions are needed: a reply with code "SUCCESS" but no data key fails. A
        // data key holding null passes, which is why onNormalLivingParams checks the type of data
        // as well.
        return reply.contains("code") && reply.contains("data") && asText(reply.value("code")) == "SUCCESS";
    case Success::Flag:
        // Only a JSON true counts. A missing field, the number 1 or the string "true" reads as
        // false.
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
    // These two codes lead to signalUserKickOff in place of the ordinary failure message.
    return code == QLatin1String("1003") || code == QLatin1String("1006");
}

} // namespace

// Entry point for answers: finds the row by path and sends the reply to its handler. slotFailed
// also calls it, with an empty object.
void LivingRoomController::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    const int row = matchRow(api);
    // A path that no row matches is dropped before anything is logged.
    if (row < 0)
        return;
    qDebug().noquote() << "LivingRoomController::slotAnswered" << api << "return" << masked(jsonObj)
                       << "success ===" << succeeded(jsonObj, kRows[row].success);
    // The three replies on the road into a lesson are handled even when m_lessonRepliesEnded is
    // set, and they judge their own success. All other rows fall to the default case.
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
        // A reply may arrive after the lesson was left; handling it then would act on a lesson
        // that is over.
        if (m_lessonRepliesEnded) {
            qDebug().noquote() << "LivingRoomController::slotAnswered" << api << "dropped: the lesson is left";
            break;
        }
        onInClassReply(row, jsonObj, succeeded(jsonObj, kRows[row].success));
        break;
    }
}

// Deals with the replies inside a lesson. Rows without a success test pass the whole reply on, so
// the receiver has to judge it; the others mostly act on ok.
void LivingRoomController::onInClassReply(int row, const QJsonObject &reply, bool ok)
{
    // A reply without data gives an undefined value, which the conversions below turn into an
    // empty object or array.
    const QJsonValue data = reply.value("data");
    switch (row) {
    case GroupStudent:
        // Given the whole reply rather than ok, because a refusal's error code is needed there
        // too. The same holds for onLastPushLog.
        onGroupStudent(reply);
        break;
    case PraiseList:
        emit signalReceivePraiseList(reply);
        break;
    case LastPushLog:
        onLastPushLog(reply);
        break;
    case GroupInit:
        emit signalReceiveGroupInitInfo(reply);
        break;
    case LikesCount:
        emit signalReceiveLikeCount(reply);
        break;
    case SpeakResult:
        emit signalReceiveSpeakResult(reply);
        break;
    case FinalPkResult:
        emit signalFinalPkResult(reply);
        break;
    case PkResult:
        emit signalPkResult(reply);
        break;
    case RaiseHand:
    case LecturerRaiseHand:
        // The signal's values across these four requests: 1 for a raised hand, 2 for a cancelled
        // one, and -1 when either request was refused.
        emit signalStudentHandsUp(ok ? 1 : -1);
        break;
    case CancelRaiseHand:
    case LecturerCancelRaiseHand:
        emit signalStudentHandsUp(ok ? 2 : -1);
        break;
    case PraiseStar:
        emit sigThumbUpTotalCountInfo(reply);
        break;
    case PraiseStatus:
        emit sigPraiseStatusInfo(reply);
        break;
    case ComboData:
        // A refused reply is dropped without a message, so the counts shown so far stay.
        if (ok)
            onComboData(data.toObject());
        break;
    case RankingCount:
        if (ok)
            emit signalRankingCount(countOf(data));
        break;
    case Diamonds:
        // The server's total replaces the count; the window is not told.
        if (ok)
            setProp(kwo::appkey::LessonGoldNum, countOf(data));
        break;
    case EvaluationPop:
        // Three outcomes: a refusal shows a toast, pop true asks for the evaluation labels, and a
        // successful reply without pop does nothing.
        if (!ok)
            emit signalShowToast(QStringLiteral("系统开小差"));
        else if (data.isObject() && data.toObject().value("pop").toBool())
            getEvaluationLabel();
        break;
    case EvaluationTag:
        if (ok)
            emit signalShowEvaluationWidget(data.toObject());
        else
            emit signalShowToast(QStringLiteral("系统开小差"));
        break;
    case EvaluationSave:
        if (ok)
            emit signalEvaluationFinished();
        else
            emit signalShowToast(QStringLiteral("系统开小差，请重复提交"));
        break;
    case VoiceTalkResult:
        // Here the refusal text comes from the reply's msg field, not from a fixed string.
        if (ok)
            emit signalVoiceTalkResult(data.toObject());
        else
            emit signalShowToast(asText(reply.value("msg")));
        break;
    case SpecialStudentList:
        // May return with the controller deleted, so no member may be used after it.
        if (ok)
            initSpecialGroupResult(data.toArray());
        else
            emit signalShowToast(asText(reply.value("msg")));
        break;
    case ApprovalAudio:
        onApprovalAudio(reply, ok);
        break;
    default:
        // Switching rooms and status reports are only logged.
        break;
    }
}

// Takes the group over into the lesson. The order is fixed: parameters and group code, then the
// members, then the signal, and last the flag that changes how logins are treated.
void LivingRoomController::onGroupStudent(const QJsonObject &reply)
{
    if (!reply.value("success").toBool()) {
        const QString errorCode = asText(reply.value("errorCode"));
        // Only the two kick-off codes are reported; any other refusal ends silently.
        if (isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    m_livingParams.insert("liveGroupStudentDto", data);
    // Becomes an empty string when the reply has no groupPk object.
    setProp(kwo::appkey::PkGroupCode, data.value("groupPk").toObject().value("groupCode").toString());
    // Both building the members and the signal below can lead to the controller's deletion, so the
    // guard is asked after each.
    QPointer<LivingRoomController> self(this);
    initGroupResult(data);
    if (!self)
        return;
    emit signalRecGroupResult(data);
    if (!self)
        return;
    // Set last, so that logins arriving while the members are built are still taken without the
    // group check. From here on slotUserLogin compares with the GroupId that initGroupResult
    // stored.
    m_groupInfoReceived = true;
}

// Fetches the last pushed exercise again: the checks run from "nothing pushed" through "already
// answered" to "already ended here", and only what passes all of them starts a vote or an
// exercise.
void LivingRoomController::onLastPushLog(const QJsonObject &reply)
{
    if (!reply.value("success").toBool()) {
        // Of all refusals only this code has a text for the student; others end without one.
        if (asText(reply.value("failCode")) == QLatin1String("650036"))
            emit signalShowToast(QStringLiteral("当前题型不支持重新获取"));
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    // Going through QVariant accepts more than a JSON boolean: 1, true and "1" are true, while 0,
    // "0", "false" and a missing field are false.
    const bool pushed = data.value("exerciseStatus").toVariant().toBool();
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"qvzStudentId", prop(kwo::appkey::QvzStudentId)},
                          {"status", pushed ? 1 : 2}};
    QPointer<LivingRoomController> self(this);
    // Sent before the checks below, so the event is recorded with status 1 or 2 whether or not an
    // exercise is then opened.
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_143"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    if (!self)
        return;
    if (!pushed) {
        emit signalShowToast(QStringLiteral("当前老师未推题"));
        return;
    }
    if (data.value("isAnswer").toVariant().toBool()) {
        emit signalShowToast(QStringLiteral("当前题目已提交"));
        return;
    }
    const QString logId = asText(data.value("teachingExerciseLogId"));
    // The pushed exercise is the one the student last had, and it has ended. It is treated as if
    // nothing were pushed, so that it does not open again.
    if (prop(kwo::appkey::InteractiveLogId) == logId && qApp->property(kwo::appkey::InteractiveEnd).toBool()) {
        emit signalShowToast(QStringLiteral("当前老师未推题"));
        return;
    }
    // Type 1 starts a vote and type 2 an exercise; any other value does nothing.
    const int interactType = countOf(data.value("interactType"));
    if (interactType == 1) {
        emit signalVoteStart(QJsonObject{{"questionId", asText(data.value("exerciseId"))},
                                         {"interactLogId", logId},
                                         {"interactType", interactType},
                                         {"templateCode", asText(data.value("templateCode"))}});
    } else if (interactType == 2) {
        // Shorthand for reading a numeric field. It captures data by reference and is used only
        // within the next statement.
        const auto number = [&data](const char *key) { return countOf(data.value(QLatin1String(key))); };
        // The keys sent on are spelled differently from the reply's: exerciseId is read, exciseId
        // is written. It is also sent as a number here, while the vote above sends it as text.
        emit signalEserciseSend(QJsonObject{{"exciseId", number("exerciseId")},
                                            {"exciseLogId", logId},
                                            {"interactType", interactType},
                                            {"source", number("source")},
                                            {"layoutId", number("layoutId")},
                                            {"topicType", number("topicType")},
                                            {"showPKProgress", number("showPKProgress")}},
                                true, false);
    }
}

void LivingRoomController::onComboData(const QJsonObject &data)
{
    const QString studentId = asText(data.value("qvzStudentId"));
    const int count = countOf(data.value("comboCount"));
    // The local student's count is kept as a property as well, where takeLinkmicMember reads it
    // when it builds the local member.
    if (studentId == prop(kwo::appkey::QvzStudentId))
        setProp(kwo::appkey::LocalCombo, count);
    // A count for a student who is not a member is ignored here.
    if (VideoUser *user = getVideoUser(QStringLiteral("tav_s_") + studentId))
        user->setCombo(count);
}

void LivingRoomController::onApprovalAudio(const QJsonObject &reply, bool ok)
{
    if (!ok) {
        // The exception signal goes first, and its receivers may delete the controller; the toast
        // follows only if it still exists.
        QPointer<LivingRoomController> self(this);
        emit signalApprovalAudioException();
        if (self)
            emit signalShowToast(asText(reply.value("msg")));
        return;
    }
    VideoUser *user = m_users.value(localId(), nullptr);
    // Announces the member's current microphone state again.
    if (user && user->isSpecialCourseStudent())
        user->setEnableAudio(user->isEnableAudio(), false);
}

// Shows the failure text of a request, if it has one. Requests without a row, and failures after
// the lesson was left, pass silently.
void LivingRoomController::reportFailedRequest(const QString &url, bool timedOut)
{
    const FailureRow *row = failureRow(url);
    if (!row || m_lessonRepliesEnded)
        return;
    QPointer<LivingRoomController> self(this);
    if (row->approvalAudio)
        emit signalApprovalAudioException();
    // The evaluation's save request shows why two texts exist: after a time-out the student is
    // told to check for a network problem and submit again, after an error that the system is at
    // fault.
    if (self)
        emit signalShowToast(QString::fromUtf8(timedOut ? row->onTimeOut : row->onError));
}

// A request that has a failure text shows it for every failure: a refusal
// or network error, a time-out, an empty answer and an answer that was no
// JSON object alike. The others read an answer of the wrong shape as a
// refusal, as each reader of their answers reads one.
void LivingRoomController::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qDebug().noquote() << "LivingRoomController::slotFailed" << api << why << "status ===" << status;
    // The empty object fails every test that looks at a field. For the live status it therefore
    // ends in failLesson, and for a raised hand it emits -1.
    if (why == KWORequestsUnderWay::Failure::WrongShape && !failureRow(api)) {
        slotAnswered(requestId, api, QJsonObject());
        return;
    }
    // Only a time-out picks the second text; the other reasons share the first.
    reportFailedRequest(api, why == KWORequestsUnderWay::Failure::TimedOut);
}

// Ends a failed start: reports the result, calls initSDK(false), then tells of the kick-off or
// shows the box. Returns false if the controller was deleted on the way after a signal.
bool LivingRoomController::failLesson(const QString &errorCode)
{
    QPointer<LivingRoomController> self(this);
    emit signalLivingInitResult(false);
    if (!self)
        return false;
    // Reached only while the controller is alive, as it works on its state; the signal above may
    // have ended it.
    initSDK(false);
    // An empty code, as passed by callers without one from the server, matches neither kick-off
    // code and leads to the message box.
    if (isKickOffCode(errorCode)) {
        emit signalUserKickOff(errorCode);
        return !self.isNull();
    }
    return showInfoBox(QStringLiteral("初始化失败"), QStringLiteral("获取直播参数失败"));
}

// First step into a normal lesson: stores the parameters and, if they are complete, asks for the
// live status, whose reply continues in onLivingStatus.
void LivingRoomController::onNormalLivingParams(const QJsonObject &reply)
{
    if (!succeeded(reply, Success::CodeData)) {
        const QString errorCode = asText(reply.value("errorCode"));
        qWarning() << "Living slotReceiveLivingParam return error, code is" << asText(reply.value("code"));
        failLesson(errorCode);
        return;
    }
    const QJsonValue dataValue = reply.value("data");
    // The success test only asks that data is present, so null or an array is caught here.
    if (!dataValue.isObject()) {
        failLesson(QString());
        return;
    }
    // Fills m_livingParams before the status request goes out; onLivingStatus later reads the live
    // mode from courseLessonDto in it.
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
        // A kick-off here sends its signal alone, without the failed start result that failLesson
        // would emit first.
        if (isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        else
            failLesson(QString());
        return;
    }
    takeRecordLessonParams(m_livingParams, reply.value("data").toObject());
    getLivingStatusV2();
}

// Second step, shared by normal and recorded lessons: copies the status into properties and
// members, and then hands over through signalBeforeSDKLogin.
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
    setProp(kwo::appkey::LessonGoldNum, countOf(data.value("studentInfoDto").toObject().value("lessonGoldNum")));
    // Must be set before takeLinkmicMember below, which gives this count to the local student's
    // member.
    setProp(kwo::appkey::LocalCombo, data.value("studentLecturerRoomStatus")
                                         .toObject()
                                         .value("interactStatus")
                                         .toObject()
                                         .value("comboCount")
                                         .toVariant()
                                         .toInt());
    const int switchStream = countOf(data.value("switchStream"));
    // Kept twice, as a member for the controller and as a property for readers elsewhere; both
    // have to change together.
    m_roomType = switchStream;
    setProp(kwo::appkey::RoomType, switchStream);
    takeLinkmicMember(data, switchStream);
    qDebug().noquote() << "Living: live status:" << masked(m_livingParams.value("livingStatus").toObject());
    // Comes from the parameters stored by the earlier reply, not from this one.
    const int liveMode = countOf(m_livingParams.value("courseLessonDto").toObject().value("liveMode"));
    setProp(kwo::appkey::LiveMode, liveMode);
    // True for mode 306 or for a special course. It is emitted last, when the properties its
    // receivers may read are in place, and nothing of the controller is used afterwards.
    emit signalBeforeSDKLogin(liveMode == 306 || qApp->property(kwo::appkey::IsSpecialCourse).toBool());
}

// Adds the student who is already on the microphone link when the local student enters, so that
// the member exists without waiting for a login event.
void LivingRoomController::takeLinkmicMember(const QJsonObject &data, int switchStream)
{
    // Room type 2 reads the assistant's link; every other value reads the lecturer's. The two
    // objects use different field names, hence the repeated choices below.
    const bool assistant = switchStream == 2;
    const QJsonObject linkmic =
        assistant ? data.value("studentAssistantRoomStatus").toObject().value("assistantLinkmic").toObject()
                  : data.value("studentLecturerRoomStatus").toObject().value("lecturerLinkmic").toObject();
    // Log ids name server objects and are read as 64-bit.
    const qint64 logId =
        linkmic.value(assistant ? "assistantLinkmicLogId" : "lecturerLinkmicLogId").toVariant().toLongLong();
    // A missing object or field also converts to 0, so this covers both "no link" and "not sent".
    if (logId == 0)
        return;
    const QString studentId = asText(linkmic.value(assistant ? "linkmicStudentId" : "lecturerLinkmicStudentId"));
    const QString memberId = QStringLiteral("tav_s_") + studentId;
    // A member already known is left as it is, and m_linkmicUser is not changed either.
    if (getVideoUser(memberId))
        return;
    const bool local = studentId == prop(kwo::appkey::QvzStudentId);
    const QString name = asText(linkmic.value(assistant ? "linkmicStudentName" : "lecturerLinkmicStudentName"));
    QJsonObject member{{"id", memberId},
                       {"type", "student"},
                       {"isLocal", local},
                       {"isOnline", true},
                       {"info", QJsonObject{{"studentName", name}, {"qvzStudentId", studentId}}},
                       {"lectureLinkmic", true}};
    // Only the local student's count is known at this point; for another student the key is left
    // out.
    if (local)
        member.insert("combo", propInt(kwo::appkey::LocalCombo));
    m_linkmicUser = creatVideoUser(member);
}
