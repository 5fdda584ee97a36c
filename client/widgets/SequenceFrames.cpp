/*
 * Steps a source rectangle across a sprite sheet on a timer and paints that rectangle over the
 * whole widget. setFramesInfo takes the description and the sheet, start derives the interval and
 * frame size from them, and each timeout then moves the rectangle and asks for a repaint. A second
 * timer, independent of the animation, repeats the click signal while the left button is held.
 */
#include "widgets/SequenceFrames.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace kwowidgets {

namespace {
constexpr int ClickRepeatMs = 167;
}

SequenceFrames::SequenceFrames(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SequenceFrames"));
    setWindowTitle(tr("SequenceFrames"));
    resize(400, 300);
    connect(&m_frameTimer, &QTimer::timeout, this, &SequenceFrames::onFrameTimeout);
    m_clickTimer.setInterval(ClickRepeatMs);
    connect(&m_clickTimer, &QTimer::timeout, this, &SequenceFrames::signal_clicked);
}

SequenceFrames::~SequenceFrames()
{
    delete m_sheet;
}

bool SequenceFrames::setFramesInfo(const SequenceFramesInfo &info)
{
    if (isRunning())
        return false;
    m_passes = 0;
    m_info = info;
    // Handing in the same pointer again must not delete it, as the widget would go on painting
    // from freed memory.
    if (m_sheet != info.pixmap) {
        delete m_sheet;
        m_sheet = info.pixmap;
    }
    return true;
}

bool SequenceFrames::start()
{
    if (isRunning())
        return false;
    if (!m_sheet || m_info.columns < 1 || m_info.rows < 1)
        return false;
    if (isHidden())
        show();
    // Whole milliseconds: 1000 ms over a 4 x 3 grid gives 83, so a pass lasts 996 ms.
    m_frameTimer.setInterval(m_info.duration / (m_info.rows * m_info.columns));
    m_passes = 0;
    m_frameSize = QSize(m_sheet->width() / m_info.columns, m_sheet->height() / m_info.rows);
    m_index = 0;
    m_sourceRect = QRect(QPoint(0, 0), m_frameSize);
    m_frameTimer.start();
    update();
    return true;
}

void SequenceFrames::stop()
{
    m_frameTimer.stop();
}

void SequenceFrames::onFrameTimeout()
{
    ++m_index;
    if (m_index >= m_info.rows * m_info.columns) {
        ++m_passes;
        // With a loopCount of 2 the first wrap returns to frame 0 and the second stops, leaving
        // the last frame on show.
        if (m_info.loopCount != -1 && m_info.loopCount <= m_passes) {
            m_frameTimer.stop();
            m_index = m_info.rows * m_info.columns - 1;
            emit signal_finished();
            return;
        }
        m_index = 0;
    }
    m_sourceRect = QRect((m_index % m_info.columns) * m_frameSize.width(),
                         (m_index / m_info.columns) * m_frameSize.height(), m_frameSize.width(), m_frameSize.height());
    update();
}

void SequenceFrames::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_sheet)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), *m_sheet, m_sourceRect);
}

void SequenceFrames::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_clickTimer.start();
}

void SequenceFrames::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!m_pressed)
        return;
    m_pressed = false;
    m_clickTimer.stop();
    // A press shorter than one repeat interval gives just this signal; after 400 ms the timer has
    // already given two.
    emit signal_clicked();
}

} // namespace kwowidgets
