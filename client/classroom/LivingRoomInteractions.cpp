// The classroom window's interaction handlers: they open, feed and close the
// pop-ups of the in-class interactions.
// Until they are built these only log what they were given.
#include "LivingRoom.h"

#include <QDebug>

// The log line carries only the handler's name, and the value is dropped when the call returns. A
// log therefore shows that a vote started, but none of its contents.
void LivingRoom::onVoteStart(QJsonValue jsonValue)
{
    qInfo() << "LivingRoom::onVoteStart";
    // Keeps the compiler from warning about the unread parameter. It has no effect at run time and
    // can go as soon as the body reads the value.
    Q_UNUSED(jsonValue)
}

void LivingRoom::onRankingCount(int count)
{
    qInfo() << "LivingRoom::onRankingCount";
    Q_UNUSED(count)
}

void LivingRoom::OnEserciseSend(QJsonValue data)
{
    qInfo() << "LivingRoom::OnEserciseSend";
    Q_UNUSED(data)
}

void LivingRoom::OnEserciseEnd(QJsonValue data)
{
    qInfo() << "LivingRoom::OnEserciseEnd";
    Q_UNUSED(data)
}

// Takes a QVariantMap where the handlers on either side take a QJsonValue, so a caller holding
// JSON has to convert it first, for example with QJsonObject::toVariantMap.
void LivingRoom::onVoiceScoreStart(QVariantMap data)
{
    qInfo() << "LivingRoom::onVoiceScoreStart";
    Q_UNUSED(data)
}

void LivingRoom::startVoiceTalk(QJsonValue data)
{
    qInfo() << "LivingRoom::startVoiceTalk";
    Q_UNUSED(data)
}

void LivingRoom::startHomeWork(QJsonValue data)
{
    qInfo() << "LivingRoom::startHomeWork";
    Q_UNUSED(data)
}

void LivingRoom::OnVoteEnd(QJsonValue data)
{
    qInfo() << "LivingRoom::OnVoteEnd";
    Q_UNUSED(data)
}

void LivingRoom::OnRedPacket(QJsonValue data)
{
    qInfo() << "LivingRoom::OnRedPacket";
    Q_UNUSED(data)
}

void LivingRoom::onInteractListStart(QJsonValue data)
{
    qInfo() << "LivingRoom::onInteractListStart";
    Q_UNUSED(data)
}

void LivingRoom::onInteractListEnd(QJsonValue data)
{
    qInfo() << "LivingRoom::onInteractListEnd";
    Q_UNUSED(data)
}

// Takes no data, like onPraiseListEnd, onShowSign and closeCourseRecommend, so the log line is all
// that a call leaves behind.
void LivingRoom::onPraiseListStart()
{
    qInfo() << "LivingRoom::onPraiseListStart";
}

void LivingRoom::onPraiseListEnd()
{
    qInfo() << "LivingRoom::onPraiseListEnd";
}

void LivingRoom::onShowSign()
{
    qInfo() << "LivingRoom::onShowSign";
}

void LivingRoom::showCourseRecommend(QVariantMap data)
{
    qInfo() << "LivingRoom::showCourseRecommend";
    Q_UNUSED(data)
}

void LivingRoom::closeCourseRecommend()
{
    qInfo() << "LivingRoom::closeCourseRecommend";
}
