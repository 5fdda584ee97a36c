/*
 * Paints a rounded progress bar that fills in one of four directions. The setters only store a
 * value and ask for a repaint; filledRect turns range and value into the filled part when
 * paintEvent runs, so they can be called in any order.
 */
#include "trellis/AProgressBar.h"

#include <QPainter>
#include <QPainterPath>

AProgressBar::AProgressBar(QBoxLayout::Direction direction, QWidget *parent)
    : QWidget(parent)
    , m_direction(direction)
{
}

void AProgressBar::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    update();
}

void AProgressBar::setValue(int value)
{
    m_value = value;
    update();
}

void AProgressBar::setBarColor(const QColor &color)
{
    m_bar = color;
    update();
}

void AProgressBar::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

QRect AProgressBar::filledRect() const
{
    // An empty or reversed range draws no bar and keeps the division below away from zero.
    if (m_max <= m_min)
        return QRect();
    // Values outside the range are held to its ends. Range 0 to 200 with value 50 gives 0.25, so a
    // widget 80 wide is filled for 20.
    const qreal part = qBound(0.0, qreal(m_value - m_min) / (m_max - m_min), 1.0);
    const int w = int(width() * part);
    const int h = int(height() * part);
    switch (m_direction) {
    case QBoxLayout::LeftToRight:
        return QRect(0, 0, w, height());
    case QBoxLayout::RightToLeft:
        return QRect(width() - w, 0, w, height());
    case QBoxLayout::TopToBottom:
        return QRect(0, 0, width(), h);
    case QBoxLayout::BottomToTop:
        return QRect(0, height() - h, width(), h);
    }
    return QRect();
}

void AProgressBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = m_direction == QBoxLayout::LeftToRight || m_direction == QBoxLayout::RightToLeft;
    const qreal radius = (horizontal ? height() : width()) / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(track, m_track);
    const QRect filled = filledRect();
    if (filled.isEmpty())
        return;
    // Keeps a short fill, whose own corners are tighter, inside the round ends of the track.
    painter.setClipPath(track);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(filled), radius, radius);
    painter.fillPath(bar, m_bar);
}
