// The classroom window's room switching and recorded chat: the moves
// between the lecturer's and the assistant's room, the link-mic's hands-up
// slots and the recorded chat lines.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "common/AppPropertyKeys.h"
#include "classroom/LivingRoomTitle.h"
#include "rooms/CartoonRoom.h"

#include "widgets/ASequenceFramePicturesAnimation.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "rooms/NormalRoom.h"
#include "lesson/VideoUser.h"
#include "livingroom/LiveLinkMic.h"

#include <QApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

// Rooms.

void LivingRoom::switchRoom(int type)
{
    qInfo() << "LivingRoom::switchRoom"
            << "type ==" << type;
    // Asking for the room the student is already in ends here, so the cards stay open and nothing
    // is reset. The property is rewritten below, which makes a repeated call for the same room
    // harmless.
    if (classroom::propInt(kwo::appkey::RoomType) == type)
        return;
    closeAllInteractWidgets(false);
    m_rooms->reset();
    if (m_controller) {
        // The link-mic partner and the speaker belong to the room being left, so the controller
        // forgets both before it is told to switch.
        m_controller->setLinkmicUser(nullptr);
        m_controller->setSpeakingUser(nullptr);
    }
    classroom::setProp(kwo::appkey::RoomType, type);
    if (m_controller)
        m_controller->switchLivingRoom(type);
    resetUi();
    updateMicrophoneWidget(false);
    // The mute outlasts the move: it is applied once more after the reset, with the same arguments
    // showLivingRoom uses when a student joins.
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
    // Started even when the animation has no frames, because the room change hangs on this timer
    // and not on the animation's end.
    m_switchRoomTimer.start();
}

void LivingRoom::slotSwitchRoom()
{
    qInfo() << "LivingRoom::slotSwitchRoom";
    m_switchRoomTimer.stop();
    // The target is read only now, so the last class-on message wins: if the lecturer's start
    // writes 1 and the assistant's start writes 2 while the transition runs, the student lands in
    // room 2. A lesson left in the meantime switches nothing.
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

// Recorded chat.

bool LivingRoom::recordedChatMessage(const QString &line, CMessageInfo &message)
{
    // Only the first bar splits the line, so bars inside the chat text survive. In 5|{"user":{}}
    // the bar is at index 1 and the JSON is read from index 2.
    const int bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        qWarning() << "Playback: unknown body format";
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(line.mid(bar + 1).toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject record = doc.object();
    // The body is JSON kept as a string inside the record, hence the second parse. A body that is
    // no object still gives a message, with empty text.
    const QJsonDocument body = QJsonDocument::fromJson(record.value(QStringLiteral("body")).toString().toUtf8());
    const QJsonObject user = record.value(QStringLiteral("user")).toObject();
    message = CMessageInfo();
    message.userName = classroom::asText(user.value(QStringLiteral("name")));
    message.userId = classroom::asText(user.value(QStringLiteral("id")));
    message.text = body.isObject() ? classroom::asText(body.object().value(QStringLiteral("text"))) : QString();
    // A role that is missing or not a number becomes -1, as do the type and room id, which a
    // recorded line never fills here.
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
    // Keeps the newest lines: 30 more than the limit gives first = 30, and fewer than the limit
    // gives 0. Lines skipped in the loop still count towards the limit.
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
