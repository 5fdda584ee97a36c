/*
 * Runs the voice score popup from recording to reward. The controller does the work and reports by
 * signals: a started recording makes the popup appear, voice detection stops it, and a result
 * switches to the second page. There a chain of timers and animations shows the picture, the score
 * and the gold, and then closes. Errors and readings without a score lead to tryAgain(), which
 * records again until m_attemptsLeft is used up. signalCompleteAnswer tells the outside whether an
 * answer was completed or given up.
 */
#include "voice/score/AVoiceScoreWidget.h"
#include "lesson/ClassroomValues.h"

#include "voice/score/AScoreEncourageWidget.h"
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/score/VoiceScorePictures.h"

#include "interactions/AGoldAddWidget.h"
#include "interactions/LessonGold.h"
#include "widgets/APngAnimationLabel.h"
#include <common/FreedMemoryRelease.h>
#include <common/WholeNumber.h>

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using kwovoicescore::voicePicture;

namespace {

const char *const kScoreFill = "#FFFFFF";

APngAnimationLabel *pictureLabel(const char *file, QWidget *parent)
{
    kwovoicescore::ensureVoicePictures();
    return new APngAnimationLabel(voicePicture(file), parent);
}

// Loads another picture, fixed to its size, its first frame shown.
void replacePicture(APngAnimationLabel *label, const char *file)
{
    label->setMovieFile(voicePicture(file));
    // Read after the new file is set; taken earlier, it would fix the label to the old picture's
    // size.
    label->setFixedSize(label->size());
    label->jumpToNextFrame();
}

struct Colours
{
    const char *score;
    const char *word;
    const char *stroke;
};
// Used up to a score of 30 and for the try-again text; the praise colours are for 31 and above.
const Colours kTryColours{kScoreFill, "#D8F6FF", "#5F7DFF"};
const Colours kPraiseColours{kScoreFill, "#FBF882", "#F46C20"};

} // namespace

AVoiceScoreWidget::AVoiceScoreWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_pageStack(new QStackedWidget(this))
{
    // Closing deletes the popup, and with it the controller and the recorder.
    setAttribute(Qt::WA_DeleteOnClose);
    // Its animations' decoded frames go with it.
    kwo::FreedMemoryRelease::afterDestroyed(this);
    // The order matters: initConnect() needs both the widgets made here and the controller made
    // next.
    initUI();
    m_controller = new AVoiceScoreDataController(this);
    initConnect();
}

void AVoiceScoreWidget::initUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The recording page must be page 0 and the result page 1, as the rest of the class switches
    // by these numbers.
    m_pageStack->addWidget(initRecordPage());
    m_pageStack->addWidget(initResultPage());
    m_pageStack->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pageStack);

    // Needs m_gold, which initResultPage() has made. The start and end points are set later, once
    // the layout has placed the gold.
    m_goldSlide = new QPropertyAnimation(m_gold, "pos", this);
    m_goldSlide->setDuration(280);
    m_goldSlide->setEasingCurve(QEasingCurve::OutQuart);
    m_goldFade = new QPropertyAnimation(m_gold, "alpha", this);
    m_goldFade->setDuration(400);
    m_goldFade->setStartValue(1.0f);
    m_goldFade->setEndValue(0.0f);
}

