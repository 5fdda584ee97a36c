/*
 * Shows one share as a column of three stacked children: a percent text, a bar and a name. The
 * constructor builds them once through initUi; afterwards callers push values in, and setPercent
 * changes the text and the bar together so that they agree. Each resize or show asks the bar to
 * update its pixmap.
 */
#include "interactions/HistogramWidget.h"

#include "interactions/DrawHistogram.h"

#include <QLabel>
#include <QVBoxLayout>

HistogramWidget::HistogramWidget(QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass paints a style sheet background only with this attribute or a paintEvent
    // of its own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(".HistogramWidget{background:transparent;border:none;}"));
    initUi();
}

void HistogramWidget::initUi()
{
    m_percentLabel = new QLabel(this);
    m_percentLabel->setTextFormat(Qt::PlainText);
    m_percentLabel->setFixedHeight(22);
    m_percentLabel->setStyleSheet(QStringLiteral("background:transparent;font-size:16px;color:#666666;"));
    m_percentLabel->setAlignment(Qt::AlignCenter);
    m_bar = new DrawHistogram(this);
    m_bar->setFixedWidth(16);
    m_bar->setStyleSheet(QStringLiteral("border:none;"));
    m_optionLabel = new QLabel(this);
    // The option's name comes from the server: shown as plain text.
    m_optionLabel->setTextFormat(Qt::PlainText);
    m_optionLabel->setFixedHeight(25);
    m_optionLabel->setStyleSheet(QStringLiteral("background:transparent;font-size:18px;color:#666666;"));
    m_optionLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_percentLabel, 0, Qt::AlignHCenter);
    // The bar alone stretches: labels and gaps take 22 + 25 + 2 * 4 = 55 pixels, so a widget 255
    // high leaves it 200.
    layout->addWidget(m_bar, 1, Qt::AlignHCenter);
    layout->addWidget(m_optionLabel, 0, Qt::AlignHCenter);
}

void HistogramWidget::setText(const QString &text)
{
    if (m_optionLabel)
        m_optionLabel->setText(text);
}

void HistogramWidget::setColors(const QColor &background, int backgroundRadius, const QColor &fill, int fillRadius)
{
    // One bad value drops the whole call, so the bar never gets half of a new colour set.
    if (!m_bar || !background.isValid() || !fill.isValid() || backgroundRadius < 0 || fillRadius < 0)
        return;
    m_bar->setColors(background, backgroundRadius, fill, fillRadius);
}

void HistogramWidget::setPercent(int percent)
{
    // Out of range, text and bar both keep their last values: 101 after 75 still shows "75%".
    if (percent < 0 || percent > 100 || !m_percentLabel || !m_bar)
        return;
    m_percentLabel->setText(QStringLiteral("%1%").arg(percent));
    m_bar->setPercent(percent);
}

void HistogramWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bar->updatePixmap();
}

void HistogramWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_bar->updatePixmap();
}
