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

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QParallelAnimationGroup>

using classroom::asText;
using classroom::masked;
using classroom::prop;

void LivingRoom::slotCountDown()
{
    if (!m_signInWidget || !m_signInWidget->isVisible())
        return;
    m_signInWidget->close();
    showWindowToast(QStringLiteral("错过签到时间啦"));
}

void LivingRoom::slotFinalPkResult(QJsonObject data)
{
    if (!data.value(QStringLiteral("success")).toBool())
        return;
    const QJsonObject result = data.value(QStringLiteral("data")).toObject();
    delete m_pkEndWidget.data();

    QVariantList teammates;
    if (m_controller) {
        const QMap<QString, VideoUser *> users = m_controller->getVideoUsers();
        for (VideoUser *user : users) {
            if (!user || !user->isSameGroup() || user->getType() != 2 || user->isLocal())
                continue;
            QJsonObject info = user->getInfo();
            info.insert(QStringLiteral("isOnline"), user->isOnline());
            teammates << info.toVariantMap();
        }
    }
    beforeInteractWidgetPopup();
    m_cards->closeVoteResult();
    m_pkEndWidget = new APkEndWidget(m_mainbackWidget);
    m_pkEndWidget->setGeometry(0, 0, m_mainbackWidget->width(), m_mainbackWidget->height());
    m_pkEndWidget->setStudentInfo(teammates);
    m_pkEndWidget->setPkResult(result.toVariantMap());
    m_pkEndWidget->show();
}

void LivingRoom::createPraiseWidget()
{
    m_cards->closeVoteResult();
    delete m_praiseWidget.data();
    if (m_rooms->skin() == 0)
        m_praiseWidget = new ACartoonPraiseWidget(m_mainbackWidget);
    else
        m_praiseWidget = new ANormalPraiseWidget(m_mainbackWidget);
    if (m_controller) {
        LivingRoomController *c = m_controller;
        connect(m_praiseWidget, &APraiseWidget::sigRetryClicked, c, &LivingRoomController::getPraiseList);
        connect(m_praiseWidget, &APraiseWidget::sigPraiseCountAdd, c, &LivingRoomController::getPraiseStar);
        connect(m_praiseWidget, &APraiseWidget::sigPraiseInterval, c, &LivingRoomController::startPraisePolling);
        connect(m_praiseWidget, &QObject::destroyed, c, &LivingRoomController::stopPraisePolling);
    }
    m_praiseWidget->setGeometry(videoRect());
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
