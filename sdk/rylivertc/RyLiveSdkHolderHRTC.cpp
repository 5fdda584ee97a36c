/*
 * Opens the HRTC library at the first request for the vendor engine, finds or creates that engine,
 * and later releases both in the reverse order. m_engineMutex guards the library handle, the
 * releasing flag and the kept connection handlers; the engine pointer is atomic as well, so
 * engine() can read it without the lock. The room map has a mutex of its own, which its users hold
 * while they work with an observer found there. The order that matters is in releaseVendor: the
 * engine stops first, then the handlers go, then the library is closed.
 */
#include "rylivertc/RyLiveSdkHolderHRTC.h"

#include "rylivertc/RyEngineLog.h"

#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

namespace RYL {

namespace {

RyLogParams holderRecord(const char *event)
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", event).add("channelId", "");
    return r;
}

// Gives the folder of the running program, so /opt/app/bin/live gives /opt/app/bin. When the link
// cannot be read, the current folder stands in.
std::string programFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the length it returned must be used.
    std::string path(buffer, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

RyLiveSdkHolderHRTC &RyLiveSdkHolderHRTC::getInstance()
{
    static RyLiveSdkHolderHRTC holder;
    return holder;
}

RyLiveSdkHolderHRTC::~RyLiveSdkHolderHRTC()
{
    // At exit the library is closed only when no vendor engine lives on:
    // its threads may still run code of the library.
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (m_module && !m_engine.load()) {
        dlclose(m_module);
        m_module = nullptr;
    }
    // Taken while m_engineMutex is still held. Code that holds the room mutex should therefore not
    // wait for the engine mutex.
    std::lock_guard<std::mutex> rooms(m_roomObserversMutex);
    m_roomObservers.clear();
}

std::string RyLiveSdkHolderHRTC::libraryPath()
{
    return programFolder() + "/librtc_sdk.so";
}

// Restores the values the members start with, including the one flag that starts as true. load()
// calls this too, so flags or a window set before the engine is made are lost when it is.
void RyLiveSdkHolderHRTC::resetFlags()
{
    localIsSelfRender = false;
    localSubIsSelfRender = false;
    remoteSelefRender = false;
    remoteSubSelefRender = true;
    localWindow = 0;
}

// Called with m_engineMutex held. A library that opened stays open when no engine comes out of it,
// and the next attempt goes on from there.
huawei::rtc::IHRTCEngine *RyLiveSdkHolderHRTC::load()
{
    resetFlags();
    if (!m_module) {
        // dlopen need not set errno, so it is cleared to keep an older error out of the record.
        errno = 0;
        // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL
        // keeps the library's symbols from the rest of the program, so the entry points are looked
        // up with dlsym.
        m_module = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_module) {
            RyLogParams r = holderRecord("GlobalInit");
            r.add("errCode", -10100).add("code", errno).add("errMsg", "rtc_sdk.dll load fail");
            W(r, 3);
            return nullptr;
        }
    }
    // An engine the library already has is used as it is, without the log settings and initialize
    // below, which are for a new one.
    if (auto get = reinterpret_cast<huawei::rtc::HRTCGetEngineFn>(dlsym(m_module, "getRtcEngine"))) {
        if (auto *engine = get())
            return engine;
    }
    W(holderRecord("createHRtcEngine"), 3);
    auto create = reinterpret_cast<huawei::rtc::HRTCCreateFn>(dlsym(m_module, "create"));
    huawei::rtc::IHRTCEngine *engine = create ? create() : nullptr;
    if (engine) {
        huawei::rtc::HRTCLogInfo info;
        info.level = 3;
        info.path = "log/rtc_log/";
        engine->setLogConfig(1, info);
        engine->initialize("", "", nullptr);
    }
    return engine;
}

huawei::rtc::IHRTCEngine *RyLiveSdkHolderHRTC::getVendorEngine()
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    // An engine being released is offered to no one, and no new one is
    // made before the library it came from is closed.
    if (m_releasing)
        return nullptr;
    // Tested under the lock, so two callers at once get one engine. A failed load leaves null, and
    // the next call tries again.
    if (!m_engine.load())
        m_engine = load();
    return m_engine.load();
}

