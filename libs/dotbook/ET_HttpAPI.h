#pragma once

#include "dotbook/DotRecord.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace dotbook {

class DataModel;
class HttpAPIReply;

// Uploads one store to the event collector: queued dots (normal mode) or
// queued JSON events (fast mode), every upload period once started and at
// once on request. Failures count in one process-wide counter: the first
// starts an immediate new attempt, the second is logged and resets it.
//
// The fast mode sends at most maxBatchEvents events a batch. While the
// collector is down it waits longer after each further failure (from one
// back-off step, doubling, up to the longest back-off). A rejected batch is
// sent again in halves until the event the collector refuses is alone; an
// event rejected alone maxRejections times is dropped and logged.
class ET_HttpAPI : public QObject
{
    Q_OBJECT
public:
    enum Enum_Data { Dot_Data = 0, Dot_Data_Y = 1 };
    Q_ENUM(Enum_Data)

    static constexpr int kDefaultReplyTimeoutMs = 15000;
    static constexpr int kDefaultUploadIntervalMs = 60000;
    static constexpr int kDefaultBackoffStepMs = 60000;
    static constexpr int kDefaultMaxBackoffMs = 30 * 60000;
    static constexpr int kDefaultMaxBatchEvents = 200;
    static constexpr int kDefaultMaxRejections = 3;

    explicit ET_HttpAPI(Enum_Data mode, QObject *parent = nullptr);
    ~ET_HttpAPI() override;

    Enum_Data mode() const { return m_mode; }
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }
    int replyTimeout() const { return m_replyTimeoutMs; }
    void setUploadInterval(int ms) { m_uploadIntervalMs = ms; }
    int uploadInterval() const { return m_uploadIntervalMs; }
    bool isStarted() const { return m_timer.isActive(); }
    // Base URL of the collector, ending with "/" (read from the settings at
    // construction).
    void setCollectorHost(const QString &host);
    QString collectorHost() const { return m_collectorHost; }
    int sentCount() const { return m_sentCount; }
    // Normal batches waiting for their answer.
    int pendingBatchCount() const { return m_batches.size(); }
    // True while a fast batch waits for its answer.
    bool fastBatchPending() const { return !m_fastWatchdog.isNull(); }
    void setBackoff(int stepMs, int maxMs);
    void setMaxBatchEvents(int count);
    void setMaxRejections(int count) { m_maxRejections = qMax(1, count); }
    // Time the fast mode still waits before its next attempt; 0 when none.
    qint64 backoffRemainingMs() const;

    static int failureCount();
    static void setFailureCount(int count);

public slots:
    void onStart(QObject *data_model);
    void onUploadDots();
    void onUploadDotsFinished();

private:
    void uploadDots();
    void uploadEvents();
    void watch(QNetworkReply *reply, const QList<DotRecord> &batch);
    void failed(HttpAPIReply *watchdog);
    // Fast mode: the answer confirmed (or refused) the batch just sent.
    void fastConfirmed();
    void fastRejected();
    // Fast mode: one more failure in a row; the next attempt waits.
    void backOff();

    QNetworkAccessManager *m_manager;
    int m_replyTimeoutMs = kDefaultReplyTimeoutMs;
    int m_uploadIntervalMs = kDefaultUploadIntervalMs;
    Enum_Data m_mode;
    QTimer m_timer;
    QPointer<DataModel> m_store;
    int m_sentCount = 0;
    QString m_collectorHost;
    // Dots of each normal batch in flight, put back when the batch fails.
    QHash<HttpAPIReply *, QList<DotRecord>> m_batches;
    QPointer<HttpAPIReply> m_fastWatchdog;
    // Fast mode.
    int m_backoffStepMs = kDefaultBackoffStepMs;
    int m_maxBackoffMs = kDefaultMaxBackoffMs;
    int m_maxBatchEvents = kDefaultMaxBatchEvents;
    int m_maxRejections = kDefaultMaxRejections;
    int m_batchLimit = kDefaultMaxBatchEvents;
    int m_failuresInARow = 0;
    int m_aloneRejections = 0;           // of the first event, sent alone
    quint64 m_droppedAtSend = 0;         // the store's dropped count when the batch went
    QDeadlineTimer m_retryAt{qint64(0)}; // no fast attempt before it
};

} // namespace dotbook
