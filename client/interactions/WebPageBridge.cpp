/*
 * Owns the link between a native window and the web page shown in it. prepareView() obtains the
 * view from the browser manager, sets it up and places it in the window; after that
 * invokeWebMethod() sends JSON messages to the page as script. The manager and the view can both
 * be deleted elsewhere, so each raw pointer is paired with a QPointer that tells whether it may
 * still be used.
 */
#include "interactions/WebPageBridge.h"

#include "common/AppPropertyKeys.h"
#include "interactions/NativeDataMessage.h"

#include "kwocef/IKWOCef.h"
#include "kwocef/IKWOCefManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QVariant>
#include <QWidget>

// The cast finds the QObject behind the interface so that its deletion can be noticed. A manager
// that is not a QObject gives null here, and prepareView() then refuses to work.
WebPageBridge::WebPageBridge(IKWOCefManager *manager, const QString &windowName, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_managerObject(dynamic_cast<QObject *>(manager))
    , m_windowName(windowName)
{
}

WebPageBridge::~WebPageBridge()
{
    // A view deleted with its parent window is not released a second time.
    if (m_viewObject && m_managerObject)
        m_manager->releaseIKWOCefPtr(m_view);
}

QString WebPageBridge::programDir() const
{
    return m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
}

void WebPageBridge::setProgramDir(const QString &dir)
{
    m_programDir = dir;
    // Without a view there is nothing to update: prepareView() reads programDir() itself when it
    // registers the folder.
    if (view())
        setPreloadDir(QLatin1String(kLocalPreload), programDir() + QStringLiteral("/web"),
                      QLatin1String(kLocalPreload));
}

IKWOCef *WebPageBridge::view() const
{
    // m_view keeps its old address after the view is deleted, while m_viewObject turns null. Code
    // that may run later has to ask here instead of using m_view directly.
    return m_viewObject ? m_view : nullptr;
}

IKWOCef *WebPageBridge::prepareView(const QString &url, QWidget *window,
                                    const std::function<void(IKWOCef *)> &connectSignals)
{
    // If the earlier view has been deleted, view() is null and a new one is made.
    if (view())
        return m_view;
    if (!m_manager || !m_managerObject) {
        qWarning() << m_windowName << "::prepareView: no browser manager";
        return nullptr;
    }
    m_view = m_manager->getInst(url, window, false);
    if (!m_view)
        return nullptr;
    m_viewObject = m_view->getObject();

    // Cookies reach only views made after this point; a later change of the
    // token does not reach this one.
    const QString host = qApp->property(kwo::appkey::ExerciseHost).toString();
    const QString token = qApp->property(kwo::appkey::Token).toString();
    m_manager->setCookie(QStringLiteral("token"), token, host);
    m_manager->setCookie(QStringLiteral("ptkwozxswin"), token, host);
    m_manager->setCookie(QStringLiteral("ptkwozxswinUserId"), qApp->property(kwo::appkey::UserId).toString(), host);

    // An empty function is allowed and skipped; calling it would throw.
    if (connectSignals)
        connectSignals(m_view);

    m_view->addPreloadDir(QLatin1String(kLocalPreload), programDir() + QStringLiteral("/web"),
                          QLatin1String(kLocalPreload));

    if (window) {
        auto *layout = qobject_cast<QHBoxLayout *>(window->layout());
        // An existing horizontal layout is reused and a window without a layout gets one. With a
        // layout of another kind, the view is not added to it.
        if (!layout && !window->layout())
            layout = new QHBoxLayout(window);
        if (layout) {
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addWidget(m_view->getWidget());
        }
    }
    return m_view;
}

void WebPageBridge::invokeWebMethod(const QJsonObject &message)
{
    // Messages carry names, phone numbers and answers: the log names the
    // action only.
    const QString action = message.value(QStringLiteral("action")).toString();
    qInfo() << m_windowName + QStringLiteral("::invokeWebMethod") << action;
    IKWOCef *target = view();
    if (!target) {
        qInfo() << m_windowName << "::invokeWebMethod: no page yet, not sent:" << action;
        return;
    }
    target->executeJavaScript(NativeDataMessage::toScript(message));
}

void WebPageBridge::setPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier)
{
    IKWOCef *target = view();
    if (!target) {
        qInfo() << m_windowName << "::setPreloadDir: no view yet, not set:" << identifier;
        return;
    }
    // Removed first, so that the identifier does not keep its earlier folder beside the new one.
    target->removePreloadDir(identifier);
    target->addPreloadDir(urlFilter, localPath, identifier);
}
