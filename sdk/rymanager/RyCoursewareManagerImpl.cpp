/*
 * Loads the courseware lists of the current room and, where there is one, of its parent room, and
 * hands the items out as raw pointers and collections. initialize starts a new generation and
 * sends the requests; replies come back through the gate to onCoursewareList, which swaps the new
 * list in and goes on to checkLoaded, the one place that reports onInitialized. A single recursive
 * lock guards lists, flags, handlers and generation. Handlers run with that lock held, so a slow
 * one holds up replies and lookups on other threads.
 */
#include "rymanager/RyCoursewareManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyHandlerWalk.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RyRequestContext.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include "rycommon/RyLogParams.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace RYL {

IRyCoursewareManager::~IRyCoursewareManager() = default;

namespace {

const char *const kModule = "CoursewareManager";
// Shared by both lists: a handler cannot tell from the code which list failed, but the log entry
// names it through errType.
constexpr int32_t kListError = -1040101;

RyLogParams record(const char *ev)
{
    RyLogParams params;
    params.add("MOD", kModule).add("EV", ev);
    return params;
}

std::unique_ptr<RyCourseware> itemOf(const RyCoursewareInfo &info)
{
    auto item = std::make_unique<RyCourseware>();
    item->id = info.id;
    item->fileTypeCopy = info.fileType;
    item->status = info.status;
    item->name = info.name;
    item->platform = info.platform;
    item->fileType = info.fileType;
    item->del = info.del;
    item->source = info.source;
    item->solution = info.solution;
    return item;
}

// A request context of the session for one room, with its own request id.
RyRequestContext contextFor(int32_t roomId)
{
    RyRequestContext context;
    context.appId = sessionAppId;
    context.roomId = roomId;
    context.token = sessionTokenCopy();
    return context;
}

RyCourseware *find(const RyCoursewareItems &items, int id)
{
    // The first match wins. The pointer returned is still owned by the list, so the caller must
    // not delete it.
    const auto found = std::find_if(items.begin(), items.end(), [id](const auto &item) { return item->id == id; });
    return found == items.end() ? nullptr : found->get();
}

} // namespace

RyCoursewareManagerImpl::RyCoursewareManagerImpl()
{
    writeLog(record("create"));
    writeLog(record("create").add("stage", "end"));
}

RyCoursewareManagerImpl::~RyCoursewareManagerImpl()
{
    writeLog(record("destroy"));
    // From here on no reply of an earlier request reaches the manager.
    gate.close();
    release();
    writeLog(record("destroy").add("stage", "end"));
}

void RyCoursewareManagerImpl::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    bizService = service;
}

RyBizHttpServiceInterfaceImpl *RyCoursewareManagerImpl::biz()
{
    // Loaded once, so that a setBizService on another thread cannot change the pointer between the
    // test and the return.
    RyBizHttpServiceInterfaceImpl *service = bizService.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

int RyCoursewareManagerImpl::initialize()
{
    uint64_t current = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Raised before the session is checked, so even an initialize that stops early below makes
        // replies still on their way stale. The old items stay readable until a new reply replaces
        // them.
        current = ++generation;
        roomLoaded = false;
        parentRoomLoaded = false;
        initializedSent = false;
    }
    RyRoomUser user;
    if (!copyCurrentUser(user)) {
        writeLog(record("initialize").add("reason", "userInfo is null"));
        return 0;
    }
    // Without the room record it is unknown whether a parent room exists.
    RyRoomRecord room;
    if (!copyRoom(room)) {
        writeLog(record("initialize").add("reason", "roomInfo is null"));
        return 0;
    }
    const RyRequestContext context = contextFor(user.roomId);
    writeLog(record("initialize").add("stage", "request").add("appId", context.appId).add("roomId", context.roomId));
    // Sent without holding the lock. If the room reply arrives before the steps below are done,
    // checkLoaded finds parentRoomLoaded false and leaves the report to a later call.
    requestList(Scope::Room, context, current);
    if (room.parentRoomId != 0) {
        requestList(Scope::ParentRoom, contextFor(room.parentRoomId), current);
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // A release or another initialize may have run since the requests went out; their
        // generation must not inherit this flag.
        if (current == generation)
            parentRoomLoaded = true;
    }
    // Without a parent room no second reply will come. If the room reply was quicker than the flag
    // above, this call is the one that sends onInitialized.
    checkLoaded(current);
    return 0;
}

void RyCoursewareManagerImpl::requestList(Scope scope, const RyRequestContext &context, uint64_t current)
{
    // Copied for the lambda, because the context is only borrowed and may be gone when the reply
    // arrives.
    const std::string requestId = context.requestId;
    const int32_t roomId = context.roomId;
    biz()->getCoursewareList(context, gate.pass([this, scope, requestId, roomId, current](ListReply &reply) {
        onCoursewareList(scope, reply, requestId, roomId, current);
    }));
}

