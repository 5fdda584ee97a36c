/*
 * Shows a microphone button over a sound wave, with a ring that fills while a recording runs. The
 * widget only counts and signals; recording is up to whoever listens to sigStartRecord and
 * sigStopRecord. A click flips m_recording and starts or stops the timer, and onTick() moves the
 * ring and ends the recording by itself once the range is used up.
 */
#include "voice/score/AVoiceInputWidget.h"

#include "voice/score/VoiceScorePictures.h"

#include "widgets/APngAnimationLabel.h"
#include "widgets/ARoundProcessor.h"

#include <QDebug>
#include <QGridLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using kwovoicescore::voicePicture;

namespace {

// With firstFrame the label shows a still picture before its animation has been started.
APngAnimationLabel *pictureLabel(const char *file, QWidget *parent, bool firstFrame)
{
    kwovoicescore::ensureVoicePictures();
    auto *label = new APngAnimationLabel(voicePicture(file), parent);
    if (firstFrame)
        label->jumpToNextFrame();
    return label;
}

} // namespace

// The tip labels take m_tipStack as parent, so it must stay declared before them.
AVoiceInputWidget::AVoiceInputWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_soundWaveLabel(pictureLabel("normal_sound_wave.png", this, true))
    , m_micLabel(pictureLabel("normal_mic.png", this, true))
    , m_tipStack(new QStackedWidget(this))
    , m_tipLabel(pictureLabel("tip.png", m_tipStack, false))
    , m_tipReverseLabel(pictureLabel("tip_reverse.png", m_tipStack, true))
    , m_ring(new ARoundProcessor(this))
{
    initUI();
    initConnect();
}

void AVoiceInputWidget::initUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_micLabel->setObjectName(QStringLiteral("voiceInputMic"));
    m_micLabel->setCursor(Qt::PointingHandCursor);
    m_tipLabel->setFixedSize(m_tipLabel->size());
    m_tipReverseLabel->setFixedSize(m_tipReverseLabel->size());
    m_tipStack->addWidget(m_tipLabel);
    m_tipStack->addWidget(m_tipReverseLabel);
    m_tipStack->setFixedSize(m_tipLabel->size());
    m_tipStack->setCurrentIndex(0);

    m_ring->setObjectName(QStringLiteral("voiceInputRing"));
    // A thin band just outside the microphone, which lies over the middle.
    const QSize mic = m_micLabel->size();
    // Band and gap add 8 px on each side: a 100 px microphone gets a 116 px ring.
    m_ring->setFixedSize(qMax(mic.width(), mic.height()) + 2 * (RingWidth + RingGap),
                         qMax(mic.width(), mic.height()) + 2 * (RingWidth + RingGap));
    m_ring->setRingWidth(RingWidth);
    // The ring lies around the microphone, which takes the clicks.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring->setRingColor(QColor(255, 255, 255, 60));
    m_ring->setInnerColor(QColor(255, 255, 255, 0));
    m_ring->setProgressColor(QColor(QStringLiteral("#FFFFFF")));
    m_ring->setTextVisible(false);
    // The range is in milliseconds, so a recording may last 10 s until setDuration() says
    // otherwise.
    m_ring->setRange(0, 10000);
    m_ring->setValue(0);
    m_timer.setInterval(kTickMs);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, BottomMargin);
    layout->setSpacing(0);
    layout->addWidget(m_tipStack, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // All three share one cell and so lie centred over each other; the microphone is raised to the
    // top.
    grid->addWidget(m_soundWaveLabel, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_ring, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_micLabel, 0, 0, Qt::AlignCenter);
    m_micLabel->raise();
    layout->addLayout(grid);
}

void AVoiceInputWidget::initConnect()
{
    connect(&m_timer, &QTimer::timeout, this, &AVoiceInputWidget::onTick);
    connect(m_micLabel, &APngAnimationLabel::labelClicked, this, &AVoiceInputWidget::onMicClicked);
}

int AVoiceInputWidget::ringTop() const
{
    return BottomMargin + m_ring->height();
}

void AVoiceInputWidget::setDuration(int ms)
{
    m_ring->setRange(0, ms);
}

// Emits no signal: whoever resets during a recording has to stop the recorder itself.
void AVoiceInputWidget::resetData()
{
    qDebug() << "AVoiceInputWidget::resetData";
    m_recording = false;
    m_timer.stop();
    m_ring->setValue(0);
}

void AVoiceInputWidget::startMicAnimation()
{
    m_micLabel->start();
}

// Leaves m_recording to the callers: onMicClicked() has already flipped it, onTick() clears it
// afterwards.
void AVoiceInputWidget::stopCounting()
{
    m_timer.stop();
    m_ring->setValue(0);
}

void AVoiceInputWidget::onMicClicked()
{
    // Flipped before the signals, so that their receivers read the new state from isRecording().
    m_recording = !m_recording;
    if (m_recording) {
        qDebug() << "AVoiceInputWidget::onMicClicked" << m_recording;
        m_timer.start();
        m_soundWaveLabel->start();
        emit sigStartRecord();
        return;
    }
    stopCounting();
    emit sigStopRecord();
}

void AVoiceInputWidget::onTick()
{
    // Counts ticks, not clock time. With a range of 10000, tick 250 fills the ring and tick 251
    // would give 10040, which ends the recording.
    const int next = m_ring->value() + kTickMs;
    if (next > m_ring->maximum()) {
        stopCounting();
        // Without this the next click would count as a stop instead of a start.
        m_recording = false;
        emit sigStopRecord();
        return;
    }
    m_ring->setValue(next);
    // A wave animation that has run out is started again for as long as the recording lasts.
    if (m_soundWaveLabel->state() != QMovie::Running)
        m_soundWaveLabel->start();
}
