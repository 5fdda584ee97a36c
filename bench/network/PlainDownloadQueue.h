#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// The reference of the download pool benchmark: a plain queue shared by a
// few threads, each with its own QNetworkAccessManager, that take the next
// (url, file) pair, fetch it whole and write it to the file.
class PlainDownloadQueue
{
public:
    explicit PlainDownloadQueue(int threads);
    ~PlainDownloadQueue();
    PlainDownloadQueue(const PlainDownloadQueue &) = delete;
    PlainDownloadQueue &operator=(const PlainDownloadQueue &) = delete;

    // Fetches every pair; the number written, once all ended or timeoutMs
    // passed.
    int fetchAll(const std::vector<std::pair<QString, QString>> &jobs, int timeoutMs);

    // What the workers share.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable ended;
        std::deque<std::pair<QString, QString>> queue;
        int pending = 0;
        int written = 0;
    };

private:
    Shared m_shared;
    std::vector<QThread *> m_threads;
    std::vector<QObject *> m_workers;
};

// One thread's worker of the plain queue.
class PlainDownloadWorker : public QObject
{
    Q_OBJECT

public:
    explicit PlainDownloadWorker(PlainDownloadQueue::Shared *shared)
        : m_shared(shared)
    {
    }

public slots:
    // Takes the next pair off the queue, if any, and fetches it.
    void next();

private:
    void finished(QNetworkReply *reply, const QString &file);

    PlainDownloadQueue::Shared *m_shared;
    QNetworkAccessManager *m_manager = nullptr;
};
