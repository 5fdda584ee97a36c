#pragma once

#include <QPointer>
#include <QWebEnginePage>

namespace qcefview {

class QCefViewPrivate;

// Stands in for a window that a page asked for: reports the address of its
// first navigation to the view, loads nothing and deletes itself.
class CefPopupCatcher : public QWebEnginePage
{
    Q_OBJECT
public:
    CefPopupCatcher(QWebEngineProfile *profile, QCefViewPrivate *view);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QPointer<QCefViewPrivate> m_view;
    bool m_reported = false;
};

} // namespace qcefview
