/*
 * Arranges one 16:9 video with a chat list over it and, in a group class, the tile strip, PK
 * widgets and hands-up panel around it. There are two arrangements: layoutColumn for normal
 * lessons and layoutRow while the speaking panel is open, with m_speakMode telling resizes and PK
 * calls which one holds. onHandsUp opens the panel, if wanted by a slide; the end of speaking
 * starts its closing curtain, and the curtain's finished signal restores the column. PK calls keep
 * their state during speaking but leave the widgets hidden. setData must come before group calls,
 * since they do nothing without the group flag.
 */
#include "rooms/CartoonStandRoom.h"
#include "lesson/ClassroomValues.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "rooms/AGroupListWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/RoundMask.h"
#include "lesson/VideoUser.h"

#include "group/APkStartWidget.h"
#include "group/APkingWidget.h"
#include "widgets/AToastWidget.h"
#include "group/GroupHandsUpWidget.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const char *const kGradient = "qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 rgba(255, 255, 255, 0.3),"
                              "stop:1 rgba(255, 255, 255, 0.15))";
const char *const kFinishedBackground = "rgba(255, 255, 255, 0.15)";
const int kRadius = 10;

// Integer 16:9 of the given area: narrower when the area is too low, else
// lower, in single precision as the pictures were measured.
void fit16by9(int &vw, int &vh)
{
    // Integer division picks the limiting side. An area of 1184 x 674 could be 666 high, which
    // fits, so it becomes 1184 x 666; with only 600 of height the width shrinks to 1066 instead.
    if (vh < (vw * 9) / 16)
        vw = int(float(vh) * 16.0f / 9.0f);
    else
        vh = int(float(vw) * 9.0f * 0.0625f);
}

} // namespace

