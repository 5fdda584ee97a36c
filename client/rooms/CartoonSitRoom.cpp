/*
 * Builds a screen, a camera and a side panel and switches each video between a live tile and a
 * status picture laid over the same place. setData points the one chat object at the chat widgets
 * of the page shown, applyStatus decides between tiles and pictures, and resizeEvent gives the
 * parts their real sizes. Recorded views sit in guarded pointers beside the tiles and must be
 * shown, hidden, resized and masked along with them. resetRoom undoes the bindings of a lesson, so
 * that the next setData starts from unbound tiles.
 */
#include "rooms/CartoonSitRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "widgets/AToastWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "rooms/RoomGeometry.h"
#include "lesson/RoundMask.h"
#include "group/SpecialCourseWidget.h"
#include "lesson/VideoUser.h"
#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Shared by the tiles, the screen's status picture and the masks of recorded views, so that their
// corners match when one replaces another.
const int kSitRadius = 10;
// Both the bar's fixed height and its distance from the screen's lower edge in resizeEvent; the
// two must stay equal for the bar to end flush with the screen.
const int kBarHeight = 60;
// The hints on the light cards over the sky-blue stage (the camera's text,
// the empty chat's) are a muted dark blue: half-white cannot be read there.
const char *const kHintColour = "rgba(10, 40, 90, 0.7)";
const char *const kSitGradient = "qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 rgba(255, 255, 255, 0.3),"
                                 "stop:1 rgba(255, 255, 255, 0.15))";

QWidget *styledWidget(QWidget *parent, const char *name, const QString &style)
{
    auto *widget = new QWidget(parent);
    // The style passed in selects by this object name, so it reaches this widget and not its
    // children; a changed name needs the same change in the style text.
    widget->setObjectName(QLatin1String(name));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(style);
    // Qt does not pass mouse tracking on to children, so each widget under the pointer needs it
    // set to get moves without a pressed button.
    widget->setMouseTracking(true);
    return widget;
}

KWOOpenGLWidget *makeTile(QWidget *parent, const QSize &size)
{
    auto *tile = new KWOOpenGLWidget(parent);
    tile->setMouseTracking(true);
    tile->setRadius(kSitRadius, true);
    tile->setFixedSize(size);
    return tile;
}

} // namespace

