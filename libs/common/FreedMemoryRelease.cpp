/*
 * Ties a heap trim to an object's destruction and counts the releases in one atomic counter.
 */
#include "common/FreedMemoryRelease.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kwo {

namespace {
std::atomic<int> g_releases{0};
} // namespace

void FreedMemoryRelease::afterDestroyed(QObject *object)
{
    if (!object)
        return;
    // QObject emits destroyed before it deletes its children, so the zero timer puts the trim off
    // until they are gone.
    QObject::connect(object, &QObject::destroyed, [] { QTimer::singleShot(0, &FreedMemoryRelease::releaseNow); });
}

void FreedMemoryRelease::releaseNow()
{
#ifdef __GLIBC__
    QElapsedTimer timer;
    timer.start();
    malloc_trim(0);
    qInfo() << "FreedMemoryRelease: free heap space handed back in" << timer.nsecsElapsed() / 1000 << "us";
#endif
    ++g_releases;
}

int FreedMemoryRelease::releaseCount()
{
    return g_releases.load();
}

} // namespace kwo
