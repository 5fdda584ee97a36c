#pragma once

class QWidget;

namespace kwologin {

// The look shared by the login windows: a frameless, translucent window
// that fades in, whose white card casts a soft grey shadow.
class FramelessCard
{
public:
    static void decorate(QWidget *window, QWidget *card);
};

} // namespace kwologin
