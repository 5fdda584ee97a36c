#pragma once

#include "rymanager/RySeenCodes.h"
#include "rymanager/TaskPool.h"

#include "rymanager/IRySignalManager.h"
#include "rysignal/IRySignalTransceiver.h"
#include "rysignal/IRySignalTransceiverEventHandler.h"
#include "rysignal/IRySignalTransceiverMessageHandler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class RyLogParams;

namespace RYL {

class RyBizHttpServiceInterfaceImpl;
struct RySignalGetResourceResponse;

// The signal manager. Its members are defined in RySignalManagerImpl.cpp
// (settings, the session's setup and release) and in
// RySignalManagerHeartBeat.cpp, RySignalManagerDispatch.cpp,
// RySignalManagerSend.cpp and RySignalManagerOffline.cpp.
class RySignalManagerImpl : public IRySignalManager,
                            public IRySignalTransceiverMessageHandler,
                            public IRySignalTransceiverEventHandler
{
public:
    // What the texts waiting for the dispatch worker hold in all.
    struct QueueBudget
    {
        std::atomic<size_t> count{0};
        std::atomic<size_t> bytes{0};
        std::atomic<size_t> maxCount{1000};
        std::atomic<size_t> maxBytes{8u * 1024u * 1024u};
        // Set while texts are dropped, so that one overflow logs one line.
        std::atomic<bool> overflowing{false};
    };

    // One received text waiting for the dispatch worker.
    struct recMsg
    {
        recMsg() = default;
        recMsg(const recMsg &) = delete;
        recMsg &operator=(const recMsg &) = delete;
        // Gives its room in the queue back.
        ~recMsg();

        std::string topic;
        std::string payload;
        RySignalManagerImpl *impl = nullptr;
        // The session the text arrived in; a text of an ended session is dropped.
        uint64_t session = 0;
        std::shared_ptr<QueueBudget> budget;
    };

    RySignalManagerImpl();
    ~RySignalManagerImpl() override;

    // Runs one queued text on the dispatch worker.
    static void runDispatchTask(int index, recMsg *message);

    // IRySignalManager
    void registerMessageHandler(int32_t type, IRySignalMessageHandler *handler) override;
    void unregisterMessageHandler(int32_t type, IRySignalMessageHandler *handler) override;
    void registerOfflineMessageHandler(IRySignalMessageHandler *handler) override;
    void unregisterOfflineMessageHandler(IRySignalMessageHandler *handler) override;
    void sendSignalMessage(RySignalMessage *message) override;
    IRySignalTransceiver *getSignalTransceiver() override;
    void registerSignalEventHandler(IRySignalEventHandler *handler) override;
    void unregisterSignalEventHandler(IRySignalEventHandler *handler) override;
    void init(bool sessionCheck) override;
    void init() override;
    void release() override;
    void enableSubGroupMessageFilter(bool enable) override;

    // Transceiver sides.
    void onMessage(const char *topic, const char *payload) override;
    void onConnectStateChanged(int32_t state) override;
    void onWarning(int32_t, const char *) override {}
    void onError(int32_t, const char *) override {}

    // The business API used for resources and offline messages; the process
    // singleton unless replaced (tests point it at a local server).
    void setBizService(RyBizHttpServiceInterfaceImpl *service);
    // How often the heartbeat thread looks at the clock (2000 ms).
    void setHeartBeatCheckPeriodMs(int ms);
    // The pause at the end of releasing the heartbeat (200 ms).
    void setReleasePauseMs(int ms);
    // Bounds of the texts waiting for dispatch (1000 texts, 8 MiB); texts
    // beyond them are dropped.
    void setQueueLimits(size_t count, size_t bytes);

    // Topic of a type as configured by the last resources reply; empty when
    // neither the type nor the default topic has one.
    std::string topicOf(int32_t type);
    int32_t connectStateValue() const { return connectState.load(); }

private:
    // The transceiver's connection states that the manager follows.
    static constexpr int32_t kStateConnected = 2;
    static constexpr int32_t kStateLost = 3;
    static constexpr int32_t kStateReleased = 5;
    // Codes of onError: the resources request failed, or its reply names a
    // broker that no connection can be made to.
    static constexpr int kResourcesFailed = -1000101;
    static constexpr int kResourcesUnusable = -1000102;

    // Records of the signal manager: [MOD=signalMgr][EV=ev]...
    static RyLogParams signalRecord(const char *ev);

    RyBizHttpServiceInterfaceImpl *biz();
    void onResources(bool success, const std::string &message, const RySignalGetResourceResponse &data,
                     const std::string &requestId, uint64_t session, uint64_t request);
    // Ends the session's setup: the error log and the handler's onError.
    void failResources(int code, const std::string &message, const std::string &requestId);
    void InitSignalTransceiver(const RySignalGetResourceResponse &data);
    void startHeartBeat();
    void heartBeatLoop();
    void sendHeartBeat();
    void releaseHeartBeat();
    void onSendMessageFail(RySignalMessage *message);
    bool onDispatchThread() const;
    static void removalSameMsg(int index, recMsg *message);
    void doMessage(const std::string &topic, const std::string &payload, bool offline, uint64_t session);
    // Runs `dispatch` holding handlerLock while the session is live: a
    // release waits for it, and it gives up once a release ended the
    // session while it waited. False when it gave up.
    bool dispatchInSession(uint64_t session, const std::function<void()> &dispatch);
    // True while `session` is the current one (no release since).
    bool sessionLive(uint64_t session) const { return currentSession.load() == session; }
    bool isDuplicate(int32_t type, const std::string &code);
    void rememberCode(int32_t type, const std::string &code);
    bool passesSubGroupFilter(const RySignalMessage &message);
    void checkSession(const RySignalMessage &message);
    void startOfflineMerge();
    void doOfflineMessage();
    void ProcessOfflineMessage(const std::vector<std::string> &texts, uint64_t session);

    using HandlerTable = std::map<int32_t, std::vector<IRySignalMessageHandler *>>;

    TaskPool taskPool;
    std::shared_ptr<QueueBudget> queueBudget = std::make_shared<QueueBudget>();
    // The codes a sender chooses: bounded, and a code past kMaxCodeBytes
    // refuses its message.
    static constexpr size_t kMaxCodeBytes = 256;
    RySeenCodes nonImCodes{2000, 256u * 1024u};
    RySeenCodes imCodes{100, 64u * 1024u};
    std::mutex codeLock;
    std::atomic<int32_t> bOfflineSignal{0};
    std::atomic<bool> subGroupFilter{false};
    std::atomic<IRySignalTransceiver *> transceiver{nullptr};
    std::atomic<IRySignalEventHandler *> eventHandler{nullptr};
    HandlerTable handlers;
    // A dispatch waiting for it gives up once a release (possibly by the
    // holder, from inside a handler) has ended its session.
    std::mutex handlerLock;
    // Counts releases: what was queued or requested before one never reaches
    // a handler after it.
    std::atomic<uint64_t> currentSession{0};
    // Cleared first by a release, set by init: a text the transceiver still
    // hands over while a release ends it belongs to no session.
    std::atomic<bool> receiving{false};
    // Counts resources requests: only the reply of the latest one of the
    // live session configures the transceiver.
    std::atomic<uint64_t> resourcesRequest{0};
    // The thread that holds handlerLock while it dispatches: a failed send or
    // a release made from inside a handler must not take the lock again.
    std::atomic<std::thread::id> dispatchThread{std::thread::id()};
    std::mutex offlineHandlerLock;
    std::map<int32_t, std::string> topicTable;
    std::mutex topicLock;
    std::mutex bufferLock;
    std::vector<std::pair<int64_t, RySignalMessage>> offlineBuffer;
    std::atomic<bool> sessionCheck{false};
    std::vector<IRySignalMessageHandler *> offlineHandlers;
    std::atomic<int32_t> offlineHandlerCount{0};
    std::atomic<int32_t> connectCount{0};
    std::atomic<bool> bReConnectOperation{false};
    std::atomic<int64_t> lastMessageTime{0};
    std::atomic<int32_t> heartBeatInterval{0};
    std::atomic<int32_t> heartBeatOffset{0};
    std::shared_ptr<std::thread> heartBeatThread;
    // Set by the heartbeat thread when its loop ends on its own (state 5
    // reported by the transceiver), so that a later session starts a new one.
    std::shared_ptr<std::atomic<bool>> heartBeatEnded;
    std::atomic<int32_t> connectState{0};
    std::mutex heartBeatLock;
    std::condition_variable heartBeatWake;

    std::atomic<RyBizHttpServiceInterfaceImpl *> bizService{nullptr};
    std::atomic<int> heartBeatCheckMs{2000};
    std::atomic<int> releasePauseMs{200};
};

} // namespace RYL
