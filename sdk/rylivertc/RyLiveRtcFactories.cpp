// The exported factories of the library. Main engines are made once per
// kind under the runtime's once-only guard of a function-local static (a
// constructor that throws leaves it unset, so a later call tries again) and
// are never freed; sub-engines are plain new objects owned by the caller.

#include "rylivertc/RyLiveRtc.h"

#include "rylivertc/RyBeautyManager.h"
#include "rylivertc/RyBeautySettings.h"
#include "rylivertc/RyLiveDeviceManagerTRTCImpl.h"
#include "rylivertc/RyLiveEngineAgoraImpl.h"
#include "rylivertc/RyLiveEngineHRTCImpl.h"
#include "rylivertc/RyLiveEngineTRTCImpl.h"
#include "rylivertc/RyLiveEngineXyImpl.h"
#include "rylivertc/RyLiveSubEngineAgoraImpl.h"
#include "rylivertc/RyLiveSubEngineHRTCImpl.h"
#include "rylivertc/RyLiveSubEngineTRTCImpl.h"
#include "rylivertc/RyVerdilLibrary.h"

namespace {

template <typename Engine>
RYL::IRyLiveEngine *mainEngine()
{
    static Engine *const engine = new Engine();
    return engine;
}

} // namespace

extern "C" RYL::IRyLiveEngine *getEngine(RYL::RY_LIVE_ENGINE_TYPE type)
{
    try {
        switch (type) {
        case RYL::RY_LIVE_ENGINE_TRTC:
            return mainEngine<RYL::RyLiveEngineTRTCImpl>();
        case RYL::RY_LIVE_ENGINE_AGORA:
            return mainEngine<RYL::RyLiveEngineAgoraImpl>();
        case RYL::RY_LIVE_ENGINE_HRTC:
            return mainEngine<RYL::RyLiveEngineHRTCImpl>();
        case RYL::RY_LIVE_ENGINE_XYLINK:
            return mainEngine<RYL::RyLiveEngineXyImpl>();
        }
    } catch (...) {
    }
    return nullptr;
}

extern "C" RYL::IRyLiveEngine *getSubEngine(RYL::RY_LIVE_ENGINE_TYPE type)
{
    try {
        switch (type) {
        case RYL::RY_LIVE_ENGINE_TRTC:
            return new RYL::RyLiveSubEngineTRTCImpl();
        case RYL::RY_LIVE_ENGINE_AGORA:
            return new RYL::RyLiveSubEngineAgoraImpl();
        case RYL::RY_LIVE_ENGINE_HRTC:
            return new RYL::RyLiveSubEngineHRTCImpl();
        default:
            return nullptr;
        }
    } catch (...) {
    }
    return nullptr;
}

extern "C" RYL::IRyLiveDeviceManager *getDeviceManager()
{
    try {
        static RYL::RyLiveDeviceManagerTRTCImpl *const manager = new RYL::RyLiveDeviceManagerTRTCImpl();
        return manager;
    } catch (...) {
    }
    return nullptr;
}

extern "C" RYL::IRyBeautyManager *getBeautyManager()
{
    try {
        static RYL::RyBeautyManager *const manager = [] {
            const RYL::RyBeautySettings settings = RYL::RyBeautySettings::fromConfig();
            RYL::RyVerdilLibrary::load(settings.packageFile(settings.library));
            return new RYL::RyBeautyManager(settings);
        }();
        return manager;
    } catch (...) {
    }
    return nullptr;
}
