#pragma once

#include "services/KWORequestsUnderWay.h"

#include <trellis/ABaseWebWidget.h>

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class ALoadingPage;
class IKWOCef;
class IKWOCefManager;
class QTimer;
class WebPageBridge;

// The window of the school's interaction pages other than the pushed
// question (web games, homework, ranking): one browser view under a loading
// page, the page's calls answered in the page message format, and the
// lesson's gold kept in step with the diamonds a game reports.
class AWebInteractWidget : public ABaseWebWidget
{
    Q_OBJECT
public:
    static constexpr int kLoadingEndMs = 2000;
    static constexpr int kLoadingControlsMs = 15000;

    // manager may be null: the window then never shows a page.
    explicit AWebInteractWidget(IKWOCefManager *manager, QWidget *parent = nullptr);
    ~AWebInteractWidget() override;

    // Rebuilds the page parameters from the application properties and
    // writes the given map over them.
    void setParaData(const QVariantMap &paraData);
    const QVariantMap &paraData() const { return m_paraData; }
    // Navigates the view to url, creating it on the first call.
    void setUrl(const QString &url);
    const QString &url() const { return m_url; }
    // Needs the view: call it after setUrl (before, a logged no-op).
    void setPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier);
    // Covers the view with the loading page and shows the window.
    void showLoading();
    void invokeWebMethod(const QJsonObject &message);
    // Sends a message of the lesson's own (the teacher collecting the
    // homework) to the page of the latest setUrl once it has loaded, at once
    // when it has; closing the window does not stop it from reaching the
    // page, a new address drops it.
    void invokeWhenLoaded(const QJsonObject &message);

    void reload() override;
    // Hides the window and stops the loading timers; the view keeps its page.
    void closeWeb() override;

    // The operator that saves the answers; the network centre's unless set
    // before the first answer. Not owned.
    void setHttpOperator(IKWOHttpOperator *httpOperator);

    IKWOCef *view() const;
    ALoadingPage *loadingPage() const { return m_loadingPage; }
    QTimer *loadingEndTimer() const { return m_loadingEndTimer; }
    QTimer *loadingControlsTimer() const { return m_loadingControlsTimer; }

signals:
    // An analytics dot: event id and compact JSON text.
    void sigAddDot(QString et_event, QString value);
    // The homework page closed itself; the owner refreshes the diamonds.
    void signalUpdateDiamonds();

public slots:
    void slotInvokeMethodNotify(const QString &method, const QVariantList &arguments);
    void slotLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void slotLoadStart();
    void slotLoadEnd(int httpStatusCode);
    void slotLoadError(int errorCode, QString errorMsg, QString failedUrl);
    void slotClose();
    void slotRefresh();
    void slotLoadingEndTimerOut();
    void slotShowLoadingUiTimerOut();
    // The answer to this window's latest answer save, and its failure.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

private:
    void initWebView();
    void showPage();
    bool isHomework() const;
    void addHomeworkDot(const QString &event);
    void answerSave(const QJsonObject &requestParam);
    // Which page a gain of gold counts against (see LessonGold).
    QString goldPageKey() const;

    WebPageBridge *m_bridge;
    bool m_loaded = false;
    // Where the page of the latest setUrl is: asked for, loading (its load
    // began after it was asked for, so an earlier page's end is not taken
    // for its own), or loaded.
    enum class Navigation { Loaded, Asked, Loading };
    Navigation m_navigation = Navigation::Loaded;
    // Messages for that page until it has loaded, at most kMaxHeldMessages.
    QList<QJsonObject> m_heldMessages;
    static constexpr int kMaxHeldMessages = 8;
    QString m_url;
    QVariantMap m_paraData;
    ALoadingPage *m_loadingPage = nullptr;
    QTimer *m_loadingEndTimer;
    QTimer *m_loadingControlsTimer;
    // The network centre's operator unless one is set, asked for when the
    // first answer is saved.
    KWORequestsUnderWay m_http{nullptr, nullptr};
};
