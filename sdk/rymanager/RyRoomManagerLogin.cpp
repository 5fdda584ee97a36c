// The room manager's login chain: the login, the room, scene, user and group
// requests that follow it, the readiness report, and the logout.
#include "rymanager/RyRoomManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"
#include "rymanager/RySignalRegistration.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/UtilsOs.h"

#include <iterator>
#include <shared_mutex>

namespace RYL {

// Whole milliseconds since the stopwatch started, cut off rather than rounded: 1500.7 ms gives
// 1500. Before the first login() there is no start time, so the result is -1.
int64_t RyRoomManagerImpl::loginMillis()
{
    std::lock_guard<std::mutex> lock(stopwatchLock);
    if (!loginStopwatchStarted)
        return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loginStart).count();
}

// Starts one login chain. Here just the login request is made; its reply starts the room, scene,
// user and group steps, and each of these calls checkInitialized() on success, which reports
// readiness once all are done. A step that fails reports an error instead, so onInitialized() does
// not come for that chain.
void RyRoomManagerImpl::login(RyRoomLoginParam param)
{
    {
        std::lock_guard<std::mutex> lock(stopwatchLock);
        loginStopwatchStarted = true;
        loginStart = std::chrono::steady_clock::now();
    }
    if (loggedIn) {
        writeLog(record("login").add("stage", "repeate"));
        return;
    }
    // exchange() tests and sets in one step, so of two threads logging in together one gets past.
    // The flag stays set after a successful login and is cleared by a failed login reply, a
    // confirmed logout or release().
    if (loginInProgress.exchange(true)) {
        writeLog(record("login").add("stage", "doing"));
        return;
    }
    // A new chain: replies of an earlier one (before a logout or release)
    // change nothing, and its steps start from clean flags.
    const uint64_t chain = ++loginChain;
    // Example: the first login is chain 1, its logout moves the counter to 2 and the next login is
    // chain 3, so a late reply carrying 1 fails chainLive().
    resetSteps();

    if (auto *log = getRyCommonLogInstance())
        log->setCommonInfo(param.userId.c_str(), param.name.c_str(), std::to_string(param.roomId).c_str(), param.appId,
                           param.role);
    RyLogParams start = record("login");
    if (!param.groupId.empty())
        start.add("GPID", param.groupId);
    if (!param.subGroupId.empty())
        start.add("SUBGPID", param.subGroupId);
    start.add("UID", param.userId)
        .add("UNAME", param.name)
        .add("RID", static_cast<int>(param.roomId))
        .add("SDV", "4.4.1.3")
        .add("OT", UtilsOs::getSystem())
        .add("DI", UtilsOs::getMachineId())
        .add("OV", UtilsOs::getSystemVersion())
        .add("DV", UtilsOs::getCPUName())
        .add("requestId", param.requestId);
    writeLog(start);

    // One pointer serves both calls, so the client is initialised on the same service the login
    // goes to, even if setBizService() runs meanwhile.
    RyBizHttpServiceInterfaceImpl *service = biz();
    service->initHttpClient();

    RyRoomLoginParams request;
    request.requestId = makeRequestId();
    request.sdkVersion = "3.9.8";
    request.sdkType = 14;
    request.role = param.role;
    request.roomId = param.roomId;
    request.userId = param.userId;
    request.userGroup = param.userGroup;
    request.groupId = param.groupId;
    request.subGroupId = param.subGroupId;
    request.name = param.name;
    request.expire = param.expire;
    request.appId = param.appId;
    request.tokenExpire = param.tokenExpire;
    request.sign = param.sign;
    request.random = param.random;
    request.requestId = param.requestId;
    {
        // Stored before the request goes out, since the later steps read it: makeContext() takes
        // the room id, groupInit() the group ids, and userInit() finds the own entry by user id.
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        current.role = param.role;
        current.roomId = param.roomId;
        current.userId = param.userId;
        current.groupId = param.groupId;
        current.subGroupId = param.subGroupId;
        current.userName = param.name;
    }
    sessionAppId = param.appId;

    writeLog(record("login"));
    writeLog(RyLogParams().add("requestId", request.requestId));
    const std::string requestId = request.requestId;
    service->login(request, [this, requestId, chain](ResponseBase<RyRoomLoginResponse> &reply) {
        if (!chainLive(chain))
            return;
        if (!reply.success) {
            loginInProgress = false;
            reportInitError(-1010101, reply.message, requestId, "login");
            return;
        }
        loggedIn = true;
        // Has to come before the steps below, which copy the token into their requests.
        setSessionToken(reply.data.token);
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            current.status = 1;
        }
        writeLog(record("login").add("stage", "ResponseSuccess"));
        if (IRyRoomEventHandler *eventHandler = handler.load())
            eventHandler->onLoginSuccess();
        // The handler may have released the manager or logged out.
        if (!chainLive(chain))
            return;
        roomInit(chain);
        sceneInit(chain);
        userInit(chain);
        groupInit(chain);
        writeLog(record("loginSuccess").add("duration", static_cast<long long>(loginMillis())));
    });
}

