#pragma once

#include "rymanager/RyPlaybackImpl.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace RYL {

// Owns every playback record the playback manager made, so that pointers
// handed to the caller stay valid, and tells whether a pointer the caller
// hands back is one of them.
class RyPlaybackStore
{
public:
    RyPlaybackImpl *create(const RyPlaybackRecordMapping &mapping);
    // The record behind the pointer; null for anything this store did not make.
    RyPlaybackImpl *find(const IRyPlayback *playback);

private:
    std::mutex m_lock;
    std::unordered_map<const IRyPlayback *, std::unique_ptr<RyPlaybackImpl>> m_playbacks;
};

} // namespace RYL
