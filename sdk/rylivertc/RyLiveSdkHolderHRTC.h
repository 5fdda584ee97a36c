#pragma once

#include "rylivertc/RyLiveVideoStreamObserver.h"

#include "rycommon/RyLogParams.h"
#include "hrtc/IHRTCEngine.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

namespace RYL {

// The one place that opens the HRTC library (from the program folder) and
// creates its engine, shared by the HRTC engine and every HRTC sub-engine,
// with the few states they share: preview, local window, self-render
// settings, loopback and the room map that routes other rooms' frames.
class RyLiveSdkHolderHRTC
{
public:
    static RyLiveSdkHolderHRTC &getInstance();

    // Opens the library and creates the engine when there is none; null
    // when that fails (logged on every attempt).
    huawei::rtc::IHRTCEngine *getVendorEngine();
    // The engine as it is now, without an attempt to create one.
    huawei::rtc::IHRTCEngine *engine() const { return m_engine.load(); }
    // Counts vendor releases: connections made before a release are gone.
    uint64_t generation() const { return m_generation.load(); }
    bool setVideoSelfRender();

    void addRoomObserver(std::string roomId, RyLiveVideoStreamObserver *observer);
    // Removes the room's entry only while it is still this observer's.
    void removeRoomObserver(const std::string &roomId, RyLiveVideoStreamObserver *observer);
    // Forgets every entry of the observer.
    void forgetObserver(RyLiveVideoStreamObserver *observer);
    std::mutex &roomObserversMutex() { return m_roomObserversMutex; }
    // With roomObserversMutex held.
    RyLiveVideoStreamObserver *roomObserver(const std::string &roomId) const;

    // Releases the vendor engine (a barrier for its events and frames),
    // closes the library and resets the shared states. While it runs, the
    // engine is offered to no one; a second release meanwhile returns at once.
    void releaseVendor();

    // Keeps a connection's event handler for as long as the vendor engine,
    // which may call it, lives.
    void keepConnectionHandler(std::shared_ptr<huawei::rtc::IHRTCConnectionEventHandler> handler);

    static void logError(RyLogParams record, int code, const std::string &message);

    // Where the library is looked for; tests name another folder.
    static std::string libraryPath();

    std::atomic<bool> previewOn{false};
    std::atomic<bool> localIsSelfRender{false};
    std::atomic<bool> localSubIsSelfRender{false};
    std::atomic<bool> remoteSelefRender{false};
    std::atomic<bool> remoteSubSelefRender{true};
    std::atomic<uintptr_t> localWindow{0};
    std::atomic<bool> loopbackOn{false};

private:
    RyLiveSdkHolderHRTC() = default;
    ~RyLiveSdkHolderHRTC();
    void resetFlags();
    huawei::rtc::IHRTCEngine *load();

    std::mutex m_engineMutex;
    std::atomic<huawei::rtc::IHRTCEngine *> m_engine{nullptr};
    bool m_releasing = false; // under m_engineMutex
    void *m_module = nullptr;
    std::atomic<uint64_t> m_generation{0};
    std::vector<std::shared_ptr<huawei::rtc::IHRTCConnectionEventHandler>> m_connectionHandlers;
    mutable std::mutex m_roomObserversMutex;
    std::map<std::string, RyLiveVideoStreamObserver *> m_roomObservers;
};

// The holder as the HRTC engines' sources reach it.
inline RyLiveSdkHolderHRTC &hrtcHolder()
{
    return RyLiveSdkHolderHRTC::getInstance();
}

} // namespace RYL