CartoonStandRoom::CartoonStandRoom(QWidget *parent)
    : LiveRoomLayout("CartoonStandRoom", 0, parent)
{
    // The same status twice changes nothing, also after a reset.
    applyOnlyChangedStatus();
    setObjectName(QStringLiteral("CartoonStandRoom"));
    resize(1220, 718);

    m_videoArea = new QWidget(this);
    m_videoArea->setObjectName(QStringLiteral("m_cartoonStandRoomBackWidget"));
    m_videoArea->setStyleSheet(QStringLiteral("QWidget#m_cartoonStandRoomBackWidget{ background:transparent;}"));
    m_videoArea->setMouseTracking(true);
    m_videoArea->resize(1084, 674);

    m_videoContainer = new QWidget(m_videoArea);
    m_videoContainer->setStyleSheet(QStringLiteral("background:transparent;"));
    m_videoContainer->setMouseTracking(true);
    m_videoContainer->resize(1084, 616);
    // The stretches above and below keep the container vertically centred should the area ever be
    // taller than it.
    auto *areaColumn = new QVBoxLayout(m_videoArea);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(0);
    areaColumn->addStretch();
    areaColumn->addWidget(m_videoContainer);
    areaColumn->addStretch();

    // Tile and status frame take turns in the same row: applyStatus shows one and hides the other,
    // so the visible one gets the whole container.
    m_teacherTile = new KWOOpenGLWidget(m_videoContainer);
    m_teacherTile->setObjectName(QStringLiteral("m_teacherVideoWidget"));
    m_teacherTile->setMouseTracking(true);
    m_teacherTile->setRadius(kRadius, true);
    m_teacherTile->resize(1084, 616);

    m_statusFrame = new QWidget(m_videoContainer);
    m_statusFrame->setObjectName(QStringLiteral("m_videoStandFrame"));
    m_statusFrame->setAttribute(Qt::WA_StyledBackground, true);
    m_statusFrame->setStyleSheet(QStringLiteral("QWidget#m_videoStandFrame{ background:transparent;}"));
    m_statusFrame->setMouseTracking(true);
    m_statusFrame->resize(1084, 616);
    m_statusFrame->hide();

    m_chatList = makeChatList(m_videoContainer);

    m_pkScoreBar = new APkingWidget(this);
    m_pkScoreBar->setObjectName(QStringLiteral("pkScoreBar"));
    m_pkScoreBar->setMouseTracking(true);
    m_pkScoreBar->resize(564, m_pkScoreBar->height());
    m_pkScoreBar->hide();
    m_pkBanner = new APkStartWidget(this);
    m_pkBanner->setMouseTracking(true);
    m_pkBanner->setFixedHeight(50);
    m_pkBanner->hide();

    m_handsUpPanel = new GroupHandsUpWidget(this);
    m_handsUpPanel->setObjectName(QStringLiteral("groupHandsUp"));
    m_handsUpPanel->setMouseTracking(true);
    m_handsUpPanel->hide();

    m_groupList = new AGroupListWidget(this);
    m_groupList->setMouseTracking(true);
    m_groupList->resize(176, 718);
    m_groupList->hide();

    m_bottomBar = new LivingRoomBottomWidget(this);
    m_bottomBar->setupUi(false);
    m_bottomBar->setMouseTracking(true);
    m_bottomBar->resize(1084, 60);
    m_bottomBar->setFixedHeight(60);

    // The tile and the status frame share the container with the chat list,
    // which keeps clear of the bar's chat input at the bottom.
    auto *videoRow = new QHBoxLayout;
    videoRow->setContentsMargins(0, 0, 0, 0);
    videoRow->setSpacing(0);
    videoRow->addWidget(m_teacherTile);
    videoRow->addWidget(m_statusFrame);
    AChatOperateWidget *chatInput = m_bottomBar->getChatOperateWidget();
    // Without a chat input the list keeps just the 24 pixels of bottom margin.
    const int inputHeight = chatInput ? chatInput->sizeHint().height() : 0;
    overlayChatList(m_videoContainer, videoRow, m_chatList)
        ->setContentsMargins(0, m_chatTopMargin, 24, inputHeight + 24);

    // This signal is what completes the return to the column after speaking; until it comes,
    // m_closing holds back hands-up changes.
    connect(m_handsUpPanel, &GroupHandsUpWidget::closeCurtainFinished, this,
            &CartoonStandRoom::slotSpeakWidgetAnimationFinished);
    connect(m_handsUpPanel, &GroupHandsUpWidget::sigAddDot, this, &RoomLayout::sigAddDot);
    connect(m_handsUpPanel, &GroupHandsUpWidget::signalShowReportWidget, this,
            &CartoonStandRoom::signalShowReportWidget);
    connect(m_groupList, &AGroupListWidget::signalShowReportWidget, this, &CartoonStandRoom::signalShowReportWidget);
    connect(m_groupList, &AGroupListWidget::sigAddDot, this, &RoomLayout::sigAddDot);
    connect(m_groupList, &AGroupListWidget::signalShowToast, this, &CartoonStandRoom::slotShowToast);
    connect(m_groupList, &AGroupListWidget::signalUserKickOff, this, &CartoonStandRoom::signalUserKickOff);
    // A direct call writes the picture before the signal returns to the bar.
    connect(m_bottomBar, &LivingRoomBottomWidget::signalSaveMarkImage, this, &CartoonStandRoom::slotSaveMarkImage,
            Qt::DirectConnection);
    connect(m_bottomBar, &LivingRoomBottomWidget::sigAddDot, this, &RoomLayout::sigAddDot);
    m_chat->setChatWidgets(m_chatList, chatInput);
    m_chat->setToastHost(m_videoContainer);

    // Holds the final score on view for a while before the banner replaces it. Another finish
    // signal during the wait starts the delay over, as start does on a running timer.
    m_pkFinishTimer.setSingleShot(true);
    m_pkFinishTimer.setInterval(PkFinishDelayMs);
    connect(&m_pkFinishTimer, &QTimer::timeout, this, &CartoonStandRoom::onSinglePkFinished);
    connect(m_pkScoreBar, &APkingWidget::singlePkFinished, &m_pkFinishTimer, qOverload<>(&QTimer::start));

    // Only the position really slides: sizeVideo has already fixed the area's size to that of the
    // row, and a widget's geometry stays within its fixed size.
    m_slideAnimation = new QPropertyAnimation(m_videoArea, "geometry", this);
    m_slideAnimation->setDuration(SlideMs);
    connect(m_slideAnimation, &QPropertyAnimation::finished, this, &CartoonStandRoom::slotAnimationFinished);
}

