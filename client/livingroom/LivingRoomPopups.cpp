// The classroom window's pop-up support: the check notice, the voice-scoring
// widget, the praise board, the loading page, the lesson-over test, the game
// page of a pushed web game, the flying gold, the team PK result and the
// sign-in countdown.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "common/AppPropertyKeys.h"
#include "rooms/CartoonRoom.h"

#include "interactions/ACartoonPraiseWidget.h"
#include "widgets/ALoadingPage.h"
#include "interactions/ANormalPraiseWidget.h"
#include "group/APkEndWidget.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "lesson/ClassroomValues.h"
#include "classroom/GamePageLoader.h"
#include "lesson/LivingRoomController.h"
#include "classroom/LivingRoomTitle.h"
#include "interactions/SignInWidget.h"
#include "lesson/VideoUser.h"
#include "classroom/ClassroomCards.h"
#include "livingroom/LiveBoards.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QParallelAnimationGroup>

using classroom::asText;
using classroom::masked;
using classroom::prop;

void LivingRoom::slotCountDown()
{
    m_boards->countDownEnded();
}

void LivingRoom::slotFinalPkResult(QJsonObject data)
{
    m_boards->receiveFinalPkResult(data);
}

bool LivingRoom::isRecordedLessonOver() const
{
    if (!m_controller || m_controller->isNormalLiving())
        return false;
    return QDateTime::currentMSecsSinceEpoch() > qApp->property(kwo::appkey::LessonEndTime).toLongLong();
}

void LivingRoom::playGoldFlyAnimation(QPoint globalStart, int count)
{
    if (count <= 0)
        return;
    m_goldFlight.stop();
    setToolBarVisible(true);
    m_goldFlight.fly(m_mainbackWidget, globalStart, m_title->getGoldPosition(), count, this);
}
