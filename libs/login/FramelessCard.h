#pragma once

class QWidget;

namespace kwologin {

// The look shared by the login windows: a frameless, translucent window
// that fades in, whose white card casts a soft grey shadow.
class FramelessCard
{
public:
    // The window's frameless flag. Called before the window's children are
    // made, it spares them a second polish: changing a window's flags
    // re-polishes every child against the style sheets. Calling it again,
    // as decorate does, changes nothing.
    static void setFrameless(QWidget *window);
    static void decorate(QWidget *window, QWidget *card);
};

} // namespace kwologin
