#include "phonex/MessageRouter.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include "phonex/PhonexPrivate.h"

namespace phonex {

namespace {
QMutex &routeMutex()
{
    static QMutex mutex;
    return mutex;
}
// Recorder -> id of its evaluation that may still speak.
QHash<Phonex *, QByteArray> &routes()
{
    static QHash<Phonex *, QByteArray> table;
    return table;
}
} // namespace

int MessageRouter::callback(const void *, const char *id, int, const void *message, int size)
{
    if (!id || !message || size < 0 || size > kMaxMessageBytes)
        return 0;
    const QByteArray evaluation(id, static_cast<int>(qstrnlen(id, 64)));
    QMutexLocker lock(&routeMutex());
    for (auto it = routes().cbegin(); it != routes().cend(); ++it) {
        if (it.value() != evaluation)
            continue;
        Phonex *recorder = it.key();
        const QByteArray text(static_cast<const char *>(message), size);
        // Posted while the lock is held: the recorder cannot be deleted before
        // the event is queued, and a deleted recorder's queued events are dropped.
        QMetaObject::invokeMethod(
            recorder, [recorder, evaluation, text] { PhonexPrivate::engineMessage(recorder, evaluation, text); },
            Qt::QueuedConnection);
        break;
    }
    return 0;
}

void MessageRouter::route(Phonex *recorder, const QByteArray &id)
{
    QMutexLocker lock(&routeMutex());
    routes().insert(recorder, id);
}

void MessageRouter::forget(Phonex *recorder)
{
    QMutexLocker lock(&routeMutex());
    routes().remove(recorder);
}

} // namespace phonex
