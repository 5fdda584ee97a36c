/*
 * Builds a fixed-height pill that shows a plus sign beside a number, 10 until setGoldNum replaces
 * it.
 */
#include "group/AddGoldWidget.h"

#include <QHBoxLayout>
#include <QLabel>

AddGoldWidget::AddGoldWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setStyleSheet(QStringLiteral(".AddGoldWidget{background: rgba(0, 0, 0, 0.5);border-radius: 21px;}"));
    // The height is twice the 21px corner radius, which makes both ends half circles.
    setFixedHeight(42);
    const QString style = QStringLiteral("color: #FFCC00;font-size: 24px;font-weight: 600;");
    auto *plus = new QLabel(QStringLiteral("+"), this);
    plus->setStyleSheet(style);
    m_number = new QLabel(QStringLiteral("10"), this);
    m_number->setStyleSheet(style);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(16, 8, 16, 8);
    box->setSpacing(6);
    box->addWidget(plus);
    box->addWidget(m_number);
}

void AddGoldWidget::setGoldNum(int num)
{
    m_number->setText(QString::number(num));
    // More digits need a wider pill, so the widget is refitted to its layout.
    adjustSize();
}
