#pragma once

#include "widgets/SequenceFramesInfo.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

namespace kwowidgets {

// Plays the frames of one sprite sheet, scaled into the whole widget.
// Holding the left button down repeats signal_clicked every 167 ms.
class SequenceFrames : public QWidget
{
    Q_OBJECT
public:
    explicit SequenceFrames(QWidget *parent = nullptr);
    ~SequenceFrames() override;

    // False while running: the description is then ignored and its sheet
    // stays the caller's. Otherwise the widget owns the sheet.
    bool setFramesInfo(const SequenceFramesInfo &info);
    // False while running, or without a sheet and a grid of at least 1 x 1.
    bool start();
    void stop();

    bool isRunning() const { return m_frameTimer.isActive(); }
    int frameIndex() const { return m_index; }
    int passesDone() const { return m_passes; }
    int frameInterval() const { return m_frameTimer.interval(); }
    QRect sourceRect() const { return m_sourceRect; }

signals:
    void signal_finished();
    void signal_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onFrameTimeout();

    SequenceFramesInfo m_info;
    QPixmap *m_sheet = nullptr;
    QRect m_sourceRect;
    QTimer m_frameTimer;
    QSize m_frameSize;
    int m_index = 0;
    int m_passes = 0;
    bool m_pressed = false;
    QTimer m_clickTimer;
};

} // namespace kwowidgets