CartoonSitRoom::CartoonSitRoom(QWidget *parent)
    : LiveRoomLayout("CartoonSitRoom", 0, parent)
{
    applyOnlyChangedStatus();
    resize(1220, 718);
    // A plain backdrop for the translucent cards; the skin's style file,
    // when there is one, replaces it.
    setStyleSheet(QStringLiteral(".CartoonSitRoom{background:#2F7FE8;}"));

    // The build steps come before the wiring below: the chat needs its list and input, the toast
    // host needs the camera tile, and buildSitPage takes the finished parts.
    buildScreen();
    buildCamera();
    buildSidePanel();

    connect(m_chat, &AChatBusiness::signalShowToast, this, &CartoonSitRoom::slotShowToast);
    m_chat->setChatWidgets(m_chatList, m_chatInput);
    m_chat->setToastHost(m_cameraTile);

    buildSitPage(m_screenBackWidget, m_cameraMask, m_sidePanel, true);
    // The parts' first sizes are those of a larger window; resizeEvent fits
    // them to the layout's size, which they must not hold up.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

void CartoonSitRoom::buildScreen()
{
    // The status frame and the tile are siblings in the screen area and cover the same rectangle,
    // so showing one goes with hiding the other. The bar hangs on the back widget instead, which
    // keeps it independent of whether the tile is visible.
    m_screenBackWidget = styledWidget(this, "m_cartoonSitRoomBackWidget",
                                      QStringLiteral("QWidget#m_cartoonSitRoomBackWidget{background:transparent;}"));
    m_screenBackWidget->setFixedSize(1190, 684);
    m_screenArea = new QWidget(m_screenBackWidget);
    m_screenArea->setStyleSheet(QStringLiteral("background:transparent;"));
    m_screenArea->setMouseTracking(true);
    m_screenArea->setFixedSize(835, 626);
    m_screenStatusFrame = styledWidget(m_screenArea, "m_videoScreenFrame",
                                       QStringLiteral("QWidget#m_videoScreenFrame{ background:transparent;}"));
    m_screenStatusFrame->setFixedSize(835, 626);
    m_screenStatusFrame->hide();
    m_screenTile = makeTile(m_screenArea, QSize(835, 626));
    m_screenTile->setObjectName(QStringLiteral("m_coursewareVideoWidget"));

    // Over the bottom of the screen, above the tile and any laid-in player.
    m_bottomBar = new LivingRoomBottomWidget(m_screenBackWidget);
    m_bottomBar->setupUi(true);
    m_bottomBar->setMouseTracking(true);
    m_bottomBar->resize(835, kBarHeight);
    m_bottomBar->setFixedHeight(kBarHeight);
    m_bottomBar->raise();
    connect(m_bottomBar, &LivingRoomBottomWidget::sigAddDot, this, &RoomLayout::sigAddDot);
    // The bar reads the file as soon as the signal returns.
    connect(m_bottomBar, &LivingRoomBottomWidget::signalSaveMarkImage, this, &CartoonSitRoom::slotSaveMarkImage,
            Qt::DirectConnection);
}

void CartoonSitRoom::buildCamera()
{
    m_cameraMask = styledWidget(this, "cameraMask", QStringLiteral("QWidget#cameraMask{background:transparent;}"));
    m_cameraMask->setFixedSize(337, 250);
    m_cameraStatusFrame = styledWidget(
        m_cameraMask, "videoCameraFrame",
        QStringLiteral("QWidget#videoCameraFrame{background:%1;border-radius:16px;}").arg(QLatin1String(kSitGradient)));
    m_cameraStatusFrame->setFixedSize(337, 250);
    m_cameraStatusFrame->hide();

    // Icon and text are children of the status frame, so they come and go with it and need no
    // handling of their own in applyStatus.
    m_cameraIcon = new QLabel(m_cameraStatusFrame);
    m_cameraIcon->setObjectName(QStringLiteral("cartoonSitRoomVideoCameral"));
    m_cameraIcon->setFixedSize(64, 64);
    m_cameraIcon->setScaledContents(true);
    m_cameraIcon->setPixmap(QPixmap(QStringLiteral("imageDir:/cartoonSitRoom/cartoonSitRoomCamera.png")));
    m_cameraIcon->setMouseTracking(true);
    m_cameraText = new QLabel(QStringLiteral("老师尚未开启摄像头"), m_cameraStatusFrame);
    m_cameraText->setTextFormat(Qt::PlainText);
    m_cameraText->setFixedSize(180, 28);
    m_cameraText->setAlignment(Qt::AlignCenter);
    m_cameraText->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:20px}").arg(QLatin1String(kHintColour)));
    m_cameraText->setMouseTracking(true);

    auto *iconRow = new QHBoxLayout;
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(0);
    iconRow->setAlignment(Qt::AlignCenter);
    iconRow->addWidget(m_cameraIcon);
    auto *column = new QVBoxLayout(m_cameraStatusFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignCenter);
    column->addLayout(iconRow);
    column->addWidget(m_cameraText, 0, Qt::AlignCenter);

    // Created after the status frame, the tile stacks above it; the frame can be seen only while
    // the tile is hidden.
    m_cameraTile = makeTile(m_cameraMask, QSize(337, 250));
    m_cameraTile->setObjectName(QStringLiteral("m_teacherVideoWidget"));
}

void CartoonSitRoom::buildSidePanel()
{
    m_sidePanel = new QWidget(this);
    m_sidePanel->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    m_sidePanel->setMouseTracking(true);
    m_sideStack = new QStackedLayout(m_sidePanel);

    m_chatList = new AChatListWidget;
    m_chatList->emptyHint()->setStyleSheet(
        QStringLiteral("font-weight: 600;font-size: 18px;color:%1").arg(QLatin1String(kHintColour)));
    m_chatInput = new AChatOperateWidget(1);
    m_chatPanel = makeCartoonChatPage(m_sidePanel, m_chatList, m_chatInput);

    m_specialCourseWidget = new SpecialCourseWidget(m_sidePanel);
    m_specialCourseWidget->setMouseTracking(true);
    connect(m_specialCourseWidget, &SpecialCoursePanel::signalShowToast, this, &CartoonSitRoom::slotShowToast);

    // The first widget added becomes the stack's current page, so the chat shows until setData
    // chooses.
    m_sideStack->addWidget(m_chatPanel);
    m_sideStack->addWidget(m_specialCourseWidget);
}

