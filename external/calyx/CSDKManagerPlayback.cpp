// A playback login: after the room, the playback lists, then the chosen
// playback's media and recorded messages.
#include "calyx/CSDKManager.h"

#include "calyx/CSDKManagerPrivate.h"

#include "rymanager/IRyPlaybackManager.h"

#include <QDebug>

#include <stdexcept>

namespace {
constexpr int kMainStream = 11;
constexpr int kAuxStream = 12;
// More recorded messages than any lesson holds are not handed on.
constexpr size_t kMaxMessages = 200000;

// The playback with the id in the list, or its first one for -1; null when
// there is none.
RYL::IRyPlayback *pick(RYL::IRyPlaybackCollection *list, int playbackId)
{
    // A list that is not there counts as one without a match, so choosePlayback() can go on to the
    // next.
    if (!list)
        return nullptr;
    const int count = list->size();
    for (int i = 0; i < count; ++i) {
        RYL::IRyPlayback *playback = nullptr;
        try {
            playback = list->get(static_cast<unsigned>(i));
        } catch (const std::out_of_range &) {
            return nullptr; // the list shrank meanwhile
        }
        if (!playback)
            continue;
        // For -1 the first entry that is not null wins, whether or not it has a record mapping.
        if (playbackId == -1)
            return playback;
        RYL::RyPlaybackRecordMapping *mapping = playback->getRecordMapping();
        // An entry without a mapping has no id to compare and is passed over.
        if (mapping && mapping->id == playbackId)
            return playback;
    }
    return nullptr;
}
} // namespace

// The list handler is registered before initialize(), so that it is in place for whatever the
// initialization reports.
void CSDKManager::Private::startPlayback()
{
    RYL::IRyPlaybackManager *manager = getPlaybackManager();
    manager->registerPlaybackEventHandler(playbackRelay.lists());
    manager->initialize();
}

void CSDKManager::Private::choosePlayback()
{
    // The room's list is searched first, then the group's, then the parent room's. For -1 this
    // means the group's first playback is taken only when the room's list has none.
    RYL::IRyPlaybackManager *manager = getPlaybackManager();
    RYL::IRyPlayback *playback = pick(manager->getRoomPlaybacks(), playbackId);
    if (!playback)
        playback = pick(manager->getGroupPlaybacks(), playbackId);
    if (!playback)
        playback = pick(manager->getParentRoomPlaybacks(), playbackId);
    if (!playback) {
        qWarning() << "CSDKManager: playback login: no playback" << playbackId << "in the lists";
        finishLogin(2);
        return;
    }
    // Kept before the timer gets the playback, because takePlayback() reads it from here.
    chosenPlayback = playback;
    RYL::IRyPlaybackTimer *timer = manager->getPlaybackTimer();
    timer->registerTimerEventHandler(playbackRelay.timer());
    // A loaded playback is taken at once; otherwise it goes to the timer, whose handler was
    // registered just above.
    if (playback->isLoaded())
        takePlayback();
    else
        timer->setPlayback(playback);
}

void CSDKManager::Private::takePlayback()
{
    RYL::IRyPlayback *playback = chosenPlayback;
    if (!playback || !playback->isLoaded()) {
        finishLogin(2);
        return;
    }
    CPlaybackInfo info;
    if (RYL::RyPlaybackRecordMapping *mapping = playback->getRecordMapping()) {
        info.playbackId = QString::number(mapping->id);
        info.roomId = QString::number(mapping->roomId);
        info.startTime = mapping->startTime;
        info.endTime = mapping->endTime;
    }
    if (RYL::IRyPlaybackMediaCollection *media = playback->getMediaCollection()) {
        // Counts all entries, also those skipped below as null or of another stream type.
        info.mediaCount = media->size();
        for (int i = 0; i < info.mediaCount; ++i) {
            RYL::IRyPlaybackMedia *m = nullptr;
            try {
                m = media->get(static_cast<unsigned>(i));
            } catch (const std::out_of_range &) {
                break;
            }
            if (!m)
                continue;
            const QString url = QString::fromStdString(m->getUrl());
            // The first non-empty address of each kind is kept. With two auxiliary entries, the
            // second does not replace playbackUrl.
            if (m->getStreamType() == kAuxStream && info.playbackUrl.isEmpty())
                info.playbackUrl = url;
            else if (m->getStreamType() == kMainStream && info.camUrl.isEmpty())
                info.camUrl = url;
        }
    }
    playbackInfo = {info};
    playbackMessages.clear();
    const RYL::RyPlaybackMessageSet messages = playback->getMessages();
    for (const RYL::RyPlaybackMessage &m : messages) {
        // Checked before appending, so the list holds at most kMaxMessages entries; the login
        // still succeeds with those.
        if (static_cast<size_t>(playbackMessages.size()) >= kMaxMessages) {
            qWarning() << "CSDKManager: playback login: messages beyond" << kMaxMessages << "left out";
            break;
        }
        CPlaybackMsg msg;
        msg.timestamp = m.time;
        msg.content = QString::fromStdString(m.content);
        playbackMessages.append(msg);
    }
    // Reported last, when GetPlaybackInfo and GetPlaybackMsg already have the new records.
    finishLogin(0);
}

// Forgets the chosen playback and takes the timer's handler off before release(), since both the
// playback and the timer come from the manager.
void CSDKManager::Private::endPlayback()
{
    chosenPlayback = nullptr;
    RYL::IRyPlaybackManager *manager = getPlaybackManager();
    manager->getPlaybackTimer()->unregisterTimerEventHandler(playbackRelay.timer());
    manager->release();
}
