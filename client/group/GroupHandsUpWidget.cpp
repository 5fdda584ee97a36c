/*
 * Switches one group-room panel between inviting a raised hand and showing a speaker, around a
 * single bound VideoUser. setHandsUpEnabled stores the mode, drops the old member's signals and
 * passes to handsUpEnabled or speakEnabled, which set the tip, curtain and lower controls and then
 * connect the new member. After that m_handsUpMode decides which slots react: audio changes in
 * hands-up mode; video, online and volume changes in speak mode. The curtain's finished countdown
 * swaps the button for the microphone or like widget, and its finished closing resets the panel.
 * updateLayout derives the children's places from the widget's size and prepares both slide
 * animations.
 */
#include "group/GroupHandsUpWidget.h"

#include "group/CurtainWidget.h"
#include "group/GroupRoomPictures.h"
#include "group/HandsUpWidget.h"
#include "group/SpeakControlCameraWidget.h"
#include "group/SpeakControlReportWidget.h"
#include "group/SpeakLikeAnimation.h"
#include "group/SpeakTipWidget.h"

#include "widgets/APngAnimationLabel.h"
#include "widgets/AToastWidget.h"
#include <common/DisplayText.h>
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTextCodec>

namespace {

const char *const kSpeechEnded = "<span style=\"color:#FF8002\">发言结束</span>";
const char *const kHandRaised = "<span style=\"color:#FF8002\">已举手</span>";
const char *const kRaiseYourHand = "<span style=\"color:#FF8002\">快积极举手吧</span>";
const char *const kCannotRaise = "<span style=\"color:#333333\">暂无法举手</span>";
const char *const kYouChosen = "<span style=\"color:#FF8002\">恭喜你被选中了</span>";
const char *const kTeammateChosen = "<span style=\"color:#FF8002\">队友被选中啦</span>";
const char *const kNobodyRaised = "暂无人举手,快积极举手吧";
const char *const kTutorEndedYours = "学习师结束了你的发言";
const char *const kTutorEndedTheirs = "学习师结束了ta的发言";

const char *const kMicClosedToast = "学习师关闭了你的麦克风，无法举手发言";
const char *const kNoMicToast = "未检测到麦克风，无法举手发言";
const char *const kMutedToast = "你已被学习师禁言，请不要说与课堂无关的话";
const char *const kLeftRoom = "已退出直播间";
const char *const kWaiting = "等待中";

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The name under the speaker's video: names of 8 bytes or more in the
// local 8-bit encoding (GB18030) show their first four characters and "...".
QString shortName(const QString &name)
{
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    // Common Chinese characters take 2 bytes each here, so three of them (6 bytes) stay whole
    // while four (8 bytes) already get the dots; seven Latin letters also stay whole.
    const int bytes = codec ? codec->fromUnicode(name).size() : name.toLocal8Bit().size();
    if (bytes < 8)
        return name;
    return kwo::DisplayText::firstCharacters(name, 4) + QStringLiteral("...");
}

} // namespace

