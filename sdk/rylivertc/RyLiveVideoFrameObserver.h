#pragma once

#include "agora/AgoraVideoFrameObserver.h"
#include "rylivertc/IRyLiveVideoRenderCallback.h"

#include <map>
#include <mutex>
#include <string>

namespace RYL {

// The render callbacks and remote stream types that the Agora engines
// register, per key (0 the engine, -1 the sub-engines) and user id ("" the
// local preview). Keeps pointers only: the callers own the callbacks.
class RyLiveVideoFrameObserver : public agora::media::IVideoFrameObserver
{
public:
    // A null callback changes nothing; a second one for the same key and
    // user replaces the first. Always 0.
    int addRenderCallback(const std::string &userId, int key, IRyLiveVideoRenderCallback *callback);
    void setRemoteStreamType(const std::string &userId, int key, int streamType);
    void clearRenderCallbacks();

    // What the tables hold: null, or -1 for no stream type.
    IRyLiveVideoRenderCallback *renderCallback(int key, const std::string &userId) const;
    int remoteStreamType(int key, const std::string &userId) const;
    bool empty() const;

    bool onLocalFrame(agora::media::VideoFrame &frame) override;
    bool onEncodingFrame(agora::media::VideoFrame &frame) override;
    bool onRemoteFrame(agora::rtc::UserId uid, agora::media::VideoFrame &frame) override;
    bool wantsUpright() override;
    int preferredFormat() override;
    bool wantsMirrored() override;
    bool onChannelRemoteFrame(const char *channelId, agora::rtc::UserId uid, agora::media::VideoFrame &frame) override;
    unsigned int observedPositions() override;

private:
    mutable std::mutex m_lock;
    std::map<int, std::map<std::string, IRyLiveVideoRenderCallback *>> m_renderCallbacks;
    std::map<int, std::map<std::string, int>> m_remoteStreamTypes;
    int m_framesSeen = 0;
    unsigned int m_positions = 0;
};

} // namespace RYL
