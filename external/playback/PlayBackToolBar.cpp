#include "PlayBackToolBar.h"

#include "PlayBackSeekBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace playback {

namespace {
QString clockText(qint64 ms) {
  const qint64 total = ms / 1000;
  const qint64 h = total / 3600;
  const QString ms60 = QStringLiteral("%1:%2")
                           .arg((total % 3600) / 60, 2, 10, QChar('0'))
                           .arg(total % 60, 2, 10, QChar('0'));
  return h > 0 ? QStringLiteral("%1:%2").arg(h, 2, 10, QChar('0')).arg(ms60) : ms60;
}
}  // namespace

PlayBackToolBar::PlayBackToolBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PlayBackToolBar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#PlayBackToolBar{background:rgba(0,0,0,153);}"
                               "QLabel{color:white;}"));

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
  m_markButton->hide();  // shown only for lessons that take marks

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->addWidget(m_playButton);
  layout->addWidget(m_seekBar, 1);
  layout->addWidget(m_timeLabel);
  layout->addWidget(m_interactButton);
  layout->addWidget(m_markButton);

  connect(m_playButton, &QPushButton::clicked, this, &PlayBackToolBar::playPauseClicked);
  connect(m_interactButton, &QPushButton::clicked, this, &PlayBackToolBar::interactClicked);
  connect(m_markButton, &QPushButton::clicked, this, &PlayBackToolBar::markClicked);
  connect(m_seekBar, &PlayBackSeekBar::seekRequested, this, &PlayBackToolBar::seekRequested);

  reset();
}

void PlayBackToolBar::setPlaying(bool playing) {
  // The button shows what a click does.
  m_playButton->setText(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void PlayBackToolBar::setDuration(qint64 ms) {
  m_durationMs = qMax<qint64>(0, ms);
  m_seekBar->setRange(0, static_cast<int>(m_durationMs / 1000));
  updateTimeText();
}

void PlayBackToolBar::setPosition(qint64 ms) {
  m_positionMs = qMax<qint64>(0, ms);
  if (!m_seekBar->isSliderDown()) m_seekBar->setValue(static_cast<int>(m_positionMs / 1000));
  updateTimeText();
}

void PlayBackToolBar::setMarkButtonVisible(bool visible) {
  m_markButton->setVisible(visible);
}

void PlayBackToolBar::reset() {
  m_durationMs = 0;
  m_positionMs = 0;
  m_seekBar->setRange(0, 0);
  setPlaying(false);
  updateTimeText();
}

void PlayBackToolBar::updateTimeText() {
  m_timeLabel->setText(clockText(m_positionMs) + QStringLiteral(" / ") + clockText(m_durationMs));
}

void PlayBackToolBar::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void PlayBackToolBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

void PlayBackToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}

}  // namespace playback