// Creation order is stacking order: the curtain lies over the video and camera tiles, and the
// report widget, made last, lies over them all.
GroupHandsUpWidget::GroupHandsUpWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();

    m_tip = new SpeakTipWidget(this);
    // A non-zero y marks the tip as not yet slid in; updateLayout then starts its slide one tip
    // height down and ends it at 0.
    m_tip->move(0, m_tip->height());
    m_tip->hide();

    m_video = new KWOOpenGLWidget(this);
    m_video->setRadius(20.0, true);
    m_video->hide();

    m_camera = new SpeakControlCameraWidget(this);

    m_curtain = new CurtainWidget(this);
    // Presses fall through the curtain, so mousePressEvent tests the curtain's rectangle itself
    // instead of relying on the curtain to receive them.
    m_curtain->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_waiting = new QLabel(m_curtain);
    m_waiting->setFixedSize(140, 23);
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setTextFormat(Qt::PlainText);
    m_waiting->setStyleSheet(QStringLiteral("QLabel{font-size:19px;color:rgba(255, 255, 255, 0.5);}"));
    m_waiting->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_waiting->setText(text(kWaiting));
    m_waiting->setToolTip(text(kWaiting));
    m_waiting->move((m_curtain->width() - m_waiting->width()) / 2, m_curtain->height() - m_waiting->height() - 9);

    m_handsUp = new HandsUpWidget(this);

    m_microphone = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/microphoneAnimation.png"), this);
    m_microphone->jumpToNextFrame();

    m_like = new SpeakLikeAnimation(this);

    m_report = new SpeakControlReportWidget(this);
    m_report->hide();

    m_curtainSlide = new QPropertyAnimation(m_curtain, "geometry", this);
    m_curtainSlide->setDuration(CurtainSlideMs);
    m_curtainSlide->setEasingCurve(QEasingCurve::Linear);
    m_tipSlide = new QPropertyAnimation(m_tip, "geometry", this);
    m_tipSlide->setDuration(400);
    m_tipSlide->setEasingCurve(QEasingCurve::Linear);

    m_reportTimer.setInterval(ReportButtonMs);
    // The timer repeats by default; stopping it here makes it fire once per press.
    connect(&m_reportTimer, &QTimer::timeout, this, [this] {
        m_report->hide();
        m_reportTimer.stop();
    });

    connect(m_curtain, &CurtainWidget::countdownFinished, this, &GroupHandsUpWidget::handsUpSwitchToSpeakMode);
    connect(m_curtain, &CurtainWidget::openCurtainFinished, this, &GroupHandsUpWidget::openCurtainFinished);
    // Slots run in connection order, so the panel is already reset when closeCurtainFinished is
    // passed on to outside listeners.
    connect(m_curtain, &CurtainWidget::closeCurtainFinished, this, &GroupHandsUpWidget::initGroupHandsUpStatus);
    connect(m_curtain, &CurtainWidget::closeCurtainFinished, this, &GroupHandsUpWidget::closeCurtainFinished);
    connect(m_microphone, &APngAnimationLabel::movieFinished, this, &GroupHandsUpWidget::microphoneAnimationFinished);
    connect(m_handsUp, &HandsUpWidget::studentHandsUp, this, &GroupHandsUpWidget::studentHandsUp);
    connect(m_handsUp, &HandsUpWidget::popupToast, this, &GroupHandsUpWidget::popupHandsUpToast);
    connect(m_handsUp, &HandsUpWidget::sigAddDot, this, &GroupHandsUpWidget::sigAddDot);
    connect(m_like, &SpeakLikeAnimation::reportLikeCount, this, &GroupHandsUpWidget::praiseCountAdd);
    connect(m_like, &SpeakLikeAnimation::sigAddDot, this, &GroupHandsUpWidget::sigAddDot);
    // Once the report popup is requested the pending hide is cancelled, so the timer cannot take
    // the button away during reporting.
    connect(m_report, &SpeakControlReportWidget::popupReportWidget, &m_reportTimer, &QTimer::stop);
    connect(m_report, &SpeakControlReportWidget::signalShowReportWidget, this,
            &GroupHandsUpWidget::signalShowReportWidget);
    connect(m_report, &SpeakControlReportWidget::signalShowToast, this, &GroupHandsUpWidget::showToast);
    // Chains the two slides: the tip appears and moves only after the curtain has arrived. An
    // explicit stop() does not emit finished, so an interrupted curtain slide starts no tip slide.
    connect(m_curtainSlide, &QPropertyAnimation::finished, this, [this] {
        m_curtainSlide->stop();
        speakTipAnimation();
    });
    connect(m_tipSlide, &QPropertyAnimation::finished, m_tipSlide, &QPropertyAnimation::stop);
}

