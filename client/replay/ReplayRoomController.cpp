/*
 * Takes one lesson from its JSON to a running player, then back to an unwired controller.
 * startReplay wires the signals and requests the parameters; their reply fills m_livingParams,
 * which SDKLogin reads, and a successful login leads to initNormalReplay and the player's start.
 * Failed parameters, login or player start end in answerStart, whose flag m_startAnswered lets one
 * result per start out. stopReplay must follow a failed start too, since the controller stays
 * wired until then. Signal handlers and nested event loops may delete the controller, so QPointer
 * guards are used where it is needed afterwards.
 */
#include "replay/ReplayRoomController.h"

#include "common/AppPropertyKeys.h"
#include "shell/PlayerWrapper.h"

#include "lesson/ClassroomValues.h"
#include "services/KWOSchoolApi.h"
#include "widgets/AMaskPopWidget.h"
#include <playback/PlayBack.h>
#include <kwonetwork/IKWOHttpOperator.h>

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace classroom;

namespace {

const QString kInit = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::LiveInit));
const QString kLecture = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::LiveLecture));
const QString kStatus = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::LiveStatus));
const QString kStatusV2 = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::LiveStatusV2));
const QString kMarkers = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::MarkerList));
const QString kSpecial = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::SpecialStudentList));

const QString kInitFailed = QStringLiteral("初始化失败");
// The recording is there but its stream could not be opened.
const QString kCannotPlayNow = QStringLiteral("该回放暂时无法播放，请稍后再试");

// failStart sends these codes to signalUserKickOff and shows no notice for them.
bool isKickOffCode(const QString &code)
{
    return code == QLatin1String("1003") || code == QLatin1String("1006");
}

bool codeSuccess(const QJsonObject &reply)
{
    return reply.contains("code") && reply.contains("data") && asText(reply.value("code")) == "SUCCESS";
}

PlayBack *player()
{
    return PlayerWrapper::instance()->getPlayBack();
}

} // namespace

ReplayRoomController::ReplayRoomController(QObject *parent)
    : QObject(parent)
{
}

ReplayRoomController::~ReplayRoomController()
{
    qDebug() << "ReplayRoomController::~ReplayRoomController"
             << "m_bLogout ==" << m_bLogout;
}

void ReplayRoomController::setHttpOperator(IKWOHttpOperator *op)
{
    m_requests.setHttpOperator(op);
}

bool ReplayRoomController::startReplay(QJsonObject lesson)
{
    // Wiring doubles as the guard: a controller still wired stops here before any value of the
    // running replay is touched.
    if (!initSDK(true))
        return false;
    m_startAnswered = false;
    m_markerRequestId = -1;
    // Every start begins from empty lesson values: what an earlier lesson's
    // replies stored must not reach this one's login.
    m_livingParams = QJsonObject();
    for (const char *name :
         {kwo::appkey::TeacherRoomId, kwo::appkey::AssistantRoomId, kwo::appkey::RoomId, kwo::appkey::ParentRoomId})
        setProp(name, QString());
    setProp(kwo::appkey::LectureId, QStringLiteral("-1"));
    setProp(kwo::appkey::CourseId, asText(lesson.value("courseId")));
    // A lesson without learningLetureDto counts as a normal replay; with it, a flag of 1 does too,
    // and any other value goes the record way.
    int courseTypeFlag = 1;
    if (lesson.contains("learningLetureDto")) {
        const QJsonObject lecture = lesson.value("learningLetureDto").toObject();
        courseTypeFlag = countOf(lecture.value("courseTypeFlag"));
        setProp(kwo::appkey::CourseTypeFlag, asText(lecture.value("courseTypeFlag")));
        setProp(kwo::appkey::LectureId, asText(lecture.value("lectureId")));
        setProp(kwo::appkey::LecturePackageId, asText(lecture.value("lecturePackageId")));
        setProp(kwo::appkey::LectureType, countOf(lecture.value("lectureType")));
    }
    m_isNormalReplay = courseTypeFlag == 1;
    // Set before the request goes out, so that slotAnswered and failAwaited know whose reply to
    // take.
    m_awaitedPath = m_isNormalReplay ? kInit : kLecture;
    if (m_isNormalReplay)
        m_requests.getNormalReplayParams();
    else
        m_requests.getRecordLivingParams();
    return true;
}

