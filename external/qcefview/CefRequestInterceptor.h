#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace qcefview {

class CefFolderProviders;

// Sends the requests of one page that a mapped folder answers to that
// folder's "kwo-local://" address.
class CefRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    CefRequestInterceptor(const CefFolderProviders &providers, QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    const CefFolderProviders &m_providers;
};

} // namespace qcefview
