// The live manager's temporary group: its resources and its engine.

#include "rymanager/RyLiveManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyLiveJoinParam.h"
#include "rymanager/RyLiveLog.h"
#include "rymanager/RyLivePlatform.h"
#include "rymanager/RyLiveSession.h"
#include "rymanager/RyManagerHelpers.h"

#include "rylivertc/RyLiveRtc.h"

namespace RYL {

// Checks login, back end and scope room before anything is sent. onLiveTempGroupInitialized() is
// called from onTempResource(), once the reply is in.
void RyLiveManagerImpl::initTempLiveEngine(const RyTempLiveParam &param)
{
    RyLogParams record = liveRecord("initTempLiveEngine");
    const RyLiveSession session = RyLiveSession::copy();
    if (!session.loggedIn()) {
        writeLiveLog(record.add("stage", "not login"));
        return;
    }
    // Read once into a local, as livePlatform is atomic and could change between the two
    // comparisons.
    const int platform = livePlatform;
    if (platform != 1 && platform != 3) {
        reportError(-1030004, "only support tencent", std::string(), "initTempLiveEngine");
        return;
    }
    if (param.scopeRoomId == 0) {
        reportError(-1030004, "scopeRoomId is not init", std::string(), "initTempLiveEngine");
        return;
    }
    RyLiveGetResourceParams params;
    params.type = 3;
    params.appId = session.appId;
    params.roomId = param.scopeRoomId;
    params.id = param.tempLiveId;
    params.token = session.token;
    params.requestId = makeRequestId();
    writeLiveLog(record.add("stage", "request"));
    const uint64_t generation = releases;
    biz()->getLiveResources(params,
                            gate.pass([this, generation](LiveReply &reply) { onTempResource(reply, generation); }));
}

// Turns the reply into join values, then creates the engine if needed and initialises it. The
// listeners get the result of fill(), or 3 when the engine step fails.
void RyLiveManagerImpl::onTempResource(LiveReply &reply, uint64_t generation)
{
    RyLogParams record = liveRecord("getTempGroupJoinParm");
    record.add("stage", "response");
    if (!current(generation)) {
        writeLiveLog(record.add("res", "released"));
        return;
    }
    const int platform = livePlatform;
    RyLiveJoinContext join;
    int result = RyLiveJoinParam::fill(join, reply, platform, RyLiveSession::copy());
    if (result == RyLiveJoinParam::Filled) {
        std::lock_guard<std::recursive_mutex> lock(initLock);
        // Asked again because a release may have come while this thread waited for initLock. It
        // ends without a callback.
        if (!current(generation))
            return;
        IRyLiveEngine *engine = nullptr;
        {
            std::lock_guard<std::mutex> records(recordLock);
            tempJoin = join;
            // An existing engine is kept. With a platform other than 1 or 3 and no engine yet, the
            // pointer stays null and the result becomes 3.
            if (!tempEngine && (platform == 1 || platform == 3))
                tempEngine.reset(getSubEngine(static_cast<RY_LIVE_ENGINE_TYPE>(platform)));
            // A plain pointer is taken so that recordLock is free during init(); tempEngine still
            // owns the engine.
            engine = tempEngine.get();
        }
        // Initialised on every successful reply, also when it existed.
        RyLiveInitContext context;
        context.appId = join.sdkAppId;
        if (!engine || engine->init(context) != 0) {
            result = 3;
            reportError(-1030004, "初始temp子房间直播失败！", std::string(), "initTempLiveEngine");
        }
    }
    // Called after failures as well, so a listener must look at the result.
    if (handlers.events([result](IRyLiveEventHandler &handler) { handler.onLiveTempGroupInitialized(result); }))
        record.add("errMsg", reply.message);
    writeLiveLog(record.add("res", result));
}

} // namespace RYL