// Connects or disconnects all of the controller's signals as one step. False comes back only for a
// connect while wired; a disconnect succeeds even when nothing was wired.
bool ReplayRoomController::initSDK(bool connect)
{
    CSDKManager *bridge = sdk();
    PlayBack *play = player();
    if (connect) {
        qDebug() << "ReplayRoomController::initSDK"
                 << "isConnected ===" << !m_wired;
        if (m_wired)
            return false;
        m_wired = true;
        QObject::connect(bridge, &CSDKManager::sigLoginStatus, this, &ReplayRoomController::slotSDKLoginResult);
        QObject::connect(bridge, &CSDKManager::sigLogout, this, &ReplayRoomController::slotOnLogout);
        QObject::connect(play, &PlayBack::signal_out_start_play, this, &ReplayRoomController::slot_out_start_play);
        QObject::connect(play, &PlayBack::signal_play_error, this, &ReplayRoomController::signalReplayPlayError);
        QObject::connect(play, &PlayBack::signal_clean_im, this, &ReplayRoomController::signal_clean_im);
        QObject::connect(play, &PlayBack::signal_update_im, this, &ReplayRoomController::signal_update_im);
        QObject::connect(play, &PlayBack::signal_playback_msg, this, &ReplayRoomController::signal_playback_msg);
        QObject::connect(&m_requests.replies(), &KWORequestsUnderWay::answered, this,
                         &ReplayRoomController::slotAnswered);
        QObject::connect(&m_requests.replies(), &KWORequestsUnderWay::failed, this, &ReplayRoomController::slotFailed);
        return true;
    }
    m_wired = false;
    m_awaitedPath.clear();
    // The replay is left: the answers of its requests still under way are
    // taken by nobody.
    m_requests.forgetRequestsUnderWay();
    m_markerRequestId = -1;
    // Removes every connection from these senders to the controller, so another one added above
    // for the same sender needs no line here.
    QObject::disconnect(bridge, nullptr, this, nullptr);
    QObject::disconnect(play, nullptr, this, nullptr);
    QObject::disconnect(&m_requests.replies(), nullptr, this, nullptr);
    return true;
}

// --- School API replies --------------------------------------------------------

void ReplayRoomController::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    // The constants have no leading slash, so "/a/b" is compared as "a/b"; an api without the
    // slash gives an empty path, which the exact comparisons do not match.
    const QString path = api.startsWith(QLatin1Char('/')) ? api.mid(1) : QString();
    const bool parameters = !path.isEmpty() && (path == kInit || path == kLecture);
    if (parameters) {
        qDebug().noquote() << "ReplayRoomController::slotAnswered" << api + "     return" << masked(jsonObj);
        // Only the reply of this start, and only once: a reply after a
        // failure or for another start is not ours.
        if (m_awaitedPath != path)
            return;
        // Cleared before the handler runs: a second copy of the reply then stops above and cannot
        // log in twice.
        m_awaitedPath.clear();
        if (path == kInit)
            onNormalParams(jsonObj);
        else
            onRecordParams(jsonObj);
    } else if (path == kStatus || api.contains(kStatusV2)) {
        const bool v2 = api.contains(kStatusV2);
        qDebug().noquote() << "ReplayRoomController::slotAnswered" << (v2 ? kStatusV2 : kStatus) + "  return "
                           << masked(jsonObj);
        onStatus(jsonObj, v2);
    } else if (path == kMarkers) {
        qDebug().noquote() << "ReplayRoomController::slotAnswered" << kMarkers + "  return " << masked(jsonObj);
        // A late reply to an earlier replay's request is not this lesson's.
        if (m_markerRequestId < 0 || requestId != m_markerRequestId) {
            qWarning() << "ReplayRoomController: a marker list of another request dropped";
            return;
        }
        m_markerRequestId = -1;
        emit signalMarkerList(jsonObj);
    } else if (api.contains(QLatin1Char('/') + kSpecial)) {
        qDebug().noquote() << "/" + kSpecial + " return" << masked(jsonObj);
        if (jsonObj.value("success").toBool())
            emit signalSpecialCourseInfo(jsonObj.value("data").toArray());
    }
}