GroupHandsUpWidget::~GroupHandsUpWidget()
{
    disconnectMember(m_member);
}

void GroupHandsUpWidget::setTip(const QString &tipText, int logo)
{
    m_tip->setText(tipText);
    m_tip->setLogo(logo);
}

// The range check comes before any assignment, so a rejected call leaves the old mode, member and
// connections intact. Passing the same member again is fine: it is disconnected first and
// connected afresh by the branch.
void GroupHandsUpWidget::setHandsUpEnabled(bool enabled, bool speechEnded, quint8 handRaised, VideoUser *member)
{
    qDebug() << "[ Function: GroupHandsUpWidget::setHandsUpEnabled Line:" << __LINE__
             << "] =" << QStringLiteral("enabled = %1").arg(enabled);
    if (!m_video || handRaised > 2)
        return;
    m_handsUpMode = enabled;
    // Must precede the assignment, or the previous member's signals would keep changing a panel
    // that now shows someone else.
    disconnectMember(m_member);
    m_member = member;
    if (enabled)
        handsUpEnabled(speechEnded, handRaised != 0, member);
    else
        speakEnabled(member);
    // Runs for both modes and also passes null, so the video widget does not stay tied to the
    // previous member.
    m_video->setVideoUser(m_member);
}

// Connected only after the caller has read the member's present state, so these signals bring
// later changes. UniqueConnection keeps a repeated call from running each slot twice.
void GroupHandsUpWidget::connectMember(VideoUser *member)
{
    if (!member)
        return;
    connect(member, &VideoUser::signalVideoStateChanged, this, &GroupHandsUpWidget::videoStateChanged,
            Qt::UniqueConnection);
    connect(member, &VideoUser::signalTutorAudioState, this, &GroupHandsUpWidget::audioStateChanged,
            Qt::UniqueConnection);
    connect(member, &VideoUser::signalUserStateChanged, this, &GroupHandsUpWidget::userStateChanged,
            Qt::UniqueConnection);
    connect(member, &VideoUser::signalVolumeChanged, this, &GroupHandsUpWidget::volumeChanged, Qt::UniqueConnection);
}

// Counterpart of connectMember: a signal added there has to be added here too, or it would outlive
// the binding.
void GroupHandsUpWidget::disconnectMember(VideoUser *member)
{
    if (!member)
        return;
    disconnect(member, &VideoUser::signalVideoStateChanged, this, &GroupHandsUpWidget::videoStateChanged);
    disconnect(member, &VideoUser::signalTutorAudioState, this, &GroupHandsUpWidget::audioStateChanged);
    disconnect(member, &VideoUser::signalUserStateChanged, this, &GroupHandsUpWidget::userStateChanged);
    disconnect(member, &VideoUser::signalVolumeChanged, this, &GroupHandsUpWidget::volumeChanged);
}

// Removes what the last speaker left in the name label and the report data. The tip, curtain and
// lower controls stay as they are.
void GroupHandsUpWidget::noMember()
{
    qDebug() << "[ Function: GroupHandsUpWidget::noMember Line:" << __LINE__ << "] ="
             << "videoUser is null";
    m_waiting->setText(text(kWaiting));
    m_waiting->setToolTip(text(kWaiting));
    m_speakerName.clear();
    m_report->setInfo(QJsonObject());
}