// Works on the engine as it is and creates none. The flags are just logged, the vendor's two
// results go into the record, and the answer is true either way.
bool RyLiveSdkHolderHRTC::setVideoSelfRender()
{
    RyLogParams r;
    r.add("liveEngine", "HWRTC")
        .add("EV", "setVideoSelfRender")
        .add("localIsSelfRender", localIsSelfRender.load())
        .add("remoteSelefRender", remoteSelefRender.load())
        .add("localSubIsSelfRender", localSubIsSelfRender.load())
        .add("remoteSubSelefRender", remoteSubSelefRender.load());
    if (auto *vendor = engine()) {
        r.add("ret", vendor->enableSelfRenderA(1, 1));
        r.add("ret1", vendor->enableSelfRenderB(1, 1));
    }
    W(r, 3);
    return true;
}

// A later observer replaces the room's earlier one. The map holds plain pointers, so an observer
// must be forgotten before it is destroyed.
void RyLiveSdkHolderHRTC::addRoomObserver(std::string roomId, RyLiveVideoStreamObserver *observer)
{
    std::lock_guard<std::mutex> lock(m_roomObserversMutex);
    m_roomObservers[roomId] = observer;
}

void RyLiveSdkHolderHRTC::removeRoomObserver(const std::string &roomId, RyLiveVideoStreamObserver *observer)
{
    std::lock_guard<std::mutex> lock(m_roomObserversMutex);
    auto it = m_roomObservers.find(roomId);
    if (it != m_roomObservers.end() && it->second == observer)
        m_roomObservers.erase(it);
}

void RyLiveSdkHolderHRTC::forgetObserver(RyLiveVideoStreamObserver *observer)
{
    std::lock_guard<std::mutex> lock(m_roomObserversMutex);
    // erase returns the next entry; stepping on from an erased iterator would be invalid.
    for (auto it = m_roomObservers.begin(); it != m_roomObservers.end();)
        it = it->second == observer ? m_roomObservers.erase(it) : std::next(it);
}

// Takes no lock, since the caller holds it and std::mutex cannot be locked twice by one thread.
// The pointer is good while that lock is held, because forgetObserver has to wait for it.
RyLiveVideoStreamObserver *RyLiveSdkHolderHRTC::roomObserver(const std::string &roomId) const
{
    auto it = m_roomObservers.find(roomId);
    return it == m_roomObservers.end() ? nullptr : it->second;
}

void RyLiveSdkHolderHRTC::releaseVendor()
{
    huawei::rtc::IHRTCEngine *vendor = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        if (m_releasing)
            return;
        m_releasing = true;
        vendor = m_engine.load();
    }
    // The vendor's release waits for its events under way, whose handlers
    // may ask for the engine: it runs without the lock.
    if (vendor)
        vendor->release();
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_releasing = false;
    if (vendor) {
        m_engine = nullptr;
        // Counted just when there was an engine, so a release with none leaves existing generation
        // numbers valid.
        ++m_generation;
    }
    // The handlers may be called until the vendor's release has returned, so they are dropped
    // after it. The library is closed last, once its engine is gone.
    m_connectionHandlers.clear();
    if (m_module) {
        dlclose(m_module);
        m_module = nullptr;
    }
    previewOn = false;
    resetFlags();
}

void RyLiveSdkHolderHRTC::keepConnectionHandler(std::shared_ptr<huawei::rtc::IHRTCConnectionEventHandler> handler)
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_connectionHandlers.push_back(std::move(handler));
}

// The record is taken by value, so the caller's own copy stays without the error fields.
void RyLiveSdkHolderHRTC::logError(RyLogParams record, int code, const std::string &message)
{
    record.add("errCode", code).add("errMsg", message);
    W(record, 5);
}

} // namespace RYL
