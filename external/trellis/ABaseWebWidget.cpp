#include "ABaseWebWidget.h"

#include "AUIHelper.h"

ABaseWebWidget::ABaseWebWidget(QWidget *parent)
    : QWidget(parent)
{
}

void ABaseWebWidget::reload()
{
}

void ABaseWebWidget::closeWeb()
{
}

void ABaseWebWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
