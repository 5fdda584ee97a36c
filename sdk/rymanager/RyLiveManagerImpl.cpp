/*
 * Fetches the join resources of the room, its parent room and the sub group, and sets up the
 * engines once all three are settled. initialize() starts the room and parent requests, the room's
 * reply starts the sub group's, and the last to settle completes the work in
 * tryFinishInitialize(). A resource state is 0 while open, 1 after a failure, 2 when there is
 * nothing to ask and 3 when its join record is filled. Requests carry the release count of their
 * start, so release() makes their replies stale. initLock covers the completion, recordLock the
 * join records and engine pointers.
 */
#include "rymanager/RyLiveManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyLiveJoinParam.h"
#include "rymanager/RyLiveLog.h"
#include "rymanager/RyLivePlatform.h"
#include "rymanager/RyLiveSession.h"
#include "rymanager/RyManagerHelpers.h"

#include "rylivertc/RyLiveRtc.h"
#include "rymanager/IRySignalManager.h"

#include <cstring>

namespace RYL {

IRyLiveManager::~IRyLiveManager() = default;

namespace {

// The live signalling codes the manager follows, in the order registered.
const int32_t kLiveCodes[] = {2030301, 2030501, 2030401, 2010501, 2030201, 2030202, 2030203, 2030204, 2030205};

// A text up to its first NUL, as the engines read application ids.
std::string untilNul(const std::string &text)
{
    return std::string(text.c_str(), std::strlen(text.c_str()));
}

} // namespace

RyLiveManagerImpl::RyLiveManagerImpl()
    : mixStream([this](const std::function<void(bool)> &callback) { biz()->setMixStream(callback); })
{
    writeLiveLog(liveRecord("creat"));
}

RyLiveManagerImpl::~RyLiveManagerImpl()
{
    writeLiveLog(liveRecord("destroy"));
    // From here on no reply of an earlier request reaches the manager.
    gate.close();
    // The signal manager holds this object's address for each code, so it has to be unregistered
    // before the object is gone.
    if (IRySignalManager *manager = signal())
        for (int32_t code : kLiveCodes)
            manager->unregisterMessageHandler(code, this);
    release();
}

void RyLiveManagerImpl::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    bizService = service;
}

void RyLiveManagerImpl::setSignalManager(IRySignalManager *manager)
{
    signalManager = manager;
}

RyBizHttpServiceInterfaceImpl *RyLiveManagerImpl::biz()
{
    // Loaded once into a local, so the null test and the returned pointer agree even if another
    // thread replaces the service in between.
    RyBizHttpServiceInterfaceImpl *service = bizService.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

IRySignalManager *RyLiveManagerImpl::signal()
{
    IRySignalManager *manager = signalManager.load();
    return manager ? manager : getSignalManager();
}

void RyLiveManagerImpl::registerLiveEventHandler(IRyLiveEventHandler *handler)
{
    writeLiveLog(liveRecord("registerLiveEventHandler"));
    handlers.setEvents(handler);
}

void RyLiveManagerImpl::registerMessageHandler(IRyLiveMessageHandler *handler)
{
    writeLiveLog(liveRecord("registerMessageHandler"));
    handlers.setMessages(handler);
}

void RyLiveManagerImpl::reportError(int code, const std::string &message, const std::string &requestId,
                                    const char *errType)
{
    // The log entry is made in any case; the handler hears of the error just when one is
    // registered.
    logManagerError(code, message, "liveMgr", requestId.c_str(), errType);
    handlers.events([&](IRyLiveEventHandler &handler) { handler.onError(code, message); });
}

// Returns 0 on both paths, as the work goes on in replies: the caller learns the outcome through
// onInitialized or onError. A call after completion does nothing and does not raise onInitialized
// again.
int RyLiveManagerImpl::initialize()
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(initLock);
        if (initState == 2) {
            writeLiveLog(liveRecord("initialize").add("stage", 2));
            return 0;
        }
        writeLiveLog(liveRecord("doinitialize").add("stage", initState));
        // Back to 0, so that states settled by an earlier attempt do not count for this one.
        roomResourceState = 0;
        subGroupResourceState = 0;
        parentRoomResourceState = 0;
        // Taken before the requests go out, so that a release() from here on makes their replies
        // stale.
        generation = releases;
    }
    // The sub group is asked once the room's resources have arrived.
    initRoomLiveJoinParam(generation);
    initParentRoomLiveJoinParam(generation);
    return 0;
}

