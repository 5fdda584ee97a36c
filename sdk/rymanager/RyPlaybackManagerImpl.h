#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyBizResponses.h"
#include "rymanager/RyGuardedList.h"
#include "rymanager/RyPlaybackCollectionImpl.h"
#include "rymanager/RyPlaybackStore.h"
#include "rymanager/RyPlaybackTimerImpl.h"
#include "rymanager/RyReplyGate.h"

#include "rymanager/IRyPlaybackManager.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace RYL {

class RyBizHttpServiceInterfaceImpl;

// The playback manager: the playback lists of the session's room, group and
// parent room, and the one playback timer.
//
// Every initialize starts a generation; replies of an earlier one, or of
// one before a release, change nothing. Handlers are called with the
// manager's lock held, so that none is called once release has returned.
class RyPlaybackManagerImpl : public IRyPlaybackManager
{
public:
    RyPlaybackManagerImpl();
    ~RyPlaybackManagerImpl() override;

    int initialize(const int *versionSelector) override;
    int initialize() override;
    void registerPlaybackEventHandler(IRyPlaybackEventHandler *handler) override;
    void unregisterPlaybackEventHandler(IRyPlaybackEventHandler *handler) override;
    int release() override;
    IRyPlaybackCollection *getRoomPlaybacks() override { return &m_roomCollection; }
    IRyPlaybackCollection *getParentRoomPlaybacks() override { return &m_parentCollection; }
    IRyPlaybackTimer *getPlaybackTimer() override { return &m_timer; }
    IRyPlaybackCollection *getGroupPlaybacks() override { return &m_groupCollection; }

    // The business API used; the process singleton unless replaced (tests
    // point it at a local one). Also the timer's.
    void setBizService(RyBizHttpServiceInterfaceImpl *service);
    RyPlaybackTimerImpl &timer() { return m_timer; }

private:
    enum Scope { Room, Group, ParentRoom, ScopeCount };
    using Reply = ResponseBase<RyPlaybackGetResourceResponse>;

    RyBizHttpServiceInterfaceImpl *biz();
    void request(Scope scope, int32_t roomId, const std::string &groupId, int selector, uint64_t generation);
    void onReply(Scope scope, Reply &reply, uint64_t generation);
    // Sets the scope's flag; onInitialized once all three are set. Needs m_lock.
    void complete(Scope scope);
    template <typename F>
    void notify(F &&call);

    std::atomic<RyBizHttpServiceInterfaceImpl *> m_biz{nullptr};
    RyReplyGate m_gate;
    RyPlaybackStore m_store;
    RyPlaybackTimerImpl m_timer{m_store};

    // Handlers, flags, generation; recursive so that a handler may call
    // the manager from inside its call.
    std::recursive_mutex m_lock;
    std::list<IRyPlaybackEventHandler *> m_handlers;
    bool m_done[ScopeCount] = {false, false, false};
    uint64_t m_generation = 0;

    RyGuardedList<IRyPlayback *> m_lists[ScopeCount];
    RyPlaybackCollectionImpl m_roomCollection{m_lists[Room]};
    RyPlaybackCollectionImpl m_groupCollection{m_lists[Group]};
    RyPlaybackCollectionImpl m_parentCollection{m_lists[ParentRoom]};
};

} // namespace RYL