void CartoonStandRoom::setData(const QJsonObject &settings)
{
    m_chat->attachRoom(0, 0, ownUserId(settings), ownName(settings));
    applyLessonStart(settings);
    applyMuteStatus(settings);
    // Set before layoutColumn below, which reserves room for strip and PK row by this flag.
    m_groupRoom = settings.value(QStringLiteral("isGroupRoom")).toBool();
    if (m_groupRoom) {
        // The banner is left alone here; in a group class setPkData decides between banner and
        // score bar.
        m_groupList->show();
        m_pkScoreBar->hide();
    } else {
        m_groupList->hide();
        m_pkBanner->hide();
        m_pkScoreBar->hide();
    }
    layoutColumn(width(), height());
}

void CartoonStandRoom::resetRoom()
{
    m_teacherTile->setVideoUser(nullptr);
    m_statusFrame->show();
    m_teacherTile->hide();
    dropPlayer(m_coursewarePlayer);

    m_chat->detachRoom();
    m_groupList->clearUsers();
    m_handsUpPanel->setHandsUpEnabled(true, false, 0, nullptr);
    // The hands-up state above stops the panel's curtain, so no close will
    // come back: a slide or close of the last lesson ends here.
    m_slideAnimation->stop();
    m_closing = false;
    m_reopenPending = false;
    // The strip must stand upright again before backToColumn, which takes the video's width from
    // the strip's width.
    m_groupList->setHorizontal(false);
    // Nothing of the last lesson's PK shows in the next.
    m_pkFinishTimer.stop();
    m_pkScoreBar->resetScore();
    // Cleared before backToColumn, which chooses between score bar and banner by it. The group
    // flag itself stays until the next setData, so a group room goes back to strip and banner.
    m_pkRunning = 0;
    backToColumn();
    m_speakMode = 0;
    m_handsUp = false;
    // The member is not owned here, so the pointer must not outlive the lesson.
    m_localUser = nullptr;
}

VideoUser *CartoonStandRoom::localUser() const
{
    return m_localUser;
}

QRect CartoonStandRoom::getVideoRect() const
{
    return QRect(m_videoArea->pos(), m_videoContainer->size());
}

void CartoonStandRoom::setVideoUser(VideoUser *user)
{
    if (!user)
        return;
    // Teammates reach the strip only in a group class. The test for the local member stands apart,
    // so he is remembered whatever his type; the hands-up panel needs him later.
    if (user->getType() == 0)
        m_teacherTile->setVideoUser(user);
    else if (user->getType() == 2 && m_groupRoom)
        m_groupList->addVideoUser(user);
    if (user->isLocal())
        m_localUser = user;
}

void CartoonStandRoom::setPlayer(QWidget *player)
{
    // Null leaves a view laid in earlier where it is.
    if (!player)
        return;
    layPlayer(m_coursewarePlayer, player, m_teacherTile);
    setRoundMask(player, kRadius, true);
}

void CartoonStandRoom::receiveIMMsg(const QVariant &msg)
{
    m_chat->slotReceiveIMMsg(msg);
}

void CartoonStandRoom::setChatEnabled(bool enable, bool announce)
{
    m_chat->setDiscussionEnabled(enable, announce);
}

void CartoonStandRoom::setToolBarVisible(bool visible)
{
    if (m_bottomBar)
        m_bottomBar->setMarkEnabled(visible);
}

