/*
 * Animates a sprite sheet by moving a source rectangle across it on a timer and painting that part
 * over the whole widget. Start loads the sheet and fixes the pace, and each tick picks the next
 * frame and repaints.
 */
#include "pendra/SequenceFrames.h"

#include <QPainter>

namespace pendra {

SequenceFrames::SequenceFrames(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &SequenceFrames::onTimeout);
}

bool SequenceFrames::Start(const QString &path, int columns, int rows, int duration_ms, bool loop)
{
    // A second call changes nothing while the animation runs; call Stop first to switch sheets.
    if (m_timer.isActive())
        return false;
    m_path = path;
    m_columns = qMax(1, columns);
    m_rows = qMax(1, rows);
    m_duration = duration_ms;
    m_loop = loop;
    // One pass is shared among the frames: 1200 ms over 4 × 3 frames gives 100 ms each. The lower
    // bound of 1 keeps a very short duration from giving a zero interval.
    m_timer.setInterval(qMax(1, m_duration / (m_columns * m_rows)));

    m_pixmap = QPixmap(path);
    m_frame_size = QSize(m_pixmap.width() / m_columns, m_pixmap.height() / m_rows);
    resize(m_frame_size); // a fixed size set by the owner wins

    m_index = 0;
    m_source = QRect(QPoint(0, 0), m_frame_size);
    m_timer.start();
    repaint();
    return true;
}

void SequenceFrames::Stop()
{
    if (m_timer.isActive())
        m_timer.stop();
}

void SequenceFrames::onTimeout()
{
    const int frames = m_columns * m_rows;
    if (++m_index >= frames) {
        if (m_loop) {
            m_index = 0;
        } else {
            m_index = frames - 1; // the last frame stays on screen
            m_timer.stop();
        }
    }
    // Frames run left to right, then down: with 4 columns, index 6 is column 2, row 1, counted
    // from 0.
    m_source = QRect(m_frame_size.width() * (m_index % m_columns), m_frame_size.height() * (m_index / m_columns),
                     m_frame_size.width(), m_frame_size.height());
    repaint();
}

void SequenceFrames::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap, m_source);
}

} // namespace pendra
