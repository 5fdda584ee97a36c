/*
 * Adds a focus signal to QLineEdit, emitted after the base class has handled the focus change
 * itself.
 */
#include "login/LineEdit.h"

namespace kwologin {

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit signal_focussed(true);
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit signal_focussed(false);
}

} // namespace kwologin
