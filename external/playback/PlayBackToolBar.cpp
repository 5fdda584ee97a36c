/*
 * Builds the replay controls and keeps them in step with the duration, position and playing state
 * it is given. Times are kept in milliseconds, while the seek bar works in whole seconds, as does
 * seekRequested(). Clicks and seeks are passed on as signals and change nothing here: the play
 * button's picture and the time text follow only when the owner calls the setters. Mouse events on
 * the background end at this widget.
 */
#include "playback/PlayBackToolBar.h"

#include "playback/PlayBackSeekBar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initToolBarResources()
{
    // Resources in a static library may be left out of the program unless something refers to
    // them, so this has to run before the style sheet is opened.
    Q_INIT_RESOURCE(playback);
}

namespace playback {

namespace {
// The bar's look: its shade, picture buttons, seek bar and time text.
QString toolBarStyle()
{
    initToolBarResources();
    QFile file(QStringLiteral(":/playback/toolbar/toolbar.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString clockText(qint64 ms)
{
    // Part seconds are dropped, so 65900 ms shows as "01:05".
    const qint64 total = ms / 1000;
    const qint64 h = total / 3600;
    const QString ms60 =
        QStringLiteral("%1:%2").arg((total % 3600) / 60, 2, 10, QChar('0')).arg(total % 60, 2, 10, QChar('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h, 2, 10, QChar('0')).arg(ms60) : ms60;
}
} // namespace

PlayBackToolBar::PlayBackToolBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlayBackToolBar"));
    // A subclass of QWidget does not paint a background from a style sheet without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(toolBarStyle());

    m_playButton = new QPushButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_seekBar = new PlayBackSeekBar(this);
    m_seekBar->setObjectName(QStringLiteral("seekBar"));
    m_seekBar->setRange(0, 0);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_interactButton = new QPushButton(QStringLiteral("互动"), this);
    m_interactButton->setObjectName(QStringLiteral("interactButton"));
    m_markButton = new QPushButton(QStringLiteral("标记"), this);
    m_markButton->setObjectName(QStringLiteral("markButton"));
    m_markButton->hide(); // shown only for lessons that take marks

    // The controls sit along the bottom edge, where the shade is darkest: the
    // seek bar across the whole width, the buttons and the time below it.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addWidget(m_playButton);
    buttons->addWidget(m_timeLabel);
    buttons->addStretch(1);
    buttons->addWidget(m_interactButton);
    buttons->addWidget(m_markButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 12);
    layout->setSpacing(6);
    layout->addStretch(1);
    layout->addWidget(m_seekBar);
    layout->addLayout(buttons);

    connect(m_playButton, &QPushButton::clicked, this, &PlayBackToolBar::playPauseClicked);
    connect(m_interactButton, &QPushButton::clicked, this, &PlayBackToolBar::interactClicked);
    connect(m_markButton, &QPushButton::clicked, this, &PlayBackToolBar::markClicked);
    connect(m_seekBar, &PlayBackSeekBar::seekRequested, this, &PlayBackToolBar::seekRequested);

    // Comes last because it uses the button, the seek bar and the label made above.
    reset();
}

void PlayBackToolBar::setPlaying(bool playing)
{
    // The button shows what a click does: the pause picture while playing.
    m_playButton->setProperty("playing", playing);
    m_playButton->setToolTip(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
    // The button has only a picture, so a screen reader needs the action as a name.
    m_playButton->setAccessibleName(m_playButton->toolTip());
    // A style sheet rule that depends on a property is not looked at again when the property
    // changes; taking the style off and putting it on makes the new picture show.
    m_playButton->style()->unpolish(m_playButton);
    m_playButton->style()->polish(m_playButton);
}

void PlayBackToolBar::setDuration(qint64 ms)
{
    m_durationMs = qMax<qint64>(0, ms);
    // 125900 ms gives a range of 0 to 125, the same rounding as the time text.
    m_seekBar->setRange(0, static_cast<int>(m_durationMs / 1000));
    updateTimeText();
}

void PlayBackToolBar::setPosition(qint64 ms)
{
    m_positionMs = qMax<qint64>(0, ms);
    // Only the handle is left alone during a drag, so playback does not pull it from under the
    // user; m_positionMs and the time text still follow the video.
    if (!m_seekBar->isSliderDown())
        m_seekBar->setValue(static_cast<int>(m_positionMs / 1000));
    updateTimeText();
}

void PlayBackToolBar::setMarkButtonVisible(bool visible)
{
    m_markButton->setVisible(visible);
}

void PlayBackToolBar::reset()
{
    // Back to an empty, stopped bar; whether the mark button shows is left as it was.
    m_durationMs = 0;
    m_positionMs = 0;
    m_seekBar->setRange(0, 0);
    setPlaying(false);
    updateTimeText();
}

void PlayBackToolBar::updateTimeText()
{
    m_timeLabel->setText(clockText(m_positionMs) + QStringLiteral(" / ") + clockText(m_durationMs));
}

void PlayBackToolBar::mousePressEvent(QMouseEvent *event)
{
    // QWidget's own handler would ignore the event, and Qt would then offer it to the parent.
    event->accept();
}

void PlayBackToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void PlayBackToolBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair arrives as a double click, not as a press, so it needs
    // stopping here too.
    event->accept();
}

} // namespace playback