void CartoonSitRoom::setData(const QJsonObject &settings)
{
    // The chat card and the special course's chat lie light over the sky-blue
    // stage: the lines take the theme for a light ground (dark text), since
    // light text on it cannot be read.
    m_chat->attachRoom(1, 1, ownUserId(settings), ownName(settings));
    applyLessonStart(settings);
    // A missing "courseType" reads as 0 and gives the plain chat. Both branches set the page and
    // the chat widgets together: without the second pair in the else branch, a normal lesson after
    // a special course would still feed the special course's hidden list.
    if (settings.value(QStringLiteral("courseType")).toInt() == 8) {
        m_sideStack->setCurrentWidget(m_specialCourseWidget);
        m_chat->setChatWidgets(m_specialCourseWidget->chatListWidget(), m_specialCourseWidget->chatOperateWidget());
    } else {
        m_sideStack->setCurrentWidget(m_chatPanel);
        m_chat->setChatWidgets(m_chatList, m_chatInput);
    }
    // Comes last, when the chat already works with the widgets of this lesson's page.
    applyMuteStatus(settings);
}

void CartoonSitRoom::resetRoom()
{
    // The frames keep the picture and text of the last status; only their visibility changes here.
    m_cameraStatusFrame->show();
    m_screenStatusFrame->show();
    m_cameraTile->hide();
    m_screenTile->hide();
    // The tiles do not own their members, so they must let go of them here before a member can end
    // with its lesson.
    m_cameraTile->setVideoUser(nullptr);
    m_screenTile->setVideoUser(nullptr);
    m_specialCourseWidget->setTeammateUser(nullptr);
    dropPlayer(m_coursewarePlayer);
    dropPlayer(m_cameraPlayer);
    m_chat->detachRoom();
}

QRect CartoonSitRoom::getVideoRect() const
{
    // The position comes from the back widget, because the tile's own position is relative to the
    // area around it; the size is the tile's.
    return QRect(m_screenBackWidget->pos(), m_screenTile->size());
}

void CartoonSitRoom::setVideoUser(VideoUser *user)
{
    if (!user)
        return;
    // The type is tested first, so a member of type 0 or 1 goes to a tile even if he also counts
    // as a special-course student.
    if (user->getType() == 0)
        m_cameraTile->setVideoUser(user);
    else if (user->getType() == 1)
        m_screenTile->setVideoUser(user);
    else if (user->isSpecialCourseStudent())
        m_specialCourseWidget->setTeammateUser(user);
}

// Handles both views alike: a null one is skipped and leaves whatever lies in that slot, so a
// caller may replace just the screen or just the camera. The mask is set here for the present size
// and again in resizeEvent.
void CartoonSitRoom::setPlayer(QWidget *courseware, QWidget *camera)
{
    struct Lay
    {
        QWidget *player;
        // A reference, so that layPlayer works on the member itself and not on a copy of the
        // pointer.
        QPointer<QWidget> &slot;
        KWOOpenGLWidget *tile;
    };
    for (const Lay &lay :
         {Lay{courseware, m_coursewarePlayer, m_screenTile}, Lay{camera, m_cameraPlayer, m_cameraTile}}) {
        if (!lay.player)
            continue;
        layPlayer(lay.slot, lay.player, lay.tile);
        setRoundMask(lay.player, kSitRadius, true);
    }
}

void CartoonSitRoom::receiveIMMsg(const QVariant &msg)
{
    m_chat->slotReceiveIMMsg(msg);
}

void CartoonSitRoom::setChatEnabled(bool enable, bool announce)
{
    m_chat->setDiscussionEnabled(enable, announce);
}

void CartoonSitRoom::setToolBarVisible(bool visible)
{
    if (m_bottomBar)
        m_bottomBar->setMarkEnabled(visible);
}

void CartoonSitRoom::slotSaveMarkImage(const QString &path)
{
    if (m_screenTile)
        m_screenTile->saveImage(path);
}

void CartoonSitRoom::slotShowToast(const QString &text)
{
    // Read from the application's property at each toast, not from the settings kept in this
    // layout; an unset property reads as false and puts the toast over the whole layout.
    const bool special = qApp->property(kwo::appkey::IsSpecialCourse).toBool();
    AToastWidget::showOver(special ? m_sidePanel : static_cast<QWidget *>(this), text);
}

// Puts the status pictures in place of both videos. The style's placeholders are filled by number,
// not by position: the first arg call replaces %1 and %2 in one pass, the second puts the radius
// into the remaining %3, giving "border-radius:10".
void CartoonSitRoom::showStatusFrames(const QString &screenPicture, const QString &cameraText)
{
    m_screenStatusFrame->setStyleSheet(
        QStringLiteral("QWidget#m_videoScreenFrame{background-image: url(%1);background-repeat:no-repeat;"
                       "border-radius:%3;background-position:center center;background-color: %2;}")
            .arg(screenPicture, QLatin1String(kSitGradient))
            .arg(kSitRadius));
    // Null, not empty, means keep the text; an empty string would clear the label.
    if (!cameraText.isNull())
        m_cameraText->setText(cameraText);
    m_cameraStatusFrame->show();
    m_screenStatusFrame->show();
    m_screenTile->hide();
    m_cameraTile->hide();
}

