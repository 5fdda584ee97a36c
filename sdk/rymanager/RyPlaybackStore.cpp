/*
 * Keeps playback records under their own address, so a pointer from outside is checked by lookup
 * and never dereferenced.
 */
#include "rymanager/RyPlaybackStore.h"

namespace RYL {

RyPlaybackImpl *RyPlaybackStore::create(const RyPlaybackRecordMapping &mapping)
{
    auto playback = std::make_unique<RyPlaybackImpl>(mapping);
    RyPlaybackImpl *raw = playback.get();
    std::lock_guard<std::mutex> lock(m_lock);
    // raw was taken before this move, which leaves the local pointer null.
    m_playbacks.emplace(raw, std::move(playback));
    return raw;
}

RyPlaybackImpl *RyPlaybackStore::find(const IRyPlayback *playback)
{
    if (!playback)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_playbacks.find(playback);
    return found == m_playbacks.end() ? nullptr : found->second.get();
}

} // namespace RYL
