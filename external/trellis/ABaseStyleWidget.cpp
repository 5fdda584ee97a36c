/*
 * A dialog class that can also serve as an ordinary child widget, with a background painted
 * through AUIHelper and a slide-in effect. appear() animates pos() from outside the parent to
 * where the widget stands at the call, so it must be positioned first. disappear() ends a running
 * slide at its target before hiding. The mouse and hover handlers only forward to QDialog.
 */
#include "trellis/ABaseStyleWidget.h"

#include "trellis/AUIHelper.h"

#include <QKeyEvent>
#include <QPropertyAnimation>

ABaseStyleWidget::ABaseStyleWidget(QWidget *parent)
    : QDialog(parent)
{
    // With a parent the dialog is an ordinary child widget; without one it
    // stays a window of its own.
    if (parent)
        setWindowFlags(Qt::Widget);
}

ABaseStyleWidget::~ABaseStyleWidget() = default;

float ABaseStyleWidget::scaleFactor() const
{
    return m_scaleFactor;
}

void ABaseStyleWidget::setScaleFactor(float factor)
{
    m_scaleFactor = factor;
}

void ABaseStyleWidget::appear(Appear_Direction direction)
{
    if (m_appearAnimation)
        m_appearAnimation->stop();
    const QPoint end = pos();
    QPoint start = end;
    const QSize room = parentWidget() ? parentWidget()->size() : size();
    switch (direction) {
    case Appear_FromLeft:
        // Just out of sight on the left: a widget 300 wide starts at x = -300.
        start.setX(-width());
        break;
    case Appear_FromRight:
        start.setX(room.width());
        break;
    case Appear_FromBottom:
        start.setY(room.height());
        break;
    case Appear_FromTop:
        start.setY(-height());
        break;
    case Appear_None:
        break;
    }
    show();
    raise();
    // With no direction or no duration the widget simply shows at its place.
    if (start == end || m_appearDuration <= 0)
        return;
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(m_appearDuration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(start);
    animation->setEndValue(end);
    m_appearAnimation = animation;
    // The animation deletes itself once it ends or is stopped, so nothing here frees it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ABaseStyleWidget::disappear()
{
    if (m_appearAnimation) {
        // Leave the widget where it was meant to stand.
        const QVariant end = m_appearAnimation->endValue();
        // The target was read first, because stopping hands the animation over for deletion.
        m_appearAnimation->stop();
        move(end.toPoint());
    }
    hide();
}

void ABaseStyleWidget::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
}

void ABaseStyleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
}

void ABaseStyleWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QDialog::mouseDoubleClickEvent(event);
}

void ABaseStyleWidget::keyPressEvent(QKeyEvent *event)
{
    // A child widget must not close itself on Escape as a dialog would.
    if (!isWindow()) {
        // Going past QDialog also skips its handling of Enter. QWidget ignores the key, so it
        // travels on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ABaseStyleWidget::enterEvent(QEvent *event)
{
    QDialog::enterEvent(event);
}

void ABaseStyleWidget::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
}

// Subclasses that draw more call this first, so that the background lies beneath their own
// painting.
void ABaseStyleWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