// A marker request is matched by its id and the start's request by its path; other failures end
// with the log line. A failed status request therefore does not stop the replay.
void ReplayRoomController::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qDebug().noquote() << "ReplayRoomController::slotFailed" << api << why << status;
    if (requestId == m_markerRequestId) {
        m_markerRequestId = -1;
        // The marker panel says that the list could not be loaded, as it
        // does for a refused one, instead of waiting for it.
        emit signalMarkerList(QJsonObject());
        return;
    }
    failAwaited(api);
}

void ReplayRoomController::failAwaited(const QString &path)
{
    // With nothing awaited the path is empty, and contains() with an empty text is true for any
    // string, so that case needs its own test.
    if (m_awaitedPath.isEmpty() || !path.contains(m_awaitedPath))
        return;
    qWarning() << "ReplayRoomController: the replay parameters did not come";
    m_awaitedPath.clear();
    // The main window reports the failed request itself.
    answerStart(false);
}

bool ReplayRoomController::answerStart(bool success)
{
    if (m_startAnswered) {
        qWarning() << "ReplayRoomController: the start was answered already; dropped" << success;
        return false;
    }
    // Set before the emit, so that a handler calling back in finds the start answered.
    m_startAnswered = true;
    emit signalReplayInitResult(success);
    return true;
}

bool ReplayRoomController::failStart(const QString &errorCode, const QString &boxText)
{
    // A handler of the signals below may delete the controller; self tells so without touching a
    // member.
    QPointer<ReplayRoomController> self(this);
    if (!answerStart(false))
        return true;
    if (!self)
        return false;
    if (isKickOffCode(errorCode)) {
        emit signalUserKickOff(errorCode);
        return !self.isNull();
    }
    if (boxText.isEmpty())
        return true;
    return showFailureNotice(boxText);
}

bool ReplayRoomController::showFailureNotice(const QString &text)
{
    QPointer<ReplayRoomController> self(this);
    QWidget *owner = qobject_cast<QWidget *>(parent());
    // On the heap: the owner may go while the notice is open. Over the
    // owner window it covers all of it, as the other notices do.
    QPointer<AMaskPopWidget> notice = new AMaskPopWidget(owner);
    notice->setObjectName(QStringLiteral("replayFailureNotice"));
    if (owner) {
        notice->move(0, 0);
        notice->setFixedSize(owner->size());
    }
    notice->setText(kInitFailed);
    notice->setSubText(text);
    notice->setButtonText(QStringLiteral("确定"));
    notice->exec();
    // If the owner was destroyed meanwhile, it took the notice with it; the QPointer is then null
    // and the delete does nothing.
    delete notice;
    return !self.isNull();
}

void ReplayRoomController::onNormalParams(const QJsonObject &reply)
{
    const bool success = codeSuccess(reply);
    // takeNormalLessonParams fills m_livingParams and its result tells whether the class was
    // found, so a SUCCESS reply can still fail the start; errorCode then stays empty and the
    // notice is shown.
    const bool classFound = success && reply.value("data").isObject()
                            && takeNormalLessonParams(m_livingParams, reply.value("data").toObject());
    if (classFound) {
        // SDKLogin reads m_livingParams, so it runs only once that is filled. The status request
        // follows at once and does not hang on the login's result.
        SDKLogin();
        m_requests.getLivingStatusV2();
        return;
    }
    QString errorCode;
    if (!success) {
        errorCode = asText(reply.value("errorCode"));
        qWarning() << "Living slotReceiveLivingParam return error, code is" << asText(reply.value("code"));
    }
    failStart(errorCode, QStringLiteral("获取回放参数失败"));
}

void ReplayRoomController::onRecordParams(const QJsonObject &reply)
{
    if (!reply.value("success").toBool()) {
        failStart(asText(reply.value("errorCode")), QStringLiteral("获取回放参数失败"));
        return;
    }
    takeRecordLessonParams(m_livingParams, reply.value("data").toObject());
    SDKLogin();
    m_requests.getLivingStatusV2();
}

