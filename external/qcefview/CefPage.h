#pragma once

#include <QWebEnginePage>

namespace qcefview {

class QCefViewPrivate;

// The page of a view: decides which addresses may be loaded, reports
// console messages and turns requests for new windows into popup notices.
class CefPage : public QWebEnginePage
{
    Q_OBJECT
public:
    CefPage(QWebEngineProfile *profile, QCefViewPrivate *view);

    QCefViewPrivate *view() const { return m_view; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QCefViewPrivate *m_view;
};

} // namespace qcefview
