#pragma once

#include <QWidget>

class QLabel;
class QMouseEvent;
class QPushButton;

namespace playback {

class PlayBackSeekBar;

// The replay toolbar: play/pause, a seek bar with the time, and the
// interaction and mark buttons. It only shows state and reports clicks; the
// player decides what they do.
class PlayBackToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit PlayBackToolBar(QWidget *parent = nullptr);

    void setPlaying(bool playing);
    void setDuration(qint64 ms);
    // Ignored while the user holds the seek bar.
    void setPosition(qint64 ms);
    void setMarkButtonVisible(bool visible);
    void reset();

signals:
    void playPauseClicked();
    // The user moved the seek bar to this second: released it after a drag
    // or a press on its groove, or stepped it with the keyboard or the wheel.
    void seekRequested(int seconds);
    void interactClicked();
    void markClicked();

protected:
    // A press on the bar's background stays here: it must not reach the
    // window below, which toggles play on every press.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateTimeText();

    QPushButton *m_playButton = nullptr;
    PlayBackSeekBar *m_seekBar = nullptr;
    QLabel *m_timeLabel = nullptr;
    QPushButton *m_interactButton = nullptr;
    QPushButton *m_markButton = nullptr;
    qint64 m_durationMs = 0;
    qint64 m_positionMs = 0;
};

} // namespace playback
