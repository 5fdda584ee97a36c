#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

// Plays a sprite sheet (a grid of equal frames in one picture) on its own
// timer: a fixed frame interval, optionally looping, optionally backwards
// (from the bottom-right frame) and optionally with a run-in that starts
// ten steps slow (interval + 90 ms, + 80 ms, ...) and speeds up to the
// interval. A sheet that is missing or smaller than one frame has no frames:
// every index is refused, start() fails and nothing is drawn.
class SequenceFrameAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit SequenceFrameAnimation(QWidget *parent = nullptr);

    // False, changing nothing, for an empty path or a number below 1.
    bool setSequenceFrame(const QString &path, int frameWidth, int frameHeight, int intervalMs);
    // Size of the whole sheet at the next start; setSequenceFrame resets it.
    void setScaledSize(const QSize &size);
    // 0 from the top-left frame, 1 from the bottom-right one; else false.
    bool setPlayDirection(int direction);
    // False for an index outside 0 .. frameCount() - 1.
    bool setCurrentFrame(int index);
    void setLoop(bool loop) { m_loop = loop; }
    void setSpeedUp(bool speedUp) { m_speedUp = speedUp; }
    // False without frames; otherwise (re)starts from the current frame.
    bool start();
    // Stops the frame timer only: a run-in under way ends as usual and then
    // starts the frame timer.
    void stop();

    int frameCount() const { return m_rows * m_columns; }
    int currentFrame() const { return m_currentFrame; }
    int playDirection() const { return m_direction; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    QSize frameSize() const { return QSize(m_frameWidth, m_frameHeight); }
    QSize scaledSize() const { return m_scaledSize; }
    QRect sourceRect() const { return m_sourceRect; }
    const QPixmap &sheet() const { return m_sheet; }
    bool isLooping() const { return m_loop; }
    bool isSpeedUp() const { return m_speedUp; }
    const QTimer &frameTimer() const { return m_frameTimer; }
    const QTimer &runInTimer() const { return m_runInTimer; }

public slots:
    void onTimeout();
    void onSpeedUp();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect frameRect(int index) const;

    QPixmap m_original; // the sheet as loaded; every start scales this one
    QPixmap m_sheet;
    QSize m_scaledSize;
    QRect m_sourceRect;
    QTimer m_frameTimer;
    QTimer m_runInTimer;
    const int m_runInSteps = 10;
    int m_runInRemaining = 1;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_interval = 0;
    int m_currentFrame = 0;
    int m_rows = 0;
    int m_columns = 0;
    int m_direction = 0;
    bool m_loop = false;
    bool m_speedUp = false;
};
