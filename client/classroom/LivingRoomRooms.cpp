// The classroom window's room switching, link-mic and group handlers.
// Until they are built these only log what they were given.
#include "LivingRoom.h"

#include <QDebug>

// Takes an int, while slotStudentLinkmicHandsUp takes a bool under the same parameter name. Mixing
// them up would still compile in a direct call, and a 3 would arrive there as true.
void LivingRoom::slotStudentHandsUp(int handsUp)
{
    qInfo() << "LivingRoom::slotStudentHandsUp";
    Q_UNUSED(handsUp)
}

void LivingRoom::onUpdateIM(QStringList ims)
{
    qInfo() << "LivingRoom::onUpdateIM";
    Q_UNUSED(ims)
}

void LivingRoom::slotStudentLinkmicHandsUp(bool handsUp)
{
    qInfo() << "LivingRoom::slotStudentLinkmicHandsUp";
    Q_UNUSED(handsUp)
}

void LivingRoom::slotSwitchRoom()
{
    qInfo() << "LivingRoom::slotSwitchRoom";
}

void LivingRoom::switchRoom(int type)
{
    qInfo() << "LivingRoom::switchRoom";
    Q_UNUSED(type)
}

void LivingRoom::playCATransition()
{
    qInfo() << "LivingRoom::playCATransition";
}

void LivingRoom::onLinkmicStarted()
{
    qInfo() << "LivingRoom::onLinkmicStarted";
}

void LivingRoom::onLinkmicFinished()
{
    qInfo() << "LivingRoom::onLinkmicFinished";
}

// The two student handlers receive a map, while onLinkmicStarted and onLinkmicFinished receive
// nothing. None of the four changes the link-mic state or its widget.
void LivingRoom::onStudentLinkmicStarted(QVariantMap data)
{
    qInfo() << "LivingRoom::onStudentLinkmicStarted";
    Q_UNUSED(data)
}

void LivingRoom::onStudentLinkmicFinished(QVariantMap data)
{
    qInfo() << "LivingRoom::onStudentLinkmicFinished";
    Q_UNUSED(data)
}

void LivingRoom::endGroupSpeaking(bool forceEnd)
{
    qInfo() << "LivingRoom::endGroupSpeaking";
    Q_UNUSED(forceEnd)
}

// The value's shape is not checked on the way in. Code that reads it must expect something other
// than an object, for which QJsonValue::toObject gives an empty object.
void LivingRoom::onReceiveStudentHandup(QJsonValue data)
{
    qInfo() << "LivingRoom::onReceiveStudentHandup";
    Q_UNUSED(data)
}

void LivingRoom::onReceiveStudentLike(QJsonValue data)
{
    qInfo() << "LivingRoom::onReceiveStudentLike";
    Q_UNUSED(data)
}

void LivingRoom::onReceiveSwitchPushRoom(QJsonValue data)
{
    qInfo() << "LivingRoom::onReceiveSwitchPushRoom";
    Q_UNUSED(data)
}

void LivingRoom::onGroupPkScore(QJsonValue data)
{
    qInfo() << "LivingRoom::onGroupPkScore";
    Q_UNUSED(data)
}

// Expects a QJsonObject, unlike onGroupPkScore, so a caller holding a QJsonValue has to unwrap it
// first.
void LivingRoom::showGroupAnimation(QJsonObject groupResult)
{
    qInfo() << "LivingRoom::showGroupAnimation";
    Q_UNUSED(groupResult)
}

void LivingRoom::showSpeakInvitation()
{
    qInfo() << "LivingRoom::showSpeakInvitation";
}
