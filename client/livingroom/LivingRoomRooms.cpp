// The classroom window's room switching, link-mic and group handlers: the
// moves between the lecturer's and the assistant's room, the video link-mic
// pop-up, the group-class events, the microphone invitation and the
// recorded chat.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "common/AppPropertyKeys.h"
#include "classroom/LivingRoomTitle.h"
#include "rooms/CartoonRoom.h"

#include "widgets/ASequenceFramePicturesAnimation.h"
#include "lesson/ClassroomValues.h"
#include "group/GroupAnimationWidget.h"
#include "lesson/LivingRoomController.h"
#include "rooms/NormalRoom.h"
#include "lesson/VideoUser.h"
#include "livingroom/LiveLinkMic.h"

#include <QApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

VideoUser *memberOfStudent(LivingRoomController *controller, const QVariant &studentId)
{
    if (!controller)
        return nullptr;
    return controller->getVideoUser(QStringLiteral("tav_s_") + studentId.toString());
}

QVariant studentIdOf(const QJsonValue &data)
{
    return classroom::asText(data.toObject().value(QStringLiteral("qvzStudentId")));
}

} // namespace

void LivingRoom::setupRoomHandlers()
{
    m_switchRoomTimer.setInterval(SwitchRoomWaitMs);
    m_groupInitTimer.setSingleShot(true);
    m_groupInitTimer.setInterval(GroupInitInfoWaitMs);
    connect(&m_groupInitTimer, &QTimer::timeout, this, [this]() {
        if (m_controller && !m_leaveStarted)
            m_controller->getGroupInitInfo();
    });
    m_speakingVideoTimer.setSingleShot(true);
    m_speakingVideoTimer.setInterval(SpeakingVideoWaitMs);
    connect(&m_speakingVideoTimer, &QTimer::timeout, this, [this]() {
        if (!m_leaveStarted)
            showSpeakingStudentVideo(m_speakingVideoFlag, m_speakingVideoInfo);
    });
}

void LivingRoom::setGroupWaitsMs(int initInfoMs, int speakingVideoMs)
{
    m_groupInitTimer.setInterval(initInfoMs);
    m_speakingVideoTimer.setInterval(speakingVideoMs);
}

// Rooms.

void LivingRoom::switchRoom(int type)
{
    qInfo() << "LivingRoom::switchRoom"
            << "type ==" << type;
    if (classroom::propInt(kwo::appkey::RoomType) == type)
        return;
    closeAllInteractWidgets(false);
    m_rooms->reset();
    if (m_controller) {
        m_controller->setLinkmicUser(nullptr);
        m_controller->setSpeakingUser(nullptr);
    }
    classroom::setProp(kwo::appkey::RoomType, type);
    if (m_controller)
        m_controller->switchLivingRoom(type);
    resetUi();
    updateMicrophoneWidget(false);
    if (m_imMuted)
        muteIM(true, false);
}

void LivingRoom::playCATransition()
{
    qInfo() << "LivingRoom::playCATransition";
    if (!m_transitionAnimation)
        return;
    m_transitionAnimation->setScaled(m_mainbackWidget->size());
    // Shown only while it plays: one that cannot start would stay over the
    // classroom. The room changes either way.
    if (m_transitionAnimation->start()) {
        m_transitionAnimation->show();
        m_transitionAnimation->raise();
    } else {
        qWarning() << "LivingRoom::playCATransition"
                   << "the transition has no frames";
        m_transitionAnimation->hide();
    }
    m_switchRoomTimer.start();
}

void LivingRoom::slotSwitchRoom()
{
    qInfo() << "LivingRoom::slotSwitchRoom";
    m_switchRoomTimer.stop();
    if (m_transitionAnimation && !m_leaveStarted)
        switchRoom(m_transitionAnimation->property("livingRoomType").toInt());
}

// Link-mic.

void LivingRoom::slotStudentLinkmicHandsUp(bool handsUp)
{
    m_linkMic->askHandsUp(handsUp, m_localUser);
}

void LivingRoom::slotStudentHandsUp(int handsUp)
{
    m_linkMic->handsUpReply(handsUp);
}

// Group class.

