#include "RyRoomManagerImpl.h"

#include "RyBizHttpServiceInterfaceImpl.h"
#include "RyManagerHelpers.h"
#include "RyManagerLog.h"
#include "RyMessageBody.h"
#include "RySessionUserLock.h"
#include "RySessionValues.h"
#include "RySignalRegistration.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/UtilsOs.h"
#include "rymanager/IRySignalManager.h"

#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <shared_mutex>

namespace RYL {

IRyRoomManager::~IRyRoomManager() = default;

namespace {

const int32_t kRoomTypes[] = {2010101, 2010102, 2010201, 2010202, 2010301, 2010302, 2010401};

RyLogParams record(const char *ev)
{
    RyLogParams params;
    params.add("MOD", "roomMgr").add("EV", ev);
    return params;
}

RyUserInfo infoOf(const RyRoomUser &user)
{
    RyUserInfo info;
    info.roomId = user.roomId;
    info.userId = user.userId;
    info.userName = user.userName;
    info.groupFlag = user.groupFlag;
    info.groupId = user.groupId;
    info.subGroupId = user.subGroupId;
    info.mute = user.mute;
    info.role = user.role;
    info.status = user.status;
    info.enableAudio = user.enableAudio;
    info.enableVideo = user.enableVideo;
    return info;
}

RyRoomInfo roomInfoOf(const RyRoomRecord &room)
{
    RyRoomInfo info;
    info.name = room.name;
    info.estimatedStartTime = room.estimatedStartTime;
    info.estimatedEndTime = room.estimatedEndTime;
    info.status = room.status;
    info.mode = room.mode;
    info.enableVideo = room.enableVideo != 0;
    info.enableAudio = room.enableAudio != 0;
    return info;
}

RyGroupInfo groupInfoOf(const RyGroupRecord &group)
{
    RyGroupInfo info;
    info.groupId = group.groupId;
    info.enableAudio = group.enableAudio;
    info.enableVideo = group.enableVideo;
    return info;
}

} // namespace

// The members of a room message body that the room manager reads.
struct RoomBody
{
    explicit RoomBody(const Json::Value &body)
        : userId(bodyText(body, "userId")),
          userName(bodyText(body, "userName")),
          groupId(bodyText(body, "groupId")),
          subGroupId(bodyText(body, "subGroupId")),
          roomId(bodyNumber(body, "roomId")),
          role(bodyNumber(body, "role")),
          status(bodyNumber(body, "status")),
          enableAudio(bodyNumber(body, "enableAudio")),
          enableVideo(bodyNumber(body, "enableVideo")),
          mute(bodyNumber(body, "mute") != 0),
          id(bodyText(body, "id"))
    {
    }
    std::string userId;
    std::string userName;
    std::string groupId;
    std::string subGroupId;
    int32_t roomId;
    int32_t role;
    int32_t status;
    int32_t enableAudio;
    int32_t enableVideo;
    bool mute;
    std::string id;
};

RyRoomManagerImpl::RyRoomManagerImpl()
    : userCollection(std::make_unique<RyUserCollection>())
{
    std::unique_lock<std::shared_mutex> lock(sessionUserLock());
    sessionCurrentUser = &current;
}

RyRoomManagerImpl::~RyRoomManagerImpl()
{
    writeLog(record("destroy"));
    if (IRySignalManager *manager = signal()) {
        for (int32_t type : kRoomTypes)
            manager->unregisterMessageHandler(type, this);
        manager->unregisterMessageHandler(2010501, this);
    }
    release();
    {
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        if (sessionRoom == &room)
            sessionRoom = nullptr;
        if (sessionParentRoom == &parentRoom)
            sessionParentRoom = nullptr;
        if (sessionCurrentUser == &current)
            sessionCurrentUser = nullptr;
        if (sessionGroup == &group)
            sessionGroup = nullptr;
        if (sessionSubGroup == &subGroup)
            sessionSubGroup = nullptr;
        if (sessionUserList == &userList)
            sessionUserList = nullptr;
    }
    userCollection.reset();
    writeLog(record("destroy").add("stage", "end"));
}

void RyRoomManagerImpl::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    bizService = service;
}

