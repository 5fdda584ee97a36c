// The replay window's pushed exercises, game page and voice interactions.
// Each operation only logs what it was given for now.
#include "ReplayRoom.h"

#include <QDebug>
#include <QJsonDocument>

// The value is logged as it came, neither checked nor kept. qInfo() prints a QJsonValue together
// with its type, so a null or undefined one shows up as such.
void ReplayRoom::showEserciseSend(QJsonValue data)
{
    qInfo() << "ReplayRoom::showEserciseSend" << data;
}

void ReplayRoom::OnEserciseSend(QJsonValue data)
{
    qInfo() << "OnEserciseSend:" << data;
}

void ReplayRoom::showLoadingPage()
{
    qInfo() << "ReplayRoom::showLoadingPage";
}

void ReplayRoom::slotShowEsercise()
{
    qInfo() << "ReplayRoom::slotShowEsercise";
}

void ReplayRoom::slotEserciseCompleteAnswer()
{
    qInfo() << "ReplayRoom::slotEserciseCompleteAnswer";
}

void ReplayRoom::slotLoadingPage()
{
    qInfo() << "ReplayRoom::slotLoadingPage";
}

void ReplayRoom::showGameWidget(QJsonObject data)
{
    qInfo() << "ReplayRoom::showGameWidget" << "json:" << data;
}

void ReplayRoom::hideGameWidget(QJsonObject data)
{
    qInfo() << "ReplayRoom::hideGameWidget" << "json:" << data;
    // The one member written by the methods here. It is cleared whatever data holds, and a
    // repeated call changes nothing.
    m_gameWidgetShown = false;
}

void ReplayRoom::OnEserciseEnd(QJsonValue data)
{
    qInfo() << "OnEserciseEnd:" << data;
}

void ReplayRoom::onVoiceScoreStart(QVariantMap mapData)
{
    // The map is turned into a JSON object, nested maps included; Compact keeps it on one line,
    // where the default form would be indented over several. An empty map gives {}.
    qInfo() << "ReplayRoom::onVoiceScoreStart"
            << QJsonDocument(QJsonObject::fromVariantMap(mapData)).toJson(QJsonDocument::Compact);
}

void ReplayRoom::onVoiceScoreEnd(QVariantMap mapData)
{
    // Same form as in onVoiceScoreStart, so the two log entries can be compared.
    qInfo() << "ReplayRoom::onVoiceScoreEnd"
            << QJsonDocument(QJsonObject::fromVariantMap(mapData)).toJson(QJsonDocument::Compact);
}

void ReplayRoom::showGoldAnimation(QPoint globalPos, int count)
{
    qInfo() << "ReplayRoom::showGoldAnimation" << globalPos << count;
}

void ReplayRoom::startVoiceTalk(QJsonValue data)
{
    qInfo() << "ReplayRoom::startVoiceTalk" << "jsonValue ==" << data;
}

void ReplayRoom::endVoiceTalk(QJsonValue data)
{
    qInfo() << "ReplayRoom::endVoiceTalk" << "jsonValue ==" << data;
}

void ReplayRoom::slotVoiceTalkClose(bool isExit)
{
    qInfo() << "ReplayRoom::slotVoiceTalkClose" << isExit;
}
