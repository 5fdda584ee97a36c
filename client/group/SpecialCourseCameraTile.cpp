/*
 * Shows the local member's video or a placeholder, with a microphone icon over it and a control
 * bar that a click brings up. Button clicks and the member's signals end in the same few helpers,
 * which set button looks, icon and page together. State is read from the bound VideoUser when it
 * is needed, and just the pointer to it is kept here. A checked button means that the device is
 * off, so the value passed on to the member is mostly the inverse of the checked state.
 */
#include "group/SpecialCourseCameraTile.h"

#include "group/GroupResources.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNoCamera = QStringLiteral("未检测到摄像头设备");
const QString kNoMicrophone = QStringLiteral("未检测到麦克风设备");
const QString kNotInClass = QStringLiteral("老师还未上课，请耐心等待哦~");

// The picture is the action a press would perform, not the current state: "closeCamera" is shown
// while the camera is on.
QString buttonStyle(const QString &picture)
{
    return QStringLiteral("QPushButton{background-color:transparent;"
                          "border-image:url(imageDir:/interactWidget/specialCourse/%1.png)}")
        .arg(picture);
}

QPushButton *makeButton(const QString &picture, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setChecked(false);
    button->setFixedSize(44, 44);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(picture));
    return button;
}

// Gives a 4:3 picture with the fraction cut off: 400 wide becomes 300 high, 333 becomes 249.
int videoHeight(int width)
{
    return int(width * 0.75);
}

} // namespace

SpecialCourseCameraTile::SpecialCourseCameraTile(const SpecialCourseTileSkin &skin, QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupPictures();
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // The style sheet paints the tile's own background.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(skin.cameraStyle);
    // The tile follows the panel's width both ways: its video container is
    // sized from the tile, so the container must not hold the tile wide.
    setMinimumSize(1, 1);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(HideDelayMs);
    // QTimer repeats by default, so the handler stops it to get a single shot per start.
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        m_hideTimer->stop();
        m_controlBar->hide();
    });

    // Made from the bottom up; the stack lowers each widget added behind
    // the first, so the control bar lies on top and the icon over the video.
    QWidget *container = buildVideoContainer(skin);
    QWidget *overlay = buildMicrophoneOverlay();
    QWidget *bar = buildControlBar(skin);
    // StackAll keeps the layers visible together; the default mode would show just the current one
    // and hide the video behind the bar.
    auto *outer = new QStackedLayout(this);
    outer->setStackingMode(QStackedLayout::StackAll);
    outer->addWidget(bar);
    outer->addWidget(overlay);
    outer->addWidget(container);
}

SpecialCourseCameraTile::~SpecialCourseCameraTile() = default;

