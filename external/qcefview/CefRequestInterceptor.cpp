#include "CefRequestInterceptor.h"

#include "CefFolderProviders.h"

namespace qcefview {

CefRequestInterceptor::CefRequestInterceptor(const CefFolderProviders &providers, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_providers(providers)
{
}

void CefRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl served = m_providers.map(info.requestUrl());
    if (!served.isEmpty())
        info.redirect(served);
}

} // namespace qcefview
