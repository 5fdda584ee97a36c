// The classroom window's pop-up support: room for a pop-up, the check notice,
// the voice-scoring widget, the praise board, the loading page, the game page
// and the flying gold.
// Until they are built these only log what they were given.
#include "LivingRoom.h"

#include <QDebug>

void LivingRoom::closeCheckProblemWidget()
{
    qInfo() << "LivingRoom::closeCheckProblemWidget";
}

void LivingRoom::onQuestionPageReload()
{
    qInfo() << "LivingRoom::onQuestionPageReload";
}

void LivingRoom::slotCountDown()
{
    qInfo() << "LivingRoom::slotCountDown";
}

void LivingRoom::slotFinalPkResult(QJsonObject data)
{
    qInfo() << "LivingRoom::slotFinalPkResult";
    Q_UNUSED(data)
}

void LivingRoom::hideVoiceScoreWidget()
{
    qInfo() << "LivingRoom::hideVoiceScoreWidget";
}

void LivingRoom::createPraiseWidget()
{
    qInfo() << "LivingRoom::createPraiseWidget";
}

bool LivingRoom::isRecordedLessonOver() const
{
    qInfo() << "LivingRoom::isRecordedLessonOver";
    return false;
}

bool LivingRoom::loadingPageEnd()
{
    qInfo() << "LivingRoom::loadingPageEnd";
    return false;
}

void LivingRoom::showGameWidget(QJsonObject exercise)
{
    qInfo() << "LivingRoom::showGameWidget";
    Q_UNUSED(exercise)
}

void LivingRoom::playGoldFlyAnimation(QPoint globalStart, int count)
{
    qInfo() << "LivingRoom::playGoldFlyAnimation";
    Q_UNUSED(globalStart) Q_UNUSED(count)
}

void LivingRoom::showSpeakingStudentVideo(bool flag, QJsonObject info)
{
    qInfo() << "LivingRoom::showSpeakingStudentVideo";
    Q_UNUSED(flag) Q_UNUSED(info)
}

void LivingRoom::onLoadingPageClosed(QJsonObject exercise)
{
    qInfo() << "LivingRoom::onLoadingPageClosed";
    Q_UNUSED(exercise)
}