void LivingRoom::endGroupSpeaking(bool forceEnd)
{
    qInfo() << "LivingRoom::endGroupSpeaking"
            << "forceEnd ==" << forceEnd;
    if (!m_controller)
        return;
    m_controller->switchPushRoom(false);
    if (m_rooms->skin() == 0)
        m_rooms->onSpeakingChanged(false, m_controller->getSpeakingUser(), true, forceEnd);
    m_controller->setSpeakingUser(nullptr);
}

void LivingRoom::onReceiveStudentHandup(QJsonValue data)
{
    qInfo().noquote() << "LivingRoom::onReceiveStudentHandup"
                      << "json  ===" << classroom::masked(data.toObject());
    if (VideoUser *member = memberOfStudent(m_controller, studentIdOf(data)))
        emit member->signalStudentHanup(true);
}

void LivingRoom::onReceiveStudentLike(QJsonValue data)
{
    qInfo().noquote() << "LivingRoom::onReceiveStudentLike"
                      << "json  ===" << classroom::masked(data.toObject());
    if (VideoUser *member = memberOfStudent(m_controller, studentIdOf(data)))
        emit member->signalPlayLikeAnimation();
}

void LivingRoom::onReceiveSwitchPushRoom(QJsonValue data)
{
    qInfo().noquote() << "LivingRoom::onReceiveSwitchPushRoom"
                      << "json  ===" << classroom::masked(data.toObject());
    if (!m_controller)
        return;
    const QString own = classroom::prop(kwo::appkey::QvzStudentId);
    const QStringList ids = studentIdOf(data).toString().split(QLatin1Char(','));
    bool mine = false;
    for (const QString &id : ids)
        mine = mine || (!own.isEmpty() && id.trimmed() == own);
    m_controller->switchPushRoom(mine);
}

void LivingRoom::onGroupPkScore(QJsonValue data)
{
    m_rooms->groupPkScore(data.toObject().toVariantMap());
}

void LivingRoom::showGroupAnimation(QJsonObject groupResult)
{
    qInfo() << "LivingRoom::showGroupAnimation";
    QJsonArray members;
    if (m_controller) {
        const QMap<QString, VideoUser *> users = m_controller->getVideoUsers();
        for (VideoUser *user : users)
            if (user && user->getType() == 2 && user->isSameGroup() && !user->isLocal())
                members.append(user->getInfo());
    }
    beforeInteractWidgetPopup();
    auto *animation = new GroupAnimationWidget(m_mainbackWidget);
    animation->setObjectName(QStringLiteral("groupAnimation"));
    animation->setFixedSize(m_mainbackWidget->size());
    animation->setGroupInfo(members, groupResult);
    animation->move(0, 0);
    animation->show();
    animation->raise();
    animation->startAnimation();
}

// Recorded chat.

bool LivingRoom::recordedChatMessage(const QString &line, CMessageInfo &message)
{
    const int bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        qWarning() << "Playback: unknown body format";
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(line.mid(bar + 1).toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject record = doc.object();
    const QJsonDocument body = QJsonDocument::fromJson(record.value(QStringLiteral("body")).toString().toUtf8());
    const QJsonObject user = record.value(QStringLiteral("user")).toObject();
    message = CMessageInfo();
    message.userName = classroom::asText(user.value(QStringLiteral("name")));
    message.userId = classroom::asText(user.value(QStringLiteral("id")));
    message.text = body.isObject() ? classroom::asText(body.object().value(QStringLiteral("text"))) : QString();
    message.role = user.value(QStringLiteral("role")).toInt(-1);
    message.type = -1;
    message.roomId = -1;
    return true;
}

void LivingRoom::onUpdateIM(QStringList ims)
{
    // The lines hold what the students typed: only their number is logged.
    qInfo() << "LivingRoom::onUpdateIM"
            << "lines ==" << ims.size();
    const int first = qMax(0, ims.size() - MaxRecordedChatLines);
    for (int i = first; i < ims.size(); ++i) {
        const QString &line = ims.at(i);
        if (line.size() > MaxRecordedChatLineBytes)
            continue;
        CMessageInfo message;
        if (recordedChatMessage(line, message))
            m_rooms->updateIM(QVariant::fromValue(message));
    }
}
