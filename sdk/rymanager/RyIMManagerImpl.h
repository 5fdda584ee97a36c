#pragma once

#include "rymanager/IRyIMManager.h"
#include "rymanager/IRySignalMessageHandler.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace RYL {

class IRySignalManager;
class RyBizHttpServiceInterfaceImpl;

// The IM manager: chat lines out and in over the signal manager, mute
// requests over the business API, and the mute flags of the session records
// kept current from the mute messages.
class RyIMManagerImpl : public IRyIMManager, public IRySignalMessageHandler
{
public:
    RyIMManagerImpl();
    ~RyIMManagerImpl() override;

    int32_t init() override;
    void muteRoom(bool mute) override;
    void muteUser(std::string userId, bool mute) override;
    void sendTextMessage(RyIMMessage *message) override;
    void registerEventHandler(IRyIMEventHandler *handler) override;
    void unregisterEventHandler(IRyIMEventHandler *handler) override;
    void registerMessageHandler(IRyIMMessageHandler *handler) override;
    void unregisterMessageHandler(IRyIMMessageHandler *handler) override;
    bool isMute() override;
    RyIMMuteState getMuteState() override;
    void enableSubGroupMessageFilter(bool enable) override;
    void release() override;

    // IRySignalMessageHandler
    void onMessage(RySignalMessage *message) override;
    void onSendMessageFail(RySignalMessage *message) override;

    // The business API and the signal manager used; the process singletons
    // unless replaced (tests point them at local ones).
    void setBizService(RyBizHttpServiceInterfaceImpl *service);
    void setSignalManager(IRySignalManager *manager);

private:
    RyBizHttpServiceInterfaceImpl *biz();
    IRySignalManager *signal();
    void requestMute(const char *ev, int32_t errorCode, const std::string &targetUserId, bool mute);
    void notifyError(int32_t code, const std::string &message);
    bool addressedToUs(const RySignalMessage &message);
    void onMuteMessage(const RySignalMessage &message);
    void onUserMuteMessage(const RySignalMessage &message);
    void onTextMessage(RySignalMessage &message);

    // The lists are walked with their lock held, so that nothing reaches a
    // handler once release or unregister has returned. The locks are
    // recursive: a handler may send, unregister or release from inside its
    // call on the same thread.
    std::list<IRyIMEventHandler *> eventHandlers;
    std::list<IRyIMMessageHandler *> messageHandlers;
    std::recursive_mutex eventLock;
    std::recursive_mutex messageLock;
    std::atomic<bool> subGroupFilter{false};

    std::atomic<RyBizHttpServiceInterfaceImpl *> bizService{nullptr};
    std::atomic<IRySignalManager *> signalManager{nullptr};
};

} // namespace RYL