void CartoonStandRoom::applyStatus(int status)
{
    // Status 2 is the one that uncovers the video; 0, 1, 3 and 4 show a picture in its place, and
    // other values change nothing.
    switch (status) {
    case 0:
        showStatusFrame(QStringLiteral("imageDir:/cartoonStandRoom/cartoonStandLivingNotStarted.png"),
                        QLatin1String(kGradient));
        break;
    case 1:
        showStatusFrame(QStringLiteral("imageDir:/common/livingAlready.png"), QLatin1String(kGradient));
        break;
    case 2:
        if (m_coursewarePlayer)
            m_coursewarePlayer->show();
        m_teacherTile->show();
        m_statusFrame->hide();
        break;
    case 3:
        showStatusFrame(QStringLiteral("imageDir:/cartoonStandRoom/cartoonStandLivingFinish.png"),
                        QLatin1String(kFinishedBackground));
        break;
    case 4:
        showStatusFrame(QStringLiteral("imageDir:/common/livingNetError.png"), QLatin1String(kGradient));
        break;
    default:
        break;
    }
}

void CartoonStandRoom::delayedStep()
{
    // The status pictures of this layout show at once.
}

void CartoonStandRoom::showStatusFrame(const QString &image, const QString &background)
{
    // The three texts go in by number in a single pass: image, background, radius. A percent sign
    // inside the image path is therefore not taken for another placeholder.
    m_statusFrame->setStyleSheet(
        QStringLiteral("QWidget#m_videoStandFrame{background-image: url(%1);background-repeat:no-repeat;"
                       "border-radius:%3;background-position:center center;background-color: %2;}")
            .arg(image, background, QString::number(kRadius)));
    m_statusFrame->show();
    m_teacherTile->hide();
    // The recorded view is hidden by its own call and not just through the tile; status 2 shows it
    // again in the same way.
    if (m_coursewarePlayer)
        m_coursewarePlayer->hide();
}

// Gives the area, container, tile and recorded view one common size, so that they cover each other
// exactly, then renews the mask, which does not follow a resize. The chat list gets the lower half
// of the room at most: 333 pixels for a video 666 high.
void CartoonStandRoom::sizeVideo(int vw, int vh)
{
    m_videoArea->setFixedSize(vw, vh);
    m_videoContainer->setFixedSize(vw, vh);
    m_teacherTile->setFixedSize(vw, vh);
    m_bottomBar->setFixedSize(vw, 60);
    if (m_coursewarePlayer) {
        m_coursewarePlayer->setFixedSize(vw, vh);
        setRoundMask(m_coursewarePlayer, kRadius, true);
    }
    m_chatList->setFixedHeight(vh / 2);
}

// Places everything for the normal view. Without a group, 1220 x 718 leaves 1184 x 674, which
// becomes a video of 1184 x 666 at (18, 26).
void CartoonStandRoom::layoutColumn(int w, int h)
{
    int vw = w - 36;
    int vh = h - 44;
    // A group class keeps its strip, banner and score bar below the
    // window's title band; the score bar's row lies above the video.
    const int band = m_titleBand;
    // Uses the taller of banner and score bar, whichever is showing, so the video does not jump
    // when one replaces the other.
    const int boardRow = qMax(m_pkBanner->height(), m_pkScoreBar->height()) + BoardGap;
    if (m_groupRoom) {
        // Comes first because the strip's new width is subtracted from the video's on the next
        // line.
        m_groupList->resizeTiles(w, h - band);
        vw = w - m_groupList->width() - 58;
        vh = h - band - boardRow - 18;
    }
    fit16by9(vw, vh);
    sizeVideo(vw, vh);

    if (m_groupRoom) {
        const int listWidth = m_groupList->width();
        m_groupList->move(w - listWidth - 18, band);
        // Centres the video in the space left of the strip. With a window 1220 wide, a strip of
        // 176 and enough height, the video is 986 wide and x is 22 / 2 + 18 = 29, so it ends at
        // 1015, before the strip at 1026.
        const int x = (w - listWidth - 18 - vw - 18) / 2 + 18;
        // The video ends where the strip's tiles end; a window too narrow
        // for the height leaves its spare height above the board, below the
        // title band, not as a band under the video.
        const int y = h - 18 - vh;
        m_videoArea->move(x, y);
        const int boardTop = y - boardRow;
        // Centred in the row without its gap, so a banner lower than the score bar sits at the
        // bar's middle height.
        m_pkBanner->move(x + (vw - m_pkBanner->width()) / 2,
                         boardTop + (boardRow - BoardGap - m_pkBanner->height()) / 2);
        // Three fifths of the video's width, raised to the minimum where that is too little, but
        // never wider than the video itself.
        m_pkScoreBar->setFixedWidth(qMin(vw, qMax(int(vw * 0.6), MinScoreBarWidth)));
        m_pkScoreBar->move(x + (vw - m_pkScoreBar->width()) / 2, boardTop);
    } else {
        m_videoArea->move((w - vw) / 2, (h - vh) / 2);
    }
    // The bar is a child of the room and not of the video area, so it has to be moved by hand to
    // cover the video's last 60 pixels.
    m_bottomBar->move(m_videoArea->x(), m_videoArea->y() + vh - 60);
    videoSizeChanged();
}