void RyLiveManagerImpl::initRoomLiveJoinParam(uint64_t generation)
{
    const RyLiveSession session = RyLiveSession::copy();
    // Without a login the room state stays at 0, which keeps tryFinishInitialize() from
    // completing; the caller gets onError instead.
    if (!session.loggedIn()) {
        writeLiveLog(liveRecord("initRoomLiveJoinParam").add("stage", "not login"));
        logManagerError(-1030101, "not login", "liveMgr", nullptr, "getRoomJoinParam");
        handlers.events([](IRyLiveEventHandler &handler) { handler.onError(-1030101, "登录未成功!"); });
        return;
    }
    writeLiveLog(liveRecord("initRoomLiveJoinParam").add("stage", "request"));
    requestResource(Resource::Room, session, generation);
}

void RyLiveManagerImpl::initParentRoomLiveJoinParam(uint64_t generation)
{
    const RyLiveSession session = RyLiveSession::copy();
    if (session.parentRoomId() != 0) {
        writeLiveLog(liveRecord("initParentRoomLiveJoinParam").add("stage", "request"));
        requestResource(Resource::ParentRoom, session, generation);
        return;
    }
    writeLiveLog(liveRecord("initParentRoomLiveJoinParam").add("reason", "parentRoomId=0"));
    std::lock_guard<std::recursive_mutex> lock(initLock);
    // Tested under initLock, so that a run that a release has ended does not write its state into
    // the next one.
    if (!current(generation))
        return;
    // State 2 counts as settled: a room without a parent must not hold up the completion.
    parentRoomResourceState = 2;
    // Takes initLock a second time on this thread, which works because the mutex is recursive.
    tryFinishInitialize(generation);
}

// Runs after the room's record is filled. A member without a sub group, or one logged out since,
// gets state 2, so the completion goes on without a sub engine.
void RyLiveManagerImpl::initSubRoomJoinParam(uint64_t generation)
{
    const RyLiveSession session = RyLiveSession::copy();
    if (session.loggedIn() && !session.user.subGroupId.empty()) {
        writeLiveLog(liveRecord("initSubRoomJoinParam").add("stage", "request"));
        requestResource(Resource::SubGroup, session, generation);
        return;
    }
    writeLiveLog(liveRecord("initSubRoomJoinParam").add("reason", "subgroupId=empty"));
    std::lock_guard<std::recursive_mutex> lock(initLock);
    if (!current(generation))
        return;
    subGroupResourceState = 2;
    tryFinishInitialize(generation);
}

// Sends one request whose type tells the server which resource is meant: 0 for the room, 1 for the
// parent room, 2 for the sub group, which also needs the group and sub group ids.
void RyLiveManagerImpl::requestResource(Resource which, const RyLiveSession &session, uint64_t generation)
{
    RyLiveGetResourceParams params;
    params.appId = session.appId;
    params.token = session.token;
    params.requestId = makeRequestId();
    switch (which) {
    case Resource::Room:
        params.roomId = session.room.id;
        params.type = 0;
        break;
    case Resource::ParentRoom:
        params.roomId = session.parentRoom.id;
        params.type = 1;
        break;
    case Resource::SubGroup:
        params.roomId = session.user.roomId;
        params.type = 2;
        params.id = session.user.groupId;
        params.subGroupId = session.user.subGroupId;
        break;
    }
    // Copied for the lambda, so that a failure can be logged under the id its request was sent
    // with.
    const std::string requestId = params.requestId;
    // The reply comes through the gate because the lambda holds this: the destructor closes the
    // gate first, and a late reply then no longer reaches the object.
    biz()->getLiveResources(params, gate.pass([this, which, requestId, generation](LiveReply &reply) {
        onResource(which, reply, requestId, generation);
    }));
}