// After a speech the curtain is told to close, and the full reset waits for its
// closeCurtainFinished signal; otherwise the reset happens at once. The member's state then
// selects the tip and the button.
void GroupHandsUpWidget::handsUpEnabled(bool speechEnded, bool raised, VideoUser *member)
{
    if (speechEnded) {
        // When the tutor ended the speech, speakEndedByTutor has already written its own text,
        // which this must not replace.
        if (!m_endedByTutor)
            m_tip->setText(text(kSpeechEnded));
        m_tip->setLogo(1);
        setCurtainOpened(false);
    } else {
        initGroupHandsUpStatus();
    }
    // Cleared only after both branches have read it, initGroupHandsUpStatus included.
    // speakEndedByTutor therefore has to come before the setHandsUpEnabled call it concerns.
    m_endedByTutor = false;

    if (!member) {
        noMember();
        return;
    }
    // The first match wins. A raised hand (status 1) is shown even if the microphone is missing or
    // closed, and without a toast. Otherwise a usable microphone with tutor audio on gives status
    // 0, and both remaining cases give status 2 with a toast naming the cause.
    if (raised) {
        setTip(text(kHandRaised), 1);
        m_handsUp->setHandsUpStatus(1);
    } else if (member->isMicEnable()) {
        if (member->getTutorAudioState()) {
            setTip(text(kRaiseYourHand), 1);
            m_handsUp->setHandsUpStatus(0);
        } else {
            setTip(text(kCannotRaise), 1);
            m_handsUp->setHandsUpStatus(2);
            showToast(text(kMicClosedToast));
        }
    } else {
        setTip(text(kCannotRaise), 1);
        m_handsUp->setHandsUpStatus(2);
        showToast(text(kNoMicToast));
    }
    // Needed although the reset hides these too: after a speech that reset has not run yet, and
    // the speaker's widgets could still be showing.
    m_microphone->hide();
    m_like->hide();
    m_handsUp->show();
    connectMember(member);
}

// Prepares the speaker's view behind the curtain. The button stays in its raised state during the
// countdown, and handsUpSwitchToSpeakMode replaces it when countdownFinished arrives.
void GroupHandsUpWidget::speakEnabled(VideoUser *speaker)
{
    if (!speaker) {
        noMember();
        return;
    }
    setCurtainOpened(true);
    const bool local = speaker->isLocal();
    if (local) {
        m_microphone->start();
    } else {
        // Likes and report data are set for teammates only; mousePressEvent likewise ignores a
        // local speaker.
        m_like->setLikeEnabled(true);
        m_report->setInfo(speaker->getInfo());
    }
    m_handsUp->setHandsUpStatus(1);
    m_microphone->hide();
    m_like->hide();
    m_handsUp->show();

    // Going through QVariant also turns a numeric name into text, where QJsonValue::toString would
    // give an empty string. The full name must be stored before showSpeakerOffline, whose toast
    // uses it.
    m_speakerName = speaker->getInfo().value(QStringLiteral("studentName")).toVariant().toString();
    m_waiting->setText(shortName(m_speakerName));
    m_waiting->setToolTip(kwo::DisplayText::toolTip(m_speakerName));
    m_video->show();

    // The local student's picture also needs isWatchVideo: with video enabled but not watched, the
    // camera tile is set to off and the video hidden. A local speaker who is offline keeps the
    // current tip and tiles.
    if (speaker->isOnline()) {
        showSpeakerOnline(speaker, speaker->isEnableVideo() && (!local || speaker->isWatchVideo()));
    } else if (!local) {
        showSpeakerOffline();
    }
    connectMember(speaker);
}

void GroupHandsUpWidget::showSpeakerOnline(VideoUser *speaker, bool cameraOn)
{
    m_tip->setText(text(speaker->isLocal() ? kYouChosen : kTeammateChosen));
    // Both tiles share one rectangle, so they take the same flag: the camera tile learns the state
    // and the video shows only when it is on.
    m_camera->setCameraOn(cameraOn);
    m_video->setVisible(cameraOn);
    m_tip->setLogo(1);
}

// Callers exclude the local student first, which is why the teammate text is fixed here.
void GroupHandsUpWidget::showSpeakerOffline()
{
    setTip(text(kTeammateChosen), 1);
    m_camera->showOffline();
    m_video->hide();
    showToast(m_speakerName + text(kLeftRoom));
}

