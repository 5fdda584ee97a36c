/*
 * Fills the live view with one video widget and places the chat list and the bottom bar by the
 * rectangles RoomGeometry computes on each resize. setData attaches the chat first and then
 * applies the lesson's start and mute state; resetRoom detaches the user and the chat and drops
 * the recorded player. A status change runs in two steps: applyStatus chooses the default picture,
 * and delayedStep shows it later.
 */
#include "rooms/NormalStandRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "rooms/RoomGeometry.h"
#include "lesson/VideoUser.h"

#include <QResizeEvent>

NormalStandRoom::NormalStandRoom(QWidget *parent)
    : LiveRoomLayout("NormalStandRoom", 1000, parent)
{
    // The object name has to match the selector in the style sheet below, or the background and
    // the rounded corners are not applied.
    setObjectName(QStringLiteral("NormalStandRoom"));
    setStyleSheet(QStringLiteral("QWidget#NormalStandRoom{background:#F5F5F5;border-bottom-left-radius:5px;"
                                 "border-bottom-right-radius:5px;}"));
    resize(1220, 718);

    m_video = new KWOOpenGLWidget(this);
    m_video->setObjectName(QStringLiteral("m_teacherVideoWidget"));
    m_video->setMouseTracking(true);
    m_video->resize(1188, 668);

    m_bottomBar = new LivingRoomBottomWidget(this);
    m_bottomBar->setupUi(false);
    m_bottomBar->setMouseTracking(true);
    m_bottomBar->resize(1188, 60);
    m_bottomBar->setFixedHeight(60);
    // A direct connection runs the slot inside the emit, so saveImage has been called before the
    // bar's code goes on.
    connect(m_bottomBar, &LivingRoomBottomWidget::signalSaveMarkImage, this, &NormalStandRoom::slotSaveMarkImage,
            Qt::DirectConnection);
    connect(m_bottomBar, &LivingRoomBottomWidget::sigAddDot, this, &RoomLayout::sigAddDot);

    m_chatList = new AChatListWidget(this);
    m_chatList->setFixedWidth(344);
    m_chatList->setMouseTracking(true);
    m_chatList->setListType(0);
    m_chatList->setScrollBarFlag(false);
    m_chatList->setDisplayMode(AChatListWidget::GatherAtBottom);

    m_chat->setChatWidgets(m_chatList, m_bottomBar->getChatOperateWidget());
    m_chat->setToastHost(m_video);
}

void NormalStandRoom::setData(const QJsonObject &lesson)
{
    m_chat->attachRoom(0, 0, ownUserId(lesson), ownName(lesson));
    applyLessonStart(lesson);
    applyMuteStatus(lesson);
}

void NormalStandRoom::resetRoom()
{
    m_video->setVideoUser(nullptr);
    m_chat->detachRoom();
    dropPlayer(m_coursewarePlayer);
}

QRect NormalStandRoom::getVideoRect() const
{
    return m_video->geometry();
}

// A null user is ignored as well, so this call cannot clear the picture; resetRoom does that on
// the video widget itself.
void NormalStandRoom::setVideoUser(VideoUser *user)
{
    // Only the teacher's camera shows here.
    if (user && user->getType() == 0)
        m_video->setVideoUser(user);
}

void NormalStandRoom::setRecordedPlayer(QWidget *courseware)
{
    layPlayer(m_coursewarePlayer, courseware, m_video);
}

void NormalStandRoom::slotSaveMarkImage(const QString &path)
{
    if (m_video)
        m_video->saveImage(path);
}

// Status 2 brings up the recorded player, if there is one, and returns without touching the
// default frame. Unknown values change nothing. The other values go on to the delayed step: status
// 3, for example, sets the normal_live_over.png picture and leaves it to delayedStep to show it.
void NormalStandRoom::applyStatus(int status)
{
    QString picture;
    switch (status) {
    case 0:
        picture = QStringLiteral(":/images/normal_live_notstart.png");
        break;
    case 1:
        picture = QStringLiteral("imageDir:/common/livingAlready.png");
        break;
    case 2:
        if (m_coursewarePlayer)
            m_coursewarePlayer->show();
        return;
    case 3:
        picture = QStringLiteral(":/images/normal_live_over.png");
        break;
    case 4:
        picture = QStringLiteral("imageDir:/common/livingNetError.png");
        break;
    default:
        return;
    }
    // The picture is set before the step is started, because delayedStep passes no picture and
    // shows whatever frame is set by then.
    m_video->setDefaultFrameStyle(picture, QStringLiteral("rgba(255,255,255,1)"), false);
    startDelayedStep();
}

void NormalStandRoom::delayedStep()
{
    m_video->showDefaultFrame();
}

void NormalStandRoom::resizeEvent(QResizeEvent *event)
{
    // The list's width goes into the calculation as it stands; only its height and position are
    // taken from the result.
    const RoomGeometry::Stand stand = RoomGeometry::liveStand(event->size(), m_chatList->width());
    m_video->setGeometry(stand.video);
    // The player is held at a fixed size, so it has to be given the new one here along with the
    // video.
    if (m_coursewarePlayer)
        m_coursewarePlayer->setFixedSize(stand.video.size());
    m_bottomBar->setGeometry(stand.bar);
    m_chatList->setFixedHeight(stand.chat.height());
    m_chatList->move(stand.chat.topLeft());
    QWidget::resizeEvent(event);
    // Comes last, when the video has its new geometry, since getVideoRect reads it from there.
    videoSizeChanged();
}
