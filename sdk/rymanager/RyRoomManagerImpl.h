#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyRoomRecords.h"
#include "rymanager/RyUserCollection.h"

#include "rymanager/IRyRoomManager.h"
#include "rymanager/IRySignalMessageHandler.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RyLogParams;

namespace RYL {

class IRySignalManager;
class RyBizHttpServiceInterfaceImpl;
struct RyRequestContext;

// The room manager: the login chain (login, then room, scene, user and
// group data, then readiness), the room signalling and the change requests.
// Its members are defined in RyRoomManagerImpl.cpp (lifetime, records,
// error reports) and in RyRoomManagerLogin.cpp, RyRoomManagerSignalling.cpp
// and RyRoomManagerRequests.cpp.
class RyRoomManagerImpl : public IRyRoomManager, public IRySignalMessageHandler
{
public:
    RyRoomManagerImpl();
    ~RyRoomManagerImpl() override;

    void registerRoomEventHandler(IRyRoomEventHandler *handler) override;
    void login(RyRoomLoginParam param) override;
    void logout() override;
    int32_t getRoomState() override;
    int32_t getParentRoomState() override;
    RyRoomInfo getRoomInfo() override;
    RyRoomInfo getParentRoomInfo() override;
    IRyUserCollection *getUserList() override;
    void getUser(std::string userId, std::function<void(RyUserInfo)> callback) override;
    void changeRoomState(int32_t state) override;
    std::string getSceneData() override;
    void syncScene() override;
    RyGroupInfo getGroupInfo() override;
    RyGroupInfo getSubGroupInfo() override;
    void sendStreamStateChange(RyGroupStreamState state) override;
    void sendStreamStateChange(RyRoomStreamState state) override;
    void sendStreamStateChange(RyUserStreamState state) override;
    int32_t release() override;

    // IRySignalMessageHandler
    void onMessage(RySignalMessage *message) override;
    void onSendMessageFail(RySignalMessage *) override {}
    void onOfflineMessages(const std::vector<RySignalMessage> &) override {}

    // The business API and the signal manager used; the process singletons
    // unless replaced (tests point them at local ones).
    void setBizService(RyBizHttpServiceInterfaceImpl *service);
    void setSignalManager(IRySignalManager *manager);

    // Copies of the records, for checks by callers and tests.
    RyRoomUser currentUser();
    std::vector<RyRoomUser> users();

private:
    // The room message types the manager registers for.
    static constexpr int32_t kRoomTypes[] = {2010101, 2010102, 2010201, 2010202, 2010301, 2010302, 2010401};

    // Records of the room manager: [MOD=roomMgr][EV=ev]...
    static RyLogParams record(const char *ev);
    // The public values of a record.
    static RyUserInfo infoOf(const RyRoomUser &user);
    static RyRoomInfo roomInfoOf(const RyRoomRecord &room);
    static RyGroupInfo groupInfoOf(const RyGroupRecord &group);

    RyBizHttpServiceInterfaceImpl *biz();
    IRySignalManager *signal();
    void makeContext(RyRequestContext &context);
    void roomInit(uint64_t chain);
    void sceneInit(uint64_t chain);
    void userInit(uint64_t chain);
    void groupInit(uint64_t chain);
    // Clears the step flags of a login chain.
    void resetSteps();
    // True while `chain` is the current login chain.
    bool chainLive(uint64_t chain) const { return loginChain.load() == chain; }
    void checkInitialized();
    void reportInitError(int code, const std::string &message, const std::string &requestId, const char *errType);
    void reportError(int code, const std::string &message, const std::string &requestId, const char *errType);
    // Reply handler of a change request: a failed reply is reported with code.
    std::function<void(ResponseBase<bool> &)> reportFailure(int code, std::string requestId, const char *errType);
    int64_t loginMillis();

    void onUserLoginMessage(const struct RoomBody &body);
    void onUserChangedMessage(const struct RoomBody &body);

    std::atomic<IRyRoomEventHandler *> handler{nullptr};
    std::mutex handlerLock;
    std::unique_ptr<RyUserCollection> userCollection;
    // The records below are guarded by sessionUserLock().
    RyRoomUser current;
    RyRoomRecord room;
    RyRoomRecord parentRoom;
    RyGroupRecord group;
    RyGroupRecord subGroup;
    std::vector<RyRoomScene> scenes;
    std::vector<RyRoomUser> userList;
    std::string sceneData;
    std::mutex initLock;
    std::mutex stopwatchLock;
    bool loginStopwatchStarted = false;
    std::chrono::steady_clock::time_point loginStart;
    // Counts login chains; logout and release end the current one.
    std::atomic<uint64_t> loginChain{0};
    std::atomic<bool> loginInProgress{false};
    std::atomic<bool> loggedIn{false};
    std::atomic<bool> initErrorReported{false};
    std::atomic<bool> roomLoaded{false};
    std::atomic<bool> parentRoomLoaded{false};
    std::atomic<bool> sceneLoaded{false};
    std::atomic<bool> groupLoaded{false};
    std::atomic<bool> usersLoaded{false};
    // onInitialized comes once per login.
    bool initializedReported = false;

    std::atomic<RyBizHttpServiceInterfaceImpl *> bizService{nullptr};
    std::atomic<IRySignalManager *> signalManager{nullptr};
};

} // namespace RYL
