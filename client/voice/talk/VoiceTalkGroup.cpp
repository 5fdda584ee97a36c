/*
 * Takes a temporary group through its life by answering the bridge's signals: open() asks for the
 * engine, its init answer leads to the join, and the join answer to the preview, the push and
 * joined(). A nonzero result at either step ends the chain with failed(). Both answers come as
 * bridge signals, so listen(true) has to precede open(). The partner id set by the owner decides
 * which logouts and audio changes are passed on.
 */
#include "voice/talk/VoiceTalkGroup.h"

#include "lesson/ClassroomValues.h"

#include <calyx/CSDKManager.h>
#include <common/AppPropertyKeys.h>

#include <QCoreApplication>
#include <QDebug>

namespace {
// The member id of a student in the group.
QString memberId(const QString &studentId)
{
    // Student 42 is "tav_s_42" in the group; the partner id is stored without this prefix, so it
    // is added before a comparison.
    return QStringLiteral("tav_s_") + studentId;
}
} // namespace

VoiceTalkGroup::VoiceTalkGroup(QObject *parent)
    : QObject(parent)
{
}

void VoiceTalkGroup::listen(bool on)
{
    qDebug() << "AVoiceTalkController::initSDK" << on;
    CSDKManager *sdk = classroom::sdk();
    if (on) {
        // A unique connection works with member function pointers but not with lambdas, so a
        // handler added here has to be a member or a signal.
        const auto unique = Qt::UniqueConnection;
        connect(sdk, &CSDKManager::sigReceiveAudioData, this, &VoiceTalkGroup::audioData, unique);
        connect(sdk, &CSDKManager::sigTempGroupRemoteAudioStateChanged, this,
                &VoiceTalkGroup::slotTempGroupAutoStateChanged, unique);
        connect(sdk, &CSDKManager::sigUserLogout, this, &VoiceTalkGroup::slotUserLogout, unique);
        connect(sdk, &CSDKManager::sigOnJoinTempGroup, this, &VoiceTalkGroup::slotOnJoinTepmGroup, unique);
        connect(sdk, &CSDKManager::sigLiveTempGroupInitialized, this, &VoiceTalkGroup::slotOnTempGroupInit, unique);
        connect(sdk, &CSDKManager::sigTempUserOffline, this, &VoiceTalkGroup::slotUserOffline, unique);
        return;
    }
    // Mirrors the connects above one by one: a signal added there needs its line here, or it is
    // still heard after listen(false).
    disconnect(sdk, &CSDKManager::sigReceiveAudioData, this, &VoiceTalkGroup::audioData);
    disconnect(sdk, &CSDKManager::sigTempGroupRemoteAudioStateChanged, this,
               &VoiceTalkGroup::slotTempGroupAutoStateChanged);
    disconnect(sdk, &CSDKManager::sigUserLogout, this, &VoiceTalkGroup::slotUserLogout);
    disconnect(sdk, &CSDKManager::sigOnJoinTempGroup, this, &VoiceTalkGroup::slotOnJoinTepmGroup);
    disconnect(sdk, &CSDKManager::sigLiveTempGroupInitialized, this, &VoiceTalkGroup::slotOnTempGroupInit);
    disconnect(sdk, &CSDKManager::sigTempUserOffline, this, &VoiceTalkGroup::slotUserOffline);
}

void VoiceTalkGroup::open(const QString &channelId)
{
    // The property is read as text and parsed as decimal; a missing or non-numeric one gives room
    // 0.
    const int parentRoomId = qApp->property(kwo::appkey::ParentRoomId).toString().toInt(nullptr, 10);
    qDebug() << "AVoiceTalkController::initSDKEngine"
             << "strChannelId ===" << channelId << "  parentRoomId ===" << parentRoomId;
    classroom::sdk()->initTempLiveEngine(parentRoomId, channelId);
}

void VoiceTalkGroup::muteOwnAudio(bool mute)
{
    classroom::sdk()->MuteTempLocalAudioStream(mute);
}

void VoiceTalkGroup::leave()
{
    // Undoes the join in reverse, the streams before the group itself. The bridge's signals stay
    // connected until listen(false).
    CSDKManager *sdk = classroom::sdk();
    sdk->StopTempGroupPreview();
    sdk->StopPushInTempGroup();
    sdk->LeaveTempGroup();
}

void VoiceTalkGroup::slotOnTempGroupInit(int result)
{
    qDebug() << "AVoiceTalkController::slotOnTempGroupInit" << result;
    if (result != 0) {
        emit failed();
        return;
    }
    classroom::sdk()->JoinTempGroup();
}

void VoiceTalkGroup::slotOnJoinTepmGroup(int result)
{
    qDebug() << "AVoiceTalkController::slotOnJoinTepmGroup" << result;
    if (result != 0) {
        emit failed();
        return;
    }
    // Local audio is enabled but muted at once, so muteOwnAudio(false) is what lets the student be
    // heard later. joined() comes last: a receiver that unmutes in its slot would otherwise be
    // muted again by the lines here.
    CSDKManager *sdk = classroom::sdk();
    sdk->StartTempGroupPreview();
    sdk->StartPushInTempGroup();
    sdk->EnableLocalAudio(true);
    sdk->MuteTempLocalVideoStream(true);
    sdk->MuteTempLocalAudioStream(true);
    emit joined();
}

void VoiceTalkGroup::slotUserLogout(QVariant user)
{
    // A payload of another type becomes a default CRyUser instead of being read as a user.
    const CRyUser member = user.canConvert<CRyUser>() ? user.value<CRyUser>() : CRyUser();
    qDebug() << "AVoiceTalkController::slotUserLogout" << member.userId;
    if (!m_partnerId.isEmpty() && member.userId == memberId(m_partnerId))
        emit partnerGone();
}

void VoiceTalkGroup::slotUserOffline(QString uid, int reason)
{
    qDebug() << "AVoiceTalkController::slotUserOffline" << uid << reason;
    emit partnerGone();
}

// Without the check for an empty partner, the bare prefix "tav_s_" would be found in every
// student's id and anyone's audio would count as the partner's. State 0 means on and 1 off; other
// states are dropped.
void VoiceTalkGroup::slotTempGroupAutoStateChanged(QString sUserId, int state)
{
    qDebug() << "AVoiceTalkController::slotTempGroupAutoStateChanged" << sUserId << state;
    if (m_partnerId.isEmpty() || !sUserId.contains(memberId(m_partnerId)))
        return;
    if (state == 0)
        emit partnerAudio(true);
    else if (state == 1)
        emit partnerAudio(false);
}
