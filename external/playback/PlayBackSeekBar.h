#pragma once

#include <QSlider>

namespace playback {

// The toolbar's seek bar: a horizontal slider in whole seconds that reports
// where the user wants the video to go. A press on the groove takes the
// handle straight to that point and goes on as a drag; a drag seeks when it
// is released; the keyboard (arrows, Page Up/Down, Home/End) and the wheel
// seek at each step. Values set by the program never ask for a seek.
class PlayBackSeekBar : public QSlider
{
    Q_OBJECT

public:
    explicit PlayBackSeekBar(QWidget *parent = nullptr);

    // The value under a point of the widget.
    int valueAt(const QPoint &pos) const;

signals:
    void seekRequested(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_pressing = false; // inside mousePressEvent
};

} // namespace playback
