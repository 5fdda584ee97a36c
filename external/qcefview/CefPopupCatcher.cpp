#include "qcefview/CefPopupCatcher.h"

#include "qcefview/QCefViewPrivate.h"

#include <QTimer>

namespace qcefview {

namespace {
// A popup that never navigates is dropped after this time.
constexpr int kUnusedPopupMs = 30000;
} // namespace

CefPopupCatcher::CefPopupCatcher(QWebEngineProfile *profile, QCefViewPrivate *view)
    : QWebEnginePage(profile, view)
    , m_view(view)
{
    QTimer::singleShot(kUnusedPopupMs, this, &QObject::deleteLater);
}

bool CefPopupCatcher::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    if (!m_reported) {
        m_reported = true;
        if (m_view)
            m_view->beforePopup(url.toString());
        deleteLater();
    }
    return false;
}

} // namespace qcefview
