#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// Mouse and key input that the automation hook hands to a widget, as the
// window system would deliver it: a press and a release, each sent through
// the application (so event filters and focus handling see them).
class AutomationInput
{
public:
    // A press of the left button at pos (widget coordinates); false when the
    // widget did not take it.
    static bool mousePress(QWidget *widget, const QPoint &pos);
    // The release that ends a press at pos. Releases are spaced more than a
    // double-click interval apart, so two clicks never make a double click.
    static bool mouseRelease(QWidget *widget, const QPoint &pos);
    // A key press and release carrying text.
    static void keyClick(QWidget *widget, Qt::Key key, const QString &text);

    // The key of a printable ASCII character (letters map to their upper-case
    // key), of "\r", "\n", "\t", "\b" and escape; Qt::Key_unknown otherwise.
    static Qt::Key keyOfAscii(char ascii);
    // The text a key types without modifiers (letters lower case); empty for
    // keys that type nothing.
    static QString textOfKey(Qt::Key key);
};
