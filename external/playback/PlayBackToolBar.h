#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace playback {

// The replay toolbar: play/pause, a seek bar with the time, and the
// interaction and mark buttons. It only shows state and reports clicks; the
// player decides what they do.
class PlayBackToolBar : public QWidget {
  Q_OBJECT

 public:
  explicit PlayBackToolBar(QWidget* parent = nullptr);

  void setPlaying(bool playing);
  void setDuration(qint64 ms);
  // Ignored while the user drags the seek bar.
  void setPosition(qint64 ms);
  void setMarkButtonVisible(bool visible);
  void reset();

 signals:
  void playPauseClicked();
  // The user released the seek bar at this second.
  void seekRequested(int seconds);
  void interactClicked();
  void markClicked();

 private:
  void updateTimeText();

  QPushButton* m_playButton = nullptr;
  QSlider* m_seekBar = nullptr;
  QLabel* m_timeLabel = nullptr;
  QPushButton* m_interactButton = nullptr;
  QPushButton* m_markButton = nullptr;
  qint64 m_durationMs = 0;
  qint64 m_positionMs = 0;
};

}  // namespace playback
