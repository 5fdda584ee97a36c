/*
 * Keeps one room member's state and turns changes to it into SDK calls and signals. The member
 * JSON fills the fields; the media setters then branch on m_isLocal, acting on the local streams
 * for the local student and on the stream named by m_sdkid for a remote member, so setSdkId() has
 * to come before them for a remote one. Whether a remote video shows is worked out from
 * m_enableVideo, m_watchVideo, m_speaking, m_fastMode and m_hasVideoStream, which several setters
 * share. Hand and like requests go out through the operator, and their replies are only logged.
 */
#include "lesson/VideoUser.h"

#include "lesson/ClassroomValues.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "services/KWOSchoolApi.h"
#include "services/KWOSchoolApiHeader.h"

#include <calyx/CSDKManager.h>
#include <kwonetwork/IKWOHttpOperator.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QVariant>

namespace {

const QString kRaiseHandPath = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::GroupRaiseHand));
const QString kLikesPath = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::GroupLikes));

QString text(const QJsonObject &member, const char *key)
{
    return member.value(QLatin1String(key)).toString();
}

// A missing key or a value that is not a JSON boolean gives false, so the number 1 reads as false
// too.
bool flag(const QJsonObject &member, const char *key)
{
    return member.value(QLatin1String(key)).toBool();
}

