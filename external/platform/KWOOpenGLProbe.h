#pragma once

#include <QString>

// Asks the system's OpenGL for its renderer and version texts through a
// GLUT window ("OpenGL Version", 300 x 300 at 100, 100, depth buffer).
//
// GLUT ends its process when it cannot open a display or a window, so the
// probe runs only where a display can be opened, and then in a child
// process: a failure there leaves the client running and counts as "no
// version text". Must run before any thread is started (before the
// application object exists).
class KWOOpenGLProbe
{
public:
    struct Result
    {
        bool ran = false; // a display was there and the probe answered
        QString renderer; // GL_RENDERER
        QString version;  // GL_VERSION; empty when unknown
    };

    static Result run(int &argc, char **argv, int timeoutMs = 10000);
    // Whether an X display can be opened ($DISPLAY set and answering).
    static bool displayAvailable();
};