void RyLiveManagerImpl::onResource(Resource which, LiveReply &reply, const std::string &requestId, uint64_t generation)
{
    static const char *const kErrTypes[] = {"getRoomResource", "getParentRoomResource", "getSubGroupResource"};
    static const int kCodes[] = {-1030101, -1030102, -1030103};
    // Indexes both tables, so their order must follow the enum Resource: a failed SubGroup has
    // index 2 and is reported as -1030103 with "getSubGroupResource".
    const int index = static_cast<int>(which);
    // An early way out that spares the work for a stale reply. The test is repeated under initLock
    // below, since a release can come in between.
    if (!current(generation)) {
        writeLiveLog(liveRecord(kErrTypes[index]).add("stage", "released"));
        return;
    }
    RyLiveJoinContext join;
    const int platform = livePlatform;
    const RyLiveJoinParam::Result result = RyLiveJoinParam::fill(join, reply, platform, RyLiveSession::copy());
    int *const state = which == Resource::Room         ? &roomResourceState
                       : which == Resource::ParentRoom ? &parentRoomResourceState
                                                       : &subGroupResourceState;
    if (result != RyLiveJoinParam::Filled) {
        {
            std::lock_guard<std::recursive_mutex> lock(initLock);
            if (!current(generation))
                return;
            *state = 1;
        }
        // Called after initLock has been given up, so the lock is not held by this function while
        // the caller's handler runs.
        reportError(kCodes[index], reply.message, requestId, kErrTypes[index]);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(initLock);
        if (!current(generation))
            return;
        {
            // recordLock is taken inside initLock, as in release(). Taking them the other way
            // round anywhere could deadlock.
            std::lock_guard<std::mutex> records(recordLock);
            (which == Resource::Room ? mainJoin : which == Resource::ParentRoom ? parentJoin : subJoin) = join;
        }
        // The room's platform also decides how getUserIdByLiveUid() resolves a uid; parent room
        // and sub group replies leave the mode alone.
        if (which == Resource::Room)
            liveUidMode = platform;
        *state = 3;
        tryFinishInitialize(generation);
    }
    // A failed room has returned above, so the sub group is asked just after a filled room record.
    if (which == Resource::Room)
        initSubRoomJoinParam(generation);
}

void RyLiveManagerImpl::tryFinishInitialize(uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> lock(initLock);
    if (!current(generation))
        return;
    // With room 3, sub group 0 and parent 2 this returns; when the sub group's reply then sets 3,
    // the call made for it gets past. The order in which the parent and the sub group settle does
    // not matter.
    if (subGroupResourceState < 2 || roomResourceState < 2 || parentRoomResourceState < 2)
        return;
    const int platform = livePlatform;
    // An engine that fails to initialise is reported through onError by these functions; the steps
    // below still run.
    if (platform >= 1 && platform <= 3)
        initLiveEngines(platform);
    else if (platform == 4)
        initXylinkEngine();
    RyLogParams init = liveRecord("init");
    reportLiveLog(init);
    // Registered before the caller hears of it, so that no message sent
    // in answer to onInitialized goes past the manager.
    registerSignalCodes();
    // Set before the handler runs: a release() made inside onInitialized puts it back to 0, and a
    // later assignment would overwrite that.
    initState = 2;
    writeLiveLog(init.add("stage", "end"));
    handlers.events([](IRyLiveEventHandler &handler) { handler.onInitialized(); });
}

void RyLiveManagerImpl::registerSignalCodes()
{
    // One entry per code, whatever earlier initialisations or the signal
    // manager's release left behind.
    IRySignalManager *manager = signal();
    if (!manager)
        return;
    // Unregistering first makes the call repeatable: a code still registered from an earlier round
    // is replaced, not doubled.
    for (int32_t code : kLiveCodes) {
        manager->unregisterMessageHandler(code, this);
        manager->registerMessageHandler(code, this);
    }
}

