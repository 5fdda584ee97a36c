/*
 * Builds Qt mouse and key events and sends them synchronously, so the widget's handlers have run
 * by the time a call returns. Presses and releases of the mouse share one helper and one
 * artificial clock. The two translation functions between characters and keys are plain lookups
 * that touch no widget.
 */
#include "automation/AutomationInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

namespace {
// An artificial clock in milliseconds that starts at zero. With a double-click interval of 400, a
// press gets 1, its release 402 and the next press 403, which is 402 after the first press.
ulong nextMouseTimestamp(ulong step)
{
    static ulong last = 0;
    last += step;
    return last;
}

bool deliverMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons, ulong step)
{
    // The button state is the one after the event: left held for a press, none for a release.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    event.setTimestamp(nextMouseTimestamp(step));
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
} // namespace

bool AutomationInput::mousePress(QWidget *widget, const QPoint &pos)
{
    return deliverMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, 1);
}

bool AutomationInput::mouseRelease(QWidget *widget, const QPoint &pos)
{
    const ulong step = ulong(qMax(0, QGuiApplication::styleHints()->mouseDoubleClickInterval())) + 1;
    return deliverMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton, step);
}

void AutomationInput::keyClick(QWidget *widget, Qt::Key key, const QString &text)
{
    QPointer<QWidget> guard(widget);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    // The press may have closed and deleted the widget, as Escape can do in a dialog; the release
    // then has no receiver and is dropped.
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

Qt::Key AutomationInput::keyOfAscii(char ascii)
{
    switch (ascii) {
    case '\r':
    case '\n':
        return Qt::Key_Return;
    case '\t':
        return Qt::Key_Tab;
    case '\b':
        return Qt::Key_Backspace;
    case 0x1b:
        return Qt::Key_Escape;
    default:
        break;
    }
    // Qt's keys of the printable ASCII characters are their (upper-case)
    // codes.
    if (ascii >= 'a' && ascii <= 'z')
        return static_cast<Qt::Key>(ascii - 'a' + 'A');
    // Lower-case letters must be handled before this range, which includes their codes but would
    // not give Qt's letter keys for them.
    if (ascii >= 0x20 && ascii <= 0x7e)
        return static_cast<Qt::Key>(ascii);
    return Qt::Key_unknown;
}

// Not an exact inverse of keyOfAscii: a line feed becomes Key_Return, whose text is a carriage
// return, and Key_Delete has a text here although keyOfAscii does not know 0x7f.
QString AutomationInput::textOfKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QString(QChar(0x1b));
    case Qt::Key_Delete:
        return QString(QChar(0x7f));
    default:
        break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(char(key - Qt::Key_A + 'a')));
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(char(key)));
    return QString();
}