// Builds the inner stack. Its order of insertion defines the page numbers used throughout the
// class: 0 is the placeholder, 1 the video.
QWidget *SpecialCourseCameraTile::buildVideoContainer(const SpecialCourseTileSkin &skin)
{
    m_videoContainer = new QWidget(this);
    m_videoContainer->setFixedSize(skin.videoSize);
    m_innerStack = new QStackedLayout(m_videoContainer);
    m_innerStack->setContentsMargins(0, 0, 0, 0);
    m_innerStack->setSpacing(0);

    auto *placeholder = new QWidget;
    placeholder->setAttribute(Qt::WA_StyledBackground, true);
    placeholder->setStyleSheet(skin.placeholderStyle);
    placeholder->setMouseTracking(true);
    auto *column = new QVBoxLayout(placeholder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *picture = new QLabel(placeholder);
    picture->setFixedSize(204, 120);
    picture->setStyleSheet(
        QStringLiteral("QLabel{border-image:url(imageDir:/interactWidget/specialCourse/defaultBackground.png)}"));
    picture->setMouseTracking(true);
    column->addWidget(picture, 0, Qt::AlignCenter);

    auto *videoPage = new QWidget;
    videoPage->setAttribute(Qt::WA_StyledBackground, true);
    videoPage->setStyleSheet(skin.videoPageStyle);
    videoPage->setMouseTracking(true);
    // The surface sits in videoPage without a layout, so nothing resizes it with its parent;
    // resizeEvent() has to give it the same size as the container.
    m_videoSurface = new KWOOpenGLWidget(videoPage);
    m_videoSurface->move(0, 0);
    m_videoSurface->setRadius(skin.videoRadius, true);
    m_videoSurface->setFixedSize(skin.videoSize);
    m_videoSurface->setDefaultFrameStyle(QStringLiteral(":/images/groupBackground.png"), QStringLiteral("transparent"),
                                         true);
    m_videoSurface->setMouseTracking(true);

    // Both pages were created without a parent; adding them to the stack makes them children of
    // the container, which then deletes them.
    m_innerStack->addWidget(placeholder);
    m_innerStack->addWidget(videoPage);
    m_innerStack->setCurrentIndex(0);
    return m_videoContainer;
}

QWidget *SpecialCourseCameraTile::buildControlBar(const SpecialCourseTileSkin &skin)
{
    m_controlBar = new QWidget(this);
    m_controlBar->setAttribute(Qt::WA_StyledBackground, true);
    m_controlBar->setStyleSheet(skin.controlBarStyle);
    auto *row = new QHBoxLayout(m_controlBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(72);
    m_cameraButton = makeButton(QStringLiteral("closeCamera"), m_controlBar);
    m_microphoneButton = makeButton(QStringLiteral("closeMicrophone"), m_controlBar);
    row->addStretch();
    row->addWidget(m_cameraButton);
    row->addWidget(m_microphoneButton);
    row->addStretch();
    connect(m_cameraButton, &QPushButton::clicked, this, &SpecialCourseCameraTile::cameraBtnClicked);
    connect(m_microphoneButton, &QPushButton::clicked, this, &SpecialCourseCameraTile::microphoneBtnClicked);
    return m_controlBar;
}

QWidget *SpecialCourseCameraTile::buildMicrophoneOverlay()
{
    m_microphoneOverlay = new QWidget(this);
    // The leading dot limits the rule to plain QWidget objects, so it does not apply to the QLabel
    // inside.
    m_microphoneOverlay->setStyleSheet(QStringLiteral(".QWidget{background-color:transparent}"));
    auto *column = new QVBoxLayout(m_microphoneOverlay);
    column->setContentsMargins(0, 0, 10, 10);
    column->setSpacing(0);
    m_microphoneIcon = new QLabel(m_microphoneOverlay);
    m_microphoneIcon->setFixedSize(24, 24);
    m_microphoneIcon->setStyleSheet(QStringLiteral(
        "QLabel{border-image:url(imageDir:/interactWidget/specialCourse/microphoneOpened.png)}"
        "QLabel::enabled{border-image:url(imageDir:/interactWidget/specialCourse/microphoneOpened.png)}"
        "QLabel::disabled{border-image:url(imageDir:/interactWidget/specialCourse/microphoneClosed.png)}"));
    // The icon's enabled flag serves as its state: enabled shows the open microphone, disabled the
    // closed one. It starts closed until a member is bound.
    m_microphoneIcon->setEnabled(false);
    column->addWidget(m_microphoneIcon, 0, Qt::AlignRight | Qt::AlignBottom);
    return m_microphoneOverlay;
}

// Sets the checked flag and the picture together so they cannot drift apart. setChecked() does not
// emit clicked, so calling this from a click handler does not start another click.
void SpecialCourseCameraTile::setCameraLook(bool checked)
{
    m_cameraButton->setChecked(checked);
    m_cameraButton->setStyleSheet(buttonStyle(checked ? QStringLiteral("openCamera") : QStringLiteral("closeCamera")));
}

void SpecialCourseCameraTile::setMicrophoneLook(bool checked)
{
    m_microphoneButton->setChecked(checked);
    m_microphoneButton->setStyleSheet(
        buttonStyle(checked ? QStringLiteral("openMicrophone") : QStringLiteral("closeMicrophone")));
}

// Qt has already flipped a checkable button when clicked arrives, so the argument is the new state
// and its inverse the one before. A click that turned false into true is put back to false here.
void SpecialCourseCameraTile::undoClick(QPushButton *button, bool checked)
{
    if (button == m_cameraButton)
        setCameraLook(!checked);
    else
        setMicrophoneLook(!checked);
}

// Requires a bound member, which the callers ensure. With a device and a running class, permission
// to speak decides look, icon and mute alike; otherwise the microphone is shown as off, and it is
// muted where a device exists.
void SpecialCourseCameraTile::applyMicrophoneState(bool micPresent, bool tutorInClass)
{
    if (micPresent && tutorInClass) {
        const bool maySpeak = m_member->isEnableAudio();
        setMicrophoneLook(!maySpeak);
        m_microphoneIcon->setEnabled(maySpeak);
        m_member->muteAudio(!maySpeak);
    } else {
        setMicrophoneLook(true);
        m_microphoneIcon->setEnabled(false);
        if (micPresent)
            m_member->muteAudio(true);
    }
}

void SpecialCourseCameraTile::setVideoUser(VideoUser *member)
{
    if (!m_videoSurface)
        return;
    // Drops the old member's connections first. Without this a replaced member would go on driving
    // the tile, and binding the same member twice would run each slot twice per signal.
    if (m_member)
        disconnect(m_member, nullptr, this, nullptr);
    if (!member) {
        m_videoSurface->setVideoUser(nullptr);
        m_member = nullptr;
        return;
    }
    // Must be set before applyMicrophoneState() below, which works on m_member and not on a
    // parameter. As a QPointer it turns null by itself when the member is destroyed, which is why
    // the slots test it.
    m_member = member;
    connect(member, &VideoUser::signalUserStateChanged, this, &SpecialCourseCameraTile::slotUserStateChanged);
    connect(member, &VideoUser::signalAudioStateChanged, this, &SpecialCourseCameraTile::slotAudioStateChanged);
    connect(member, &VideoUser::signalTutorTakeLessons, this, &SpecialCourseCameraTile::slotTutorTakeLessons);
    m_videoSurface->setVideoUser(member);

    // Button and page follow different conditions: the button looks at the device and the class,
    // the page at whether video is enabled and the class.
    const bool inClass = member->isTutorTakeLessons();
    setCameraLook(!(member->isVideoDeviceEnable() && inClass));
    applyMicrophoneState(member->isMicEnable(), inClass);
    m_innerStack->setCurrentIndex(member->isEnableVideo() && inClass ? 1 : 0);
}

// Selects the page directly, without consulting the member. Page 1 leaves the microphone overlay
// as it was.
void SpecialCourseCameraTile::setVideoPage(int page)
{
    m_innerStack->setCurrentIndex(page);
    if (page == 0)
        m_microphoneOverlay->hide();
}

int SpecialCourseCameraTile::videoPage() const
{
    return m_innerStack->currentIndex();
}

// With the camera on, a click arrives as checked = true: openVideo(false) is called, the
// placeholder comes up and the button offers to open the camera. The next click passes false and
// reverses all three.
void SpecialCourseCameraTile::cameraBtnClicked(bool checked)
{
    // The bar is hidden at the end of this handler, so a pending timeout has nothing left to do.
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
    if (m_member) {
        const bool inClass = m_member->isTutorTakeLessons();
        if (inClass && m_member->isVideoDeviceEnable()) {
            m_member->openVideo(!checked);
            m_innerStack->setCurrentIndex(checked ? 0 : 1);
            setCameraLook(checked);
        } else {
            // The class is considered before the device: outside class the toast asks the student
            // to wait, even if there is no camera either.
            emit signalShowToast(inClass ? kNoCamera : kNotInClass);
            undoClick(m_cameraButton, checked);
        }
    }
    m_controlBar->hide();
}

// Three outcomes: mute or unmute when the student may speak, ask for permission when a device
// exists but speaking is not allowed, or a toast with the click undone. The asking branch does not
// read the checked value, so another click there simply asks again.
void SpecialCourseCameraTile::microphoneBtnClicked(bool checked)
{
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
    if (m_member) {
        const bool inClass = m_member->isTutorTakeLessons();
        const bool micPresent = inClass && m_member->isMicEnable();
        if (micPresent && m_member->isEnableAudio()) {
            m_member->muteAudio(checked);
            // The live status is the inverse of the mute: checked = true mutes and reports false.
            m_member->setAssistantRoomLiveStatus(!checked);
            setMicrophoneLook(checked);
            m_microphoneIcon->setEnabled(!checked);
        } else if (micPresent) {
            // Not allowed to speak yet: ask the teacher; the look follows
            // the permission when it comes.
            emit signalMicrophoneOpened();
        } else {
            emit signalShowToast(inClass ? kNoMicrophone : kNotInClass);
            undoClick(m_microphoneButton, checked);
            m_microphoneIcon->setEnabled(false);
        }
    }
    m_controlBar->hide();
}

void SpecialCourseCameraTile::slotUserStateChanged(bool isOnline)
{
    m_innerStack->setCurrentIndex(isOnline ? 1 : 0);
}

// Applies a change of the student's permission to speak; this is also how a granted request
// reaches the button, the icon and the mute.
void SpecialCourseCameraTile::slotAudioStateChanged(bool enableAudio, bool bTeacher)
{
    // A change that concerns the teacher, or a member who is offline or has no microphone, must
    // not alter the student's own controls.
    if (!m_member || !m_member->isOnline() || bTeacher || !m_member->isMicEnable())
        return;
    setMicrophoneLook(!enableAudio);
    m_microphoneIcon->setEnabled(enableAudio);
    m_member->setAssistantRoomLiveStatus(enableAudio);
    m_member->muteAudio(!enableAudio);
}

// Start or end of class. With take = true the camera is opened and its button shown as on; with
// false it is closed and the placeholder returns. The microphone is derived afresh from permission
// and class.
void SpecialCourseCameraTile::slotTutorTakeLessons(bool take)
{
    if (!m_member)
        return;
    if (m_member->isVideoDeviceEnable()) {
        setCameraLook(!take);
        m_member->openVideo(take);
    } else {
        setCameraLook(true);
    }
    const bool micPresent = m_member->isMicEnable();
    // The microphone part asks the member whether class is running, while the camera part uses the
    // signal's argument.
    const bool inClass = m_member->isTutorTakeLessons();
    applyMicrophoneState(micPresent, inClass);
    if (micPresent)
        m_member->setAssistantRoomLiveStatus(inClass && m_member->isEnableAudio());
    // Comes after openVideo(take), so the member is asked about its video once that call has been
    // made.
    m_innerStack->setCurrentIndex(m_member->isEnableVideo() && take ? 1 : 0);
}

// The bar comes up for a bound member whose video the room has not muted. While it is already
// visible, further clicks on the tile do not restart the three seconds.
void SpecialCourseCameraTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_member && !m_member->isVideoMutedByRoom() && m_controlBar->isHidden()) {
        m_controlBar->show();
        m_hideTimer->start();
    }
    QWidget::mouseReleaseEvent(event);
}

// Showing a widget also shows children that were not hidden explicitly. The bar is hidden here so
// that the tile starts without it and isHidden() in mouseReleaseEvent() holds for the first click.
void SpecialCourseCameraTile::showEvent(QShowEvent *event)
{
    m_controlBar->hide();
    QWidget::showEvent(event);
}

// Width alone decides the video's size; the event's height is ignored. Container and surface get
// the same size, as a difference would leave a gap or cut the picture.
void SpecialCourseCameraTile::resizeEvent(QResizeEvent *event)
{
    if (m_videoContainer && m_videoSurface) {
        const QSize size(event->size().width(), videoHeight(event->size().width()));
        m_videoContainer->setFixedSize(size);
        m_videoSurface->setFixedSize(size);
    }
    QWidget::resizeEvent(event);
}

VideoUser *SpecialCourseCameraTile::videoUser() const
{
    return m_member;
}
