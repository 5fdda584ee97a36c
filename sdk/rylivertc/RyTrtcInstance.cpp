#include "RyTrtcInstance.h"

#include <atomic>
#include <mutex>

namespace RYL {

namespace {
std::mutex g_lock;
std::atomic<trtc::ITRTCCloud *> g_cloud{nullptr};
} // namespace

trtc::ITRTCCloud *RyTrtcInstance::get()
{
    if (trtc::ITRTCCloud *cloud = g_cloud.load())
        return cloud;
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_cloud.load())
        g_cloud = getTRTCShareInstance();
    return g_cloud.load();
}

trtc::ITRTCCloud *RyTrtcInstance::peek()
{
    return g_cloud.load();
}

void RyTrtcInstance::destroy()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_cloud.load()) {
        destroyTRTCShareInstance();
        g_cloud = nullptr;
    }
}

} // namespace RYL