// One reply brings both the room and its parent, so it settles two of the flags tested by
// checkInitialized(). A failure withdraws both session pointers and leaves the flags false.
void RyRoomManagerImpl::roomInit(uint64_t chain)
{
    writeLog(record("roomInit").add("stage", "request"));
    RyRequestContext context;
    makeContext(context);
    const std::string requestId = context.requestId;
    biz()->getRoomInfo(context, [this, requestId, chain](ResponseBase<RyRoomGetInfoResponse> &reply) {
        if (!chainLive(chain))
            return;
        writeLog(record("roomInit").add("stage", "response"));
        if (!reply.success) {
            {
                std::unique_lock<std::shared_mutex> lock(sessionUserLock());
                sessionRoom = nullptr;
                sessionParentRoom = nullptr;
            }
            // loggedIn stays set after a failed step, so a further login() is turned away until a
            // logout or release() has cleared it.
            reportInitError(-1010201, reply.message, requestId, "getRoomInfo");
            return;
        }
        roomLoaded = true;
        parentRoomLoaded = true;
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            parentRoom = reply.data.parentRoom;
            room = reply.data.room;
            sessionParentRoom = &parentRoom;
            sessionRoom = &room;
        }
        checkInitialized();
    });
}

void RyRoomManagerImpl::sceneInit(uint64_t chain)
{
    writeLog(record("sceneInit").add("stage", "request"));
    RyRequestContext context;
    makeContext(context);
    const std::string requestId = context.requestId;
    biz()->getScene(context, [this, requestId, chain](ResponseBase<RyRoomGetSceneResponse> &reply, std::string &data) {
        if (!chainLive(chain))
            return;
        if (!reply.success) {
            reportInitError(-1010301, reply.message, requestId, "getSceneInfo");
            return;
        }
        sceneLoaded = true;
        {
            // The string is what getSceneData() returns, while the scene records of the same reply
            // are kept in scenes. Both are stored under one lock, so a reader cannot see one new
            // and the other old.
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            sceneData = data;
            scenes = reply.data.scenes;
        }
        writeLog(record("sceneInit").add("stage", "ResponseSuccess"));
        checkInitialized();
    });
}

void RyRoomManagerImpl::userInit(uint64_t chain)
{
    writeLog(record("userInit").add("stage", "request"));
    RyRoomGetUserParams params;
    makeContext(params);
    // Asks for page 1 with a size of 400 and requests no further page, so userList holds what that
    // one page brings.
    params.pageNo = 1;
    params.pageSize = 400;
    const std::string requestId = params.requestId;
    biz()->getUserInfo(params, [this, requestId, chain](ResponseBase<RyRoomGetUserResponse> &reply) {
        if (!chainLive(chain))
            return;
        if (!reply.success) {
            {
                std::unique_lock<std::shared_mutex> lock(sessionUserLock());
                // Makes getUserList() return null instead of a list left from an earlier login.
                sessionUserList = nullptr;
            }
            reportInitError(-1010401, reply.message, requestId, "getUsersInfo");
            return;
        }
        writeLog(record("userInit").add("stage", "ResponseSuccess"));
        usersLoaded = true;
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            userList = reply.data.users;
            // The server's entry replaces what login() stored for the own user, status included.
            // If no entry has that id, the record from login() stays.
            for (const RyRoomUser &user : userList)
                if (user.userId == current.userId)
                    current = user;
            sessionUserList = &userList;
        }
        checkInitialized();
    });
}

