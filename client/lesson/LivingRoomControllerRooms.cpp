// The controller's moves of the student between rooms: publishing the own
// stream in the main room or in the group, and leaving one room for the
// other.
#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"

#include <QDebug>

using namespace classroom;

namespace {

// Sets one member of an object of the stored live status to 1.
void markLive(QJsonObject &params, const char *roomStatus, const char *liveFlag)
{
    QJsonObject status = params.value("livingStatus").toObject();
    QJsonObject room = status.value(QLatin1String(roomStatus)).toObject();
    room.insert(QLatin1String(liveFlag), 1);
    status.insert(QLatin1String(roomStatus), room);
    params.insert("livingStatus", status);
}

} // namespace

void LivingRoomController::switchPushRoom(bool toParentRoom)
{
    qDebug() << "LivingRoomController::switchPushRoom";
    if (toParentRoom == m_pushRoomSwitched)
        return;
    CSDKManager *bridge = sdk();
    const CRyStreamState s = bridge->GetStreamState();
    const bool audioMuted = audioMute(s);
    const bool videoMuted = videoMute(s);
    qDebug() << "LivingRoomController::switchPushRoom"
             << "localAudioMuteState ===" << audioMuted << "localVideoMuteState ==" << videoMuted;
    VideoUser *local = getVideoUser(localId());
    // The microphone is opened in either room: the move is the teacher's
    // call to let the student speak there.
    int switchMode = 0;
    if (toParentRoom) {
        bridge->StopPushInGroup();
        bridge->StartPublish();
        bridge->MuteLocalVideoStream(videoMuted, false);
        bridge->MuteLocalAudioStream(false, false);
        switchMode = 1;
    } else {
        bridge->StopPublish();
        bridge->StartPushInGroup();
        bridge->MuteLocalVideoStream(videoMuted, true);
        bridge->MuteLocalAudioStream(false, true);
        switchMode = 2;
    }
    if (local)
        local->setPushInParentRoom(toParentRoom);
    switchLive(switchMode);
    m_pushRoomSwitched = toParentRoom;
}

void LivingRoomController::switchLivingRoom(int type)
{
    qDebug() << "LivingRoomController::switchLivingRoom"
             << "type ==" << type;
    m_roomType = type;
    setProp(kwo::appkey::RoomType, type);
    CSDKManager *bridge = sdk();
    bridge->EnableSubGroupMessageFilter(type != 2);
    if (type == 2) {
        bridge->StopGroupPreview();
        bridge->StopPushInGroup();
        bridge->LeaveGroup();
        markLive(m_livingParams, "studentAssistantRoomStatus", "assistantRoomLiveStatus");
    } else {
        markLive(m_livingParams, "studentLecturerRoomStatus", "teacherRoomLiveStatus");
    }
    bridge->StopPreview();
    bridge->StopPublish();
    bridge->Leave();

    // The old room's streams; the members stay and are previewed again by
    // the stream events of the new room.
    for (auto it = m_users.constBegin(); it != m_users.constEnd(); ++it) {
        const VideoUser *user = it.value();
        if (!user || user->isLocal())
            continue;
        const bool screen = it.key().contains(QLatin1String("_screen"));
        const E_PREVIEW_TYPE previewType = screen ? E_PREVIEW_TYPE_SCREEN : E_PREVIEW_TYPE_CAMERA;
        if (user->getType() == VideoUser::Student) {
            bridge->StopRemotePreview(user->getSdkId(), previewType, user->isSameGroup());
        } else {
            QString streamId = it.key();
            streamId.remove(QLatin1String("_screen"));
            bridge->StopRemotePreview(streamId, previewType, false);
        }
    }
    bridge->Join(ERY_LIVE_ROLE_TYPE_STUDENT, type == 1);
    reportEnterRoom();
}
