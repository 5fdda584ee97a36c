#pragma once

#include <QPointer>

class QOpenGLContext;

// The application-wide OpenGL context that the others share with (the video
// tiles' and the browser engine's pages'), made when the program goes on
// after its first window instead of with the application object: making it
// loads and starts the OpenGL driver (with software rendering a compiler and
// its threads), which would otherwise stand before the login window.
//
// Made after Qt::AA_ShareOpenGLContexts is set and before the application
// object, which then makes no such context of its own; create() makes it,
// before any window that draws with OpenGL exists. It then ends with the
// application object, as the one Qt makes would.
class KWOLateShareContext
{
public:
    KWOLateShareContext();
    ~KWOLateShareContext();
    KWOLateShareContext(const KWOLateShareContext &) = delete;
    KWOLateShareContext &operator=(const KWOLateShareContext &) = delete;

    // Makes the context (once; needs the application object). False when
    // sharing is not asked for or the context could not be made; windows
    // then make contexts of their own, as without sharing.
    bool create();

private:
    QPointer<QOpenGLContext> m_context;
};