void RyRoomManagerImpl::groupInit(uint64_t chain)
{
    RyGetGroupInfoParams params;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        params.roomId = current.roomId;
        params.groupId = current.groupId;
        params.subGroupId = current.subGroupId;
    }
    // A login without a group has nothing to load, so the step counts as done; if the flag stayed
    // false, such a login would never be reported ready. When other steps are still open, the
    // check just returns.
    if (params.groupId.empty()) {
        writeLog(record("groupInit").add("stage", "groupId is empty"));
        groupLoaded = true;
        checkInitialized();
        return;
    }
    writeLog(record("groupInit").add("stage", "request"));
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.token = sessionTokenCopy();
    const std::string requestId = params.requestId;
    biz()->getGroupInfo(params, [this, requestId, chain](ResponseBase<RyGetGroupInfoResponse> &reply) {
        if (!chainLive(chain))
            return;
        if (!reply.success) {
            reportInitError(-1010601, reply.message, requestId, "getGroupInfo");
            return;
        }
        groupLoaded = true;
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            group = reply.data.group;
            subGroup = reply.data.subGroup;
            sessionGroup = &group;
            sessionSubGroup = &subGroup;
        }
        writeLog(record("groupInit").add("stage", "ResponseSuccess"));
        checkInitialized();
    });
}

// Called as each step succeeds; the last one gets past the first test. For example, with five of
// the six flags set and the group still missing it returns, and the group reply then completes the
// set.
void RyRoomManagerImpl::checkInitialized()
{
    std::lock_guard<std::mutex> lock(initLock);
    if (!(loggedIn && roomLoaded && parentRoomLoaded && sceneLoaded && usersLoaded && groupLoaded))
        return;
    // Two replies finishing together both see every flag set; the login
    // is reported ready once.
    if (initializedReported)
        return;
    initializedReported = true;
    // Every ready login registers the room types again: a release of the
    // signal manager since the last one has emptied its lists.
    registerMessageTypes(signal(), this, {std::begin(kRoomTypes), std::end(kRoomTypes)});
    writeLog(record("init"));
    // initLock is still held during onInitialized(), and resetSteps() takes it too, so the handler
    // must not call release() from this callback.
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onInitialized();
    writeLog(record("init").add("stage", "end"));
}

// Logs every failure but passes only the first of a chain to the handler: if the room and scene
// requests both fail, two records are written and onError() comes once. With no handler registered
// the flag stays false, so a later failure can still be reported.
void RyRoomManagerImpl::reportInitError(int code, const std::string &message, const std::string &requestId,
                                        const char *errType)
{
    logManagerError(code, message, "roomMgr", requestId.c_str(), errType);
    std::lock_guard<std::mutex> lock(handlerLock);
    IRyRoomEventHandler *eventHandler = handler.load();
    if (!initErrorReported && eventHandler) {
        initErrorReported = true;
        eventHandler->onError(code, message);
    }
}

// Leaves the login state alone until the server confirms: after a failed reply the login and its
// chain go on as before, and logout() can be called again.
void RyRoomManagerImpl::logout()
{
    RyRoomLogoutParams params;
    makeContext(params);
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        params.name = current.userName;
        params.userId = current.userId;
    }
    writeLog(record("logout").add("requestId", params.requestId));
    writeLog(record("logout").add("stage", "Request"));
    const std::string requestId = params.requestId;
    biz()->logout(params, [this, requestId](ResponseBase<RyRoomLogoutResponse> &reply) {
        if (!reply.success) {
            writeLog(record("logoutFail").add("errMsg", reply.message), 5);
            reportError(-1010102, reply.message, requestId, "logout");
            return;
        }
        // The chain of this login ends here: its late replies change nothing.
        ++loginChain;
        // Cleared after the chain has moved on. The other way round, a login() let in by these
        // flags could draw its number first and have its own chain ended by the increment.
        loggedIn = false;
        loginInProgress = false;
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            current.status = 0;
        }
        if (IRyRoomEventHandler *eventHandler = handler.load())
            eventHandler->onLogout();
        writeLog(record("logout").add("stage", "ResponseSuccess"));
    });
}

// Must not be called with initLock held. initializedReported is a plain bool that
// checkInitialized() reads under initLock, so it is written under that lock, while the atomic
// flags need none.
void RyRoomManagerImpl::resetSteps()
{
    initErrorReported = false;
    roomLoaded = false;
    parentRoomLoaded = false;
    sceneLoaded = false;
    groupLoaded = false;
    usersLoaded = false;
    std::lock_guard<std::mutex> lock(initLock);
    initializedReported = false;
}

} // namespace RYL
