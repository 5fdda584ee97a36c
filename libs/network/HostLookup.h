#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

// Resolves a host name within a deadline. The lookup itself runs on a worker
// of a small pool of its own, so a name server that does not answer holds
// that worker, never the caller; an answer that comes after the caller gave
// up goes nowhere.
class HostLookup
{
public:
    // Resolves one name, blocking; empty when it cannot. The default asks
    // the system resolver.
    using Resolver = std::function<QList<QHostAddress>(const QString &host)>;

    // The addresses of host: an address literal as it is, with no lookup;
    // otherwise what resolver answers before the deadline. Empty when the
    // lookup fails, outlives the deadline, or the calling thread is asked to
    // stop (QThread::requestInterruption) meanwhile.
    static QList<QHostAddress> resolve(const QString &host, QDeadlineTimer deadline, const Resolver &resolver = {});
};