void RyRoomManagerImpl::setSignalManager(IRySignalManager *manager)
{
    signalManager = manager;
}

RyBizHttpServiceInterfaceImpl *RyRoomManagerImpl::biz()
{
    RyBizHttpServiceInterfaceImpl *service = bizService.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

IRySignalManager *RyRoomManagerImpl::signal()
{
    IRySignalManager *manager = signalManager.load();
    return manager ? manager : getSignalManager();
}

RyRoomUser RyRoomManagerImpl::currentUser()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return current;
}

std::vector<RyRoomUser> RyRoomManagerImpl::users()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return userList;
}

void RyRoomManagerImpl::makeContext(RyRequestContext &context)
{
    context.appId = sessionAppId;
    context.requestId = makeRequestId();
    context.sdkVersion = "3.9.8";
    context.sdkType = 14;
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    context.roomId = current.roomId;
    context.token = sessionTokenCopy();
}

int64_t RyRoomManagerImpl::loginMillis()
{
    std::lock_guard<std::mutex> lock(stopwatchLock);
    if (!loginStopwatchStarted)
        return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loginStart)
        .count();
}

void RyRoomManagerImpl::registerRoomEventHandler(IRyRoomEventHandler *eventHandler)
{
    handler = eventHandler;
    writeLog(record("registerRoomEventHandler"));
}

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
    if (loginInProgress.exchange(true)) {
        writeLog(record("login").add("stage", "doing"));
        return;
    }
    // A new chain: replies of an earlier one (before a logout or release)
    // change nothing, and its steps start from clean flags.
    const uint64_t chain = ++loginChain;
    resetSteps();

    if (auto *log = getRyCommonLogInstance())
        log->setCommonInfo(param.userId.c_str(), param.name.c_str(), std::to_string(param.roomId).c_str(),
                           param.appId, param.role);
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
    biz()->getScene(context, [this, requestId, chain](ResponseBase<RyRoomGetSceneResponse> &reply,
                                                     std::string &data) {
        if (!chainLive(chain))
            return;
        if (!reply.success) {
            reportInitError(-1010301, reply.message, requestId, "getSceneInfo");
            return;
        }
        sceneLoaded = true;
        {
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
    params.pageNo = 1;
    params.pageSize = 400;
    const std::string requestId = params.requestId;
    biz()->getUserInfo(params, [this, requestId, chain](ResponseBase<RyRoomGetUserResponse> &reply) {
        if (!chainLive(chain))
            return;
        if (!reply.success) {
            {
                std::unique_lock<std::shared_mutex> lock(sessionUserLock());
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
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onInitialized();
    writeLog(record("init").add("stage", "end"));
}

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

void RyRoomManagerImpl::reportError(int code, const std::string &message, const std::string &requestId,
                                    const char *errType)
{
    logManagerError(code, message, "roomMgr", requestId.c_str(), errType);
    std::lock_guard<std::mutex> lock(handlerLock);
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onError(code, message);
}

std::function<void(ResponseBase<bool> &)> RyRoomManagerImpl::reportFailure(int code, std::string requestId,
                                                                           const char *errType)
{
    return [this, code, requestId = std::move(requestId), errType](ResponseBase<bool> &reply) {
        if (!reply.success)
            reportError(code, reply.message, requestId, errType);
    };
}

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

int32_t RyRoomManagerImpl::release()
{
    writeLog(record("release"));
    // The handler is forgotten and the chain cancelled before the clients go:
    // the replies that tearing them down completes reach nobody.
    {
        std::lock_guard<std::mutex> lock(handlerLock);
        handler = nullptr;
    }
    ++loginChain;
    biz()->releaseHttpClient();
    // After the workers have ended, so that no reply sets a flag again.
    loginInProgress = false;
    loggedIn = false;
    resetSteps();
    {
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        sceneData.clear();
    }
    writeLog(record("release").add("stage", "end"));
    return 0;
}

int32_t RyRoomManagerImpl::getRoomState()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return room.status;
}

int32_t RyRoomManagerImpl::getParentRoomState()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return parentRoom.status;
}

RyRoomInfo RyRoomManagerImpl::getRoomInfo()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return roomInfoOf(room);
}

RyRoomInfo RyRoomManagerImpl::getParentRoomInfo()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return roomInfoOf(parentRoom);
}

IRyUserCollection *RyRoomManagerImpl::getUserList()
{
    std::map<int32_t, RyUserInfo> entries;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        if (sessionUserList != &userList)
            return nullptr;
        int32_t index = 0;
        for (const RyRoomUser &user : userList)
            entries[index++] = infoOf(user);
    }
    const int32_t count = static_cast<int32_t>(entries.size());
    userCollection->reset(count, std::move(entries));
    return userCollection.get();
}

std::string RyRoomManagerImpl::getSceneData()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return sceneData;
}

