/*
 * Checks a request before it is sent: a "kwo-local" address passes only if its folder belongs to
 * this view, and other addresses are redirected when a mapped folder has the file.
 */
#include "qcefview/CefRequestInterceptor.h"

#include "qcefview/CefContext.h"
#include "qcefview/CefFolderProviders.h"

namespace qcefview {

// Keeps a reference, so folders added later count at once; the providers must exist while requests
// arrive.
CefRequestInterceptor::CefRequestInterceptor(const CefFolderProviders &providers, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_providers(providers)
{
}

void CefRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    if (url.scheme() == QLatin1String(CefContext::kLocalScheme)) {
        // A mapped folder serves the view that mapped it, no other.
        if (!m_providers.ownsLocalAddress(url)) {
            CefContext::log(QStringLiteral("not this view's folder: %1").arg(url.toString()));
            info.block(true);
        }
        return;
    }
    const QUrl served = m_providers.map(url);
    if (!served.isEmpty())
        info.redirect(served);
}

} // namespace qcefview
