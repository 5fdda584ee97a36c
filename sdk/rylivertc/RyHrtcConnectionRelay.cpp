/*
 * Passes connection events on to a target handler that can be cut off at any time. The event
 * methods all go through forward(), which reads the target under the guard's mutex, marks the
 * thread as busy and makes the call without the mutex. detach() uses those marks to wait for calls
 * under way. Events that arrive after it are dropped, not queued.
 */
#include "rylivertc/RyHrtcConnectionRelay.h"

namespace RYL {

using huawei::rtc::IHRTCConnection;
using huawei::rtc::IHRTCConnectionEventHandler;

// The target is not owned and must stay alive until detach() has returned. A null target acts like
// a detached one.
RyHrtcConnectionRelay::RyHrtcConnectionRelay(IHRTCConnectionEventHandler *target)
    : m_target(target)
{
}

void RyHrtcConnectionRelay::detach()
{
    // A unique_lock, because waitIdle() has to release the mutex while it waits; leave() needs it
    // to remove its mark.
    std::unique_lock<std::mutex> lock(m_guard.mutex());
    // Cleared before the wait, so no new call can start while the old ones finish. A handler may
    // detach from inside its own call: its thread is not waited for, and the call still returns
    // through the relay.
    m_target = nullptr;
    m_guard.waitIdle(lock);
}

void RyHrtcConnectionRelay::onConnectionError(IHRTCConnection *c, int code, const char *message)
{
    // Capturing by reference is enough, since forward() runs the lambda before it returns. The
    // message pointer is handed on uncopied, so a handler that needs the text later must copy it.
    forward([&](IHRTCConnectionEventHandler *t) { t->onConnectionError(c, code, message); });
}

void RyHrtcConnectionRelay::onConnectionWarning(IHRTCConnection *c, int code, const char *message)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onConnectionWarning(c, code, message); });
}

void RyHrtcConnectionRelay::onJoinRoomSuccess(IHRTCConnection *c)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onJoinRoomSuccess(c); });
}

void RyHrtcConnectionRelay::onJoinRoomFailure(IHRTCConnection *c, int code)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onJoinRoomFailure(c, code); });
}

void RyHrtcConnectionRelay::onRejoinRoomSuccess(IHRTCConnection *c)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onRejoinRoomSuccess(c); });
}

void RyHrtcConnectionRelay::onLeaveRoom(IHRTCConnection *c)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onLeaveRoom(c); });
}

void RyHrtcConnectionRelay::onUserRoleChanged(IHRTCConnection *c, int oldRole, int newRole)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onUserRoleChanged(c, oldRole, newRole); });
}

void RyHrtcConnectionRelay::onRemoteUserOnline(IHRTCConnection *c, const char *userId)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onRemoteUserOnline(c, userId); });
}

void RyHrtcConnectionRelay::onRemoteUserOffline(IHRTCConnection *c, const char *userId)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onRemoteUserOffline(c, userId); });
}

void RyHrtcConnectionRelay::onRemoteAudioStateChanged(IHRTCConnection *c, const char *userId, int state)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onRemoteAudioStateChanged(c, userId, state); });
}

void RyHrtcConnectionRelay::onRemoteVideoStateChanged(IHRTCConnection *c, const char *userId, int state, int reason)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onRemoteVideoStateChanged(c, userId, state, reason); });
}

void RyHrtcConnectionRelay::onRemoteAudioVolumeIndication(IHRTCConnection *c, const huawei::rtc::HRTCVolumeInfo *infos,
                                                          unsigned count, int total)
{
    // The array and its count are passed on unchanged, and the handler reads them during this
    // call.
    forward([&](IHRTCConnectionEventHandler *t) { t->onRemoteAudioVolumeIndication(c, infos, count, total); });
}

void RyHrtcConnectionRelay::onRemoteAuxiliaryStreamAvailable(IHRTCConnection *c, const char *userId, bool available)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onRemoteAuxiliaryStreamAvailable(c, userId, available); });
}

void RyHrtcConnectionRelay::onFirstRemoteVideoDecoded(IHRTCConnection *c, const char *userId, int width, int height)
{
    forward([&](IHRTCConnectionEventHandler *t) { t->onFirstRemoteVideoDecoded(c, userId, width, height); });
}

} // namespace RYL