void RyLiveManagerImpl::initLiveEngines(int type)
{
    const RyLiveSession session = RyLiveSession::copy();
    if (!session.loggedIn())
        return;
    RyLiveJoinContext main;
    RyLiveJoinContext sub;
    bool needMain = false;
    bool needSub = false;
    {
        std::lock_guard<std::mutex> records(recordLock);
        main = mainJoin;
        sub = subJoin;
        // An engine is set up just when none exists and the record was really filled. State 2, as
        // for a member without a sub group, does not lead to an engine.
        needMain = !mainEngine && roomResourceState == 3;
        needSub = !subEngine && subGroupResourceState == 3;
    }
    const auto engineType = static_cast<RY_LIVE_ENGINE_TYPE>(type);
    if (needMain) {
        IRyLiveEngine *engine = getEngine(engineType);
        {
            std::lock_guard<std::mutex> records(recordLock);
            // Stored before init(), so that release() also ends an engine whose init() failed. The
            // pointer is plain because the manager releases this engine but does not delete it.
            mainEngine = engine;
        }
        if (engine) {
            RyLiveInitContext context;
            context.appId = untilNul(main.sdkAppId);
            context.hrtcServer = main.serverAddress;
            context.hrtcSignTime = main.expire;
            context.biz.appId = std::to_string(session.appId);
            context.biz.roomId = std::to_string(session.room.id);
            context.biz.reserved = session.user.userName;
            context.biz.userId = session.user.userId;
            context.biz.parentRoomId = std::to_string(session.room.parentRoomId);
            context.biz.token = session.token;
            const int result = engine->init(context);
            writeLiveLog(liveRecord("initLiveEngine").add("type", type).add("res", result));
            if (result != 0) {
                // Without a main engine the sub group is not set up either.
                reportError(-1030001, "初始房间直播失败", std::string(), "initLiveEngine");
                return;
            }
        }
    }
    if (needSub) {
        std::unique_ptr<IRyLiveEngine> engine(getSubEngine(engineType));
        // The raw pointer is used after ownership has moved to subEngine. It stays valid through
        // init(), because release() deletes the engine under initLock, which tryFinishInitialize()
        // holds here.
        IRyLiveEngine *const raw = engine.get();
        {
            std::lock_guard<std::mutex> records(recordLock);
            subEngine = std::move(engine);
        }
        if (raw) {
            RyLiveInitContext context;
            context.appId = untilNul(sub.sdkAppId);
            context.biz.parentRoomId = std::to_string(session.room.parentRoomId);
            context.biz.token = session.token;
            const int result = raw->init(context);
            writeLiveLog(liveRecord("initSubLiveEngine").add("type", type).add("res", result));
            if (result != 0)
                reportError(-1030003, "初始sub子房间直播失败！", std::string(), "initSubLiveEngine");
        }
    }
}

// Sets up platform 4, which uses a main engine and no sub engine here. Nothing happens if an
// engine exists already, the room record is not filled or the session is not logged in.
void RyLiveManagerImpl::initXylinkEngine()
{
    const RyLiveSession session = RyLiveSession::copy();
    RyLiveJoinContext main;
    {
        std::lock_guard<std::mutex> records(recordLock);
        if (mainEngine || roomResourceState != 3 || !session.loggedIn())
            return;
        main = mainJoin;
    }
    IRyLiveEngine *engine = getEngine(RY_LIVE_ENGINE_XYLINK);
    {
        std::lock_guard<std::mutex> records(recordLock);
        mainEngine = engine;
    }
    if (!engine)
        return;
    RyLiveInitContext context;
    context.xyServer = main.cloudServer;
    context.appId = main.sdkAppId;
    RyLiveLogConfig config;
    config.level = 0;
    if (IRyCommonLog *log = getRyCommonLogInstance())
        config.logDir = log->getLogPath();
    config.reserved = 0;
    writeLiveLog(liveRecord("initXylinkEngine").add("stage", "setLogConfiguration"));
    // Passed before init(), so that the level and directory are in place while the engine starts.
    engine->setLogConfiguration(config);
    const int result = engine->init(context);
    writeLiveLog(liveRecord("initXylinkEngine").add("stage", "init").add("res", result));
    if (result != 0)
        reportError(-1030001, "初始房间直播失败", std::string(), "initXylinkEngine");
}

RyLiveStreamState RyLiveManagerImpl::getStreamState()
{
    // One copy serves all parts, so the flags belong to the same moment. Parts the session lacks
    // keep the defaults of RyLiveStreamState.
    const RyLiveSession session = RyLiveSession::copy();
    RyLiveStreamState state;
    if (session.hasUser) {
        state.userVideo = session.user.enableVideo;
        state.userAudio = session.user.enableAudio;
    }
    if (session.hasRoom) {
        state.roomVideo = session.room.enableVideo;
        state.roomAudio = session.room.enableAudio;
    }
    if (session.hasGroup) {
        state.groupVideo = session.group.enableVideo;
        state.groupAudio = session.group.enableAudio;
    }
    if (session.hasSubGroup) {
        state.subGroupVideo = session.subGroup.enableVideo;
        state.subGroupAudio = session.subGroup.enableAudio;
    }
    if (session.hasParentRoom) {
        state.parentRoomVideo = session.parentRoom.enableVideo;
        state.parentRoomAudio = session.parentRoom.enableAudio;
    }
    return state;
}