QWidget *AVoiceScoreWidget::initRecordPage()
{
    // Made without a parent; the page stack takes it over when it is added.
    auto *page = new QWidget;
    auto *content = new QWidget(page);
    // The style sheet selects by this name, so the gradient does not spread to the labels inside.
    content->setObjectName(QStringLiteral("VoiceContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setFixedHeight(196);
    content->setStyleSheet(
        QStringLiteral("QWidget#VoiceContent{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                       "stop:0 rgba(0, 0, 0, 0), stop:1 rgba(0, 0, 0, 0.8));}"));

    m_soundWaveLabel = pictureLabel("sound_wave.png", content);
    m_soundWaveLabel->jumpToNextFrame();
    m_micLabel = pictureLabel("cartoon_mic.png", content);
    m_micLabel->jumpToNextFrame();
    m_tipStack = new QStackedWidget(content);
    m_tipLabel = pictureLabel("tip.png", m_tipStack);
    m_tipLabel->setFixedSize(m_tipLabel->size());
    m_tipReverseLabel = pictureLabel("tip_reverse.png", m_tipStack);
    m_tipReverseLabel->setFixedSize(m_tipReverseLabel->size());
    m_tipReverseLabel->jumpToNextFrame();
    m_tipStack->addWidget(m_tipLabel);
    m_tipStack->addWidget(m_tipReverseLabel);
    m_tipStack->setFixedSize(m_tipLabel->size());
    m_tipStack->setCurrentIndex(0);

    auto *inner = new QGridLayout;
    // The top margin moves the wave and the microphone down, while the tip lies in the same outer
    // cell, aligned to the top.
    inner->setContentsMargins(0, 88, 0, 20);
    inner->setSpacing(0);
    inner->addWidget(m_soundWaveLabel, 0, 0, Qt::AlignCenter);
    inner->addWidget(m_micLabel, 0, 0, Qt::AlignCenter);
    auto *tips = new QVBoxLayout;
    tips->setContentsMargins(0, 0, 0, 0);
    tips->addWidget(m_tipStack, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addLayout(inner, 0, 0);
    grid->addLayout(tips, 0, 0);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 0, Qt::AlignBottom);
    return page;
}

QWidget *AVoiceScoreWidget::initResultPage()
{
    m_resultPage = new QWidget;
    m_resultLabel = pictureLabel("praise.png", m_resultPage);
    m_resultLabel->setFixedSize(m_resultLabel->size());
    m_resultLabel->jumpToNextFrame();
    m_encourage = new AScoreEncourageWidget(m_resultPage);
    m_gold = new AGoldAddWidget(m_resultPage);

    auto *encourage = new QVBoxLayout;
    // The bottom margin lifts the score and word, which share one cell with the result picture.
    encourage->setContentsMargins(0, 0, 0, 150);
    encourage->addWidget(m_encourage, 0, Qt::AlignBottom | Qt::AlignHCenter);
    auto *grid = new QGridLayout(m_resultPage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_resultLabel, 0, 0, Qt::AlignCenter);
    grid->addLayout(encourage, 0, 0);
    grid->addWidget(m_gold, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    // Lets eventFilter() hide the gold each time the page is shown.
    m_resultPage->installEventFilter(this);
    return m_resultPage;
}

void AVoiceScoreWidget::initConnect()
{
    // The tip stays for 2 s after its animation has ended, then the stack changes to the reverse
    // animation.
    connect(m_tipLabel, &APngAnimationLabel::movieFinished, this, [this] {
        QTimer::singleShot(scaled(2000), this, [this] {
            m_tipStack->setCurrentIndex(1);
            m_tipReverseLabel->start();
        });
    });
    connect(m_controller, &AVoiceScoreDataController::sigErrorMsg, this, &AVoiceScoreWidget::sigToastTip);
    // Queued: the toast is shown before the next attempt starts.
    connect(
        m_controller, &AVoiceScoreDataController::sigErrorMsg, this,
        [this] {
            // While the popup is hidden, an error only raises the toast and costs no attempt.
            if (isVisible())
                tryAgain();
        },
        Qt::QueuedConnection);
    connect(m_controller, &AVoiceScoreDataController::sigStartRecord, this, [this] {
        // Set before appear(), so that the delayed hide() of the first show sees it and leaves the
        // popup open.
        m_recordStarted = true;
        appear(Appear_FromBottom);
    });
    // Queued, as the slot closes the popup, which owns the recorder that is sending the signal.
    connect(m_controller, &AVoiceScoreDataController::sgnlRecordError, this, &AVoiceScoreWidget::sltRecordError,
            Qt::QueuedConnection);
    connect(m_controller, &AVoiceScoreDataController::sgnlVADResult, this, &AVoiceScoreWidget::sltVADResult);
    connect(m_controller, &AVoiceScoreDataController::sigVoiceResult, this, &AVoiceScoreWidget::onVoiceResult);
    connect(m_encourage, &AScoreEncourageWidget::sigAnimationFinished, this,
            [this] { later(500, &AVoiceScoreWidget::showGold); });
    // After the slide the gold rests for 500 ms, then its position and amount are sent out and the
    // fade begins. The end of the fade closes the popup.
    connect(m_goldSlide, &QPropertyAnimation::finished, this, [this] {
        QTimer::singleShot(scaled(500), this, [this] {
            emit sigGoldPosAnimationFinihsed(
                m_gold->goldIconCenter(),
                LessonGold::replyGain(m_result.value(QStringLiteral("coinsCount")), "coinsCount"));
            m_goldFade->start();
        });
    });
    connect(m_goldFade, &QPropertyAnimation::finished, this, [this] { voiceScoreWidgetClose(true); });
}

void AVoiceScoreWidget::later(int ms, void (AVoiceScoreWidget::*step)())
{
    // The popup owns the wait: deleted, the step never runs.
    QTimer::singleShot(scaled(ms), this, step);
}

// With a scale of 0.1 a wait of 2000 ms becomes 200 ms. A result of 0 is allowed: the timer then
// fires on the next pass of the event loop.
int AVoiceScoreWidget::scaled(int ms) const
{
    return qRound(ms * m_timeScale);
}

void AVoiceScoreWidget::setTimeScale(double scale)
{
    m_timeScale = scale;
    m_encourage->setTimeScale(scale);
    // Unlike the waits, the animations keep at least 1 ms.
    m_goldSlide->setDuration(qMax(1, qRound(280 * scale)));
    m_goldFade->setDuration(qMax(1, qRound(400 * scale)));
}

QString AVoiceScoreWidget::pictureOf(const APngAnimationLabel *label)
{
    return label && label->movie() ? label->movie()->fileName() : QString();
}

void AVoiceScoreWidget::requestInteractDetail(const QVariantMap &data)
{
    m_controller->requestInteractDetail(data);
}

void AVoiceScoreWidget::setNormalStyle(int style)
{
    // Other styles leave the pictures as they are, so they do not undo an earlier switch to style
    // 1.
    if (style != 1)
        return;
    replacePicture(m_soundWaveLabel, "normal_sound_wave.png");
    replacePicture(m_micLabel, "normal_mic.png");
}

void AVoiceScoreWidget::setReplayNormalStyle(int style)
{
    setNormalStyle(style);
}

void AVoiceScoreWidget::showEvent(QShowEvent *event)
{
    ABaseStyleWidget::showEvent(event);
    // The window's layout shows the popup at once: the first show only uses
    // up the first attempt and hides it again (after the show has been
    // handled); it appears when a recording has started. A first show that
    // is that appearance stays.
    if (m_firstShow) {
        m_firstShow = false;
        --m_attemptsLeft;
        // The flag is read when the timer fires, not now, so a recording that starts in between
        // keeps the popup open.
        QTimer::singleShot(0, this, [this] {
            if (!m_recordStarted)
                hide();
        });
    }
}

bool AVoiceScoreWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The gold's place is noted and the gold hidden until showGold(); otherwise it would be seen
    // together with the score. The event itself is passed on.
    if (watched == m_resultPage && event->type() == QEvent::Show) {
        const QPoint at = m_gold->pos();
        // Starts lower by the gold's own height: at y 20 and 60 px high it slides from 80 up to
        // 20.
        m_goldSlide->setStartValue(at + QPoint(0, m_gold->height()));
        m_goldSlide->setEndValue(at);
        m_gold->hide();
    }
    return ABaseStyleWidget::eventFilter(watched, event);
}

void AVoiceScoreWidget::sltVADResult(int vad_status, int sound_intensity, int sound_db)
{
    qDebug() << "AVoiceScoreWidget::sltVADResult" << vad_status << sound_intensity << sound_db;
    switch (vad_status) {
    case 3: // no speech at the start
        // Stopped, not cancelled. The microphone and the tip are played again only while another
        // attempt remains.
        m_controller->stopRecord(false);
        if (m_attemptsLeft > 0) {
            m_micLabel->start();
            m_tipStack->setCurrentIndex(0);
            m_tipLabel->start();
        }
        break;
    case 2: // silence after speech
        m_controller->stopRecord(false);
        break;
    default:
        // All other states come here; the wave moves only while the sound is louder than 10.
        if (sound_intensity > 10)
            m_soundWaveLabel->start();
        break;
    }
}

void AVoiceScoreWidget::sltRecordError(int type, QString error)
{
    qDebug() << "AVoiceScoreWidget::sltRecordError" << error;
    // Errors of other types are only logged and leave the popup open.
    if (type != 0)
        return;
    emit sigToastTip(QStringLiteral("录音失败"));
    voiceScoreWidgetClose(false);
}

// The signal goes out first, while the popup is still on screen. True also covers a last reading
// scored 0; false means that the attempts ran out or the recorder failed.
void AVoiceScoreWidget::voiceScoreWidgetClose(bool isComplete)
{
    emit signalCompleteAnswer(isComplete);
    disappear();
}

void AVoiceScoreWidget::loadResultMovie(const char *file)
{
    // Showing the page sends the event on which eventFilter() hides the gold.
    m_pageStack->setCurrentIndex(1);
    m_resultLabel->setMovieFile(voicePicture(file));
    m_resultLabel->setFixedSize(m_resultLabel->size());
    m_resultLabel->start();
}

void AVoiceScoreWidget::onVoiceResult(const QVariantMap &data)
{
    m_result = data;
    // A score that is no whole number in 0..100 counts as none.
    const int overall = int(
        kwo::WholeNumber::of(data.value(QStringLiteral("voiceScores")).toMap().value(QStringLiteral("overall")), 0, 100)
            .value_or(0));
    // Stored at the top level, so that showScore() and showGold() use this checked number and not
    // the raw one.
    m_result.insert(QStringLiteral("overall"), overall);
    // A last reading without a score closes at once. With attempts left it goes through the result
    // page, and showGold() then starts the next one.
    if (overall == 0 && m_attemptsLeft <= 0) {
        voiceScoreWidgetClose(true);
        return;
    }
    // 30 still gets the "come on" picture, 31 the praise; showScore() must use the same limit for
    // its colours.
    loadResultMovie(overall <= 30 ? "come_on.png" : "praise.png");
    later(400, &AVoiceScoreWidget::showScore);
}

void AVoiceScoreWidget::showScore()
{
    const int overall = classroom::countOf(QJsonValue::fromVariant(m_result.value(QStringLiteral("overall"))));
    m_encourage->setScore(QString::number(overall));
    // Without a score only the word is shown.
    m_encourage->setScoreVisible(overall > 0);
    m_encourage->setEncourageText(m_result.value(QStringLiteral("comment")).toString());
    const Colours &colours = overall <= 30 ? kTryColours : kPraiseColours;
    // Has to follow the texts, since this call renders them to the labels.
    m_encourage->setColors(QColor(colours.score), QColor(colours.word), QColor(colours.stroke));
    m_encourage->startAnimation();
}

void AVoiceScoreWidget::showTryAgainPage()
{
    loadResultMovie("come_on.png");
    later(500, &AVoiceScoreWidget::showTryAgainText);
}

// Plays the same animation as a real score, so its end leads to showGold() too. That starts the
// next attempt if m_result has neither a score above 0 nor a reward.
void AVoiceScoreWidget::showTryAgainText()
{
    m_encourage->setScore(QStringLiteral("0"));
    m_encourage->setScoreVisible(false);
    m_encourage->setEncourageText(QStringLiteral("Try again"));
    m_encourage->setColors(QColor(kTryColours.score), QColor(kTryColours.word), QColor(kTryColours.stroke));
    m_encourage->startAnimation();
}

void AVoiceScoreWidget::showGold()
{
    const int overall = classroom::countOf(QJsonValue::fromVariant(m_result.value(QStringLiteral("overall"))));
    const bool rewarded = m_result.value(QStringLiteral("rewardedFlag")).toBool();
    // A reading scored 0 is repeated, unless the reply says that the reward was already given.
    if (overall <= 0 && !rewarded) {
        tryAgain();
        return;
    }
    // The reward was given before, so a text takes the place of the amount.
    if (rewarded)
        m_gold->setText(QStringLiteral("已领过"));
    else
        m_gold->setGoldNum(LessonGold::replyGain(m_result.value(QStringLiteral("coinsCount")), "coinsCount"));
    // The fade ends at 0, which would leave the gold invisible.
    m_gold->setAlpha(1.0f);
    m_gold->show();
    // The end points are taken again from where the gold is now that it is shown.
    const QPoint at = m_gold->pos();
    m_goldSlide->setStartValue(at + QPoint(0, m_gold->height()));
    m_goldSlide->setEndValue(at);
    m_goldSlide->start();
}

void AVoiceScoreWidget::tryAgain()
{
    // If no recording can start, each try reports an error that comes back here through the event
    // queue: 2 attempts left become 1, then 0, and the third call closes the popup as not
    // complete.
    if (m_attemptsLeft <= 0) {
        voiceScoreWidgetClose(false);
        return;
    }
    --m_attemptsLeft;
    m_pageStack->setCurrentIndex(0);
    // Ends a recording that may still be running before the next one starts; before the first
    // recorder exists it only writes a log line.
    m_controller->stopRecord(false);
    m_controller->startRecord();
    // The old score must not remain, or showGold() could take it for the result of the new
    // attempt.
    m_result.clear();
}