void CartoonSitRoom::applyStatus(int status)
{
    // Status 2 alone uncovers the videos; 0, 1, 3 and 4 cover them with a picture, and an unknown
    // value leaves the view as it is.
    switch (status) {
    case 0:
        showStatusFrames(QStringLiteral("imageDir:/cartoonSitRoom/cartoonSitRoomNotStarted.png"),
                         QStringLiteral("老师尚未开启摄像头"));
        break;
    case 1:
        showStatusFrames(QStringLiteral("imageDir:/common/livingAlready.png"), QStringLiteral("视频加载中"));
        break;
    case 2:
        // The guarded pointers turn null when a view is deleted by its owner, hence the test
        // before each show.
        for (QWidget *player : {m_coursewarePlayer.data(), m_cameraPlayer.data()})
            if (player)
                player->show();
        m_screenTile->show();
        m_cameraTile->show();
        m_screenStatusFrame->hide();
        m_cameraStatusFrame->hide();
        break;
    case 3:
        showStatusFrames(QStringLiteral("imageDir:/cartoonSitRoom/cartoonSitRoomFinish.png"),
                         QStringLiteral("老师已关闭摄像头"));
        break;
    case 4:
        // The camera text stays what it was.
        showStatusFrames(QStringLiteral("imageDir:/common/livingNetError.png"), QString());
        break;
    default:
        break;
    }
}

void CartoonSitRoom::delayedStep()
{
    // Every status of this layout acts at once.
}

void CartoonSitRoom::hidePlayers()
{
    // The camera view is a member of this class alone, so it is hidden here in addition to what
    // the base does.
    LiveRoomLayout::hidePlayers();
    if (m_cameraPlayer)
        m_cameraPlayer->hide();
}

void CartoonSitRoom::resizeEvent(QResizeEvent *event)
{
    // Screen: 4:3 at the layout's height less the margins; camera: 4:3 in
    // what is left of the width beside it, never narrower than at the
    // layout's own size, nor than the side panel needs.
    static const int designColumn = RoomGeometry::replayCartoonSit(QSize(1220, 718)).right;
    // The column takes the largest of three widths, so that neither the chat nor the special
    // course is squeezed below its minimum, whichever page is showing.
    const int minRight = qMax(
        designColumn, qMax(m_chatPanel->minimumSizeHint().width(), m_specialCourseWidget->minimumSizeHint().width()));
    const RoomGeometry::Sit sit = RoomGeometry::replayCartoonSit(event->size(), minRight);
    // A window smaller than the margins can give negative lengths, which are no valid widget size;
    // they become 0.
    const QSize screen(qMax(0, sit.left), qMax(0, sit.leftHeight));
    const QSize camera(qMax(0, sit.column.width()), qMax(0, sit.column.height()));
    // Every widget in the screen's stack gets the same fixed size, since tile, picture and
    // recorded view replace each other in place. Only the recorded view may be null.
    for (QWidget *w : {m_screenBackWidget, m_screenArea, static_cast<QWidget *>(m_screenTile), m_screenStatusFrame,
                       m_coursewarePlayer.data()})
        if (w)
            w->setFixedSize(screen);
    for (QWidget *w : {m_cameraMask, static_cast<QWidget *>(m_cameraTile), m_cameraStatusFrame, m_cameraPlayer.data()})
        if (w)
            w->setFixedSize(camera);
    // The side panel (chat or special course) is as wide as the camera.
    m_specialCourseWidget->setFixedWidth(camera.width());
    m_sidePanel->setFixedWidth(camera.width());
    // The bar is a child of the screen's back widget: its lower edge is the
    // screen's.
    m_bottomBar->setGeometry(0, screen.height() - kBarHeight, m_screenTile->width(), kBarHeight);
    // A mask is a fixed shape and does not grow with its widget, so it is set anew after the
    // resizing above.
    setRoundMask(m_cameraStatusFrame, kSitRadius, true);
    // Masks follow the players' new sizes, or they would cut them off.
    for (QWidget *player : {m_coursewarePlayer.data(), m_cameraPlayer.data()})
        if (player)
            setRoundMask(player, kSitRadius, true);
    QWidget::resizeEvent(event);
    // Announced last, when getVideoRect already gives the new size.
    videoSizeChanged();
}