// Only writes the text and sets the flag; the change of mode comes with the next
// setHandsUpEnabled. With no member bound the tip keeps its text, but the flag is still set.
void GroupHandsUpWidget::speakEndedByTutor()
{
    if (m_member) {
        if (m_member->isLocal()) {
            m_tip->setText(text(kTutorEndedYours));
        } else {
            m_tip->setText(text(kTutorEndedTheirs));
            showToast(text(kTutorEndedTheirs));
        }
    }
    m_endedByTutor = true;
}

void GroupHandsUpWidget::showPanel(bool slideIn)
{
    if (slideIn) {
        // The flag has to be set before updateLayout, which then computes the start and end
        // rectangles that the slide needs. The tip stays hidden until the curtain's slide has
        // finished.
        m_slideIn = true;
        m_tip->hide();
        updateLayout();
        m_curtainSlide->start();
    } else {
        m_tip->show();
        m_slideIn = false;
    }
    show();
}

void GroupHandsUpWidget::updateHandsUpTip(const QString &)
{
    // With a member bound, the text is replaced only for the local student while tutor audio is
    // on, so someone whose audio is closed keeps the present tip.
    if (!m_member || (m_member->isLocal() && m_member->getTutorAudioState()))
        m_tip->setText(text(kNobodyRaised));
}

void GroupHandsUpWidget::speakTipAnimation()
{
    m_tip->show();
    m_tipSlide->start();
}

void GroupHandsUpWidget::videoStateChanged(bool enableVideo)
{
    qDebug() << "[ Function: GroupHandsUpWidget::videoStateChanged Line:" << __LINE__
             << "] =" << QStringLiteral("enableVideo is %1").arg(enableVideo);
    // Hands-up mode must not reveal the video, and an offline speaker keeps the offline tile until
    // userStateChanged reports a return.
    if (m_handsUpMode || !m_member || !m_member->isOnline())
        return;
    m_tip->setLogo(1);
    m_tip->setText(text(m_member->isLocal() ? kYouChosen : kTeammateChosen));
    m_camera->setCameraOn(enableVideo);
    m_video->setVisible(enableVideo);
}

void GroupHandsUpWidget::audioStateChanged(bool enableAudio)
{
    qDebug() << "[ Function: GroupHandsUpWidget::audioStateChanged Line:" << __LINE__
             << "] =" << QStringLiteral("enableAudio is %1").arg(enableAudio);
    if (!m_member || !m_member->isOnline() || !m_handsUpMode)
        return;
    m_microphone->hide();
    m_like->hide();
    m_handsUp->show();
    // A raised hand survives audio changes: status 1 is kept and only the tip, logo and toast
    // react. Otherwise audio on gives status 0 and audio off gives status 2.
    const bool raised = m_handsUp->handsUpStatus() == 1;
    if (enableAudio) {
        m_tip->setLogo(1);
        if (raised) {
            m_tip->setText(text(kHandRaised));
        } else {
            m_handsUp->setHandsUpStatus(0);
            m_tip->setText(text(kRaiseYourHand));
        }
    } else {
        m_tip->setLogo(0);
        if (raised) {
            m_tip->setText(text(kHandRaised));
            showToast(text(kMutedToast));
        } else {
            m_handsUp->setHandsUpStatus(2);
            m_tip->setText(text(kCannotRaise));
            showToast(text(kMicClosedToast));
        }
    }
}

void GroupHandsUpWidget::userStateChanged(bool isOnline)
{
    qDebug() << "[ Function: GroupHandsUpWidget::userStateChanged Line:" << __LINE__
             << "] =" << QStringLiteral("isOnline is %1").arg(isOnline);
    // A local speaker going offline changes nothing; a teammate gets the offline tile and a toast.
    if (m_handsUpMode || !m_member)
        return;
    if (isOnline)
        showSpeakerOnline(m_member, m_member->isEnableVideo());
    else if (!m_member->isLocal())
        showSpeakerOffline();
}

