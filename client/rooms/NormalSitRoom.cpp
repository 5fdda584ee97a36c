/*
 * Builds and runs the 4:3 lesson layout: the courseware video on the left with the bar along the
 * lower edge, and a right column with the teacher's video above the chat. Each video carries a
 * frame widget that covers it with a status picture, and may also carry a recorded lesson's
 * player. setData() picks the page of the chat stack and the first status, applyStatus() and
 * delayedStep() switch between frames and videos, and resizeEvent() gives all these layers their
 * sizes.
 */
#include "rooms/NormalSitRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "widgets/AToastWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "group/NormalSpecialCourseWidget.h"
#include "rooms/RoomGeometry.h"
#include "lesson/VideoUser.h"
#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QStackedLayout>

namespace {

const char *const kFrameColour = "#F5F5F5";

// The frame is a child of the video, so it lies over it and moves with it. Its object name must
// match the selector in styleFrames(), or the status picture would not show.
QWidget *makeFrame(const QString &name, QWidget *video)
{
    auto *frame = new QWidget(video);
    frame->setObjectName(name);
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setMouseTracking(true);
    frame->resize(video->size());
    frame->hide();
    return frame;
}

} // namespace

NormalSitRoom::NormalSitRoom(QWidget *parent)
    : LiveRoomLayout("NormalSitRoom", 500, parent)
{
    resize(1220, 718);
    setStyleSheet(QStringLiteral(".NormalSitRoom{background:#F5F5F5;border-bottom-left-radius:5px;"
                                 "border-bottom-right-radius:5px;}"));
    setupUi();
}

void NormalSitRoom::setupUi()
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("m_NormalSitRoomBackWidget"));
    m_backWidget->setStyleSheet(QStringLiteral("QWidget#m_NormalSitRoomBackWidget{background:#F5F5F5;border:none;}"));
    m_backWidget->setAttribute(Qt::WA_StyledBackground, true);
    m_backWidget->setMouseTracking(true);
    m_backWidget->setFixedSize(1220, 718);
    m_coursewareVideo = new KWOOpenGLWidget(m_backWidget);
    m_coursewareVideo->setObjectName(QStringLiteral("m_coursewareVideoWidget"));
    m_coursewareVideo->setMouseTracking(true);
    m_coursewareVideo->resize(890, 668);
    m_screenFrame = makeFrame(QStringLiteral("m_NormalVideoScreenFrame"), m_coursewareVideo);

    m_teacherVideo = new KWOOpenGLWidget(this);
    m_teacherVideo->setObjectName(QStringLiteral("m_teacherVideoWidget"));
    m_teacherVideo->setStyleSheet(QStringLiteral("QWidget#m_teacherVideoWidget{background:#F5F5F5;border:none;}"));
    m_teacherVideo->setMouseTracking(true);
    m_teacherVideo->resize(330, 247);
    m_cameraFrame = makeFrame(QStringLiteral("normalVideoCameraFrame"), m_teacherVideo);

    // Along the layout's lower edge, over the courseware's or, where that
    // is letter-boxed, over the band below it.
    m_bottomBar = new LivingRoomBottomWidget(this);
    m_bottomBar->setupUi(true);
    m_bottomBar->setMouseTracking(true);
    m_bottomBar->resize(890, 60);
    m_bottomBar->setFixedHeight(60);
    connect(m_bottomBar, &LivingRoomBottomWidget::sigAddDot, this, &RoomLayout::sigAddDot);
    // With a direct connection the slot runs inside the bar's emit, so saveImage() has been called
    // by the time the emit returns.
    connect(m_bottomBar, &LivingRoomBottomWidget::signalSaveMarkImage, this, &NormalSitRoom::slotSaveMarkImage,
            Qt::DirectConnection);

    m_chatContainer = new QWidget(this);
    m_chatContainer->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    m_chatStack = new QStackedLayout(m_chatContainer);

    m_chatList = new AChatListWidget;
    m_chatList->setTheme(1);
    m_chatList->setListType(1);
    m_chatInput = new AChatOperateWidget(2);
    m_chatPanel = makeChatPanel(m_chatContainer, m_chatList, m_chatInput);

    m_panel = new NormalSpecialCourseWidget(m_chatContainer);
    connect(m_panel, &SpecialCoursePanel::signalShowToast, this, &NormalSitRoom::slotShowToast);
    // The first page added to a QStackedLayout becomes the current one, so the plain chat shows
    // until setData() chooses.
    m_chatStack->addWidget(m_chatPanel);
    m_chatStack->addWidget(m_panel);

    connect(m_chat, &AChatBusiness::signalShowToast, this, &NormalSitRoom::slotShowToast);
    m_chat->setChatWidgets(m_chatList, m_chatInput);
    m_chat->setToastHost(m_teacherVideo);

    buildSitPage(m_backWidget, m_teacherVideo, m_chatContainer, false);
}

