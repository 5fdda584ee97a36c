// The room manager's lifetime, its services, the copies of its records and
// the error reports shared by its requests.
#include "rymanager/RyRoomManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include "rycommon/RyLogParams.h"
#include "rymanager/IRySignalManager.h"

#include <map>
#include <shared_mutex>

namespace RYL {

IRyRoomManager::~IRyRoomManager() = default;

RyLogParams RyRoomManagerImpl::record(const char *ev)
{
    RyLogParams params;
    params.add("MOD", "roomMgr").add("EV", ev);
    return params;
}

RyUserInfo RyRoomManagerImpl::infoOf(const RyRoomUser &user)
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

RyRoomInfo RyRoomManagerImpl::roomInfoOf(const RyRoomRecord &room)
{
    RyRoomInfo info;
    info.name = room.name;
    info.estimatedStartTime = room.estimatedStartTime;
    info.estimatedEndTime = room.estimatedEndTime;
    info.status = room.status;
    info.mode = room.mode;
    // Any nonzero flag counts as enabled: 1 and 2 both give true, 0 gives false.
    info.enableVideo = room.enableVideo != 0;
    info.enableAudio = room.enableAudio != 0;
    return info;
}

RyGroupInfo RyRoomManagerImpl::groupInfoOf(const RyGroupRecord &group)
{
    RyGroupInfo info;
    info.groupId = group.groupId;
    info.enableAudio = group.enableAudio;
    info.enableVideo = group.enableVideo;
    return info;
}

// Publishes just the current user; the session's room, group and user list pointers stay untouched
// until the login chain has loaded those records.
RyRoomManagerImpl::RyRoomManagerImpl()
    : userCollection(std::make_unique<RyUserCollection>())
{
    std::unique_lock<std::shared_mutex> lock(sessionUserLock());
    sessionCurrentUser = &current;
}

// Takes the manager out of reach before its members go: first the signal registrations made with
// this, then the HTTP client through release(), then the session pointers into its records.
RyRoomManagerImpl::~RyRoomManagerImpl()
{
    writeLog(record("destroy"));
    if (IRySignalManager *manager = signal()) {
        for (int32_t type : kRoomTypes)
            manager->unregisterMessageHandler(type, this);
        // This type is not in kRoomTypes, so the loop above does not cover it.
        manager->unregisterMessageHandler(2010501, this);
    }
    release();
    {
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        // Each pointer is cleared only if it still points into this object. If a second manager
        // has since published its own current user, destroying the first leaves that pointer
        // alone.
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

// Keeps a plain pointer without taking ownership, so the service has to outlive its use here; null
// brings back the singleton chosen in biz().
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
    // Loaded once into a local, so the null test and the returned value agree even if
    // setBizService() runs in between.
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

// Replaces the id the context was built with, so a caller that needs the id for error reports
// copies it after this call. groupId is not filled in. Takes sessionUserLock() itself, so it must
// not be called with that lock held.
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

void RyRoomManagerImpl::registerRoomEventHandler(IRyRoomEventHandler *eventHandler)
{
    handler = eventHandler;
    writeLog(record("registerRoomEventHandler"));
}

void RyRoomManagerImpl::reportError(int code, const std::string &message, const std::string &requestId,
                                    const char *errType)
{
    logManagerError(code, message, "roomMgr", requestId.c_str(), errType);
    // Held across onError(), so release() cannot clear the handler until the callback has
    // returned. For the same reason the callback must not call release(): the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(handlerLock);
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onError(code, message);
}

std::function<void(ResponseBase<bool> &)> RyRoomManagerImpl::reportFailure(int code, std::string requestId,
                                                                           const char *errType)
{
    // errType is captured as a bare pointer and read when the reply arrives, so it has to be a
    // string literal or live as long as the returned handler.
    return [this, code, requestId = std::move(requestId), errType](ResponseBase<bool> &reply) {
        if (!reply.success)
            reportError(code, reply.message, requestId, errType);
    };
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

// Returns null while the session's list is not this manager's, for instance before userInit() has
// stored a reply. Otherwise the one collection owned by the manager is refilled and returned: the
// caller must not delete it, and the next call changes what an earlier pointer shows.
IRyUserCollection *RyRoomManagerImpl::getUserList()
{
    std::map<int32_t, RyUserInfo> entries;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        if (sessionUserList != &userList)
            return nullptr;
        // Positions become the keys: three users are stored under 0, 1 and 2, in list order.
        int32_t index = 0;
        for (const RyRoomUser &user : userList)
            entries[index++] = infoOf(user);
    }
    // Counted before the move, because argument evaluation order is unspecified and a moved-from
    // map may already be empty.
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

} // namespace RYL

// The static is initialised once even when threads race for the first call. The object is not
// deleted at exit, so the pointer stays usable during static destruction.
RYL::IRyRoomManager *getRoomManager()
{
    static RYL::RyRoomManagerImpl *manager = new RYL::RyRoomManagerImpl();
    return manager;
}
