#pragma once

// While it lives, the top-level widgets whose native windows are made are
// plain raster windows. By default Qt makes every top-level widget's window
// able to take OpenGL content later (it picks the window's visual through
// GLX), which loads and starts the OpenGL driver with the first window; a
// window that never draws with OpenGL, such as the login window, is then
// shown without it. Windows made after it ends are made as before (they may
// hold OpenGL widgets). It gives back the setting it found.
class KWORasterWindowScope
{
public:
    KWORasterWindowScope();
    ~KWORasterWindowScope();
    KWORasterWindowScope(const KWORasterWindowScope &) = delete;
    KWORasterWindowScope &operator=(const KWORasterWindowScope &) = delete;

private:
    bool m_wasForced;
};
