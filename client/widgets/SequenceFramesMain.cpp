/*
 * Loads a sprite sheet and plays it at once. setFrames derives the interval, frame size and widget
 * size, then starts the timer, whose timeouts move the source rectangle that paintEvent stretches
 * over the widget. Without looping the timer stops on the last frame, after which setFrames is
 * accepted again.
 */
#include "widgets/SequenceFramesMain.h"

#include <QPainter>

namespace kwowidgets {

SequenceFramesMain::SequenceFramesMain(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &SequenceFramesMain::onFrameStep);
}

void SequenceFramesMain::setFrames(const QString &path, int columns, int rows, int duration, bool loop)
{
    if (m_timer.isActive())
        return;
    m_path = path;
    // Counts below 1 are raised to 1, which keeps the divisions below from dividing by zero.
    m_columns = qMax(1, columns);
    m_rows = qMax(1, rows);
    m_duration = duration;
    m_loop = loop;
    m_timer.setInterval(m_duration / (m_columns * m_rows));
    m_pixmap = QPixmap(path);
    m_frameSize = QSize(m_pixmap.width() / m_columns, m_pixmap.height() / m_rows);
    resize(m_frameSize);
    m_current = 0;
    m_sourceRect = QRect(QPoint(0, 0), m_frameSize);
    m_timer.start();
    update();
}

void SequenceFramesMain::onFrameStep()
{
    ++m_current;
    if (m_current >= m_columns * m_rows) {
        if (!m_loop) {
            m_current = m_columns * m_rows - 1;
            m_timer.stop();
            return;
        }
        m_current = 0;
    }
    // In a sheet 4 columns wide, frame 6 is column 2 of row 1.
    m_sourceRect = QRect(m_frameSize.width() * (m_current % m_columns), m_frameSize.height() * (m_current / m_columns),
                         m_frameSize.width(), m_frameSize.height());
    update();
}

void SequenceFramesMain::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap, m_sourceRect);
}

} // namespace kwowidgets