RyGroupInfo RyRoomManagerImpl::getGroupInfo()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return groupInfoOf(group);
}

RyGroupInfo RyRoomManagerImpl::getSubGroupInfo()
{
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    return groupInfoOf(subGroup);
}

void RyRoomManagerImpl::onMessage(RySignalMessage *message)
{
    if (!message)
        return;
    const Json::Value body = parseJson(message->body);
    writeLog(record("onMessage"));
    std::lock_guard<std::mutex> lock(handlerLock);
    switch (message->type) {
    case 2010101:
        onUserLoginMessage(RoomBody(body));
        break;
    case 2010102:
        onUserChangedMessage(RoomBody(body));
        break;
    case 2010201: {
        const RoomBody values(body);
        bool ours = false;
        int32_t previous = 0;
        {
            std::unique_lock<std::shared_mutex> users(sessionUserLock());
            previous = room.status;
            if (values.roomId == room.id) {
                room.status = values.status;
                ours = true;
            }
        }
        writeLog(record("onRoomStateChanged")
                     .add("preState", static_cast<int>(previous))
                     .add("curState", static_cast<int>(values.status))
                     .add("RID", static_cast<int>(values.roomId)));
        if (ours)
            if (IRyRoomEventHandler *eventHandler = handler.load())
                eventHandler->onRoomStateChanged(values.status);
        break;
    }
    case 2010301: {
        const RoomBody values(body);
        bool ours = false;
        {
            std::unique_lock<std::shared_mutex> users(sessionUserLock());
            if (parentRoom.id != 0 && parentRoom.id == values.roomId) {
                parentRoom.status = values.status;
                ours = true;
            }
        }
        writeLog(record("signalparentRoomStateChange")
                     .add("status", static_cast<int>(values.status))
                     .add("RID", static_cast<int>(values.roomId)));
        if (ours)
            if (IRyRoomEventHandler *eventHandler = handler.load())
                eventHandler->onParentRoomStateChanged(values.status);
        break;
    }
    case 2010302:
        writeLog(record("signalparentRoomSceneChange"));
        break;
    case 2010401: {
        writeLog(record("signalLogoutAsk"));
        RySignalMessage answer = *message;
        answer.type = 2010402;
        if (IRySignalManager *manager = signal())
            manager->sendSignalMessage(&answer);
        break;
    }
    case 2010501: {
        const RoomBody values(body);
        writeLog(record("onChangeSubGroup")
                     .add("userId", values.userId)
                     .add("roomId", static_cast<int>(values.roomId))
                     .add("subGroupId", values.subGroupId)
                     .add("enableAudio", static_cast<int>(values.enableAudio))
                     .add("enableVideo", static_cast<int>(values.enableVideo)));
        bool ours = false;
        RyGroupInfo groupInfo;
        RyGroupInfo subGroupInfo;
        {
            std::unique_lock<std::shared_mutex> users(sessionUserLock());
            if (values.userId == current.userId && values.roomId == current.roomId) {
                ours = true;
                current.subGroupId = values.subGroupId;
                subGroup.enableAudio = values.enableAudio;
                subGroup.enableVideo = values.enableVideo;
                groupInfo = groupInfoOf(group);
                subGroupInfo = groupInfoOf(subGroup);
                subGroupInfo.groupId = values.subGroupId;
            }
            for (RyRoomUser &user : userList)
                if (user.userId == values.userId && user.roomId == values.roomId)
                    user.subGroupId = values.subGroupId;
        }
        if (ours)
            if (IRyRoomEventHandler *eventHandler = handler.load())
                eventHandler->onSubGroupChanged(groupInfo, subGroupInfo);
        break;
    }
    default:
        break;
    }
    writeLog(record("onMessage").add("stage", "end"));
}

