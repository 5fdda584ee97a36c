/*
 * Draws a value as the width of a child bar, recomputed from the stored range and value on each
 * setValue() and each resize.
 */
#include "widgets/ACenterProgressBar.h"

#include <QVBoxLayout>

ACenterProgressBar::ACenterProgressBar(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    m_bar = new QWidget(this);
    m_bar->setObjectName("widgetProgress");
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(QString("QWidget#widgetProgress{background:%1}").arg(m_barColor.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar, 0, Qt::AlignHCenter);
    fitBar();
}

void ACenterProgressBar::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void ACenterProgressBar::setValue(int value)
{
    m_value = value;
    fitBar();
}

// Maps the value linearly onto the widget's width. Multiplying before dividing keeps the integer
// result: 300 px, range 0 to 10 and value 3 give 900 / 10 = 90. An empty range returns early,
// which avoids a division by zero and keeps the last width.
void ACenterProgressBar::fitBar()
{
    if (m_maximum == m_minimum)
        return;
    // A value outside the range is drawn as an empty or a full bar.
    const int width = this->width() * (m_value - m_minimum) / (m_maximum - m_minimum);
    m_bar->setFixedWidth(qBound(0, width, this->width()));
}

void ACenterProgressBar::resizeEvent(QResizeEvent *event)
{
    ABaseStyleWidget::resizeEvent(event);
    fitBar();
}
