/*
 * Downloads a list of files over several threads, each running an event loop for one worker
 * object. fetchAll fills the shared queue and posts next() to the workers; after that each keeps
 * itself going, as finished() counts the job and calls next() again until the queue is empty. One
 * mutex guards the queue and both counters, and the condition variable wakes the caller to check
 * whether pending is 0.
 */
#include "PlainDownloadQueue.h"

#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include <chrono>

PlainDownloadQueue::PlainDownloadQueue(int threads)
{
    for (int i = 0; i < threads; ++i) {
        auto *thread = new QThread;
        auto *worker = new PlainDownloadWorker(&m_shared);
        worker->moveToThread(thread);
        // The worker belongs to its thread, and deferred deletes are still carried out there as
        // the thread finishes.
        QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
        thread->start();
        m_threads.push_back(thread);
        m_workers.push_back(worker);
    }
}

PlainDownloadQueue::~PlainDownloadQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        m_shared.queue.clear();
    }
    for (QThread *thread : m_threads) {
        thread->quit();
        thread->wait();
        delete thread;
    }
}

int PlainDownloadQueue::fetchAll(const std::vector<std::pair<QString, QString>> &jobs, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        m_shared.queue.assign(jobs.begin(), jobs.end());
        m_shared.pending = int(jobs.size());
        m_shared.written = 0;
    }
    for (QObject *worker : m_workers)
        QMetaObject::invokeMethod(worker, "next", Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_shared.mutex);
    m_shared.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_shared.pending == 0; });
    return m_shared.written;
}

void PlainDownloadWorker::next()
{
    std::pair<QString, QString> job;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->queue.empty())
            return;
        job = std::move(m_shared->queue.front());
        m_shared->queue.pop_front();
    }
    // Made on first use and not in the constructor, which runs on the caller's thread, because the
    // manager must belong to the worker's thread.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_manager->get(QNetworkRequest(QUrl(job.first)));
    const QString file = job.second;
    connect(reply, &QNetworkReply::finished, this, [this, reply, file] { finished(reply, file); });
}

void PlainDownloadWorker::finished(QNetworkReply *reply, const QString &file)
{
    bool written = false;
    if (reply->error() == QNetworkReply::NoError) {
        QFile out(file);
        // An empty body writes 0 bytes and still counts as written; a failed write gives -1.
        written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(reply->readAll()) >= 0;
    }
    reply->deleteLater();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->written += written ? 1 : 0;
        // A failed download is counted off too, otherwise fetchAll would wait for its whole
        // time-out.
        --m_shared->pending;
    }
    m_shared->ended.notify_all();
    next();
}