QRect CartoonStandRoom::layoutRow(int w, int h)
{
    int vw = w;
    int vh = h - 24;
    const int band = m_titleBand;
    if (m_groupRoom) {
        // The strip is sized first, since its height decides how much is left for the video.
        m_groupList->resizeTiles(w - 36, h - band);
        vh = h - band - m_groupList->height() - 32;
        vw = (vh * 16) / 9;
    }
    // Keeps at least 340 pixels beside the video for the panel and the gaps. At a width of 1220
    // the video is cut to 880 x 495.
    if (vw > w - 340) {
        vw = w - 340;
        vh = (vw * 9) / 16;
    }
    sizeVideo(vw, vh);

    const int listHeight = m_groupList->height();
    m_groupList->move((w - m_groupList->width()) / 2, band + 12);
    // The 48 are three gaps of 16: left of the video, between video and panel, and right of the
    // panel. With a width of 1220 and a video of 880 the panel gets 292, the video starts at 16
    // and the panel at 912, ending at 1204. On wide windows the panel stops at 608 and the pair is
    // centred.
    const int pw = qMin(w - vw - 48, 608);
    // Half of the height left over goes between the strip and the video, the rest below it.
    const int y = (h - band - listHeight - vh - 12) / 2 + m_groupList->y() + listHeight;
    m_videoArea->move((w - pw - vw - 48) / 2 + 16, y);
    m_bottomBar->move(m_videoArea->x(), m_videoArea->y() + vh - 60);
    m_handsUpPanel->setFixedSize(pw, vh);
    m_handsUpPanel->move(m_videoArea->x() + vw + 16, m_videoArea->y());
    m_pkBanner->hide();
    m_pkScoreBar->hide();
    videoSizeChanged();
    // The video already stands at its new place; setSpeakMode and resizeEvent use the rectangle as
    // the end of the slide.
    return m_videoArea->geometry();
}

void CartoonStandRoom::setTitleBand(int band)
{
    if (m_titleBand == band)
        return;
    m_titleBand = band;
    // The band shifts strip and video in both arrangements, so the one in use is laid out again.
    if (m_speakMode == 1)
        layoutRow(width(), height());
    else
        layoutColumn(width(), height());
}

void CartoonStandRoom::showPkWidgets()
{
    if (!m_groupRoom)
        return;
    // Exactly one of score bar and banner shows, chosen by whether a PK is running.
    m_pkScoreBar->setVisible(m_pkRunning != 0);
    m_pkBanner->setVisible(m_pkRunning == 0);
    m_groupList->show();
}

void CartoonStandRoom::backToColumn()
{
    layoutColumn(width(), height());
    showPkWidgets();
    m_handsUpPanel->hide();
    update();
}