// Plays the microphone animation one run at a time in response to sound: a volume of 9 is ignored
// and 10 starts it. m_micIdle then blocks further starts until movieFinished. The visibility test
// keeps it still until the countdown has revealed the widget.
void GroupHandsUpWidget::volumeChanged(int volume, int volumeCount, int totalVolumeCount)
{
    Q_UNUSED(volumeCount)
    Q_UNUSED(totalVolumeCount)
    if (m_handsUpMode || !m_member || !m_member->getTutorAudioState() || !m_micIdle || !m_microphone->isVisible()
        || volume < 10)
        return;
    m_microphone->start();
    m_micIdle = false;
}

void GroupHandsUpWidget::microphoneAnimationFinished()
{
    m_micIdle = true;
}

void GroupHandsUpWidget::studentHandsUp()
{
    if (!m_member)
        return;
    m_member->onStudentHand();
    setTip(text(kHandRaised), 1);
}

void GroupHandsUpWidget::praiseCountAdd(int nCount)
{
    if (m_member)
        m_member->onStudentLike(nCount);
}

// Tests the causes in the same order as they matter to the student: no microphone first, then a
// hand already raised but muted, then a microphone closed by the tutor.
void GroupHandsUpWidget::popupHandsUpToast()
{
    if (!m_member)
        return;
    if (!m_member->isMicEnable())
        showToast(text(kNoMicToast));
    else if (m_handsUp->handsUpStatus() == 1)
        showToast(text(kMutedToast));
    else
        showToast(text(kMicClosedToast));
}

void GroupHandsUpWidget::initGroupHandsUpStatus()
{
    m_camera->reset();
    // Both slides must be stopped before updateLayout below: while one runs, the layout only
    // changes its end value and would neither move the widget nor set a new start.
    m_curtainSlide->stop();
    m_tipSlide->stop();
    m_curtain->resetCurtain();
    m_handsUp->resetHandsUp();
    m_microphone->stop();
    m_like->setLikeEnabled(false);
    m_microphone->hide();
    m_like->hide();
    m_handsUp->show();
    m_video->hide();
    if (!m_endedByTutor)
        m_tip->setText(text(kSpeechEnded));
    m_tip->setLogo(1);
    m_slideIn = true;
    updateLayout();
}

// If the member vanished during the countdown, nothing is swapped and the hands-up button stays.
void GroupHandsUpWidget::handsUpSwitchToSpeakMode()
{
    if (m_member)
        showAnimationWidget(m_member->isLocal() ? 1 : 2);
}

void GroupHandsUpWidget::setCurtainOpened(bool open)
{
    // The curtain's numbers run against the flag: 0 asks it to open, 1 to close.
    m_curtain->setCurtainState(open ? 0 : 1);
}

// Shows exactly one of the three lower widgets: 0 the button, 1 the microphone, 2 the like
// counter. An index outside that range leaves them unchanged.
void GroupHandsUpWidget::showAnimationWidget(int index)
{
    if (index < 0 || index > 2) {
        qDebug() << "[ Function: GroupHandsUpWidget::showAnimationWidget Line:" << __LINE__ << "] ="
                 << "index is invalid";
        return;
    }
    m_handsUp->setVisible(index == 0);
    m_microphone->setVisible(index == 1);
    m_like->setVisible(index == 2);
}

void GroupHandsUpWidget::showToast(const QString &toastText)
{
    AToastWidget *toast = AToastWidget::instance();
    // The toast is one shared instance that may currently sit in another widget. It is moved only
    // then, and its geometry is relative to the curtain, hence the origin 0, 0.
    if (toast->parentWidget() != m_curtain) {
        toast->setParentWidget(m_curtain);
        toast->setGeometry(0, 0, m_curtain->width(), m_curtain->height());
    }
    toast->showToast(toastText);
    toast->show();
}

void GroupHandsUpWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (!m_member || m_member->isLocal())
        return;
    if (m_curtain->geometry().contains(event->pos())) {
        // Starting a running timer restarts it, so a second press gives the button its full time
        // again.
        m_reportTimer.start();
        m_report->show();
        m_report->raise();
    }
}

void GroupHandsUpWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void GroupHandsUpWidget::updateLayout()
{
    if (!m_waiting || !m_curtain || !m_tip || !m_video || !m_handsUp || !m_microphone)
        return;
    const int W = width();
    const int H = height();
    // The video area is 4:3 and takes the height left by the tip and microphone, unless that makes
    // it too wide. With H = 500, tip 50 and microphone 150, h is 300 and w is 400: a 400 wide
    // panel uses 400x300, while a 300 wide one falls back to 300x225.
    const int h = H - m_tip->height() - m_microphone->height();
    const int w = h * 4 / 3;
    const QSize area = (w <= W && w >= 0 && h >= 0) ? QSize(w, h) : QSize(W, W * 3 / 4);
    m_video->resize(area);
    m_curtain->resize(area);
    m_report->resize(area);
    m_camera->resize(area);
    m_video->move((W - m_video->width()) / 2, m_tip->height());
    m_report->move(m_video->pos());
    m_camera->move(m_video->pos());
    m_waiting->move((m_curtain->width() - 140) / 2, m_curtain->height() - m_waiting->height() - 9);

    const int curtainX = (W - m_curtain->width()) / 2;
    const QRect curtainRect(QPoint(curtainX, m_tip->height()), m_curtain->size());
    // A running slide is only retargeted, so a resize does not restart it. At rest, m_slideIn
    // decides whether a new slide is also prepared or the curtain is simply placed.
    if (m_curtainSlide->state() == QAbstractAnimation::Running) {
        m_curtainSlide->setEndValue(QRect(QPoint(curtainX, m_curtain->y()), m_curtain->size()));
    } else if (m_slideIn) {
        m_curtain->move(curtainRect.topLeft());
        // Starts just beyond the right edge: with W = 400 and a 320 wide curtain, curtainX is 40
        // and the shift of 360 gives a start at x = 400.
        m_curtainSlide->setStartValue(curtainRect.translated(W - curtainX, 0));
        m_curtainSlide->setEndValue(curtainRect);
    } else {
        m_curtain->move(curtainRect.topLeft());
    }

    const int tipX = (W - m_tip->width()) / 2;
    if (m_tipSlide->state() == QAbstractAnimation::Running) {
        m_tipSlide->setEndValue(QRect(QPoint(tipX, 0), m_tip->size()));
    } else if (m_slideIn) {
        // A 40 high tip that has not slid in starts at y = 40 and ends at 0. One already at 0 gets
        // equal start and end heights, so it does not drop and rise again.
        const int y0 = m_tip->y() != 0 ? m_tip->height() : 0;
        m_tip->move(tipX, y0);
        m_tipSlide->setStartValue(QRect(QPoint(tipX, y0), m_tip->size()));
        m_tipSlide->setEndValue(QRect(QPoint(tipX, 0), m_tip->size()));
    } else {
        m_tip->move(tipX, 0);
    }

    const int top = m_curtain->height() + m_tip->height();
    const int rest = H - top;
    // Centred in the strip below the curtain: with top 350, rest 150 and a 100 high button, y is
    // 375.
    m_handsUp->move((W - m_handsUp->width()) / 2, top + (rest - m_handsUp->height()) / 2);
    m_microphone->move((W - m_microphone->width()) / 2, top + (rest - m_microphone->height()) / 2);
    // The like counter stands on the bottom of a centred 150x100 box, so extra height grows
    // upwards. With top 350 and rest 150 that bottom is at 475, and a 120 high widget starts at
    // 355.
    m_like->move((W - 150) / 2, top + (rest - 100) / 2 + 100 - m_like->height());
}
