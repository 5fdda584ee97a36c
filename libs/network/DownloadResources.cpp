/*
 * Hands download tasks to a small pool of worker threads and queues the rest. A new task goes
 * straight to a worker or is entered as Waiting, and each finish, pause or new configuration calls
 * startWaitingTasks() to fill idle workers. Worker signals arrive queued in this object's thread,
 * so the task table needs no lock, but a worker may already be idle, or busy with another task,
 * when its signal is handled.
 */
#include "network/DownloadResources.h"

#include "network/DownloadResourcesThread.h"

#include <QDebug>
#include <QJsonValue>

namespace {
// "id" compared as text, whatever JSON type it came as; absent is "".
QString idText(const QJsonObject &task)
{
    return task.value(QStringLiteral("id")).toVariant().toString();
}

QString destOf(const QJsonObject &task)
{
    return task.value(QStringLiteral("dest")).toString();
}
} // namespace

DownloadResources::DownloadResources(QObject *parent)
    : QObject(parent)
{
    // The first worker starts here, so downloads work without any configuration;
    // setDownloadConfig() starts the others.
    addWorker(QStringLiteral("Thread0"));
    m_workers.first()->start();
}

DownloadResources::~DownloadResources()
{
    // Ask every worker first so that they wind down together.
    for (DownloadResourcesThread *worker : qAsConst(m_workers))
        worker->requestQuit();
    for (DownloadResourcesThread *worker : qAsConst(m_workers)) {
        worker->waitFinished();
        delete worker;
    }
    m_workers.clear();
}

QStringList DownloadResources::workerNames() const
{
    QStringList names;
    for (const DownloadResourcesThread *worker : m_workers)
        names << worker->objectName();
    return names;
}

void DownloadResources::addWorker(const QString &name)
{
    auto *worker = new DownloadResourcesThread;
    worker->setObjectName(name);
    // Zero means no interval was ever set, and the worker keeps its own default.
    if (m_stallIntervalMs > 0)
        worker->setStallIntervalMs(m_stallIntervalMs);
    connect(worker, &DownloadResourcesThread::signalDownloadFinished, this, &DownloadResources::downloadFinished);
    connect(worker, &DownloadResourcesThread::signalDownloadProgress, this, &DownloadResources::downloadProgress);
    connect(worker, &DownloadResourcesThread::signalDownloadPasued, this, &DownloadResources::workerPaused);
    m_workers.append(worker);
}

void DownloadResources::setStallIntervalMs(int ms)
{
    m_stallIntervalMs = ms;
    for (DownloadResourcesThread *worker : qAsConst(m_workers))
        worker->setStallIntervalMs(ms);
}

void DownloadResources::setDownloadConfig(const QJsonObject &config)
{
    // Missing or 0 adds no worker, 2 gives two, and 3 or 9 both give three. A smaller number than
    // before removes none.
    int n = config.value(QStringLiteral("download_thread")).toInt(0);
    if (n > kMaxWorkers - 1)
        n = kMaxWorkers;
    // The pool grows to n workers; a later call never goes beyond that.
    for (int i = m_workers.size(); i < n; ++i)
        addWorker(QStringLiteral("Thread%1").arg(i));
    // Starting a thread that already runs does nothing, so repeated calls are harmless.
    for (int i = 1; i < m_workers.size(); ++i)
        m_workers.at(i)->start();
    startWaitingTasks();
}

quint64 DownloadResources::keyOf(const QJsonObject &task) const
{
    const QString dest = destOf(task);
    // Tasks with the same destination sit next to each other in the hash; the whole JSON object
    // then decides, so the same target with another "url" is a different task.
    for (auto it = m_keysByDest.constFind(dest); it != m_keysByDest.constEnd() && it.key() == dest; ++it) {
        if (m_tasks.value(it.value()).task == task)
            return it.value();
    }
    return 0;
}

void DownloadResources::append(const QJsonObject &task, int state)
{
    // Keys are incremented before use and so begin at 1, which leaves 0 free for "not found".
    m_tasks.insert(++m_lastKey, {task, state});
    m_keysByDest.insert(destOf(task), m_lastKey);
    if (state == Waiting)
        ++m_waiting;
}

