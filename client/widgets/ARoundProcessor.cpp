/*
 * Maps a value within a range to a whole percentage and paints it as an arc on a ring. setValue
 * does the arithmetic and asks for a repaint; the angle, the sector and the text colour are all
 * derived from the stored percentage. A range set later counts only from the next setValue, so set
 * the range first.
 */
#include "widgets/ARoundProcessor.h"

#include <QPainter>
#include <QPen>

ARoundProcessor::ARoundProcessor(QWidget *parent)
    : QFrame(parent)
{
    setFixedSize(150, 220);
}

void ARoundProcessor::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void ARoundProcessor::setValue(int value)
{
    if (m_minimum == m_maximum)
        return;
    m_value = value;
    // Integer division drops the fraction: 1 in a range of 0 to 3 gives 33. Values past the
    // maximum stay at 100.
    m_percentage = qMin(100, (value - m_minimum) * 100 / (m_maximum - m_minimum));
    update();
}

int ARoundProcessor::sectorStart() const
{
    // Qt counts arc angles counter-clockwise from three o'clock. At 25 percent the angle is 90, so
    // the arc starts at 0 and spans 1440 sixteenths back up to twelve o'clock.
    return 16 * (90 - angle());
}

int ARoundProcessor::sectorSpan() const
{
    return 16 * angle();
}

void ARoundProcessor::setProgressColor(const QColor &color)
{
    m_progressColor = color;
    update();
}

QColor ARoundProcessor::textColor() const
{
    return m_percentage == 0 ? QColor("#FF6C747E") : QColor("#FFD6E2F1");
}

void ARoundProcessor::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is a band around the middle: the progress is an arc on it,
    // never a wedge over what the middle shows.
    const int s = qMin(width(), height());
    const int r = m_ringWidth;
    // A pen paints half its width on either side of its path, so the path is moved in by r / 2 to
    // keep the stroke inside the square.
    const QRectF band = QRectF(0, 0, s, s).adjusted(r / 2.0, r / 2.0, -r / 2.0, -r / 2.0);
    const QRect inner(r, r, s - 2 * r, s - 2 * r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_ringColor, r));
    painter.drawEllipse(band);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_innerColor);
    painter.drawEllipse(inner);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_progressColor, r, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(band, sectorStart(), sectorSpan());

    if (!m_textVisible)
        return;
    const int e = s - 26;
    painter.setPen(textColor());
    QFont number("Microsoft YaHei");
    number.setWeight(75);
    number.setPixelSize(52);
    painter.setFont(number);
    const QString digits = QString::number(m_percentage);
    painter.drawText(QRect(13, 13, 7 * e / 8, e), Qt::AlignCenter, digits);
    // The sign moves right as the number grows: with s at 150, e is 124 and x is 82, 97 or 110 for
    // one, two or three digits.
    int x = 5 * e / 8 + 5;
    if (digits.size() == 2)
        x = 5 * e / 8 + 20;
    else if (digits.size() >= 3)
        x = 5 * e / 8 + 33;
    QFont sign("Microsoft YaHei");
    sign.setPointSize(11);
    sign.setWeight(QFont::Normal);
    painter.setFont(sign);
    painter.drawText(QRect(x, 77, e / 5, e / 5), Qt::AlignCenter, "%");
}