void RyRoomManagerImpl::onUserLoginMessage(const RoomBody &body)
{
    writeLog(record("signalroomUserLogin")
                 .add("UID", body.userId)
                 .add("UNAME", body.userName)
                 .add("RID", static_cast<int>(body.roomId))
                 .add("role", static_cast<int>(body.role))
                 .add("mute", body.mute)
                 .add("status", static_cast<int>(body.status))
                 .add("groupId", body.groupId)
                 .add("subGroupId", body.subGroupId)
                 .add("enableAudio", static_cast<int>(body.enableAudio))
                 .add("enableVideo", static_cast<int>(body.enableVideo)));
    RyUserInfo event;
    {
        std::unique_lock<std::shared_mutex> users(sessionUserLock());
        auto it = std::find_if(userList.begin(), userList.end(), [&](const RyRoomUser &user) {
            return user.userId == body.userId && user.roomId == body.roomId;
        });
        if (it == userList.end()) {
            RyRoomUser user;
            user.userId = body.userId;
            user.roomId = body.roomId;
            userList.push_back(user);
            it = userList.end() - 1;
        }
        it->groupId = body.groupId;
        it->subGroupId = body.subGroupId;
        it->enableAudio = body.enableAudio;
        it->enableVideo = body.enableVideo;
        it->mute = body.mute;
        it->role = body.role;
        it->roomId = body.roomId;
        it->status = body.status;
        it->userName = body.userName;
        it->userId = body.userId;
        event = infoOf(*it);
    }
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onUserLogin(event);
}

void RyRoomManagerImpl::onUserChangedMessage(const RoomBody &body)
{
    writeLog(record("signalroomUserLogin")
                 .add("UID", body.userId)
                 .add("UNAME", body.userName)
                 .add("RID", static_cast<int>(body.roomId))
                 .add("role", static_cast<int>(body.role))
                 .add("mute", body.mute)
                 .add("status", static_cast<int>(body.status))
                 .add("id", body.id));
    RyUserInfo event;
    {
        std::unique_lock<std::shared_mutex> users(sessionUserLock());
        auto it = std::find_if(userList.begin(), userList.end(), [&](const RyRoomUser &user) {
            return user.userId == body.userId && user.roomId == body.roomId;
        });
        if (it != userList.end()) {
            it->enableAudio = body.enableAudio;
            it->enableVideo = body.enableVideo;
            it->mute = body.mute;
            it->status = body.status;
            event = infoOf(*it);
        } else {
            event.userId = body.userId;
            event.userName = body.userName;
            event.roomId = body.roomId;
            event.groupId = body.groupId;
            event.subGroupId = body.subGroupId;
            event.role = body.role;
            event.status = body.status;
            event.mute = body.mute;
            event.enableAudio = body.enableAudio;
            event.enableVideo = body.enableVideo;
            event.groupFlag = "all";
        }
    }
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onUserChanged(event);
}

void RyRoomManagerImpl::getUser(std::string userId, std::function<void(RyUserInfo)> callback)
{
    if (!callback)
        return;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        for (const RyRoomUser &user : userList) {
            if (user.userId == userId) {
                const RyUserInfo info = infoOf(user);
                lock.unlock();
                callback(info);
                return;
            }
        }
    }
    RyRoomGetUserParams params;
    makeContext(params);
    params.targetUserId = userId;
    params.pageNo = 1;
    params.pageSize = 400;
    const std::string requestId = params.requestId;
    biz()->getUserInfo(params, [this, requestId, callback](ResponseBase<RyRoomGetUserResponse> &reply) {
        if (!reply.success) {
            reportError(-1010401, reply.message, requestId, "getUserInfo");
            callback(RyUserInfo());
            return;
        }
        writeLog(record("getUser").add("stage", "ResponseSuccess"));
        // An empty reply answers with an empty record and adds nobody.
        if (reply.data.users.empty()) {
            callback(RyUserInfo());
            return;
        }
        const RyRoomUser user = reply.data.users.front();
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            userList.push_back(user);
        }
        callback(infoOf(user));
    });
}

