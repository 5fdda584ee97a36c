/*
 * Keeps two tables, one of render callbacks and one of remote stream types, each looked up by key
 * and then by user id. One mutex guards both, as the engines may fill them while others read. The
 * frame hooks do not consult the tables: they let each frame through and answer the format
 * questions with fixed values.
 */
#include "rylivertc/RyLiveVideoFrameObserver.h"

namespace RYL {

int RyLiveVideoFrameObserver::addRenderCallback(const std::string &userId, int key,
                                                IRyLiveVideoRenderCallback *callback)
{
    // Null therefore cannot be used to remove an entry; clearRenderCallbacks is the way to do
    // that, and it drops the entries of all keys together.
    if (!callback)
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    m_renderCallbacks[key][userId] = callback;
    return 0;
}

void RyLiveVideoFrameObserver::setRemoteStreamType(const std::string &userId, int key, int streamType)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_remoteStreamTypes[key][userId] = streamType;
}

void RyLiveVideoFrameObserver::clearRenderCallbacks()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_renderCallbacks.clear();
    m_remoteStreamTypes.clear();
    m_framesSeen = 0;
}

IRyLiveVideoRenderCallback *RyLiveVideoFrameObserver::renderCallback(int key, const std::string &userId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Uses find, not the index operator, which would add an empty row for an unknown key and make
    // empty() answer false.
    auto byKey = m_renderCallbacks.find(key);
    if (byKey == m_renderCallbacks.end())
        return nullptr;
    auto it = byKey->second.find(userId);
    // The lock covers the table, not the callback itself: the pointer is used after the lock is
    // gone, so its owner must keep it alive.
    return it == byKey->second.end() ? nullptr : it->second;
}

int RyLiveVideoFrameObserver::remoteStreamType(int key, const std::string &userId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto byKey = m_remoteStreamTypes.find(key);
    if (byKey == m_remoteStreamTypes.end())
        return -1;
    auto it = byKey->second.find(userId);
    return it == byKey->second.end() ? -1 : it->second;
}

bool RyLiveVideoFrameObserver::empty() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Testing the outer maps is enough, since a row is only made together with its first entry and
    // rows are only removed all at once.
    return m_renderCallbacks.empty() && m_remoteStreamTypes.empty();
}

// The frames are looked at and let through; none is handed to a callback.
bool RyLiveVideoFrameObserver::onLocalFrame(agora::media::VideoFrame &)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return true;
}

bool RyLiveVideoFrameObserver::onEncodingFrame(agora::media::VideoFrame &)
{
    return true;
}

bool RyLiveVideoFrameObserver::onRemoteFrame(agora::rtc::UserId, agora::media::VideoFrame &)
{
    return true;
}

bool RyLiveVideoFrameObserver::wantsUpright()
{
    return false;
}

int RyLiveVideoFrameObserver::preferredFormat()
{
    return 3;
}

bool RyLiveVideoFrameObserver::wantsMirrored()
{
    return false;
}

bool RyLiveVideoFrameObserver::onChannelRemoteFrame(const char *, agora::rtc::UserId, agora::media::VideoFrame &)
{
    return true;
}

unsigned int RyLiveVideoFrameObserver::observedPositions()
{
    return m_positions;
}

} // namespace RYL