// A failed or malformed status is dropped without touching the start: the replay goes on, and
// LessonGoldNum keeps its earlier value.
void ReplayRoomController::onStatus(const QJsonObject &reply, bool v2)
{
    const bool success = v2 ? reply.value("success").toBool() : codeSuccess(reply);
    if (!success) {
        qWarning().noquote() << QStringLiteral("replay /%1 return error, code is").arg(v2 ? kStatusV2 : kStatus)
                             << asText(reply.value("code"));
        return;
    }
    if (!reply.value("data").isObject())
        return;
    const QJsonObject data = reply.value("data").toObject();
    m_livingParams.insert("livingStatus", data);
    // V2 nests the gold count in studentInfoDto; the other reply has it at the top. A missing
    // object reads as empty.
    const QJsonObject gold = v2 ? data.value("studentInfoDto").toObject() : data;
    setProp(kwo::appkey::LessonGoldNum, countOf(gold.value("lessonGoldNum")));
}

// --- SDK and player ----------------------------------------------------------------

void ReplayRoomController::SDKLogin()
{
    // Set before Login, so that stopReplay runs the full player stop and logout even when the
    // login fails or is not answered yet.
    m_bLogout = false;
    const QJsonObject assistant = m_livingParams.value("assistantLiveRoomSignInfoDto").toObject();
    const QJsonObject teacher = m_livingParams.value("teacherLiveRoomSignDto").toObject();
    // The assistant's room is preferred and the teacher's is the fallback. ParentRoomId below is
    // the teacher's in either case, so without an assistant entry both ids are equal.
    const QJsonObject sign = assistant.isEmpty() ? teacher : assistant;
    const CRyRoomLoginParam param = loginParam(sign);
    setProp(kwo::appkey::RoomId, asText(sign.value("roomId")));
    setProp(kwo::appkey::ParentRoomId, asText(teacher.value("roomId")));

    const QJsonObject lesson = m_livingParams.value("courseLessonDto").toObject();
    const int liveMode = countOf(lesson.value("liveMode"));
    CSDKManager *bridge = sdk();
    if (m_isNormalReplay) {
        setProp(kwo::appkey::UserLectureId, QStringLiteral("-1"));
        // A normal replay passes -1 in place of a playback id. The liveMode test is the same that
        // picks two streams in initNormalReplay, so the two must change together.
        bridge->SetPlaybackParams(-1, !qApp->property(kwo::appkey::IsSpecialCourse).toBool(), false, liveMode == 302);
    } else {
        int playbackId = countOf(lesson.value("rylPlaybackId"));
        // A non-zero hlsPlaybackId wins: rylPlaybackId 70 with hlsPlaybackId 91 gives 91, with 0
        // it stays 70.
        const int hls = countOf(lesson.value("hlsPlaybackId"));
        if (hls != 0)
            playbackId = hls;
        setProp(kwo::appkey::UserLectureId, asText(lesson.value("userLectureId")));
        bridge->SetPlaybackParams(playbackId, true, false, liveMode == 302);
    }
    bridge->Login(param, true);
}

// Both replay kinds go on through initNormalReplay. States 1 and 2 each have their own notice
// text; other non-zero states fail the start with no notice.
void ReplayRoomController::slotSDKLoginResult(int state)
{
    if (state == 0) {
        initNormalReplay();
        return;
    }
    QPointer<ReplayRoomController> self(this);
    // The order matters: answerStart's handlers may delete the controller, so self is looked at
    // only after them.
    if (!answerStart(false) || !self)
        return;
    if (state == 1)
        showFailureNotice(QStringLiteral("SDK登录失败"));
    else if (state == 2)
        showFailureNotice(QStringLiteral("获取回放资源失败"));
}

