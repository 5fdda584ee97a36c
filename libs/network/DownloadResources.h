#pragma once

#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class DownloadResourcesThread;

// Spreads downloads over one to three workers, keeps the tasks it knows
// with their state, queues what no idle worker can take and turns the
// workers' byte counts into percentages. A task is the caller's JSON object
// ("id", "url", "dest"), handed back unchanged in every signal.
class DownloadResources : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxWorkers = 3;

    explicit DownloadResources(QObject *parent = nullptr);
    ~DownloadResources() override;

    // "download_thread": the number of workers (1 to 3).
    void setDownloadConfig(const QJsonObject &config);
    void startDownload(const QJsonObject &task);
    void stopDownload(const QJsonObject &task);

    // Stall interval of every worker, present and future.
    void setStallIntervalMs(int ms);
    int workerCount() const { return m_workers.size(); }
    QStringList workerNames() const;

signals:
    void signalDownloadStart(bool succeed, QJsonObject info);
    void signalDownloadFinished(bool succeed, QJsonObject info);
    void signalDownloadProgress(QJsonObject info, int progress, QString downloadFileType);
    void signalDownloadPasued(QJsonObject info);
    void signalDownloadWait(QJsonObject info);

private slots:
    void downloadFinished(bool succeed, QJsonObject info);
    void downloadProgress(QJsonObject info, int bytes, int totalBytes);

private:
    enum TaskState { Running = 0, Waiting = 2 };
    struct Entry
    {
        QJsonObject task;
        int state = Waiting;
    };

    void addWorker(const QString &name);
    void workerPaused(const QJsonObject &task);
    // The key of a known task equal to task; 0 when there is none.
    quint64 keyOf(const QJsonObject &task) const;
    void append(const QJsonObject &task, int state);
    void remove(quint64 key);
    bool hasIdleWorker() const;
    // An idle worker, or null. A task whose target another worker is still
    // writing waits, so that two workers never share a temporary file.
    DownloadResourcesThread *workerFor(const QJsonObject &task) const;
    void startWaitingTasks();

    QList<DownloadResourcesThread *> m_workers;
    // Known tasks by a key that grows with their arrival (waiting tasks
    // start first in, first out), and the same keys by destination, so that
    // a task is found without going through all of them.
    QMap<quint64, Entry> m_tasks;
    QMultiHash<QString, quint64> m_keysByDest;
    quint64 m_lastKey = 0;
    // How many of them wait: a new task queues behind them even when a
    // worker has just fallen idle (its end not yet handled here).
    int m_waiting = 0;
    int m_stallIntervalMs = 0;
};