// Takes a reference to one of the member records, which is read under recordLock; logging works on
// the copy, so the lock is not held while the log is written.
RyLiveJoinContext RyLiveManagerImpl::copyJoin(const RyLiveJoinContext &join, const char *ev)
{
    RyLiveJoinContext copy;
    {
        std::lock_guard<std::mutex> records(recordLock);
        copy = join;
    }
    RyLiveJoinParam::log(ev, copy);
    return copy;
}

RyLiveJoinContext RyLiveManagerImpl::getJoinParm()
{
    return copyJoin(mainJoin, "getJoinParm");
}

RyLiveJoinContext RyLiveManagerImpl::getSubJoinParm()
{
    return copyJoin(subJoin, "getSubJoinParm");
}

RyLiveJoinContext RyLiveManagerImpl::getParentRoomJoinParm()
{
    return copyJoin(parentJoin, "getParentRoomJoinParm");
}

RyLiveJoinContext RyLiveManagerImpl::getTempGroupJoinParm()
{
    return copyJoin(tempJoin, "getTempGroupJoinParm");
}

IRyLiveEngine *RyLiveManagerImpl::getLiveEngine()
{
    std::lock_guard<std::mutex> records(recordLock);
    return mainEngine;
}

IRyLiveEngine *RyLiveManagerImpl::getSubLiveEngine()
{
    std::lock_guard<std::mutex> records(recordLock);
    // The manager keeps ownership: the pointer must not be deleted by the caller, nor used after
    // release(), which deletes the engine.
    return subEngine.get();
}

IRyLiveEngine *RyLiveManagerImpl::getTempLiveEngine()
{
    std::lock_guard<std::mutex> records(recordLock);
    return tempEngine.get();
}

int RyLiveManagerImpl::release()
{
    RyLogParams record = liveRecord("release");
    writeLiveLog(record);
    // Replies of earlier requests are dropped from here on; a handler call
    // under way on another thread ends before the handlers are forgotten.
    ++releases;
    handlers.clear();
    uidAnswers.clear();
    mixStream.stop();
    // Waits for a completion step running on another thread. The count was raised before this
    // wait, so that thread's next current() test already fails.
    std::lock_guard<std::recursive_mutex> lock(initLock);
    IRyLiveEngine *main = nullptr;
    std::unique_ptr<IRyLiveEngine> sub;
    std::unique_ptr<IRyLiveEngine> temp;
    {
        // Pointers are taken out under recordLock and the engines ended after it is given up, so
        // the getters return null meanwhile instead of an engine that is being released.
        std::lock_guard<std::mutex> records(recordLock);
        main = mainEngine;
        mainEngine = nullptr;
        sub = std::move(subEngine);
        temp = std::move(tempEngine);
    }
    if (main)
        main->release();
    writeLiveLog(liveRecord("liveEnginerelease"));
    // Sub engines belong to the manager: ended, then deleted.
    if (sub)
        sub->release();
    sub.reset();
    writeLiveLog(liveRecord("templiveEnginerelease"));
    if (temp)
        temp->release();
    temp.reset();
    // Lets a later initialize() start over. The join records and liveUidCache are not cleared
    // here.
    initState = 0;
    writeLiveLog(record.add("stage", "end"));
    return 0;
}

std::string RyLiveManagerImpl::parseUserIdFromLiveUid(std::string uid)
{
    return RyLiveJoinParam::userIdOfLiveUid(uid);
}