int typeOf(const QString &type)
{
    if (type == QLatin1String("teacher"))
        return VideoUser::Teacher;
    if (type == QLatin1String("teacher_screen"))
        return VideoUser::TeacherScreen;
    // An unknown or empty type counts as a student.
    return VideoUser::Student;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

using classroom::sdk;

VideoUser::VideoUser(const QJsonObject &member, QObject *parent)
    : QObject(parent)
{
    readMember(member);
    // Read only here, so that a later updateUser() cannot change the link state without the SDK
    // calls of setLectureLinkmic().
    m_lectureLinkmic = flag(member, "lectureLinkmic");
}

VideoUser::~VideoUser() = default;

// Overwrites the fields even when their keys are missing, so a partial object resets them:
// m_enableVideo starts as true in the class but turns false without "enableVideo".
void VideoUser::readMember(const QJsonObject &member)
{
    m_id = text(member, "id");
    m_type = typeOf(text(member, "type"));
    m_isLocal = flag(member, "isLocal");
    m_isOnline = flag(member, "isOnline");
    m_info = member.value(QLatin1String("info")).toObject();
    m_enableVideo = flag(member, "enableVideo");
    m_enableAudio = flag(member, "enableAudio");
    m_teacherAudioMute = flag(member, "teacherAudioMute");
    m_tutorAudioState = flag(member, "tutorAudioState");
    m_combo = classroom::countOf(member.value(QLatin1String("combo")));
    m_groupId = text(member, "groupId");
    m_isSpecialCourseStudent = flag(member, "isSpecialCourseStudent");
    m_assistantRoomLiveStatus = flag(member, "assistantRoomLiveStatus");
}

// Makes no SDK call and tells only the combo; changed audio, video or online values are stored
// without their signals.
void VideoUser::updateUser(const QJsonObject &member)
{
    readMember(member);
    emit signalComboChanged(m_combo);
}

void VideoUser::setHttpOperator(IKWOHttpOperator *op)
{
    // Dropping the old connections first keeps a reply from arriving twice when the same operator
    // is set again. The old operator is still called here, so it must be alive when it is
    // replaced.
    if (m_operator && m_operator->getObject())
        disconnect(m_operator->getObject(), nullptr, this, nullptr);
    m_operator = op;
    if (!op || !op->getObject())
        return;
    QObject *object = op->getObject();
    // Connections by name are checked at run time only: a signature that differs from the
    // operator's signal fails with a warning, not a build error.
    connect(object, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
            SLOT(slotRequestReturn(QString, QJsonObject, QString)));
    connect(object, SIGNAL(sglHttpRequestError(QString, int, QString)), this,
            SLOT(slotHttpRequestError(QString, int, QString)));
    connect(object, SIGNAL(sglhttptimeout(QString)), this, SLOT(slotHttpTimeOut(QString)));
}

bool VideoUser::isSameGroup() const
{
    // Without the emptiness test a member with no group would match an application that has no
    // group id either.
    return !m_groupId.isEmpty() && m_groupId == kwo::AppProperty::text(kwo::appkey::GroupId);
}

bool VideoUser::isMicEnable() const
{
    const int mic = sdk()->GetDeviceState().enableMic;
    qDebug() << "VideoUser::isMicEnable" << mic;
    return mic == 1;
}

bool VideoUser::isVideoDeviceEnable() const
{
    const int video = sdk()->GetDeviceState().enableVideo;
    qDebug() << "VideoUser::isVideoDeviceEnable" << video;
    return video == 1;
}

bool VideoUser::isLocalAudioStreamOn() const
{
    return sdk()->GetStreamState().parentRoomEnableAudio == 1;
}

// Stores and signals the state but leaves the stream alone; muteAudio() is what calls the SDK.
void VideoUser::setEnableAudio(bool enableAudio, bool bTeacher)
{
    m_enableAudio = enableAudio;
    m_teacherAudioMute = bTeacher;
    emit signalAudioStateChanged(enableAudio, bTeacher);
}

void VideoUser::setCombo(int combo)
{
    m_combo = combo;
    emit signalComboChanged(combo);
}

void VideoUser::setOnline(bool online)
{
    // The local student's online state comes from the member JSON alone.
    if (m_isLocal)
        return;
    m_isOnline = online;
    emit signalUserStateChanged(online);
}

void VideoUser::setTutorAudioState(bool enable)
{
    m_tutorAudioState = enable;
    emit signalTutorAudioState(enable);
}

void VideoUser::setTutorVideoState(bool enable)
{
    if (m_isLocal)
        m_enableVideo = enable;
    emit signalTutorVideoState(enable);
}

void VideoUser::setTutorTakeLessons(bool take)
{
    m_tutorTakeLessons = take;
    emit signalTutorTakeLessons(take);
}

void VideoUser::emitSpecialCourseAudioState(bool enableAudio)
{
    emit signalSpecialCourseAudioStateChange(enableAudio);
}

void VideoUser::updateVolume(int volume, int volumeCount, int totalVolumeCount)
{
    emit signalVolumeChanged(volume, volumeCount, totalVolumeCount);
}

// The local preview is started or stopped on every call, the signal sent only on a change, which
// is why m_enableVideo is assigned last. Switching off is always told, switching on only if the
// video may show: in fast mode a silent member's camera is just noted, and setSpeaking(true) tells
// it later.
void VideoUser::setEnableVideo(bool enable)
{
    qDebug() << "VideoUser::setEnableVideo"
             << "m_sdkid ==" << m_sdkid << enable;
    if (m_isLocal) {
        if (enable)
            sdk()->StartGroupPreview();
        else
            sdk()->StopGroupPreview();
    }
    if (enable != m_enableVideo) {
        if (!enable)
            emit signalVideoStateChanged(false);
        else if (m_speaking || (!m_fastMode && m_watchVideo))
            emit signalVideoStateChanged(true);
    }
    m_enableVideo = enable;
}

void VideoUser::setVideoMutedByRoom(bool mute)
{
    m_videoMutedByRoom = mute;
    applyRoomVideoMute(mute);
}

void VideoUser::setFastMode(bool fast)
{
    m_fastMode = fast;
    // While the member speaks only the flag changes, so the speaker's video is not cut off;
    // setSpeaking(false) then mutes it if fast mode is on.
    if (m_speaking)
        return;
    applyRoomVideoMute(fast);
}

// The local branch changes the stream without a signal. For a remote member muting always goes
// through, while unmuting needs a video stream, and the tile hears of it only if the camera is on
// and the video is watched.
void VideoUser::applyRoomVideoMute(bool mute)
{
    if (m_isLocal) {
        sdk()->MuteLocalVideoStream(mute, true);
        return;
    }
    if (mute) {
        sdk()->MuteRemoteVideoStream(m_sdkid, true, true);
        emit signalVideoStateChanged(false);
        return;
    }
    if (!m_hasVideoStream)
        return;
    sdk()->MuteRemoteVideoStream(m_sdkid, false, true);
    if (m_enableVideo && m_watchVideo)
        emit signalVideoStateChanged(true);
}

// Speaking opens the member's audio, and in fast mode the video as well, which is otherwise muted
// there. The end of speaking undoes this by the current flags, so m_fastMode and
// m_pushInParentRoom are read again at that point.
void VideoUser::setSpeaking(bool speaking)
{
    m_speaking = speaking;
    if (speaking && m_isLocal) {
        sdk()->MuteLocalAudioStream(false, true);
        if (m_fastMode)
            sdk()->MuteLocalVideoStream(false, true);
    } else if (speaking) {
        sdk()->MuteRemoteAudioStream(m_sdkid, false, !m_pushInParentRoom);
        if (m_fastMode) {
            sdk()->MuteRemoteVideoStream(m_sdkid, false, true);
            if (m_enableVideo)
                emit signalVideoStateChanged(true);
        }
    } else if (m_isLocal) {
        // Speaking opened the microphone regardless of these two switches, so they decide now
        // whether it stays open: with userEnableAudio 1 and parentRoomEnableAudio 0, open is false
        // and the stream is muted.
        const CRyStreamState state = sdk()->GetStreamState();
        const bool open = state.userEnableAudio == 1 && state.parentRoomEnableAudio == 1;
        sdk()->MuteLocalAudioStream(!open, true);
        if (m_fastMode)
            sdk()->MuteLocalVideoStream(true, true);
    } else {
        // The last argument must match the one used when speaking began, so m_pushInParentRoom
        // should not change in between.
        sdk()->MuteRemoteAudioStream(m_sdkid, true, !m_pushInParentRoom);
        if (m_fastMode) {
            sdk()->MuteRemoteVideoStream(m_sdkid, true, true);
            emit signalVideoStateChanged(false);
        } else if (!m_enableVideo) {
            emit signalVideoStateChanged(false);
        } else if (m_watchVideo) {
            emit signalVideoStateChanged(true);
        } else {
            sdk()->MuteRemoteVideoStream(m_sdkid, true, true);
            m_watchVideo = false;
            emit signalVideoStateChanged(false);
        }
    }
    emit signalSpeakingStateChanged(speaking);
}

// Emits no signal. A special course student's preview is left alone and only the stream is muted
// or unmuted. Opening a remote video that has no stream yet makes no SDK call, but the wish is
// kept in m_watchVideo, which the other video setters and onStudentHand() read.
void VideoUser::openVideo(bool open)
{
    if (m_isLocal && !m_isSpecialCourseStudent) {
        if (open)
            sdk()->StartGroupPreview();
        else
            sdk()->StopGroupPreview();
        sdk()->MuteLocalVideoStream(!open, true);
    } else if (m_isLocal) {
        sdk()->MuteLocalVideoStream(!open, false);
    } else if (!open) {
        sdk()->MuteRemoteVideoStream(m_sdkid, true, true);
    } else if (m_hasVideoStream) {
        sdk()->MuteRemoteVideoStream(m_sdkid, false, true);
    }
    m_watchVideo = open;
}

// Going on the link starts preview and publishing before the local streams are unmuted. For a
// remote member only the audio is opened here. No signal is emitted; the state is read through
// isLectureLinkmic().
void VideoUser::setLectureLinkmic(bool on)
{
    m_lectureLinkmic = on;
    if (m_isLocal && on) {
        sdk()->StartGroupPreview();
        sdk()->StartPublish();
        sdk()->MuteLocalVideoStream(false, false);
        sdk()->MuteLocalAudioStream(false, false);
    } else if (m_isLocal) {
        sdk()->StopGroupPreview();
        sdk()->StopPublish();
        sdk()->MuteLocalVideoStream(true, false);
        sdk()->MuteLocalAudioStream(true, false);
    } else if (on) {
        sdk()->MuteRemoteAudioStream(m_sdkid, false, false);
    } else {
        sdk()->StopRemotePreview(m_sdkid, E_PREVIEW_TYPE_CAMERA, false);
    }
}

// Leaves m_enableAudio as it is. The last argument is false only for a local special course
// student, as in openVideo().
void VideoUser::muteAudio(bool mute)
{
    if (m_isLocal)
        sdk()->MuteLocalAudioStream(mute, !m_isSpecialCourseStudent);
    else
        sdk()->MuteRemoteAudioStream(m_sdkid, mute, true);
}

// Reads the application properties at each call, so the body follows the current lesson and group.
// It names the student who sends, not this member.
QJsonObject VideoUser::groupRequestBody()
{
    return QJsonObject{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                       {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                       {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                       {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                       {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                       {"logId", kwo::AppProperty::text(kwo::appkey::HandLogId)},
                       {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                       {"classCode", kwo::AppProperty::text(kwo::appkey::ClassCode)},
                       {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)}};
}

void VideoUser::postGroupRequest(const char *what, const QJsonObject &body, const QString &path)
{
    qDebug().noquote() << what << compact(body);
    // The controller sets the operator at creation; without one there is
    // nobody to send through.
    if (!m_operator) {
        qWarning() << what << "without an HTTP operator, not sent";
        return;
    }
    m_operator->post(KWOSchoolApiHeader::make(), body, path, QString());
}

void VideoUser::onStudentHand()
{
    QJsonObject body = groupRequestBody();
    body.insert("teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId));
    // Sent as a number: a watched video with the camera off gives 0, and only both together give
    // 1.
    body.insert("videoEnabled", m_watchVideo && m_enableVideo ? 1 : 0);
    postGroupRequest("VideoUser::onStudentHand", body, kRaiseHandPath);
}

void VideoUser::onStudentLike(int count)
{
    QJsonObject body = groupRequestBody();
    body.insert("count", count);
    // Going through QVariant keeps an id that the JSON holds as a number: 1234 becomes "1234",
    // where QJsonValue::toString() would give an empty text.
    body.insert("speakQvzStudentId", m_info.value("qvzStudentId").toVariant().toString());
    postGroupRequest("VideoUser::onStudentLike", body, kLikesPath);
}

// Receives the answers to whatever the operator sends, so it picks out the two group paths. The
// comparison adds the leading slash that the path constants are posted without.
void VideoUser::slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (api == QLatin1Char('/') + kLikesPath || api == QLatin1Char('/') + kRaiseHandPath)
        qDebug().noquote() << "VideoUser::slotRequestReturn" << api << compact(jsonObj);
}

// A timeout or an error changes no member state, and nothing is sent again from here.
void VideoUser::slotHttpTimeOut(QString api)
{
    Q_UNUSED(api)
}

void VideoUser::slotHttpRequestError(QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(urlPath)
    Q_UNUSED(errCode)
    Q_UNUSED(requestUrl)
}
