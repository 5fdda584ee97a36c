/*
 * Shows a short text in a dark bubble with a triangle under it and hides it after a pause.
 * showToolTip() sets the text, restarts the single-shot timer and shows the widget, and the
 * timeout hides it. setText() alone touches neither the timer nor the visibility.
 */
#include "widgets/AToolTipWithTriangle.h"

#include <trellis/ATriangleWidget.h>

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AToolTipWithTriangle::AToolTipWithTriangle(QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_hideTimer(new QTimer(this))
{
    m_hideTimer->setInterval(DefaultHideMs);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &AToolTipWithTriangle::slotHideToolTimerOut);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet("background: rgba(0, 0, 0, 0.6);border-radius: 4px;padding: 20px 12px 20px 12px;"
                           "font-weight: 500;font-size: 18px;color: #FFFFFF;");
    m_pointer = new ATriangleWidget(this);
    m_pointer->setFixedSize(14, 10);
    // Alpha 153 is 0.6 of 255, the same as the label's background, so bubble and pointer look like
    // one shape.
    m_pointer->setColor(QColor(0, 0, 0, 153));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretches split the spare width 1 to 9: under a label 114 wide the 14 wide pointer
    // leaves 100, so it starts at x = 10 and arrowTip() gives x = 17.
    row->addStretch(1);
    row->addWidget(m_pointer);
    row->addStretch(9);
    layout->addLayout(row);
    // The widget follows its size hint, so a new text or style resizes the bubble.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AToolTipWithTriangle::showToolTip(const QString &text)
{
    setText(text);
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
    m_hideTimer->start();
    show();
}

void AToolTipWithTriangle::setText(const QString &text)
{
    m_label->setText(text);
}

QString AToolTipWithTriangle::text() const
{
    return m_label->text();
}

QPoint AToolTipWithTriangle::arrowTip() const
{
    const QRect pointer = m_pointer->geometry();
    return QPoint(pointer.x() + pointer.width() / 2, pointer.y() + pointer.height());
}

float AToolTipWithTriangle::scaleFactor() const
{
    return m_scaleFactor;
}

void AToolTipWithTriangle::setScaleFactor(float factor)
{
    m_scaleFactor = factor;
    const int fontSize = int(factor * 18);
    qDebug() << "AToolTipWithTriangle::setScaleFactor" << fontSize;
    // The factor is stored by now, but a font size that truncates to 0 keeps the old style sheet.
    // A factor of 1.5 gives a 27 px font and padding of 30 and 18 px.
    if (fontSize <= 0)
        return;
    m_label->setStyleSheet(QString("background: rgba(0, 0, 0, 0.6);border-radius: 4px;padding: %2px %3px %2px %3px;"
                                   "font-weight: %4;font-size: %1px;color: #FFFFFF;")
                               .arg(fontSize)
                               .arg(int(factor * 20))
                               .arg(int(factor * 12))
                               .arg(int(factor * 500)));
}

void AToolTipWithTriangle::slotHideToolTimerOut()
{
    hide();
}