void DownloadResources::remove(quint64 key)
{
    // An unknown key, 0 included, is ignored; stopDownload() relies on this when the task is not
    // in the table. The waiting count must change together with the entry.
    const auto it = m_tasks.find(key);
    if (it == m_tasks.end())
        return;
    m_keysByDest.remove(destOf(it->task), key);
    if (it->state == Waiting)
        --m_waiting;
    m_tasks.erase(it);
}

bool DownloadResources::hasIdleWorker() const
{
    for (const DownloadResourcesThread *worker : m_workers) {
        if (!worker->isBusy())
            return true;
    }
    return false;
}

DownloadResourcesThread *DownloadResources::workerFor(const QJsonObject &task) const
{
    const QString dest = destOf(task);
    DownloadResourcesThread *idle = nullptr;
    for (DownloadResourcesThread *worker : m_workers) {
        // All workers may have to be looked at: one still busy with the same target rules out an
        // idle one found earlier. Tasks without a target are not held back here.
        if (worker->isBusy()) {
            if (!dest.isEmpty() && destOf(worker->currentTask()) == dest)
                return nullptr;
        } else if (!idle) {
            idle = worker;
        }
    }
    return idle;
}

void DownloadResources::startDownload(const QJsonObject &task)
{
    // An equal task that already runs or waits is not entered twice, and no signal is sent for it.
    if (keyOf(task))
        return;
    DownloadResourcesThread *worker = m_waiting == 0 ? workerFor(task) : nullptr;
    if (worker && worker->assignTask(task)) {
        append(task, Running);
        return;
    }
    append(task, Waiting);
    emit signalDownloadWait(task);
    // A worker idle while older tasks wait takes the oldest it can.
    startWaitingTasks();
}

void DownloadResources::startWaitingTasks()
{
    // At most a few tasks run: the walk ends as soon as no worker is idle.
    for (auto it = m_tasks.begin(); it != m_tasks.end() && hasIdleWorker(); ++it) {
        if (it->state != Waiting)
            continue;
        DownloadResourcesThread *worker = workerFor(it->task);
        if (worker && worker->assignTask(it->task)) {
            it->state = Running;
            --m_waiting;
        }
    }
}

void DownloadResources::stopDownload(const QJsonObject &task)
{
    const quint64 key = keyOf(task);
    // A waiting task has no worker to stop, so it leaves the table and is reported as paused at
    // once. A running one is reported later, through workerPaused().
    if (key && m_tasks.value(key).state != Running) {
        remove(key);
        emit signalDownloadPasued(task);
        startWaitingTasks();
        return;
    }
    const QString id = idText(task);
    const QString url = task.value(QStringLiteral("url")).toString();
    for (DownloadResourcesThread *worker : qAsConst(m_workers)) {
        if (worker->isBusy() && idText(worker->currentTask()) == id)
            worker->stopDownloadFile(url);
    }
    // The entry goes before the worker confirms, so the same task can be given again meanwhile; it
    // then waits, as its target is still in use.
    remove(key);
    startWaitingTasks();
}

void DownloadResources::workerPaused(const QJsonObject &task)
{
    // A task stopped through another object with the same "id" leaves the
    // table too, unless it was given again in the meantime.
    const quint64 key = keyOf(task);
    // A Waiting entry was given again after the stop and stays. A Running one stays only if some
    // worker holds that task now.
    if (key && m_tasks.value(key).state == Running) {
        bool held = false;
        for (DownloadResourcesThread *worker : qAsConst(m_workers))
            held = held || worker->currentTask() == task;
        if (!held)
            remove(key);
    }
    emit signalDownloadPasued(task);
    startWaitingTasks();
}

void DownloadResources::downloadFinished(bool succeed, QJsonObject info)
{
    const quint64 key = keyOf(info);
    // As with a pause, an equal entry that is Waiting was given anew and must survive the end of
    // the earlier run.
    if (key && m_tasks.value(key).state == Running)
        remove(key);
    emit signalDownloadFinished(succeed, info);
    startWaitingTasks();
}

void DownloadResources::downloadProgress(QJsonObject info, int bytes, int totalBytes)
{
    // The fraction is cut off, not rounded: 512 of 2048 gives 25 and 999 of 1000 gives 99. An
    // unknown total gives 0 instead of a division by zero.
    const int progress = totalBytes > 0 ? int(float(bytes) / float(totalBytes) * 100) : 0;
    emit signalDownloadProgress(info, progress, QString());
}
