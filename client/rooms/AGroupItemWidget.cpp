/*
 * Shows one group member and turns the member's signals into what the tile displays. Full-size
 * layers lie over each other: status text, video or logo, a transparent layer for name and badges,
 * and a dark mask with buttons. setVideoUser connects a VideoUser to the slots, then calls some of
 * them itself to show the current state; showEmpty clears the tile. A press opens the mask and
 * slotBtnClicked acts on the chosen button. A report runs through httpCheckReportStudent,
 * slotAnswered, httpGetReportType and slotAnswered again. m_user turns null when the member is
 * deleted, so code that reads it after binding tests it first.
 */
#include "rooms/AGroupItemWidget.h"

#include "chat/ChatResources.h"
#include "lesson/ClassroomDot.h"
#include "lesson/ClassroomValues.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"

#include "widgets/AToastWidget.h"
#include <common/AppPropertyKeys.h>
#include <common/DisplayText.h>
#include "group/GroupReportRequests.h"
#include "group/GroupRoomPictures.h"
#include "group/LikeAnimation.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>

using classroom::prop;

namespace {

// Longest name shown whole; setVideoUser cuts a longer one to this many characters and adds "...".
// The name label is measured for nine wide characters, which leaves room for the dots.
const int kNameChars = 8;
const int kAudioWidth = 26;
const int kAudioHeight = 32;
const int kMargin = 4;
const int kButtonHeight = 21;

// setAudioImage puts a bare picture file name in place of %1.
const char *const kAudioStyle = "QLabel#m_audioLabel{background:transparent;border-image:url(imageDir:/groupRoom/%1)}";
// These four texts are also the state of the buttons: slotBtnClicked compares the current label
// with them to learn whether the video is on. Any code that changes a label must use these
// constants, or a click will be taken the wrong way round.
const char *const kCameraOn = "关闭摄像头";
const char *const kCameraOff = "开启摄像头";
const char *const kWatch = "看ta";
const char *const kUnwatch = "不看ta";

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Qt does not pass mouse tracking on to children, so it is switched on for each widget that covers
// the tile; otherwise moves without a pressed button would not be reported over that widget.
QWidget *tracked(QWidget *widget)
{
    widget->setMouseTracking(true);
    return widget;
}

// The object name matters beyond the style sheet: slotBtnClicked tells the buttons apart by it.
QPushButton *maskButton(const char *name, const char *label, QWidget *parent)
{
    auto *button = new QPushButton(text(label), parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

AGroupItemWidget::AGroupItemWidget(QWidget *parent)
    : QWidget(parent)
    , m_clock(&QDateTime::currentMSecsSinceEpoch)
{
    connect(&m_http, &KWORequestsUnderWay::answered, this, &AGroupItemWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &AGroupItemWidget::slotFailed);
    kwochat::ensureChatPictures();
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_audioTimer = new QTimer(this);
    // One picture per tick: the four microphone pictures take 4 x 200 = 800 ms for a full round.
    m_audioTimer->setInterval(200);
    connect(m_audioTimer, &QTimer::timeout, this, &AGroupItemWidget::slotAudioTimerOut);
    m_reportTimer = new QTimer(this);
    // A repeating timer that works as a single shot, because its time-out calls hideMask, which
    // stops it.
    m_reportTimer->setInterval(3000);
    connect(m_reportTimer, &QTimer::timeout, this, &AGroupItemWidget::slotReportTimerOut);

    // Must come before buildTree, which reads width() and height() to size the video and the logo
    // frame.
    setFixedSize(174, 132);
    setObjectName(QStringLiteral("AGroupItemWidget"));
    setStyleSheet(QStringLiteral("QWidget#AGroupItemWidget{background:transparent;border-radius:9px;}"));
    setFocusPolicy(Qt::NoFocus);
    buildTree();
}

AGroupItemWidget::~AGroupItemWidget() = default;

// Creates the layers from bottom to top. Siblings made later lie above earlier ones, so the order
// status, video, layout, mask is what keeps the name and badges over the picture and the mask over
// everything. Changing the order of creation changes what covers what.
void AGroupItemWidget::buildTree()
{
    const int w = width();
    const int h = height();

    m_statusBackWidget = tracked(new QWidget(this));
    m_statusBackWidget->setObjectName(QStringLiteral("m_statusBackWidget"));
    m_statusBackWidget->setAttribute(Qt::WA_StyledBackground);
    m_statusBackWidget->setStyleSheet(
        QStringLiteral("QWidget#m_statusBackWidget{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,"
                       "stop:0 rgba(255, 255, 255, 0.3),stop:1 rgba(255, 255, 255, 0.05));border-radius: 8px;}"));
    m_statusLabel = new QLabel(text("待加入"), m_statusBackWidget);
    m_statusLabel->setObjectName(QStringLiteral("m_statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setMouseTracking(true);
    m_statusLabel->setFixedSize(66, 30);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setStyleSheet(
        QStringLiteral("QLabel#m_statusLabel{background:transparent;font-size:22px;color:#ffffff;}"));

    m_mainVideoWidget = tracked(new QWidget(this));
    m_mainVideoWidget->setObjectName(QStringLiteral("m_mainVideoWidget"));
    m_mainVideoWidget->setStyleSheet(QStringLiteral("QWidget#m_mainVideoWidget{background:transparent;}"));
    m_mainVideoWidget->hide();
    // The video tile and the logo frame share one row, each at the full tile size. setVideoShown
    // keeps one of them hidden, and a hidden widget takes no room in a layout, so the other fills
    // the tile.
    auto *grid = new QGridLayout(m_mainVideoWidget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *videoRow = new QHBoxLayout;
    videoRow->setSpacing(0);
    grid->addLayout(videoRow, 0, 0);

    m_videoTile = new KWOOpenGLWidget(m_mainVideoWidget);
    m_videoTile->setMouseTracking(true);
    m_videoTile->setFixedSize(w, h);
    m_videoTile->setRadius(8, true);
    m_videoTile->setDefaultFrameStyle(QString(), QString(), true);
    m_videoTile->hide();
    videoRow->addWidget(m_videoTile);

    m_videoFrame = tracked(new QWidget(m_mainVideoWidget));
    m_videoFrame->setObjectName(QStringLiteral("m_videoFrame"));
    m_videoFrame->setAttribute(Qt::WA_StyledBackground);
    m_videoFrame->setFixedSize(w, h);
    m_videoFrame->setStyleSheet(
        QStringLiteral("QWidget#m_videoFrame{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,"
                       "stop:0 rgba(255, 255, 255, 0.3),stop:1 rgba(255, 255, 255, 0.05));border-radius: 8px;}"));
    videoRow->addWidget(m_videoFrame);
    auto *logo = new QLabel(m_videoFrame);
    logo->setObjectName(QStringLiteral("logoLabel"));
    logo->setMouseTracking(true);
    logo->setFixedSize(102, 60);
    logo->setStyleSheet(QStringLiteral("QLabel#logoLabel{border-image:url(imageDir:/groupRoom/groupBackground.png)}"));
    auto *logoRow = new QHBoxLayout;
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->setSpacing(0);
    logoRow->addStretch();
    logoRow->addWidget(logo);
    logoRow->addStretch();
    auto *logoColumn = new QVBoxLayout(m_videoFrame);
    logoColumn->setContentsMargins(0, 0, 0, 0);
    logoColumn->setSpacing(0);
    logoColumn->addStretch();
    logoColumn->addLayout(logoRow);
    logoColumn->addStretch();

    m_layoutWidget = tracked(new QWidget(this));
    m_layoutWidget->setObjectName(QStringLiteral("m_layoutWidget"));
    m_layoutWidget->setStyleSheet(QStringLiteral("QWidget#m_layoutWidget{background:transparent;}"));

    m_nameLabel = new QLabel(m_layoutWidget);
    m_nameLabel->setObjectName(QStringLiteral("m_nameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setMouseTracking(true);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameLabel->setStyleSheet(
        QStringLiteral("QLabel#m_nameLabel{background:transparent;font-size:18px;color:#FFFFFF}"));
    // The pixel size is set on the font as well as in the style sheet, so that QFontMetrics
    // measures at 18 pixels. Nine wide characters then come to about 9 x 18 = 162 pixels, which
    // fits the 174 pixel tile.
    QFont nameFont = m_nameLabel->font();
    nameFont.setPixelSize(18);
    m_nameLabel->setFont(nameFont);
    m_nameLabel->setFixedHeight(22);
    m_nameLabel->setFixedWidth(QFontMetrics(nameFont).horizontalAdvance(text("一二三四五六七八九")));

    m_audioLabel = new QLabel(m_layoutWidget);
    m_audioLabel->setObjectName(QStringLiteral("m_audioLabel"));
    m_audioLabel->setMouseTracking(true);
    m_audioLabel->setFixedSize(kAudioWidth, kAudioHeight);
    m_audioLabel->setScaledContents(true);
    setAudioImage(QStringLiteral("microphoneClose.png"));
    m_audioLabel->hide();

    m_likeAnimation = new LikeAnimation(m_layoutWidget);
    m_likeAnimation->setObjectName(QStringLiteral("likeAnimation"));
    m_likeAnimation->setMouseTracking(true);
    m_likeAnimation->hide();

    m_handupLabel = new QLabel(m_layoutWidget);
    m_handupLabel->setObjectName(QStringLiteral("m_handupLabel"));
    m_handupLabel->setMouseTracking(true);
    m_handupLabel->setFixedSize(24, 24);
    m_handupLabel->setStyleSheet(QStringLiteral(
        "QLabel#m_handupLabel{background:transparent;border-image:url(imageDir:/groupRoom/handupLabel.png)}"));
    m_handupLabel->hide();

    m_comboLabel = new QLabel(m_layoutWidget);
    m_comboLabel->setObjectName(QStringLiteral("m_comboLabel"));
    m_comboLabel->setMouseTracking(true);
    m_comboLabel->setFixedSize(62, 40);
    m_comboLabel->setStyleSheet(
        QStringLiteral("QLabel#m_comboLabel{background:transparent;border-image:url(imageDir:/combo/combo2.png)}"));
    m_comboLabel->hide();

    // Created after the other layers; resizeEvent takes a non-null m_maskWidget as the sign that
    // the layers exist.
    m_maskWidget = tracked(new QWidget(this));
    m_maskWidget->setObjectName(QStringLiteral("m_maskWidget"));
    m_maskWidget->setAttribute(Qt::WA_StyledBackground);
    m_maskWidget->setStyleSheet(
        QStringLiteral("QWidget#m_maskWidget{background-color:rgba(0,0,0,204);border-radius:9px;}"));
    m_maskWidget->hide();
    m_cameraBtn = maskButton("m_cameraBtn", kCameraOff, m_maskWidget);
    m_cameraBtn->setFixedSize(90, 25);
    m_cameraBtn->setStyleSheet(
        QStringLiteral("QPushButton#m_cameraBtn{background:transparent;font-size:18px;color:#FFFFFF;border:none;}"));
    m_reportBtn = maskButton("m_reportBtn", "举报", m_maskWidget);
    m_reportBtn->setStyleSheet(
        QStringLiteral("QPushButton#m_reportBtn{background:transparent;font-size:18px;color:#FFFFFF;border-left:none;"
                       "border-top:none;border-bottom:none;border-right:1px solid #FFFFFF;}"));
    m_lookBtn = maskButton("m_lookBtn", kWatch, m_maskWidget);
    m_lookBtn->setStyleSheet(
        QStringLiteral("QPushButton#m_lookBtn{background:transparent;text-align:left;padding-left:25px;font-size:18px;"
                       "color:#FFFFFF;border:none;}"));
    // One slot serves all three buttons and finds out by sender() which was clicked.
    for (QPushButton *button : {m_cameraBtn, m_reportBtn, m_lookBtn})
        connect(button, &QPushButton::clicked, this, &AGroupItemWidget::slotBtnClicked);

    // Placed by resizeEvent, which also runs for the size set above.
    QResizeEvent placed(size(), size());
    // Qt holds back the resize event of a widget that is not yet shown, so this direct call gives
    // the children their places before the first show.
    resizeEvent(&placed);
}

void AGroupItemWidget::setClock(std::function<qint64()> clock)
{
    // An empty function falls back to the system clock, since calling an empty std::function would
    // throw when the tile is bound or the camera is switched off.
    m_clock = clock ? std::move(clock) : std::function<qint64()>(&QDateTime::currentMSecsSinceEpoch);
}

// Dropping the connections to the old member comes first: the old member can then no longer change
// the tile, and binding the same member twice does not make each slot run twice.
void AGroupItemWidget::setVideoUser(VideoUser *user)
{
    if (m_user)
        disconnect(m_user, nullptr, this, nullptr);
    if (!user) {
        m_user = nullptr;
        showEmpty();
        return;
    }

    connect(user, &VideoUser::signalUserStateChanged, this, &AGroupItemWidget::slotUserStateChanged);
    connect(user, &VideoUser::signalAudioStateChanged, this, &AGroupItemWidget::slotAudioStateChanged);
    connect(user, &VideoUser::signalVideoStateChanged, this, &AGroupItemWidget::slotVideoStateChanged);
    connect(user, &VideoUser::signalSpeakingStateChanged, this, &AGroupItemWidget::slotSpeakingStateChanged);
    connect(user, &VideoUser::signalPlayLikeAnimation, this, &AGroupItemWidget::slotOnReceiveUserLike);
    connect(user, &VideoUser::signalStudentHanup, this, &AGroupItemWidget::slotStudentHandup);
    connect(user, &VideoUser::signalTutorVideoState, this, &AGroupItemWidget::slotTutorVideoStateChanged);
    connect(user, &VideoUser::signalComboChanged, this, &AGroupItemWidget::slotComboChanged);
    // The controller deletes its members when it leaves a lesson; a tile
    // that still shows one goes back to waiting.
    connect(user, &QObject::destroyed, this, &AGroupItemWidget::showEmpty);

    // The own tile gets the camera switch, a teammate's tile the name, the watch and the report
    // button. The buttons are children of the mask, so making them visible here shows nothing
    // until the mask opens.
    const bool local = user->isLocal();
    m_nameLabel->setVisible(!local);
    m_lookBtn->setVisible(!local);
    m_reportBtn->setVisible(!local);
    // For the own member updateAudioIcon returns without touching the icon, so this line is what
    // keeps it hidden there.
    m_audioLabel->setVisible(!local);
    m_cameraBtn->setVisible(local);

    if (local) {
        emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_104"), classroomDotValue());
        // Start of the CameraTime that slotBtnClicked reports: bound at 10000 and switched off at
        // 15000 gives 5000 milliseconds.
        m_bindTime = m_clock();
    } else {
        const QString name = user->getInfo().value(QStringLiteral("studentName")).toVariant().toString();
        // With a limit of 8, a name of ten characters shows its first eight and "...", while one
        // of eight stays as it is. The tool tip is made from the full name in both cases.
        bool cut = false;
        const QString shown = kwo::DisplayText::firstCharacters(name, kNameChars, &cut);
        m_nameLabel->setText(cut ? shown + QStringLiteral("...") : name);
        m_nameLabel->setToolTip(kwo::DisplayText::toolTip(name));
    }

    // Must be set before the calls below, because slotUserStateChanged and setVideoShown work on
    // m_user and not on the parameter.
    m_user = user;
    slotUserStateChanged(user->isOnline());
    setVideoShown(user->isEnableVideo());
    // Asked only for a member who is online; for the others slotUserStateChanged(false) has just
    // hidden the badge.
    if (user->isOnline())
        slotComboChanged(user->getCombo());
}

VideoUser *AGroupItemWidget::videoUser() const
{
    return m_user;
}

// Also runs on QObject::destroyed, when the VideoUser part of the member is already gone, so
// nothing here may call the member. It touches only the tile's own widgets and can be repeated
// without harm.
void AGroupItemWidget::showEmpty()
{
    m_user = nullptr;
    m_nameLabel->clear();
    m_nameLabel->setToolTip(QString());
    m_statusLabel->setText(text("待加入"));
    m_videoTile->setVideoUser(nullptr);
    m_mainVideoWidget->hide();
    m_statusBackWidget->show();
    hideMask();
    m_audioTimer->stop();
    m_comboLabel->hide();
    // Nothing of the member who was here stays on the waiting tile.
    m_audioLabel->hide();
    m_handupLabel->hide();
}

// Stopping the timer together with hiding keeps an old countdown from closing a mask that is
// opened later.
void AGroupItemWidget::hideMask()
{
    m_maskWidget->hide();
    m_reportTimer->stop();
}

void AGroupItemWidget::setHandupVisible(bool visible)
{
    m_handupLabel->setVisible(visible);
}

// Does nothing on a teammate's or an empty tile, so AGroupListWidget can call it for every tile
// without asking whose it is.
void AGroupItemWidget::refreshLocalVideo()
{
    if (!m_user || !m_user->isLocal())
        return;
    setVideoShown(m_user->isEnableVideo() && m_user->isWatchVideo());
}

// Swaps video and logo and sets both button texts, although only one of those buttons is in use on
// a given tile. When the video goes, the OpenGL tile is also given a null member and so no longer
// holds on to the one shown before. The texts set here are what the next click reads as the
// current state.
void AGroupItemWidget::setVideoShown(bool shown)
{
    if (shown) {
        m_videoTile->setVideoUser(m_user);
        m_videoFrame->hide();
        m_videoTile->show();
    } else {
        m_videoTile->setVideoUser(nullptr);
        m_videoTile->hide();
        m_videoFrame->show();
    }
    m_cameraBtn->setText(text(shown ? kCameraOn : kCameraOff));
    m_lookBtn->setText(text(shown ? kUnwatch : kWatch));
}

// Picks one of three views: "发言中" for a member who is online and speaking, the video layer for one
// who is only online, and "已离场" for one who is offline. Status and video layer are switched
// together, so exactly one of them is left unhidden.
void AGroupItemWidget::slotUserStateChanged(bool isOnline)
{
    if (isOnline && m_user && m_user->isSpeaking()) {
        m_statusLabel->setText(text("发言中"));
        m_statusBackWidget->show();
        m_mainVideoWidget->hide();
        return;
    }
    if (isOnline) {
        m_statusBackWidget->hide();
        m_mainVideoWidget->show();
    } else {
        m_mainVideoWidget->hide();
        m_statusLabel->setText(text("已离场"));
        m_statusBackWidget->show();
        m_comboLabel->hide();
    }
    updateAudioIcon();
}

// Replaces the label's whole style sheet. For example, microphone2.png becomes
// imageDir:/groupRoom/microphone2.png.
void AGroupItemWidget::setAudioImage(const QString &image)
{
    m_audioLabel->setStyleSheet(QString::fromLatin1(kAudioStyle).arg(image));
}

// Works out the icon from the member's current state instead of a signal's argument, so any slot
// may call it. A teammate who is offline or has no local audio stream gets no icon, one with audio
// enabled gets the moving microphone, and the rest get the closed one.
void AGroupItemWidget::updateAudioIcon()
{
    if (!m_user || m_user->isLocal()) {
        if (!m_user)
            m_audioLabel->hide();
        return;
    }
    if (!m_user->isOnline() || !m_user->isLocalAudioStreamOn()) {
        m_audioTimer->stop();
        m_audioLabel->hide();
        return;
    }
    if (m_user->isEnableAudio()) {
        m_audioTimer->start();
        setAudioImage(QStringLiteral("microphone0.png"));
        m_audioLabel->show();
        // Picture 0 is already on the label, so the first tick goes on with picture 1.
        m_audioFrame = 1;
        return;
    }
    setAudioImage(QStringLiteral("microphoneClose.png"));
    m_audioLabel->show();
    // The animation must stop here, or its next tick would paint over the closed microphone.
    m_audioTimer->stop();
    m_audioFrame = 0;
}

void AGroupItemWidget::slotAudioTimerOut()
{
    // There are pictures for frames 0 to 3 only, so a number outside that range would name no
    // picture.
    if (m_audioFrame < 0 || m_audioFrame > 3)
        return;
    setAudioImage(QStringLiteral("microphone%1.png").arg(m_audioFrame));
    // Starting from 1 the pictures run 1, 2, 3, 0, 1 and so on.
    m_audioFrame = m_audioFrame == 3 ? 0 : m_audioFrame + 1;
}

// A teammate's change only refreshes the icon. The own tile has no icon, so the student is told by
// a toast, with bTeacher choosing between the teacher's wording and that of the 学习师. Nothing
// happens when RoomType is not 1 or the member is offline.
void AGroupItemWidget::slotAudioStateChanged(bool enableAudio, bool bTeacher)
{
    if (classroom::propInt(kwo::appkey::RoomType) != 1 || !m_user || !m_user->isOnline())
        return;
    if (!m_user->isLocal()) {
        updateAudioIcon();
        return;
    }
    if (enableAudio)
        showToast(text(bTeacher ? "老师开启了麦克风，可以发言啦" : "学习师已解禁你的麦克风，请认真听课"));
    else
        showToast(text(bTeacher ? "老师关闭了麦克风，发言结束啦" : "你已被学习师禁言，请不要说与课堂无关的话"));
}

// Both kinds of tile follow the new state; only the student's own tile explains it with a toast as
// well.
void AGroupItemWidget::slotVideoStateChanged(bool enableVideo)
{
    if (!m_user || !m_user->isOnline())
        return;
    if (m_user->isLocal())
        showToast(text(enableVideo ? "学习师已解禁你的摄像头" : "学习师已关闭你的摄像头，请不要做与课堂无关的事情"));
    setVideoShown(enableVideo);
}

// Only tells the student that the camera may be used again. The picture stays as it is, because
// the student has to press the camera button.
void AGroupItemWidget::slotTutorVideoStateChanged(bool enable)
{
    if (m_user && m_user->isOnline() && enable && m_user->isLocal())
        showToast(text("学习师已解禁你的摄像头，请手动打开自己的摄像头哦"));
}

void AGroupItemWidget::slotSpeakingStateChanged(bool isStart)
{
    if (!m_user || !m_user->isOnline())
        return;
    // The raised hand goes both when speaking starts and when it ends.
    m_handupLabel->hide();
    if (isStart) {
        m_mainVideoWidget->hide();
        m_statusLabel->setText(text("发言中"));
        m_statusBackWidget->show();
    } else {
        m_statusBackWidget->hide();
        m_mainVideoWidget->show();
    }
    updateAudioIcon();
}

void AGroupItemWidget::slotStudentHandup(bool isShow)
{
    // Ignored while the member speaks, so a late signal cannot bring back the hand that
    // slotSpeakingStateChanged has hidden.
    if (m_user && !m_user->isSpeaking())
        m_handupLabel->setVisible(isShow);
}

void AGroupItemWidget::slotOnReceiveUserLike()
{
    m_likeAnimation->play();
}

void AGroupItemWidget::slotComboChanged(int combo)
{
    // The run of right answers the badge shows, for the automation hook.
    m_comboLabel->setProperty("combo", combo);
    // A badge needs a run of at least two; 0 and 1 hide it.
    if (combo < 2) {
        m_comboLabel->hide();
        return;
    }
    // Runs of 2 to 6 have their own picture, and from 7 on they share one: 5 gives combo5.png with
    // width 62, while 9 gives combo666.png with width 69.
    const bool top = combo >= 7;
    m_comboLabel->setStyleSheet(QStringLiteral("QLabel#m_comboLabel{width:%1;height:20;background:transparent;"
                                               "border-image:url(imageDir:/combo/combo%2.png)}")
                                    .arg(top ? 69 : 62)
                                    .arg(top ? 666 : combo));
    m_comboLabel->show();
}

void AGroupItemWidget::mousePressEvent(QMouseEvent *event)
{
    // Tests isHidden and not isVisible, so the answer depends on the tile's own choice of view and
    // not on whether its parents are on screen. With the status text showing, the video layer is
    // hidden and a press opens no mask.
    if (!m_mainVideoWidget->isHidden()) {
        m_maskWidget->show();
        m_maskWidget->raise();
        // Starting a running timer begins its interval again, so another press gives the mask a
        // fresh three seconds.
        m_reportTimer->start();
    }
    QWidget::mousePressEvent(event);
}

void AGroupItemWidget::slotReportTimerOut()
{
    hideMask();
}

// Works from sender(), so a plain call that no signal caused finds an empty name and does nothing.
void AGroupItemWidget::slotBtnClicked(bool checked)
{
    Q_UNUSED(checked)
    const QString name = sender() ? sender()->objectName() : QString();
    if (name == QLatin1String("m_reportBtn")) {
        httpCheckReportStudent();
        return;
    }
    if (name == QLatin1String("m_cameraBtn")) {
        // The label offers the next action: "关闭摄像头" means the camera is on now, so this click is
        // to switch it off.
        const bool on = m_cameraBtn->text() == text(kCameraOn);
        if (on)
            emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_105"),
                           classroomDotValue(QJsonObject{{"CameraTime", double(m_clock() - m_bindTime)}}));
        else
            emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_106"), classroomDotValue());
        const bool open = !on;
        // Three cases. A camera that is not enabled stays as it is and the student gets a toast.
        // When the room has muted video or fast mode is on, the wish goes to setWatchVideo and
        // openVideo is not called. Otherwise openVideo switches it. The last two also change the
        // picture at once.
        if (m_user) {
            if (!m_user->isEnableVideo()) {
                showToast(text("学习师已关闭你的摄像头，请认真听课"));
            } else if (m_user->isVideoMutedByRoom() || m_user->isFastMode()) {
                m_user->setWatchVideo(open);
                setVideoShown(open);
            } else {
                m_user->openVideo(open);
                setVideoShown(open);
            }
        }
        hideMask();
        return;
    }
    if (name == QLatin1String("m_lookBtn")) {
        // As with the camera, the label names the next action: "看ta" means the teammate is not
        // being watched yet. The reported type is 1 for watching and 2 for ceasing to watch.
        const bool watch = m_lookBtn->text() == text(kWatch);
        const QJsonObject value{{"courseId", prop(kwo::appkey::CourseId)},
                                {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                                {"ryid", prop(kwo::appkey::RyId)},
                                {"type", watch ? 1 : 2}};
        emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_93"),
                       QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
        // The first matching case decides, so after class the student reads "已下课" even in fast
        // mode. The picture and the label change only when openVideo is called; the toasts leave
        // both alone.
        if (m_user) {
            if (m_user->isVideoMutedByRoom()) {
                showToast(text("已下课"));
            } else if (m_user->isFastMode()) {
                showToast(text("极速模式下不能打开视频窗哦"));
            } else if (m_user->isEnableVideo()) {
                m_user->openVideo(watch);
                setVideoShown(watch);
            } else {
                showToast(text("队友未打开摄像头"));
            }
        }
        hideMask();
    }
}

void AGroupItemWidget::showToast(const QString &message)
{
    // The cartoon layout that holds the list (or the stack that holds that
    // layout); a tile shown anywhere else toasts over its window.
    QWidget *host = this;
    // Inside the list the three steps lead from the tile to the row or column container, then to
    // AGroupListWidget, then to that widget's parent. With fewer than three ancestors host ends up
    // null and the window is used.
    for (int level = 0; level < 3 && host; ++level)
        host = host->parentWidget();
    AToastWidget::showOver(host ? host : window(), message);
}

// First of the two report requests: it asks whether the member may be reported, and only a
// successful answer makes slotAnswered ask for the report types.
void AGroupItemWidget::httpCheckReportStudent()
{
    if (!m_user)
        return;
    // Kept because the answer comes later, when the tile may show somebody else; slotAnswered
    // compares it with m_user.
    m_reported = m_user;
    const QJsonObject body{
        {"qvzStudentId", prop(kwo::appkey::QvzStudentId)},
        {"courseId", prop(kwo::appkey::CourseId)},
        {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
        {"lessonId", prop(kwo::appkey::LessonId)},
        {"reportQvzStudentId", m_user->getInfo().value(QStringLiteral("qvzStudentId")).toVariant().toString()}};
    // The member's data passes through masked() before it is written to the log.
    qDebug().noquote() << "AGroupItemWidget::httpCheckReportStudent" << classroom::masked(m_user->getInfo());
    groupreport::logRequest("AGroupItemWidget::httpCheckReportStudent", groupreport::kCheckPath, body);
    const int requestId = m_http.post(body, QString::fromLatin1(groupreport::kCheckPath));
    // The id is how slotAnswered recognises the reply and its kind. A negative id is not stored,
    // so the pending state does not wait for it.
    if (requestId >= 0)
        m_reportChecks.insert(requestId);
}

// Second report request, with an empty body: the types asked for do not depend on the member.
void AGroupItemWidget::httpGetReportType()
{
    const QJsonObject body;
    groupreport::logRequest("AGroupItemWidget::httpGetReportType", groupreport::kTypesPath, body);
    const int requestId = m_http.post(body, QString::fromLatin1(groupreport::kTypesPath));
    if (requestId >= 0)
        m_reportTypes.insert(requestId);
}

// QSet::remove is true only for an id still in the set, so one call both tells the kind of request
// and uses the id up. The same answer arriving twice is handled once, and an id in neither set is
// ignored. Error codes of the kick-off kind are passed on for both kinds of request.
void AGroupItemWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(api)
    const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
    if (m_reportTypes.remove(requestId)) {
        groupreport::logReply("AGroupItemWidget::slotAnswered", jsonObj);
        if (groupreport::succeeded(jsonObj)) {
            // Not for a member who took the tile meanwhile.
            if (m_user && m_user == m_reported) {
                // Works on its own copy, so adding reportInfo does not alter the member's data.
                // The null test before it matters: after a deletion m_user and m_reported could
                // both be null and would compare equal.
                QJsonObject info = m_user->getInfo();
                info.insert(QStringLiteral("reportInfo"), jsonObj);
                emit signalShowReportWidget(info);
            }
        } else if (KWORequestsUnderWay::isKickOffCode(errorCode)) {
            emit signalUserKickOff(errorCode);
        }
        return;
    }
    if (m_reportChecks.remove(requestId)) {
        groupreport::logReply("AGroupItemWidget::slotAnswered", jsonObj);
        if (groupreport::succeeded(jsonObj)) {
            // The check has passed; the report window opens only after this second request is
            // answered as well.
            httpGetReportType();
        } else if (KWORequestsUnderWay::isKickOffCode(errorCode)) {
            emit signalUserKickOff(errorCode);
        } else {
            // A refused check shows the server's own message, and nothing if that is empty. A
            // refused type request has no such message.
            const QString failMsg = jsonObj.value(QStringLiteral("failMsg")).toVariant().toString();
            if (!failMsg.isEmpty())
                emit signalShowToast(failMsg);
        }
    }
}

void AGroupItemWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qDebug() << "AGroupItemWidget::slotFailed" << api << why << status;
    // A time-out ends the request for the tile as well: an answer that
    // comes after it opens nothing, and no id is kept for it.
    m_reportChecks.remove(requestId);
    // The kind of request is not looked up; removing an id that a set does not hold has no effect.
    m_reportTypes.remove(requestId);
}

// A QWidget subclass with its own Q_OBJECT does not draw its style sheet background by itself;
// painting PE_Widget through the style does that.
void AGroupItemWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Places all children by hand from the current size. Centred and bottom-aligned items follow the
// tile, so a resize by AGroupListWidget needs no other call.
void AGroupItemWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_maskWidget)
        return;
    const int w = width();
    const int h = height();
    m_statusBackWidget->setGeometry(0, 0, w, h);
    m_mainVideoWidget->setGeometry(0, 0, w, h);
    // The two widgets in the row have fixed sizes and would not grow with m_mainVideoWidget, so
    // they are resized separately.
    m_videoTile->setFixedSize(w, h);
    m_videoFrame->setFixedSize(w, h);
    m_layoutWidget->setGeometry(0, 0, w, h);
    m_maskWidget->setGeometry(0, 0, w, h);

    m_statusLabel->move((w - m_statusLabel->width()) / 2, (h - m_statusLabel->height()) / 2);
    m_nameLabel->move(kMargin, h - m_nameLabel->height() - kMargin);
    // Bottom right corner, shared by microphone and raised hand: for 174 x 132 it is (174 - 26 -
    // 4, 132 - 32 - 4) = (144, 96). The like animation takes the same left edge but sits on the
    // bottom margin by its own height.
    const QPoint audio(w - kAudioWidth - kMargin, h - kAudioHeight - kMargin);
    m_audioLabel->move(audio);
    m_likeAnimation->move(audio.x(), m_layoutWidget->height() - m_likeAnimation->height() - kMargin);
    m_handupLabel->move(audio);
    m_comboLabel->move(2, 0);

    m_cameraBtn->move((w - m_cameraBtn->width()) / 2, (h - m_cameraBtn->height()) / 2);
    // Report takes the left half and watch the right. At width 174 each gets 87 pixels; an odd
    // width such as 175 leaves one pixel free at the right.
    const int half = w / 2;
    const int buttonY = (h - kButtonHeight) / 2;
    m_reportBtn->setGeometry(0, buttonY, half, kButtonHeight);
    m_lookBtn->setGeometry(half, buttonY, half, kButtonHeight);
}
