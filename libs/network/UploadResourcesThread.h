#pragma once

#include "network/NetworkSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <atomic>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkRequest;

// Uploads local files to the school's storage service on a thread of its
// own, one task ({"localPath": path}) after the other: a storage token
// (fetched once and again when the service rejects it), a signature that
// gives the upload URL and form fields, then a multipart form upload.
// Each task ends with one sglUploadFinished carrying the task plus
// "uploadResult" (the deciding reply, or a text).
//
// startUpload, stopUpload and setTokenHeader are called from the owner's
// thread; the rest runs on the upload thread. The token request's headers are
// the values that the owner hands in (the thread reads no application
// property itself).
class UploadResourcesThread : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxSignAttempts = 3;
    static constexpr int kDefaultTokenRetryFirstMs = 1000;
    static constexpr int kDefaultTokenRetryMaxMs = 30000;

    explicit UploadResourcesThread(const QString &iniPath = NetworkSettings::versionIniPath());
    ~UploadResourcesThread() override;

    // Queues the task and starts the loop when it is not running.
    void startUpload(const QJsonObject &task);
    // Ends the loop after the current task; queued tasks stay queued.
    void stopUpload(const QString &task = QString());

    // Back-off between token requests that failed on the network: starts
    // at firstMs and doubles up to maxMs.
    void setTokenRetryIntervalMs(int firstMs, int maxMs = kDefaultTokenRetryMaxMs);

    // The headers of the token request, as version.ini names them
    // (Header/tokenHeader, names apart by spaces; none empty), fixed when
    // this is made.
    const QList<QByteArray> &tokenHeaderNames() const { return m_tokenHeaderNames; }
    // The value the token request sends under that name from now on (empty
    // until it is handed in).
    void setTokenHeader(const QByteArray &name, const QByteArray &value);

signals:
    void sglUploadFinished(bool bSucceed, QJsonObject jsonInfo);
    void sglHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    void sglUploadProcess(QJsonObject info, int iProgress);
    void sglUpdateTokenRequest();
    void sglQuitEventLoop();
    void sglStopEventLoop();
    void sglHttpError(QNetworkReply::NetworkError error);

private slots:
    void slotHttpFinished(QNetworkReply *reply);
    void slotHttpError(QNetworkReply::NetworkError codeError);
    void slotUploadProcess(qint64 bytesSent, qint64 bytesTotal);
    void tmain();

private:
    // What came back for one request.
    struct Answer
    {
        bool finished = false; // false when the wait was cut short
        bool answered = false; // the server sent an HTTP status
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QString errorText;
        QJsonObject object;
        bool isObject = false;
        // The reply as a result: the JSON object of a good reply, else the
        // body as text, else the error text.
        QJsonValue asResult() const;
    };
    enum class Step { Done, Retry, Interrupted };

    void enqueueTask(const QJsonObject &task);
    bool takeNextTask();
    void putBackCurrentTask();
    bool keepGoing() const;
    // A new task or a stop ends a wait for work or before a retry; only a
    // stop ends a wait for a reply.
    void endWorkWait();
    void endEveryWait();
    void waitForWork();

    void processCurrentTask();
    // Gets a storage token; Done with m_tokenValid telling the outcome.
    Step getToken(QJsonValue *failure);
    bool waitBeforeTokenRetry(int ms);
    Step getUploadInfo(QJsonValue *failure, bool *tokenRejected);
    void uploadFile();
    Answer waitForAnswer(QNetworkReply *reply);
    void sendUploadResult(bool success, const QJsonValue &result);
    QNetworkAccessManager *manager();
    void resetManager();

    QString getResHost() const;
    QString storageBase() const;
    QString tokenUrl() const;
    QList<QByteArray> getHeaderFromSetting() const;
    QList<QPair<QByteArray, QByteArray>> tokenHeaders() const;

    const QString m_iniPath;
    const QList<QByteArray> m_tokenHeaderNames;
    QThread m_thread;
    QNetworkAccessManager *m_manager = nullptr;

    // Shared with the owner's thread.
    mutable QMutex m_stateMutex;
    bool m_running = false;
    bool m_loopActive = false;
    std::atomic<bool> m_stopping{false};
    QMutex m_queueMutex;
    QList<QJsonObject> m_queue;
    std::atomic<int> m_retryFirstMs{kDefaultTokenRetryFirstMs};
    std::atomic<int> m_retryMaxMs{kDefaultTokenRetryMaxMs};
    mutable QMutex m_headerMutex;
    QList<QPair<QByteArray, QByteArray>> m_tokenHeaders;

    // Upload thread only.
    QEventLoop *m_workWait = nullptr;
    QEventLoop *m_answerWait = nullptr;
    bool m_resetPending = false;
    bool m_tokenValid = false;
    QString m_storageToken;
    QString m_businessKey;
    QJsonObject m_currentTask;
    QString m_localPath;
    QString m_fileName;
    QUrl m_uploadUrl;
    QJsonArray m_bodyArrs;
};
