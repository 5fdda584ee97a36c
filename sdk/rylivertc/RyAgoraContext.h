#pragma once

#include "rylivertc/RyLiveVideoFrameObserver.h"

#include "agora/AgoraEngine.h"
#include "rycommon/RyLogParams.h"

#include <atomic>

namespace RYL {

// What the Agora engines of the process share: the engine object, the
// library that made it, and the frame observer. This library makes no
// engine object and loads no library; a host that has them hands them over
// through `bind` before the engines are used.
class RyAgoraContext
{
public:
    static RyAgoraContext &getInstance();

    agora::rtc::IRtcEngine *engine() const { return m_engine.load(); }
    void *module() const { return m_module.load(); }
    RyLiveVideoFrameObserver &frameObserver() { return m_frameObserver; }

    // The binding point: an engine object and the library handle (from
    // dlopen, may be null) that the context owns from now on.
    void bind(agora::rtc::IRtcEngine *engine, void *module);
    // Releases the engine object, closes the library and empties the
    // observer's tables; what the engine's release and the exit do.
    void unbind();

    void setRemoteVideoStreamType(const char *userId, int streamType, int key);
    // Mutes or unmutes every remote user's video or audio in the engine
    // object; `record` is reported, then written with the result.
    void muteAllRemoteStreams(RyLogParams record, bool video, bool mute);

private:
    RyAgoraContext() = default;
    ~RyAgoraContext();
    RyAgoraContext(const RyAgoraContext &) = delete;
    RyAgoraContext &operator=(const RyAgoraContext &) = delete;

    std::atomic<agora::rtc::IRtcEngine *> m_engine{nullptr};
    std::atomic<void *> m_module{nullptr};
    RyLiveVideoFrameObserver m_frameObserver;
};

} // namespace RYL
