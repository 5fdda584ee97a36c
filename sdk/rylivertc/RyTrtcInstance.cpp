/*
 * Creates, shares and ends one TRTC cloud, counting the holders under g_lock. destroy() ends it at
 * once when nobody holds it; otherwise it sets g_endAsked and the last release() does the ending.
 * A get() or hold() in between withdraws that request.
 */
#include "rylivertc/RyTrtcInstance.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace RYL {

namespace {
std::mutex g_lock;
std::atomic<trtc::ITRTCCloud *> g_cloud{nullptr};
int g_holders = 0; // under g_lock
std::atomic<bool> g_endAsked{false};
bool g_processEnding = false; // under g_lock

// Needs g_lock.
void endLocked()
{
    if (g_cloud.load()) {
        destroyTRTCShareInstance();
        g_cloud = nullptr;
    }
    g_endAsked = false;
}

// Registered with the first holder, after the libraries' own statics were
// made: it runs before they are torn down.
void endAtExit()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_processEnding = true;
    endLocked();
}

// Needs g_lock.
trtc::ITRTCCloud *takeLocked()
{
    // Once the process is ending no new instance is made, so get() and hold() can return null, and
    // hold() then counts no holder.
    if (!g_cloud.load() && !g_processEnding)
        g_cloud = getTRTCShareInstance();
    g_endAsked = false;
    return g_cloud.load();
}
} // namespace

trtc::ITRTCCloud *RyTrtcInstance::get()
{
    // The lock is skipped while an instance exists, unless an end is pending, which takeLocked()
    // has to withdraw.
    if (trtc::ITRTCCloud *cloud = g_cloud.load(); cloud && !g_endAsked.load())
        return cloud;
    std::lock_guard<std::mutex> lock(g_lock);
    return takeLocked();
}

trtc::ITRTCCloud *RyTrtcInstance::peek()
{
    return g_cloud.load();
}

void RyTrtcInstance::destroy()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_holders > 0)
        g_endAsked = true;
    else
        endLocked();
}

trtc::ITRTCCloud *RyTrtcInstance::hold()
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(endAtExit); });
    std::lock_guard<std::mutex> lock(g_lock);
    trtc::ITRTCCloud *cloud = takeLocked();
    if (cloud)
        ++g_holders;
    return cloud;
}

void RyTrtcInstance::release()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_holders > 0 && --g_holders == 0 && g_endAsked)
        endLocked();
}

} // namespace RYL