void RyCoursewareManagerImpl::onCoursewareList(Scope scope, ListReply &reply, const std::string &requestId,
                                               int32_t roomId, uint64_t current)
{
    const char *const errType = scope == Scope::Room ? "getRoomCourseware" : "getParentRoomCourseware";
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Tested under the lock that also covers the swap, so a release cannot slip in between.
        // After two initialize calls on a new manager the generation is 2, and a reply carrying 1
        // is dropped here.
        if (current != generation) {
            writeLog(record("onCoursewareList")
                         .add("reason", "stale reply")
                         .add("roomId", roomId)
                         .add("requestId", requestId));
            return;
        }
        // A failure leaves the loaded flag false and the old items in place, so this generation
        // never reports onInitialized; a new initialize is needed to try again. An empty list in a
        // successful reply does count as loaded.
        if (!reply.success) {
            logManagerError(kListError, reply.message, kModule, requestId.c_str(), errType);
            const std::string message = reply.message;
            callEventHandler([&](IRyCoursewareEventHandler *handler) { handler->onError(kListError, message); });
            return;
        }
        RyCoursewareItems items;
        items.reserve(reply.data.list.size());
        for (const RyCoursewareInfo &info : reply.data.list)
            items.push_back(itemOf(info));
        RyCoursewareItems &list = scope == Scope::Room ? roomItems : parentRoomItems;
        // Moving the unique_ptr leaves the item at its address, which keeps pointers from
        // getCourseware usable although lookups now see the new list.
        for (auto &old : list)
            retiredItems.push_back(std::move(old));
        list = std::move(items);
        (scope == Scope::Room ? roomLoaded : parentRoomLoaded) = true;
    }
    checkLoaded(current);
}

void RyCoursewareManagerImpl::checkLoaded(uint64_t current)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    writeLog(record("checkLoaded").add("roomLoaded", roomLoaded).add("parentRoomLoaded", parentRoomLoaded));
    if (current != generation || !roomLoaded || !parentRoomLoaded || initializedSent)
        return;
    // Set before the handlers run: one that calls initialize from inside onInitialized clears the
    // flag for the new generation, and setting it afterwards would suppress that generation's
    // report.
    initializedSent = true;
    callEventHandler([](IRyCoursewareEventHandler *handler) {
        handler->onInitialized();
        writeLog(record("onInitialized"));
    });
}

template <typename Call>
void RyCoursewareManagerImpl::callEventHandler(Call call)
{
    writeLog(record("callEventHandler").add("m_eventHandlers count", static_cast<int>(eventHandlers.size())));
    walkHandlers(lock, eventHandlers, call);
    writeLog(record("callEventHandler").add("stage", "end"));
}

void RyCoursewareManagerImpl::release()
{
    writeLog(record("release"));
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Replies still on their way now carry an old generation and are dropped.
    ++generation;
    // Handlers do not survive a release; they must be registered again to hear of a later
    // initialize.
    eventHandlers.clear();
    roomLoaded = false;
    parentRoomLoaded = false;
    initializedSent = false;
    // Here the items are destroyed, so pointers obtained from getCourseware end with this call.
    roomItems.clear();
    parentRoomItems.clear();
    retiredItems.clear();
    writeLog(record("release").add("stage", "end"));
}

IRyCoursewareCollection *RyCoursewareManagerImpl::getRoomCoursewares()
{
    return &roomCollection;
}

IRyCoursewareCollection *RyCoursewareManagerImpl::getParentRoomCoursewares()
{
    return &parentRoomCollection;
}

RyCourseware *RyCoursewareManagerImpl::getCourseware(int id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // An id present in both lists gives the room's item. Retired items are not searched.
    if (RyCourseware *item = find(roomItems, id))
        return item;
    return find(parentRoomItems, id);
}

void RyCoursewareManagerImpl::registerEventHandler(IRyCoursewareEventHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    eventHandlers.push_back(handler);
}

void RyCoursewareManagerImpl::unregisterEventHandler(IRyCoursewareEventHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Removes every entry of this handler, so one call undoes a double registration.
    eventHandlers.remove(handler);
}

} // namespace RYL

RYL::IRyCoursewareManager *getCoursewareManager()
{
    // Never deleted, so the destructor does not run at process exit, when other statics may
    // already be gone.
    static RYL::RyCoursewareManagerImpl *manager = new RYL::RyCoursewareManagerImpl();
    return manager;
}
