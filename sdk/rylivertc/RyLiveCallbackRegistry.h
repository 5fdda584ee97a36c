#pragma once

#include "rylivertc/RyCallbackGuard.h"

#include "rylivertc/IRyLiveEngine.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace RYL {

// The caller's callbacks of one engine: a render callback per user id (""
// stands for the local preview) and the audio frame callback. Frames are
// handed over outside the lock; taking a render callback away waits until a
// frame under way has left it, unless that frame's own thread takes it away.
class RyLiveCallbackRegistry
{
public:
    // A later callback replaces an earlier one; null removes the user's.
    void setRender(const std::string &user, IRyLiveVideoRenderCallback *callback);
    // Forgets every render callback, after the frames under way.
    void clearRenders();
    // The users that have a render callback.
    std::vector<std::string> renderUsers();
    // Hands the frame to the user's render callback; false when there is none.
    bool deliverFrame(const char *userId, RyLiveVideoFrame &frame);

    // Replacing or removing it waits, like a render callback's.
    void setAudio(IRyLiveAudioFrameCallback *callback);
    IRyLiveAudioFrameCallback *audio() const { return m_audio.load(); }
    // Hands captured local audio to the audio callback; false when there is none.
    bool deliverAudio(RyLiveAudioFrame &frame);

private:
    RyCallbackGuard m_guard;
    std::map<std::string, IRyLiveVideoRenderCallback *> m_renders;
    std::atomic<IRyLiveAudioFrameCallback *> m_audio{nullptr};
};

} // namespace RYL