void RyLiveManagerImpl::getUserIdByLiveUid(std::string uid, std::function<void(const std::string &)> callback)
{
    std::string userId;
    bool cached = false;
    {
        std::lock_guard<std::mutex> lock(cacheLock);
        const auto it = liveUidCache.find(uid);
        if ((cached = it != liveUidCache.end()))
            userId = it->second;
    }
    // cacheLock is already free here, so the callback may itself ask for another uid.
    if (cached) {
        if (callback)
            callback(userId);
        return;
    }
    const int mode = liveUidMode;
    // For these platforms the user id is part of the uid, so "12_345_main" is answered as "345" at
    // once, within this call. Platform 2 has to ask the server, and the callback may then run
    // later, from the reply.
    if (mode == 1 || mode == 3 || mode == 4) {
        userId = RyLiveJoinParam::userIdOfLiveUid(uid);
        {
            std::lock_guard<std::mutex> lock(cacheLock);
            liveUidCache[uid] = userId;
        }
        if (callback)
            callback(userId);
    } else if (mode == 2) {
        requestLiveIdToUserId(uid, callback);
    }
}

void RyLiveManagerImpl::requestLiveIdToUserId(const std::string &uid,
                                              const std::function<void(const std::string &)> &callback)
{
    const RyLiveSession session = RyLiveSession::copy();
    if (!session.loggedIn()) {
        writeLiveLog(liveRecord("requestLiveIdToUserId").add("stage", "not login"));
        return;
    }
    // One question per uid: later callers wait for it, and its answer (or
    // failure, for a while) is kept for the next ones.
    const RyLiveUidAnswers::Lookup lookup = uidAnswers.lookup(uid, callback);
    // The kept answer can be an empty id, when the server could not name this uid a short while
    // ago.
    if (lookup.kind == RyLiveUidAnswers::Lookup::Known) {
        if (callback)
            callback(lookup.userId);
        return;
    }
    // The callback is then held with the question already under way and runs when that reply
    // arrives.
    if (lookup.kind == RyLiveUidAnswers::Lookup::Waiting)
        return;
    RyRoomGetUserParams params;
    params.appId = session.appId;
    params.requestId = makeRequestId();
    params.roomId = session.user.roomId;
    params.token = session.token;
    params.targetUserCode = uid;
    params.pageNo = 1;
    params.pageSize = 400;
    // Ties the reply to this very question, so that finish() can tell it from a later one for the
    // same uid.
    const uint64_t ticket = lookup.ticket;
    biz()->getUserInfo(params, gate.pass([this, uid, ticket](ResponseBase<RyRoomGetUserResponse> &reply) {
        std::string answer;
        // On a failed reply or an empty user list the answer stays "", and the waiting callers are
        // given that empty id.
        if (reply.success && !reply.data.users.empty())
            answer = reply.data.users.front().userId;
        // Nobody waits when a release came first: the answer goes nowhere.
        const std::vector<RyLiveUidAnswers::Callback> waiting = uidAnswers.finish(uid, ticket, answer);
        if (reply.success) {
            writeLiveLog(liveRecord("getUser").add("stage", "ResponseSuccess"));
        } else {
            // With nobody waiting, as after a release, the failure is just logged.
            if (!waiting.empty())
                handlers.events([&](IRyLiveEventHandler &handler) { handler.onError(-1010401, reply.message); });
            writeLiveLog(
                liveRecord("getUser").add("errCode", -1010401).add("errMsg", reply.code + "___" + reply.message));
        }
        if (waiting.empty())
            return;
        std::string result = answer;
        // A name that entered liveUidCache while the request was under way wins over the reply, as
        // it does in getUserIdByLiveUid(), so callers get the same id either way.
        if (reply.success) {
            std::lock_guard<std::mutex> lock(cacheLock);
            const auto it = liveUidCache.find(uid);
            if (it != liveUidCache.end())
                result = it->second;
        }
        // Runs with cacheLock released, once for each caller that asked while the question was
        // open.
        for (const RyLiveUidAnswers::Callback &callback : waiting)
            if (callback)
                callback(result);
    }));
}

void RyLiveManagerImpl::setMixStream()
{
    writeLiveLog(liveRecord("setmixstream").add("stage", "enter"));
    // The runner makes its attempts through the lambda given in the constructor, until release()
    // stops it.
    mixStream.start();
}

} // namespace RYL

RYL::IRyLiveManager *getLiveManager()
{
    // Created on the first call, which C++ makes thread-safe for a local static. Nothing here
    // deletes it, so the destructor does not run at process exit and callers end the work with
    // release().
    static RYL::RyLiveManagerImpl *manager = new RYL::RyLiveManagerImpl();
    return manager;
}
