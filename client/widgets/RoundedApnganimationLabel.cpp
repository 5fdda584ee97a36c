/*
 * Plays an animated PNG by stepping a QMovie from its own timer, so the movie itself is not
 * started. start() shows frame 0, each tick jumps to m_nextFrame, and paintEvent() draws the
 * movie's current picture stretched to the widget. A bitmap mask, rebuilt when the size changes,
 * rounds the corners.
 */
#include "widgets/RoundedApnganimationLabel.h"

#include <QBitmap>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QTimer>

RoundedApnganimationLabel::RoundedApnganimationLabel(QWidget *parent)
    : QWidget(parent)
{
    m_movie = new QMovie();
    m_movie->setParent(this);
    m_timer = new QTimer();
    m_timer->setParent(this);
    m_timer->setInterval(m_interval);
    connect(m_timer, &QTimer::timeout, this, &RoundedApnganimationLabel::animationTimerTimeout);
}

void RoundedApnganimationLabel::setFileName(const QString &path)
{
    m_movie->setFileName(path);
    m_movie->setFormat("apng");
    // The movie reports frame -1 before it has loaded one.
    m_nextFrame = qMax(0, m_movie->currentFrameNumber());
    // Applies a radius changed by setValue() even when the size stays the same; a new size
    // rebuilds the mask again in resizeEvent().
    updateMask();
    QSize size = m_movie->scaledSize();
    if (!size.isValid()) {
        // No scaled size asked for: the picture's own size.
        QImageReader reader(path, "apng");
        size = reader.size();
    }
    if (size.isValid())
        resize(size);
}

void RoundedApnganimationLabel::setInterval(int ms)
{
    if (ms < 0)
        return;
    m_interval = ms;
    m_timer->setInterval(ms);
}

void RoundedApnganimationLabel::setValue(int radius)
{
    m_radius = radius;
}

void RoundedApnganimationLabel::start()
{
    m_timer->start();
    m_movie->jumpToFrame(0);
    m_nextFrame = qMax(0, m_movie->currentFrameNumber()) + 1;
    update();
}

void RoundedApnganimationLabel::stop()
{
    m_timer->stop();
}

void RoundedApnganimationLabel::animationTimerTimeout()
{
    // With 3 frames, two ticks show frames 1 and 2, and the third ends the run, so the last frame
    // gets its full interval before movieFinished. A frame count of 0 ends on the first tick.
    if (m_nextFrame < m_movie->frameCount()) {
        m_movie->jumpToFrame(m_nextFrame);
        ++m_nextFrame;
        update();
        return;
    }
    m_nextFrame = qMax(0, m_nextFrame - 1);
    m_timer->stop();
    emit movieFinished();
}

void RoundedApnganimationLabel::paintEvent(QPaintEvent *)
{
    QPixmap pixmap = m_movie->currentPixmap();
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (pixmap.size() != size())
        pixmap = pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap(0, 0, width(), height(), pixmap);
}

void RoundedApnganimationLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect bounds = mask().boundingRect();
    // Without a mask the bounds are empty, so the first real size builds one.
    if (bounds.width() != width() || bounds.height() != height())
        updateMask();
}

void RoundedApnganimationLabel::updateMask()
{
    if (width() <= 0 || height() <= 0)
        return;
    QBitmap bitmap(size());
    // Cleared bits are cut away; the rectangle painted in color1 is what stays visible.
    bitmap.clear();
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(0, 0, width(), height()), m_radius, m_radius, Qt::AbsoluteSize);
    painter.end();
    setMask(bitmap);
}
