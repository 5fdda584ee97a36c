/*
 * Reports its own showing and hiding by signals, sent after the base class has handled the event,
 * and paints its style sheet background through AUIHelper.
 */
#include "trellis/PopupWidget.h"

#include "trellis/AUIHelper.h"

PopupWidget::PopupWidget(QWidget *parent)
    : QWidget(parent)
{
}

void PopupWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit popupShown();
}

void PopupWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit popupHidden();
}

void PopupWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}

void PopupWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void PopupWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
