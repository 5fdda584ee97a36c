#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace qcefview {

// Answers "kwo-local://<folder>/<path>" with the file from the mapped
// folder; a removed folder, a missing file or a path leading out of the
// folder is "not found".
class CefLocalSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

} // namespace qcefview