void NormalSitRoom::setData(const QJsonObject &lesson)
{
    m_chat->attachRoom(1, 1, ownUserId(lesson), ownName(lesson));
    applyLessonStart(lesson);
    // The two pages have separate chat lists and inputs. The chat object must be given those of
    // the page being shown, so each branch switches both together; the mute status is applied only
    // after this choice.
    if (lesson.value(QStringLiteral("courseType")).toInt() == 8) {
        m_chatStack->setCurrentWidget(m_panel);
        m_chat->setChatWidgets(m_panel->chatListWidget(), m_panel->chatOperateWidget());
    } else {
        m_chatStack->setCurrentWidget(m_chatPanel);
        m_chat->setChatWidgets(m_chatList, m_chatInput);
    }
    applyMuteStatus(lesson);
}

void NormalSitRoom::resetRoom()
{
    // The frames go up first, so the videos are covered while their streams are taken away and the
    // recorded views are handed back.
    m_cameraFrame->show();
    m_screenFrame->show();
    m_coursewareVideo->setVideoUser(nullptr);
    m_teacherVideo->setVideoUser(nullptr);
    m_panel->setTeammateUser(nullptr);
    dropPlayer(m_coursewarePlayer);
    dropPlayer(m_cameraPlayer);
    m_chat->detachRoom();
}

QRect NormalSitRoom::getVideoRect() const
{
    // The back widget is centred in the page's height: where the courseware
    // is letter-boxed it starts below the layout's top edge.
    return QRect(m_coursewareVideo->mapTo(this, QPoint(0, 0)), m_coursewareVideo->size());
}

void NormalSitRoom::setVideoUser(VideoUser *user)
{
    // A null user is ignored and clears no tile; resetRoom() is what empties them.
    if (!user)
        return;
    if (user->getType() == 0)
        m_teacherVideo->setVideoUser(user);
    else if (user->getType() == 1)
        m_coursewareVideo->setVideoUser(user);
    else if (user->isSpecialCourseStudent())
        m_panel->setTeammateUser(user);
}

void NormalSitRoom::setRecordedPlayers(QWidget *courseware, QWidget *camera)
{
    // A null view is skipped by layPlayer(), so passing no camera view leaves an earlier one in
    // its slot.
    layPlayer(m_coursewarePlayer, courseware, m_coursewareVideo);
    layPlayer(m_cameraPlayer, camera, m_teacherVideo);
}

void NormalSitRoom::slotSaveMarkImage(const QString &path)
{
    if (m_coursewareVideo)
        m_coursewareVideo->saveImage(path);
}

void NormalSitRoom::slotShowToast(const QString &text)
{
    // The host follows an application-wide property, not the page chosen in setData(). The toast
    // is one shared instance, so every call moves it to this host and sizes it again, in the
    // host's own coordinates.
    QWidget *host = qApp->property(kwo::appkey::IsSpecialCourse).toBool() ? m_chatContainer
                                                                          : static_cast<QWidget *>(this);
    AToastWidget *toast = AToastWidget::instance();
    toast->setParentWidget(host);
    toast->setGeometry(0, 0, host->width(), host->height());
    toast->showToast(text);
    toast->show();
}

void NormalSitRoom::styleFrames(const QString &camera, const QString &screen)
{
    // An empty camera picture leaves the camera frame's visibility alone as well as its style: if
    // status 2 has already hidden that frame, a following status 4 covers the courseware only.
    if (!camera.isEmpty()) {
        m_cameraFrame->setStyleSheet(
            QStringLiteral("QWidget#normalVideoCameraFrame{background-image: url(%1);background-repeat:no-repeat;"
                           "background-position:center center;background-color: %2;}")
                .arg(camera, QLatin1String(kFrameColour)));
        m_cameraFrame->show();
    }
    m_screenFrame->setStyleSheet(
        QStringLiteral("QWidget#m_NormalVideoScreenFrame{background-image: url(%1);background-repeat:no-repeat;"
                       "background-position:center center;background-color: %2;}")
            .arg(screen, QLatin1String(kFrameColour)));
    m_screenFrame->show();
}

