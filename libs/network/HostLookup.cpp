#include "network/HostLookup.h"

#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <memory>

namespace {

// Lookups are few (one per probe); a few workers are enough even while
// some of them wait on a name server that does not answer.
const int kLookupWorkers = 4;
// How often a waiting caller looks whether it was asked to stop.
const int kInterruptionCheckMs = 100;

// Owned by the program: its end waits for the workers still resolving.
class LookupPool : public QThreadPool
{
public:
    LookupPool() { setMaxThreadCount(kLookupWorkers); }
};

QThreadPool &lookupPool()
{
    static LookupPool pool;
    return pool;
}

QList<QHostAddress> systemLookup(const QString &host)
{
    const QHostInfo info = QHostInfo::fromName(host);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

// What the worker hands back; shared, so that a worker finishing after its
// caller left writes into a live object.
struct Answer
{
    QMutex mutex;
    QWaitCondition ready;
    bool done = false;
    QList<QHostAddress> addresses;
};

} // namespace

QList<QHostAddress> HostLookup::resolve(const QString &host, QDeadlineTimer deadline, const Resolver &resolver)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};

    auto answer = std::make_shared<Answer>();
    const Resolver lookup = resolver ? resolver : Resolver(systemLookup);
    lookupPool().start([answer, lookup, host] {
        const QList<QHostAddress> addresses = lookup(host);
        QMutexLocker locker(&answer->mutex);
        answer->addresses = addresses;
        answer->done = true;
        answer->ready.wakeAll();
    });

    const QThread *caller = QThread::currentThread();
    QMutexLocker locker(&answer->mutex);
    while (!answer->done && !deadline.hasExpired() && !caller->isInterruptionRequested()) {
        const qint64 left = deadline.remainingTime();
        const qint64 slice = left < 0 ? kInterruptionCheckMs : std::min<qint64>(left, kInterruptionCheckMs);
        answer->ready.wait(&answer->mutex, QDeadlineTimer(slice));
    }
    return answer->done ? answer->addresses : QList<QHostAddress>();
}
