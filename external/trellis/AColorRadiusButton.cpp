/*
 * A pill-shaped button painted by hand. The setters store a value and ask for a repaint, while the
 * mouse and hover handlers keep two flags that paintEvent() turns into a shade of the button
 * colour. buttonClicked() is emitted when a left press is followed by a release inside the button.
 */
#include "trellis/AColorRadiusButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

AColorRadiusButton::AColorRadiusButton(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void AColorRadiusButton::setFontSize(int px)
{
    m_fontSize = px;
    update();
}

void AColorRadiusButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void AColorRadiusButton::setButtonColor(const QColor &color)
{
    m_buttonColor = color;
    update();
}

void AColorRadiusButton::setButtonText(const QString &text)
{
    m_text = text;
    update();
}

void AColorRadiusButton::paintEvent(QPaintEvent *event)
{
    ABaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_buttonColor;
    // Disabled wins over pressed, and pressed over hovered. Disabled halves the opacity, so an
    // alpha of 255 becomes 127.
    if (!isEnabled())
        fill.setAlpha(fill.alpha() / 2);
    else if (m_pressed)
        fill = fill.darker(115);
    else if (m_hovered)
        fill = fill.lighter(110);
    // Half the height makes both ends semicircles.
    const qreal radius = height() / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, fill);
    QFont f = font();
    // Qt rejects pixel sizes of zero or less.
    f.setPixelSize(qMax(1, m_fontSize));
    painter.setFont(f);
    painter.setPen(m_textColor);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

void AColorRadiusButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        // Accepted and not passed to the base, so that the parent does not react to the same
        // press.
        event->accept();
        return;
    }
    ABaseStyleWidget::mousePressEvent(event);
}

void AColorRadiusButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag makes sure that the press began on this button.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        event->accept();
        // Letting go outside cancels the click. The signal comes last, after the flag is reset, so
        // a slot finds the button released and no member is touched afterwards.
        if (rect().contains(event->pos()))
            emit buttonClicked();
        return;
    }
    ABaseStyleWidget::mouseReleaseEvent(event);
}

void AColorRadiusButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    ABaseStyleWidget::enterEvent(event);
}

void AColorRadiusButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    ABaseStyleWidget::leaveEvent(event);
}