void NormalSitRoom::hidePlayers()
{
    // Runs before every status is applied, so a player stays hidden until delayedStep() shows it
    // again.
    LiveRoomLayout::hidePlayers();
    if (m_cameraPlayer)
        m_cameraPlayer->hide();
}

void NormalSitRoom::applyStatus(int status)
{
    switch (status) {
    case 0:
        styleFrames(QStringLiteral(":/images/normal_camera_notstart.png"),
                    QStringLiteral(":/images/normal_live_notstart.png"));
        break;
    case 1:
        styleFrames(QStringLiteral("imageDir:/common/livingAlready.png"),
                    QStringLiteral("imageDir:/common/livingAlready.png"));
        break;
    case 2:
        // Whatever the frames show stays up for the 500 ms given to the constructor, then
        // delayedStep() uncovers the videos. A repeated 2 is applied afresh: the players hide and
        // the wait starts over.
        startDelayedStep();
        break;
    case 3:
        styleFrames(QStringLiteral(":/images/normal_camera_off.png"), QStringLiteral(":/images/normal_live_over.png"));
        break;
    case 4:
        // The camera frame keeps its last picture.
        styleFrames(QString(), QStringLiteral("imageDir:/common/livingNetError.png"));
        break;
    // For other numbers the frames stay as they are, though the players have been hidden and a
    // pending step stopped.
    default:
        break;
    }
}

void NormalSitRoom::delayedStep()
{
    // Both slots may be null, as in a live lesson without recorded views; then only the frames are
    // taken away.
    for (QWidget *player : {m_coursewarePlayer.data(), m_cameraPlayer.data()})
        if (player)
            player->show();
    m_cameraFrame->hide();
    m_screenFrame->hide();
}

void NormalSitRoom::resizeEvent(QResizeEvent *event)
{
    // The column is never narrower than at the layout's own size, nor than
    // the chat (or the special-course panel) and the 1 px line beside it need.
    static const int designColumn = RoomGeometry::liveSit(QSize(1220, 718)).right;
    // The wider of the two pages counts, even the hidden one, so switching pages needs no new
    // layout. With hints of 340 and 360 the floor is 361, unless the design column is wider.
    const int minRight = qMax(designColumn,
                              qMax(m_chatPanel->minimumSizeHint().width(), m_panel->minimumSizeHint().width()) + 1);
    const RoomGeometry::Sit sit = RoomGeometry::liveSit(event->size(), minRight);
    const QSize left(sit.left, sit.leftHeight);
    // Frames and players are laid over the videos rather than managed by a layout, so each one
    // needs the same fixed size as its video, or part of the picture would stick out or stay
    // uncovered.
    m_backWidget->setFixedSize(left);
    m_coursewareVideo->setFixedSize(left);
    m_screenFrame->setFixedSize(left);
    if (m_coursewarePlayer)
        m_coursewarePlayer->setFixedSize(left);
    m_teacherVideo->setFixedSize(sit.column);
    m_cameraFrame->setFixedSize(sit.column);
    if (m_cameraPlayer)
        m_cameraPlayer->setFixedSize(sit.column);
    // The column's own width too: the stack beside the teacher's tile holds
    // the special-course page, hidden, whose width no longer reaches the
    // page's layout (a hidden widget's new size does not), and the chat
    // would keep the column as wide as at the last size, over the
    // courseware and beside a narrower tile.
    m_chatContainer->setFixedWidth(sit.right);
    m_panel->setFixedWidth(sit.right);
    QWidget::resizeEvent(event);
    // The bar stands where this size puts it before the window is told: the
    // pop-ups placed above it (the link-mic window) read its new place.
    if (QLayout *page = layout())
        page->activate();
    // The back widget's x is final only once the page layout has been activated. At a height of
    // 718 the bar starts at 658 and ends on the lower edge, as wide as the courseware.
    m_bottomBar->setGeometry(m_backWidget->x(), height() - 60, m_coursewareVideo->width(), 60);
    // Comes last, when the video's rectangle and the bar's place both match the new size.
    videoSizeChanged();
}
