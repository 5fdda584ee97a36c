#pragma once

#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace kwowidgets {

// Plays a sprite sheet for the loading badge, looping by default. The
// widget takes the size of one frame.
class SequenceFramesMain : public QWidget
{
    Q_OBJECT
public:
    explicit SequenceFramesMain(QWidget *parent = nullptr);

    // Does nothing while the animation runs.
    void setFrames(const QString &path, int columns, int rows, int duration, bool loop);

    bool isRunning() const { return m_timer.isActive(); }
    int currentFrame() const { return m_current; }
    int frameInterval() const { return m_timer.interval(); }
    QSize frameSize() const { return m_frameSize; }
    QRect sourceRect() const { return m_sourceRect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onFrameStep();

    QString m_path;
    int m_columns = 0;
    int m_rows = 0;
    int m_duration = 0;
    bool m_loop = true;
    QPixmap m_pixmap; // null until frames are set
    QRect m_sourceRect;
    QTimer m_timer;
    QSize m_frameSize{0, 0};
    int m_current = 0;
};

} // namespace kwowidgets
