#pragma once

#include <QJsonObject>
#include <QList>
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
        int state;
    };

    void addWorker(const QString &name);
    void workerPaused(const QJsonObject &task);
    int indexOf(const QJsonObject &task) const;
    // An idle worker, or null. A task whose target another worker is still
    // writing waits, so that two workers never share a temporary file.
    DownloadResourcesThread *workerFor(const QJsonObject &task) const;
    void startWaitingTasks();

    QList<DownloadResourcesThread *> m_workers;
    // Known tasks in the order they came (waiting tasks start first in, first out).
    QVector<Entry> m_tasks;
    int m_stallIntervalMs = 0;
};
