#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyBizResponses.h"
#include "rymanager/RyLiveHandlers.h"
#include "rymanager/RyLiveUidAnswers.h"
#include "rymanager/RyMixStreamRunner.h"
#include "rymanager/RyReplyGate.h"

#include "rymanager/IRyLiveManager.h"
#include "rymanager/IRySignalMessageHandler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RYL {

class IRySignalManager;
class RyBizHttpServiceInterfaceImpl;
struct LiveBody;
struct RyLiveSession;

// The live manager: the live resources of the session's room, parent room
// and sub group, the engines of the back end the server named, the live
// signalling, co-host requests, the temporary group and the mix stream.
//
// Replies of requests made before a release are dropped when they arrive
// after it, and no handler is called once release has returned.
//
// Its members are defined in RyLiveManagerImpl.cpp (the live resources,
// the engines and their join parameters, release and the mix stream) and in
// RyLiveManagerSignalling.cpp (the live signalling and the co-host
// requests) and RyLiveManagerTempGroup.cpp (the temporary group).
class RyLiveManagerImpl : public IRyLiveManager, public IRySignalMessageHandler
{
public:
    RyLiveManagerImpl();
    ~RyLiveManagerImpl() override;

    void registerLiveEventHandler(IRyLiveEventHandler *handler) override;
    void registerMessageHandler(IRyLiveMessageHandler *handler) override;
    int initialize() override;
    void sendApplyMessage() override;
    void sendCancelApplyMessage() override;
    void sendInviteMessage(std::string targetUserId) override;
    void sendStopMessage(std::string targetUserId) override;
    void sendApplyAgreeMessage(std::string userId) override;
    RyLiveJoinContext getJoinParm() override;
    RyLiveJoinContext getSubJoinParm() override;
    RyLiveJoinContext getParentRoomJoinParm() override;
    RyLiveStreamState getStreamState() override;
    IRyLiveEngine *getLiveEngine() override;
    IRyLiveEngine *getSubLiveEngine() override;
    std::string parseUserIdFromLiveUid(std::string uid) override;
    void initTempLiveEngine(const RyTempLiveParam &param) override;
    RyLiveJoinContext getTempGroupJoinParm() override;
    IRyLiveEngine *getTempLiveEngine() override;
    int release() override;
    void getUserIdByLiveUid(std::string uid, std::function<void(const std::string &)> callback) override;
    void setMixStream() override;

    // IRySignalMessageHandler
    void onMessage(RySignalMessage *message) override;
    void onSendMessageFail(RySignalMessage *) override {}
    void onOfflineMessages(const std::vector<RySignalMessage> &) override {}

    // The business API and the signal manager used; the process singletons
    // unless replaced (tests point them at local ones).
    void setBizService(RyBizHttpServiceInterfaceImpl *service);
    void setSignalManager(IRySignalManager *manager);
    // The pause between two mix-stream attempts (1000 ms).
    void setMixStreamRetryDelayMs(int ms) { mixStream.setRetryDelayMs(ms); }
    // How long a live uid the server could not name is held before it is
    // asked again (30 s).
    void setLiveUidFailureHoldMs(int ms) { uidAnswers.setFailureHoldMs(ms); }

private:
    using LiveReply = ResponseBase<RyLiveGetResourceResponse>;
    enum class Resource { Room, ParentRoom, SubGroup };

    RyBizHttpServiceInterfaceImpl *biz();
    IRySignalManager *signal();
    // True while no release happened since the request of `generation`.
    bool current(uint64_t generation) const { return releases.load() == generation; }

    // Initialisation.
    void initRoomLiveJoinParam(uint64_t generation);
    void initParentRoomLiveJoinParam(uint64_t generation);
    void initSubRoomJoinParam(uint64_t generation);
    void requestResource(Resource which, const RyLiveSession &session, uint64_t generation);
    void onResource(Resource which, LiveReply &reply, const std::string &requestId, uint64_t generation);
    void tryFinishInitialize(uint64_t generation);
    void initLiveEngines(int type);
    void initXylinkEngine();
    void registerSignalCodes();
    void reportError(int code, const std::string &message, const std::string &requestId, const char *errType);

    // Signalling.
    void onRoomStreamChange(const LiveBody &body);
    void onGroupStreamChange(const LiveBody &body);
    void onUserStreamChange(const LiveBody &body);
    void onChangeSubGroup(const LiveBody &body);
    void onCoHostMessage(const RySignalMessage &message);
    void sendLiveConnectHttp(unsigned type, const std::string &users);

    // A copy of one of the join records, logged under ev.
    RyLiveJoinContext copyJoin(const RyLiveJoinContext &join, const char *ev);

    // Temporary group and live uids.
    void onTempResource(LiveReply &reply, uint64_t generation);
    void requestLiveIdToUserId(const std::string &uid, const std::function<void(const std::string &)> &callback);

    RyLiveHandlers handlers;
    RyReplyGate gate;

    // Join records and engine pointers; each read or write under recordLock.
    std::mutex recordLock;
    RyLiveJoinContext mainJoin;
    RyLiveJoinContext parentJoin;
    RyLiveJoinContext subJoin;
    RyLiveJoinContext tempJoin;
    IRyLiveEngine *mainEngine = nullptr;
    std::unique_ptr<IRyLiveEngine> subEngine;
    std::unique_ptr<IRyLiveEngine> tempEngine;

    std::mutex messageLock;
    // The completion step, the resource states and the engines' set-up and
    // release; recursive so that a handler called inside it may release.
    std::recursive_mutex initLock;
    int roomResourceState = 0;
    int parentRoomResourceState = 0;
    int subGroupResourceState = 0;
    int initState = 0;
    std::atomic<int> liveUidMode{1};
    std::mutex coHostLock;
    std::mutex cacheLock;
    std::map<std::string, std::string> liveUidCache;
    // The server's answers for live uids, kept until the next release.
    RyLiveUidAnswers uidAnswers;
    // Counts releases: requests remember it, replies compare.
    std::atomic<uint64_t> releases{0};

    std::atomic<RyBizHttpServiceInterfaceImpl *> bizService{nullptr};
    std::atomic<IRySignalManager *> signalManager{nullptr};
    RyMixStreamRunner mixStream;
};

} // namespace RYL
