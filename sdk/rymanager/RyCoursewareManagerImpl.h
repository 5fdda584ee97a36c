#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyBizResponses.h"
#include "rymanager/RyCoursewareCollection.h"
#include "rymanager/RyReplyGate.h"

#include "rymanager/IRyCoursewareManager.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace RYL {

class RyBizHttpServiceInterfaceImpl;
struct RyRequestContext;

// The courseware manager: the courseware lists of the member's room and of
// its parent room, loaded from the business API.
//
// Every initialize starts a generation: a reply of an earlier generation, or
// one that arrives after release, changes nothing. A list reply replaces its
// list; the items it replaces stay alive until release, so that pointers the
// caller holds stay valid. onInitialized comes once per generation, after
// both lists of that generation arrived.
class RyCoursewareManagerImpl : public IRyCoursewareManager
{
public:
    RyCoursewareManagerImpl();
    ~RyCoursewareManagerImpl() override;

    int initialize() override;
    void release() override;
    IRyCoursewareCollection *getRoomCoursewares() override;
    IRyCoursewareCollection *getParentRoomCoursewares() override;
    RyCourseware *getCourseware(int id) override;
    void registerEventHandler(IRyCoursewareEventHandler *handler) override;
    void unregisterEventHandler(IRyCoursewareEventHandler *handler) override;

    // The business API used; the process singleton unless replaced (tests
    // point it at a local one).
    void setBizService(RyBizHttpServiceInterfaceImpl *service);

private:
    using ListReply = ResponseBase<RyCoursewareGetRecourseRespone>;
    enum class Scope { Room, ParentRoom };

    RyBizHttpServiceInterfaceImpl *biz();
    void requestList(Scope scope, const RyRequestContext &context, uint64_t generation);
    void onCoursewareList(Scope scope, ListReply &reply, const std::string &requestId, int32_t roomId,
                          uint64_t generation);
    void checkLoaded(uint64_t generation);
    // Calls every handler in registration order; needs the lock. A handler
    // that an earlier call (on this thread) removed is not called.
    template <typename Call>
    void callEventHandler(Call call);

    // Guards everything below and every walk over the handlers. Recursive:
    // a handler may read the collections, unregister, release or initialize
    // from inside its call.
    std::recursive_mutex lock;
    std::list<IRyCoursewareEventHandler *> eventHandlers;
    uint64_t generation = 0;
    bool roomLoaded = false;
    bool parentRoomLoaded = false;
    bool initializedSent = false;
    RyCoursewareItems roomItems;
    RyCoursewareItems parentRoomItems;
    // Items replaced by a later reply, kept until release.
    RyCoursewareItems retiredItems;
    RyCoursewareCollection roomCollection{&roomItems, &lock};
    RyCoursewareCollection parentRoomCollection{&parentRoomItems, &lock};

    RyReplyGate gate;
    std::atomic<RyBizHttpServiceInterfaceImpl *> bizService{nullptr};
};

} // namespace RYL
