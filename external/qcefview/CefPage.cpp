/*
 * Passes the engine's questions and messages on to the view's QCefViewPrivate, which holds the
 * navigation rules and calls the callbacks.
 */
#include "qcefview/CefPage.h"

#include "qcefview/CefPopupCatcher.h"
#include "qcefview/QCefViewPrivate.h"

namespace qcefview {

namespace {
// Severity numbers of the view's console callback.
constexpr int kLevelInfo = 2;
constexpr int kLevelWarning = 3;
constexpr int kLevelError = 4;
} // namespace

CefPage::CefPage(QWebEngineProfile *profile, QCefViewPrivate *view)
    : QWebEnginePage(profile, view)
    , m_view(view)
{
}

bool CefPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    return m_view->allowNavigation(url, isMainFrame);
}

void CefPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                       const QString &sourceID)
{
    // Levels other than warning and error are reported as info.
    int severity = kLevelInfo;
    if (level == WarningMessageLevel)
        severity = kLevelWarning;
    else if (level == ErrorMessageLevel)
        severity = kLevelError;
    m_view->consoleMessage(severity, message, sourceID, lineNumber);
}

// The catcher has the view as parent, so releasePage can find and delete it before the profile
// goes.
QWebEnginePage *CefPage::createWindow(WebWindowType)
{
    return new CefPopupCatcher(profile(), m_view);
}

} // namespace qcefview
