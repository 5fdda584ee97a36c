#include "shell/KWOLateShareContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QT_BEGIN_NAMESPACE
// QtGui's own setter of the application-wide share context (exported; its
// header is private). QOpenGLContext::globalShareContext() reads it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

KWOLateShareContext::KWOLateShareContext()
{
    if (QCoreApplication::instance() || !QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)
        || QOpenGLContext::globalShareContext())
        return;
    // Standing in Qt's place, it keeps the application object from making
    // one at its start.
    m_context = new QOpenGLContext;
    qt_gl_set_global_share_context(m_context);
}

KWOLateShareContext::~KWOLateShareContext()
{
    // Made but never handed to an application object (the program ended
    // before, or had none).
    if (m_context && !m_context->parent()) {
        qt_gl_set_global_share_context(nullptr);
        delete m_context.data();
    }
}

bool KWOLateShareContext::create()
{
    if (!m_context || !qApp)
        return false;
    if (m_context->parent())
        return m_context->isValid();
    QElapsedTimer timer;
    timer.start();
    // As the application object sets up its own, on the primary screen.
    m_context->setFormat(QSurfaceFormat::defaultFormat());
    m_context->setScreen(QGuiApplication::primaryScreen());
    const bool made = m_context->create();
    // It goes with the application object's children, before the window
    // system's connection is closed.
    m_context->setParent(qApp);
    QObject::connect(m_context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    qDebug() << "KWOLateShareContext: shared OpenGL context" << (made ? "made in" : "failed after") << timer.elapsed()
             << "ms";
    return made;
}