void CartoonStandRoom::setSpeakMode(int mode, bool animate)
{
    // The strip is turned before any layout call, because both layouts measure it.
    m_groupList->setHorizontal(mode == 1);
    if (mode == 1) {
        m_pkBanner->hide();
        m_pkScoreBar->hide();
        if (animate) {
            // Strip and panel stay out of sight during the slide; slotAnimationFinished brings
            // them back.
            m_groupList->hide();
            m_handsUpPanel->hide();
            // Stopping by hand does not emit finished, so an interrupted slide does not open the
            // panel early.
            m_slideAnimation->stop();
            // Must be read before layoutRow, which moves the video to its end position at once;
            // starting the animation then puts it back to the beginning.
            const QRect from = m_videoArea->geometry();
            const QRect to = layoutRow(width(), height());
            m_slideAnimation->setStartValue(from);
            m_slideAnimation->setEndValue(to);
            m_slideAnimation->start();
        } else {
            layoutRow(width(), height());
            m_handsUpPanel->setHandsUpEnabled(true, false, m_handsUp ? 1 : 0, m_localUser);
            m_groupList->show();
            m_handsUpPanel->showPanel(false);
        }
    } else {
        // A slide still under way would carry the video back into the row
        // and open the panel when it ends.
        m_slideAnimation->stop();
        backToColumn();
    }
    // Later resizes, title band changes and PK calls go by this value to pick the layout and to
    // keep PK widgets hidden.
    m_speakMode = mode;
}

void CartoonStandRoom::slotAnimationFinished()
{
    // Reaches the same state as the branch without animation in setSpeakMode, except that the
    // panel opens with its own animation.
    m_groupList->show();
    m_handsUpPanel->setHandsUpEnabled(true, false, m_handsUp ? 1 : 0, m_localUser);
    m_handsUpPanel->showPanel(true);
}

void CartoonStandRoom::onHandsUp(bool show, bool handsUp, bool animate)
{
    if (!m_groupRoom)
        return;
    // Stored before setSpeakMode, which passes it on to the panel, at once or after the slide.
    m_handsUp = handsUp;
    m_reopenPending = false;
    if (show) {
        // The panel cannot open while its curtain is closing, so the wish is noted and carried out
        // when the curtain ends. A later call with show false cancels it again.
        if (m_closing)
            m_reopenPending = true;
        else
            setSpeakMode(1, animate);
    } else {
        // During the curtain nothing is switched here, since its end restores the column anyway.
        if (!m_closing)
            setSpeakMode(0);
        m_handsUp = false;
    }
}

void CartoonStandRoom::onSpeakingChanged(bool isStart, VideoUser *speaker, bool speakerChosen, bool endedByTutor)
{
    if (!m_groupRoom)
        return;
    if (speaker)
        speaker->setSpeaking(isStart);
    // A new speaker overrides a closing still under way; when speaking has ended, the flag is set
    // again below.
    m_closing = false;
    if (isStart) {
        if (speakerChosen) {
            m_groupList->hideHandups();
            m_handsUpPanel->setHandsUpEnabled(false, true, 0, speaker);
        } else {
            m_handsUpPanel->updateHandsUpTip(QString());
        }
        return;
    }
    // The panel now plays its closing curtain; its end brings the column back.
    m_closing = true;
    if (endedByTutor)
        m_handsUpPanel->speakEndedByTutor();
    // No speaker is passed, as the speaking is over. The column is not restored here, because that
    // would hide the panel before its curtain has played.
    m_handsUpPanel->setHandsUpEnabled(true, true, 0, nullptr);
    m_handsUp = false;
}

void CartoonStandRoom::slotSpeakWidgetAnimationFinished()
{
    m_groupList->setHorizontal(false);
    // Nothing of the last lesson's PK shows in the next.
    m_pkFinishTimer.stop();
    m_pkScoreBar->resetScore();
    // Cleared before backToColumn, so the column returns with the banner and not the score bar.
    m_pkRunning = 0;
    backToColumn();
    m_speakMode = 0;
    // The closing ends before a pending hands-up is served. m_handsUp still holds the value of the
    // call that was put off, while its animate choice is not kept: the panel always slides in
    // here.
    m_closing = false;
    if (m_reopenPending) {
        // One hands-up that came during the curtain opens the panel once.
        m_reopenPending = false;
        setSpeakMode(1, true);
    }
}

