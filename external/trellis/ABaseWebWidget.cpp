/*
 * A plain base for web views that paints its background, with reload() and closeWeb() left empty.
 */
#include "trellis/ABaseWebWidget.h"

#include "trellis/AUIHelper.h"

ABaseWebWidget::ABaseWebWidget(QWidget *parent)
    : QWidget(parent)
{
}

void ABaseWebWidget::reload() {}

void ABaseWebWidget::closeWeb() {}

void ABaseWebWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
