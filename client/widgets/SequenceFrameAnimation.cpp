/*
 * Plays the frames of a sprite sheet laid out in rows and columns. setSequenceFrame() loads the
 * sheet and derives the grid, start() scales it and starts a timer, and each tick moves
 * m_sourceRect to the next frame for paintEvent() to draw. With m_speedUp set, a run-in timer with
 * shrinking intervals plays first and then hands over to the regular timer.
 */
#include "widgets/SequenceFrameAnimation.h"

#include <QPainter>

SequenceFrameAnimation::SequenceFrameAnimation(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_frameTimer, &QTimer::timeout, this, &SequenceFrameAnimation::onTimeout);
    connect(&m_runInTimer, &QTimer::timeout, this, &SequenceFrameAnimation::onSpeedUp);
    resize(100, 100);
}

bool SequenceFrameAnimation::setSequenceFrame(const QString &path, int frameWidth, int frameHeight, int intervalMs)
{
    // Checked before anything changes, so a refused call keeps the previous sheet.
    if (path.isEmpty() || frameWidth < 1 || frameHeight < 1 || intervalMs < 1)
        return false;
    m_original = QPixmap(path);
    m_sheet = m_original;
    m_columns = m_sheet.width() / frameWidth;
    m_rows = m_sheet.height() / frameHeight;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    m_interval = intervalMs;
    if (m_currentFrame >= frameCount())
        m_currentFrame = 0;
    m_sourceRect = QRect(0, 0, frameWidth, frameHeight);
    // Resets the target size, so setScaledSize() has to come after this call; it takes effect at
    // the next start().
    m_scaledSize = m_sheet.size();
    resize(frameWidth, frameHeight);
    return true;
}

void SequenceFrameAnimation::setScaledSize(const QSize &size)
{
    m_scaledSize = size;
}

bool SequenceFrameAnimation::setPlayDirection(int direction)
{
    if (direction != 0 && direction != 1)
        return false;
    m_direction = direction;
    return true;
}

bool SequenceFrameAnimation::setCurrentFrame(int index)
{
    if (index < 0 || index >= frameCount())
        return false;
    m_currentFrame = index;
    m_sourceRect = frameRect(index);
    update();
    return true;
}

bool SequenceFrameAnimation::start()
{
    if (m_original.isNull() || frameCount() == 0)
        return false;
    // An empty scaled size would leave no picture at all: keep the sheet's own.
    const QSize target = m_scaledSize.isEmpty() ? m_original.size() : m_scaledSize;
    // Scaling from the original keeps repeated starts from losing quality. The grid stays and the
    // frame size is derived anew: a 400 x 200 sheet of 4 by 2 frames scaled to 200 x 100 gives
    // frames of 50 x 50.
    m_sheet = m_original.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_frameWidth = m_sheet.width() / m_columns;
    m_frameHeight = m_sheet.height() / m_rows;
    m_sourceRect = frameRect(m_currentFrame);
    resize(m_frameWidth, m_frameHeight);
    if (m_speedUp) {
        m_frameTimer.stop();
        m_runInRemaining = m_runInSteps - 1;
        // Each remaining step adds 10 ms: with 5 steps and an interval of 40, the waits are 80,
        // 70, 60 and 50 ms, then the regular 40.
        m_runInTimer.setInterval(m_interval + m_runInRemaining * 10);
        m_runInTimer.start();
    } else {
        m_runInTimer.stop();
        m_frameTimer.start(m_interval);
    }
    update();
    return true;
}

void SequenceFrameAnimation::stop()
{
    m_frameTimer.stop();
}

void SequenceFrameAnimation::onTimeout()
{
    const int count = frameCount();
    if (count == 0) {
        m_frameTimer.stop();
        return;
    }
    ++m_currentFrame;
    if (m_currentFrame >= count) {
        if (!m_loop) {
            m_frameTimer.stop();
            // The index returns to 0 so that the next start() plays from the beginning;
            // m_sourceRect is left on the last frame.
            m_currentFrame = 0;
            return; // the last frame stays on screen
        }
        m_currentFrame = 0;
    }
    m_sourceRect = frameRect(m_currentFrame);
    update();
}

void SequenceFrameAnimation::onSpeedUp()
{
    const int count = frameCount();
    if (count == 0) {
        m_runInTimer.stop();
        return;
    }
    const int before = m_runInRemaining--;
    // The run-in wraps round at the end whatever m_loop says.
    m_currentFrame = (m_currentFrame + 1) % count;
    if (before <= 1) {
        // The run-in is over: the hand-over step advances without showing.
        m_runInTimer.stop();
        m_frameTimer.start(m_interval);
        m_runInRemaining = m_runInSteps;
        return;
    }
    m_sourceRect = frameRect(m_currentFrame);
    m_runInTimer.setInterval(m_interval + m_runInRemaining * 10);
    update();
}

QRect SequenceFrameAnimation::frameRect(int index) const
{
    // A sheet narrower than one frame has no columns, and the division below would fail.
    if (m_columns == 0)
        return QRect();
    const int column = index % m_columns;
    const int row = index / m_columns;
    // Direction 1 counts from the bottom right corner backwards. In a 400 x 200 sheet of 100 x 100
    // frames, index 5 is column 1, row 1: it lies at (200, 0) here and at (100, 100) in direction
    // 0.
    if (m_direction == 1)
        return QRect(m_sheet.width() - (column + 1) * m_frameWidth, m_sheet.height() - (row + 1) * m_frameHeight,
                     m_frameWidth, m_frameHeight);
    return QRect(column * m_frameWidth, row * m_frameHeight, m_frameWidth, m_frameHeight);
}

void SequenceFrameAnimation::paintEvent(QPaintEvent *)
{
    if (m_sheet.isNull() || frameCount() == 0 || m_sourceRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_sheet, m_sourceRect);
}
