/*
 * Paints a horizontal slider and turns mouse positions into values. Hovering emits tracking with
 * the value under the pointer but changes nothing; the value is set when a left press is released,
 * and then clicked is emitted. setValue only stores and repaints, so it causes no signal. Painting
 * and valueAt share one geometry, a track starting at x 5 and 60 narrower than the widget, and
 * must be changed together.
 */
#include "devicetest/voiceProcessor.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

voiceProcessor::voiceProcessor(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(315, 50);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void voiceProcessor::setValue(int value)
{
    // Stored unclamped, so callers must keep to 0 to 100.
    m_value = value;
    update();
}

int voiceProcessor::valueAt(int x) const
{
    const int w = width() - 60;
    if (w <= 0)
        return 0;
    // Multiplied before dividing to keep precision in integers. With a track of 255, x 133 gives
    // 128 * 100 / 255 = 50; positions beyond either end give 0 or 100.
    return qBound(0, x - 5, w) * m_maximum / w;
}

void voiceProcessor::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width() - 60;
    const int cy = height() / 2;
    const int filled = m_maximum > 0 ? w * m_value / m_maximum : 0;

    p.setPen(QColor("#E6E6E6"));
    p.setBrush(QColor("#E6E6E6"));
    p.drawRoundedRect(QRect(5, cy, w, 4), 2, 2);
    p.setPen(QColor("#00BE7B"));
    p.setBrush(QColor("#00BE7B"));
    p.drawRoundedRect(QRect(5, cy, filled, 4), 2, 2);

    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(QColor("#222222"));
    p.drawText(QRect(w + 15, cy - 10, 45, 20), Qt::AlignCenter, QString::number(m_value) + QLatin1Char('%'));

    p.setPen(QColor("#E6E6E6"));
    p.setBrush(QColor("#FFFFFF"));
    // Centred on the 4-high bar, at the end of its filled part.
    p.drawEllipse(QPoint(filled + 6, cy + 2), 6, 6);
}

void voiceProcessor::mouseMoveEvent(QMouseEvent *event)
{
    emit tracking(valueAt(event->pos().x()), event->pos());
    QWidget::mouseMoveEvent(event);
}

void voiceProcessor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void voiceProcessor::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    m_value = valueAt(event->pos().x());
    update();
    emit clicked(m_value);
}

void voiceProcessor::enterEvent(QEvent *)
{
    qDebug() << "focus in!";
    m_hovered = true;
    update();
    emit focused(true);
}

void voiceProcessor::leaveEvent(QEvent *)
{
    m_hovered = false;
    qDebug() << "focus out!";
    update();
    emit focused(false);
}
