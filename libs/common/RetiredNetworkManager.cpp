/*
 * Keeps the reply count and the retired mark as dynamic properties on the manager itself, so no
 * table beside it is needed. track() raises the count and lowers it when the reply is destroyed,
 * and retire() sets the mark. Both events then ask deleteIfDone(), so whichever comes last deletes
 * the manager.
 */
#include "common/RetiredNetworkManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVariant>

namespace kwo {

namespace {
const char kLiveReplies[] = "kwoLiveReplies";
const char kRetired[] = "kwoRetired";

void deleteIfDone(QNetworkAccessManager *manager)
{
    if (manager->property(kRetired).toBool() && RetiredNetworkManager::liveReplies(manager) == 0)
        manager->deleteLater();
}
} // namespace

void RetiredNetworkManager::track(QNetworkReply *reply)
{
    QNetworkAccessManager *manager = reply ? reply->manager() : nullptr;
    if (!manager)
        return;
    manager->setProperty(kLiveReplies, liveReplies(manager) + 1);
    // The manager as context: the count dies with it.
    QObject::connect(reply, &QObject::destroyed, manager, [manager]() {
        manager->setProperty(kLiveReplies, qMax(0, liveReplies(manager) - 1));
        deleteIfDone(manager);
    });
}

void RetiredNetworkManager::retire(QNetworkAccessManager *manager)
{
    if (!manager || manager->property(kRetired).toBool())
        return;
    manager->setProperty(kRetired, true);
    deleteIfDone(manager);
}

int RetiredNetworkManager::liveReplies(const QNetworkAccessManager *manager)
{
    // An unset property reads as 0, so a manager without tracked replies counts as idle.
    return manager ? manager->property(kLiveReplies).toInt() : 0;
}

} // namespace kwo
