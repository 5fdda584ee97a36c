#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace pendra {

// Plays the frames of one sprite sheet (columns × rows frames of one size),
// one pass in a given time, once or in a loop.
class SequenceFrames : public QWidget
{
    Q_OBJECT

public:
    explicit SequenceFrames(QWidget *parent = nullptr);

    // False when the animation already runs.
    bool Start(const QString &path, int columns, int rows, int duration_ms, bool loop);
    void Stop();
    bool isRunning() const { return m_timer.isActive(); }
    int frameIndex() const { return m_index; }
    int frameInterval() const { return m_timer.interval(); }
    QRect sourceRect() const { return m_source; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onTimeout();

    QString m_path;
    int m_columns = 1;
    int m_rows = 1;
    int m_duration = 0;
    bool m_loop = true;
    QPixmap m_pixmap;
    QSize m_frame_size;
    QRect m_source;
    QTimer m_timer;
    int m_index = 0;
};

} // namespace pendra