void CartoonStandRoom::setPkData(const QVariantMap &data)
{
    if (!m_groupRoom)
        return;
    // The status lies one level down, inside "pkData"; any value but 0 counts as a running PK.
    m_pkRunning = classroom::countOf(
        QJsonValue::fromVariant(data.value(QStringLiteral("pkData")).toMap().value(QStringLiteral("status"))));
    m_pkBanner->setPkData(data);
    m_pkScoreBar->setPkData(data);
    // Both are hidden first and one is shown only outside speaking. During speaking the data is
    // stored in the widgets, and m_pkRunning lets showPkWidgets choose later.
    m_pkBanner->hide();
    m_pkScoreBar->hide();
    if (m_speakMode != 1) {
        m_pkScoreBar->setVisible(m_pkRunning != 0);
        m_pkBanner->setVisible(m_pkRunning == 0);
    }
}

void CartoonStandRoom::updatePkScore(const QVariantMap &reply)
{
    if (!m_groupRoom)
        return;
    // A successful reply changes the numbers in both widgets and leaves their visibility alone, so
    // it is harmless to the layout during speaking.
    if (reply.value(QStringLiteral("success")).toBool()) {
        const QVariantMap data = reply.value(QStringLiteral("data")).toMap();
        m_pkBanner->updateScore(data);
        m_pkScoreBar->updateScore(data);
        return;
    }
    m_pkScoreBar->hide();
    if (m_speakMode != 1)
        m_pkBanner->show();
}

void CartoonStandRoom::startPk()
{
    if (!m_groupRoom)
        return;
    m_pkScoreBar->resetScore();
    // Set even while speaking keeps the bar hidden, so that a return to the column through
    // setSpeakMode finds the PK running and shows the score bar.
    m_pkRunning = 1;
    if (m_speakMode != 1)
        m_pkScoreBar->show();
    m_pkBanner->hide();
}

void CartoonStandRoom::addPkScore(const QVariantMap &score)
{
    if (!m_groupRoom)
        return;
    // A score arriving at a hidden bar shows that a PK is on, even if no startPk came before.
    // isHidden tells whether the bar itself was hidden, regardless of whether its parents are on
    // screen.
    if (m_pkScoreBar->isHidden())
        m_pkRunning = 1;
    m_pkScoreBar->addScore(score);
    // While speaking, the score is added but the bar stays hidden.
    if (m_pkScoreBar->isHidden() && m_speakMode != 1) {
        m_pkScoreBar->show();
        m_pkBanner->hide();
    }
}

void CartoonStandRoom::onSinglePkFinished()
{
    if (!m_groupRoom)
        return;
    m_pkRunning = 0;
    // Hidden before the reset, so the final score does not visibly fall back on the board.
    m_pkScoreBar->hide();
    m_pkScoreBar->resetScore();
    if (m_speakMode != 1)
        m_pkBanner->show();
}

void CartoonStandRoom::slotSaveMarkImage(const QString &path)
{
    if (m_teacherTile)
        m_teacherTile->saveImage(path);
}

void CartoonStandRoom::slotShowToast(const QString &text)
{
    AToastWidget::showOver(this, text);
}

void CartoonStandRoom::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    if (m_speakMode == 1) {
        // Lays out the row for the new size at once; a slide still running also gets the new end,
        // or it would stop at the place meant for the old size.
        const QRect to = layoutRow(size.width(), size.height());
        if (m_slideAnimation->state() == QAbstractAnimation::Running)
            m_slideAnimation->setEndValue(to);
    } else {
        layoutColumn(size.width(), size.height());
    }
    LiveRoomLayout::resizeEvent(event);
}
