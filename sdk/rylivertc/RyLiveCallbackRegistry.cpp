/*
 * Hands video frames and captured audio to the caller's callbacks. A delivery finds its callback
 * and enters the shared guard under one lock, then calls it with the lock released and leaves the
 * guard. A setter changes the entry under that same lock and then waits on the guard, so the old
 * callback is out of use once it returns, except for a frame on the setter's own thread.
 */
#include "rylivertc/RyLiveCallbackRegistry.h"

namespace RYL {

void RyLiveCallbackRegistry::setRender(const std::string &user, IRyLiveVideoRenderCallback *callback)
{
    std::unique_lock<std::mutex> lock(m_guard.mutex());
    if (callback)
        m_renders[user] = callback;
    else
        m_renders.erase(user);
    m_guard.waitIdle(lock);
}

void RyLiveCallbackRegistry::clearRenders()
{
    std::unique_lock<std::mutex> lock(m_guard.mutex());
    m_renders.clear();
    m_guard.waitIdle(lock);
}

std::vector<std::string> RyLiveCallbackRegistry::renderUsers()
{
    std::lock_guard<std::mutex> lock(m_guard.mutex());
    std::vector<std::string> users;
    for (const auto &entry : m_renders)
        users.push_back(entry.first);
    return users;
}

bool RyLiveCallbackRegistry::deliverFrame(const char *userId, RyLiveVideoFrame &frame)
{
    const std::string user = userId ? userId : "";
    IRyLiveVideoRenderCallback *callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_guard.mutex());
        auto it = m_renders.find(user);
        if (it == m_renders.end())
            return false;
        callback = it->second;
        // Entered under the lock of the lookup: a setRender that gets the lock next finds this
        // delivery under way and waits for it.
        m_guard.enter();
    }
    callback->onRenderVideoFrame(userId ? userId : "", &frame);
    m_guard.leave();
    return true;
}

void RyLiveCallbackRegistry::setAudio(IRyLiveAudioFrameCallback *callback)
{
    std::unique_lock<std::mutex> lock(m_guard.mutex());
    m_audio = callback;
    m_guard.waitIdle(lock);
}

bool RyLiveCallbackRegistry::deliverAudio(RyLiveAudioFrame &frame)
{
    IRyLiveAudioFrameCallback *callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_guard.mutex());
        callback = m_audio.load();
        if (!callback)
            return false;
        m_guard.enter();
    }
    callback->onAudioFrame("", &frame);
    m_guard.leave();
    return true;
}

} // namespace RYL