// Turns what the bridge holds after the login into the player's input: the first playback entry is
// the one used, and the messages become points in their given order. Calling StartPlay does not
// answer the start; the result comes through slot_out_start_play.
void ReplayRoomController::initNormalReplay()
{
    CSDKManager *bridge = sdk();
    const QList<CPlaybackInfo> infos = bridge->GetPlaybackInfo();
    const QList<CPlaybackMsg> messages = bridge->GetPlaybackMsg();
    if (infos.isEmpty()) {
        qDebug() << "ReplayRoomController::initNormalReplay"
                 << "listInfo.count()  <= 0";
        failStart(QString(), QStringLiteral("获取回放资源失败"));
        return;
    }
    const CPlaybackInfo &info = infos.first();
    const int liveMode = countOf(m_livingParams.value("courseLessonDto").toObject().value("liveMode"));
    PlayBackParam param;
    bool urlsPresent = false;
    if (liveMode == 302) {
        qDebug().noquote() << "Playback:url:" << info.playbackUrl << "cam_url:" << info.camUrl;
        param.type = PlayBackParam::TwoStreams;
        param.firstUrl = info.playbackUrl;
        param.secondUrl = info.camUrl;
        urlsPresent = !param.firstUrl.isEmpty() && !param.secondUrl.isEmpty();
    } else {
        qDebug().noquote() << "Playback:url:" << info.camUrl;
        param.type = PlayBackParam::OneStream;
        param.firstUrl = info.camUrl;
        urlsPresent = !param.firstUrl.isEmpty();
    }
    param.startTime = info.startTime;
    param.endTime = info.endTime;
    param.reserved = 0;
    setProp(kwo::appkey::ReplayVideoStartTime, info.startTime);
    setProp(kwo::appkey::ReplayVideoEndTime, info.endTime);
    if (!urlsPresent) {
        failStart(QString(), QStringLiteral("获取回放资源失败"));
        return;
    }
    QList<PlayBackPoint> points;
    points.reserve(messages.size());
    for (const CPlaybackMsg &message : messages)
        points.append(PlayBackPoint{message.timestamp, message.content});
    PlayBack *play = player();
    play->StartPlay(param, points);
    if (QWidget *tools = play->ToolsBarObj())
        tools->hide();
}

// An empty code is no kick-off, so a failed start shows the notice, unless the start was answered
// before.
void ReplayRoomController::slot_out_start_play(bool is_success)
{
    qDebug().noquote() << QStringLiteral("Playback: Start Play:%1").arg(is_success ? 1 : 0);
    if (is_success)
        answerStart(true);
    else
        failStart(QString(), kCannotPlayNow);
}

void ReplayRoomController::slotRecordReplayStarted(bool isSuccess)
{
    qDebug() << "ReplayRoomController::slotRecordReplayStarted"
             << "isSuccess ==" << isSuccess;
    answerStart(isSuccess);
}

// --- Leaving ---------------------------------------------------------------------

void ReplayRoomController::stopReplay()
{
    if (m_stopping)
        return;
    if (m_bLogout) {
        // Nothing was logged in (the start failed before the login): only
        // unwire, so that the next replay can start.
        initSDK(false);
        return;
    }
    m_stopping = true;
    QPointer<ReplayRoomController> self(this);
    qDebug() << "Start stop play";
    player()->StopPlay();
    qDebug() << "End stop play";
    CSDKManager *bridge = sdk();
    bridge->Logout();
    // Logout() may emit sigLogout before it returns; slotOnLogout has then set the flag, and
    // waiting would last until the timeout.
    if (!m_bLogout) {
        QEventLoop loop;
        // Also when the controller goes meanwhile.
        QObject::connect(bridge, &CSDKManager::sigLogout, &loop, &QEventLoop::quit);
        // Bounds the wait. With loop as its context the timer is dropped when loop goes, so a late
        // shot reaches nothing.
        QTimer::singleShot(m_logoutWaitMs, &loop, &QEventLoop::quit);
        // User input is held back during the wait, while timers and network events still run,
        // which the logout answer may need.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!self)
        return;
    if (!m_bLogout) {
        qWarning() << "living:sdk logout timeout";
        // A timeout counts as logged out, so that isLoggedOut() and the next stopReplay() do not
        // take the old session for a live one.
        m_bLogout = true;
    }
    // Unwired last, since slotOnLogout has to receive the answer during the wait. A logout signal
    // after this no longer reaches the controller.
    initSDK(false);
    m_stopping = false;
}

void ReplayRoomController::slotOnLogout()
{
    qDebug() << "living:slotOnLogout";
    m_bLogout = true;
}
