#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class IKWOCef;
class IKWOCefManager;
class QWidget;

// The browser view of an interaction window and the native side of its talk
// with the page: prepares the view once (login cookies for the exercise
// host, the local preload folder, the layout) and sends messages to the page.
// The view is released through the browser manager when the bridge goes.
class WebPageBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kLocalPreload = "vas-commonlocal-file";

    // windowName names the owning window in the log.
    WebPageBridge(IKWOCefManager *manager, const QString &windowName, QObject *parent = nullptr);
    ~WebPageBridge() override;

    // Creates the view for url inside window (once; later calls return the
    // same view). connectSignals is called with the new view before its
    // preload folder is registered. Null when there is no manager.
    IKWOCef *prepareView(const QString &url, QWidget *window,
                         const std::function<void(IKWOCef *)> &connectSignals = {});
    IKWOCef *view() const;

    // Sends the message to the page; without a view a logged no-op.
    void invokeWebMethod(const QJsonObject &message);
    // Serves localPath for the requests matching urlFilter, replacing an
    // earlier folder of the same identifier; without a view a logged no-op.
    void setPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier);

    // The folder whose "web" subfolder is the local preload folder; the
    // program's folder unless set. A prepared view serves the new folder.
    void setProgramDir(const QString &dir);
    QString programDir() const;

private:
    IKWOCefManager *m_manager;
    QPointer<QObject> m_managerObject;
    QString m_windowName;
    QString m_programDir;
    IKWOCef *m_view = nullptr;
    QPointer<QObject> m_viewObject;
};
