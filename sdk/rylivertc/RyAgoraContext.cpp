/*
 * Keeps the one engine object, its library handle and the frame observer for the whole process,
 * and forwards calls that concern all engines. A host binds the engine first; without one, the
 * forwarding calls only log "engine=null". The pointers are atomic, so they are read without a
 * lock.
 */
#include "rylivertc/RyAgoraContext.h"

#include "rylivertc/RyAgoraUserIds.h"
#include "rylivertc/RyEngineLog.h"

#include "rycommon/RyLogParams.h"

#include <dlfcn.h>

namespace RYL {

RyAgoraContext &RyAgoraContext::getInstance()
{
    static RyAgoraContext context;
    return context;
}

RyAgoraContext::~RyAgoraContext()
{
    unbind();
}

void RyAgoraContext::bind(agora::rtc::IRtcEngine *engine, void *module)
{
    // Overwrites without releasing, so an earlier engine must be unbound first.
    m_engine = engine;
    m_module = module;
}

void RyAgoraContext::unbind()
{
    // The exchange lets only one of two competing calls release the engine. The engine goes before
    // the library, because its code may live there.
    if (agora::rtc::IRtcEngine *engine = m_engine.exchange(nullptr))
        engine->release(true);
    if (void *module = m_module.exchange(nullptr))
        dlclose(module);
    m_frameObserver.clearRenderCallbacks();
}

void RyAgoraContext::setRemoteVideoStreamType(const char *userId, int streamType, int key)
{
    RyLogParams r;
    r.add("MOD", "liveEngine")
        .add("type", "ARTC")
        .add("EV", "setupRemoteVideoStreamType")
        .add("channelId", "")
        .add("UID", userId)
        .add("streamtype", streamType);
    W(r);
    if (!userId || !*userId)
        return;
    agora::rtc::IRtcEngine *object = engine();
    if (!object) {
        r.add("reason", "engine=null");
        W(r);
        return;
    }
    const int result = object->setRemoteVideoStreamType(static_cast<agora::rtc::UserId>(RyAgoraUserIds::number(userId)),
                                                        streamType);
    // The observer learns the new type only once the engine has accepted it, so the two do not
    // disagree after a failure.
    if (result == 0)
        m_frameObserver.setRemoteStreamType(userId, key, streamType);
    r.add("result", result);
    W(r);
}

void RyAgoraContext::muteAllRemoteStreams(RyLogParams record, bool video, bool mute)
{
    // Reported before the result is known. The record is a copy, so the field added below does not
    // reach the caller's.
    R(record);
    if (agora::rtc::IRtcEngine *object = engine())
        record.add("result", video ? object->muteAllRemoteVideoStreams(mute) : object->muteAllRemoteAudioStreams(mute));
    else
        record.add("reason", "engine=null");
    W(record);
}

} // namespace RYL