void RyRoomManagerImpl::changeRoomState(int32_t state)
{
    RyRoomChangeStateParams params;
    makeContext(params);
    params.state = state;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        params.userFlag = current.userName;
        writeLog(record("changeRoomState").add("state", static_cast<int>(room.status)));
    }
    writeLog(record("changeRoomState").add("stage", "request"));
    const std::string requestId = params.requestId;
    biz()->changeState(params, [this, requestId, state](ResponseBase<RyRoomChangeStateResponse> &reply) {
        if (!reply.success) {
            reportError(-1010501, reply.message, requestId, "changeRoomState");
            return;
        }
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            room.status = state;
        }
        writeLog(record("changeRoomState").add("stage", "ResponseSuccess").add("state", static_cast<int>(state)));
    });
}

void RyRoomManagerImpl::syncScene()
{
    writeLog(record("syncScene").add("stage", "request"));
    RyRequestContext context;
    makeContext(context);
    biz()->getScene(context, [this](ResponseBase<RyRoomGetSceneResponse> &reply, std::string &data) {
        if (!reply.success) {
            writeLog(record("syncScene").add("errCode", reply.code).add("errMsg", reply.message));
            return;
        }
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            sceneData = data;
            scenes = reply.data.scenes;
        }
        writeLog(record("syncScene").add("stage", "ResponseSuccess"));
    });
}

namespace {

RyLogParams streamRecord()
{
    RyLogParams params;
    params.add("MOD", "liveMgr").add("EV", "sendStreamStateChange");
    return params;
}

} // namespace

void RyRoomManagerImpl::sendStreamStateChange(RyGroupStreamState state)
{
    RyGroupLivePushStateParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = state.targetRoomId;
    params.groupId = state.targetGroupId;
    params.subGroupId = state.targetSubGroupId;
    params.enableAudio = state.audioState;
    params.enableVideo = state.videoState;
    params.userFlag = currentUser().userName;
    params.token = sessionTokenCopy();
    writeLog(streamRecord()
                 .add("targetRoomId", static_cast<int>(state.targetRoomId))
                 .add("targetGroupId", state.targetGroupId)
                 .add("targetSubGroupId", state.targetSubGroupId)
                 .add("audioState", static_cast<int>(state.audioState))
                 .add("videoState", static_cast<int>(state.videoState))
                 .add("requestId", params.requestId));
    biz()->changeGroupLivePushState(params, reportFailure(-1010602, params.requestId, "groupChangeState"));
}

void RyRoomManagerImpl::sendStreamStateChange(RyRoomStreamState state)
{
    RyRoomLivePushStateParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = currentUser().roomId;
    params.enableAudio = state.audioState;
    params.enableVideo = state.videoState;
    params.token = sessionTokenCopy();
    writeLog(streamRecord()
                 .add("targetRoomId", static_cast<int>(params.roomId))
                 .add("audioState", static_cast<int>(state.audioState))
                 .add("videoState", static_cast<int>(state.videoState))
                 .add("requestId", params.requestId));
    biz()->changeRoomLivePushState(params, reportFailure(-1010502, params.requestId, "roomChangeState"));
}

void RyRoomManagerImpl::sendStreamStateChange(RyUserStreamState state)
{
    std::string userIds;
    for (size_t i = 0; i < state.targetUserIds.size(); ++i)
        userIds += (i ? "," : "") + state.targetUserIds[i];
    RyUserLivePushStateParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = currentUser().roomId;
    params.userIds = userIds;
    params.enableAudio = state.audioState;
    params.enableVideo = state.videoState;
    params.token = sessionTokenCopy();
    writeLog(streamRecord()
                 .add("targetUserId", userIds)
                 .add("audioState", static_cast<int>(state.audioState))
                 .add("videoState", static_cast<int>(state.videoState))
                 .add("requestId", params.requestId));
    biz()->changeUserLivePushState(params, reportFailure(-1010701, params.requestId, "userChangeState"));
}

} // namespace RYL

RYL::IRyRoomManager *getRoomManager()
{
    static RYL::RyRoomManagerImpl *manager = new RYL::RyRoomManagerImpl();
    return manager;
}
