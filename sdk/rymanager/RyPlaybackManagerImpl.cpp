/*
 * Fetches the playback lists of up to three scopes from the business API and tells the registered
 * handlers when they are ready. initialize starts a new generation and, for each scope, either
 * sends a request or marks it complete at once. Replies come back through the gate to onReply,
 * which fills the scope's list and completes the scope; the last completion raises onInitialized.
 * Flags, generation and handlers are shared under one recursive lock. release makes outstanding
 * replies stale, empties the lists and resets the timer.
 */
#include "rymanager/RyPlaybackManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include <algorithm>

namespace RYL {

IRyPlaybackManager::~IRyPlaybackManager() = default;
IRyPlaybackCollection::~IRyPlaybackCollection() = default;

namespace {
// Per scope: the event word of its log record and its error code.
const char *const kEventWords[] = {"roomplayback", "groupplayback", "parentroomplayback"};
// Both tables are indexed by Scope, so their order must follow the enum: room, group, parent room.
// The codes are therefore not in numeric order.
const int kErrorCodes[] = {-1060101, -1060103, -1060102};
} // namespace

RyPlaybackManagerImpl::RyPlaybackManagerImpl() = default;

RyPlaybackManagerImpl::~RyPlaybackManagerImpl()
{
    // No reply of an earlier request reaches the manager from here on.
    m_gate.close();
    release();
}

void RyPlaybackManagerImpl::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    m_biz = service;
    m_timer.setBizService(service);
}

RyBizHttpServiceInterfaceImpl *RyPlaybackManagerImpl::biz()
{
    // Loaded once, so the pointer that is tested is also the one returned, even if setBizService
    // runs meanwhile.
    RyBizHttpServiceInterfaceImpl *service = m_biz.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

// Calls each handler under the lock, walking a copy because a handler may register or unregister
// from inside its call. The search in the live list skips handlers that were removed during the
// walk; ones added during it wait for the next event. A handler registered twice is called twice.
template <typename F>
void RyPlaybackManagerImpl::notify(F &&call)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::list<IRyPlaybackEventHandler *> handlers = m_handlers;
    for (IRyPlaybackEventHandler *handler : handlers)
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end())
            call(*handler);
}

void RyPlaybackManagerImpl::registerPlaybackEventHandler(IRyPlaybackEventHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_handlers.push_back(handler);
}

void RyPlaybackManagerImpl::unregisterPlaybackEventHandler(IRyPlaybackEventHandler *handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Takes out one registration; a handler registered twice stays in the list once.
    const auto found = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (found != m_handlers.end())
        m_handlers.erase(found);
}

int RyPlaybackManagerImpl::initialize()
{
    const int selector = 1;
    return initialize(&selector);
}

int RyPlaybackManagerImpl::initialize(const int *versionSelector)
{
    const int selector = versionSelector ? *versionSelector : 1;
    RyRoomUser user;
    // Without a user the method reports the error and leaves before a generation starts, so
    // requests already under way stay valid. The return value is 0 here too.
    if (!copyCurrentUser(user)) {
        writeLog(RyLogParams().add("MOD", "playbackManager").add("EV", "initialize").add("userInfo", "null"));
        notify([](IRyPlaybackEventHandler &h) { h.onError(-1060101, "userInfo is null"); });
        return 0;
    }
    RyRoomRecord room;
    const bool haveRoom = copyRoom(room);

    // Held until all three scopes are requested or completed, so a reply on another thread cannot
    // slip in between. The user and room were copied before it was taken. The old lists stay
    // visible until their replies replace them.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const uint64_t generation = ++m_generation;
    std::fill(std::begin(m_done), std::end(m_done), false);
    request(Room, user.roomId, std::string(), selector, generation);
    // A scope that does not apply is completed straight away, or onInitialized would wait for a
    // reply that was not asked for. With no group and no parent room, the room's reply alone
    // finishes the initialization.
    if (!user.groupId.empty())
        request(Group, user.roomId, user.groupId, selector, generation);
    else
        complete(Group);
    if (haveRoom && room.parentRoomId != 0)
        request(ParentRoom, room.parentRoomId, std::string(), selector, generation);
    else
        complete(ParentRoom);
    return 0;
}

void RyPlaybackManagerImpl::request(Scope scope, int32_t roomId, const std::string &groupId, int selector,
                                    uint64_t generation)
{
    RyPlaybackGetResourceParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = roomId;
    params.token = sessionTokenCopy();
    params.groupId = groupId;
    params.versionSelector = selector;
    // The callback carries the generation it was sent in, which lets onReply recognize it as
    // outdated later.
    biz()->getPlaybackRecords(
        params, m_gate.pass([this, scope, generation](Reply &reply) { onReply(scope, reply, generation); }));
}

void RyPlaybackManagerImpl::onReply(Scope scope, Reply &reply, uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Compared under the lock, so a release or new initialize cannot happen between this check and
    // the changes below.
    if (generation != m_generation)
        return;
    if (!reply.success) {
        writeLog(RyLogParams()
                     .add("MOD", "playbackMgr")
                     .add("EV", kEventWords[scope])
                     .add("errCode", reply.code)
                     .add("errMsg", reply.message));
        // The scope's flag stays unset after a failure, so handlers get onError and no
        // onInitialized follows in this generation.
        const int code = kErrorCodes[scope];
        const std::string message = reply.message;
        notify([code, &message](IRyPlaybackEventHandler &h) { h.onError(code, message); });
        return;
    }
    const std::vector<RyRecordMappingInfo> &records = reply.data.recordMappings;
    // A reply without records leaves the list as it was.
    if (!records.empty()) {
        std::vector<IRyPlayback *> list;
        for (const RyRecordMappingInfo &record : records) {
            RyPlaybackRecordMapping mapping;
            mapping.id = record.id;
            mapping.roomId = record.roomId;
            mapping.createTime = record.createTime;
            mapping.status = record.status;
            mapping.filePath = record.filePath;
            mapping.startTime = record.startTime;
            mapping.endTime = record.endTime;
            mapping.complete = record.complete;
            mapping.playbackVersion = record.playbackVersion;
            list.push_back(m_store.create(mapping));
        }
        // The new list is filled first and then swapped in with one call, so a view does not show
        // it partly built.
        m_lists[scope].replace(std::move(list));
    }
    complete(scope);
}

void RyPlaybackManagerImpl::complete(Scope scope)
{
    m_done[scope] = true;
    // Each scope's completion comes through here, in whatever order the replies arrive; the one
    // that sets the last flag passes on to the notification.
    if (!m_done[Room] || !m_done[Group] || !m_done[ParentRoom])
        return;
    notify([](IRyPlaybackEventHandler &h) { h.onInitialized(); });
    const RyLogParams record = RyLogParams().add("MOD", "playbackMgr").add("EV", "init");
    writeLog(record);
    reportLog(record);
}

int RyPlaybackManagerImpl::release()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // Replies still on their way carry the old number and are dropped by onReply.
        ++m_generation;
        std::fill(std::begin(m_done), std::end(m_done), false);
        for (auto &list : m_lists)
            list.clear();
        m_handlers.clear();
    }
    // Outside the manager's lock: the timer waits for its timeline thread,
    // whose handler may be releasing too.
    m_timer.reset();
    return 0;
}

} // namespace RYL

RYL::IRyPlaybackManager *getPlaybackManager()
{
    // Created on the first call, which C++ makes thread-safe for a local static. The object is not
    // deleted, so its destructor does not run at process exit and the pointer stays valid until
    // then.
    static RYL::RyPlaybackManagerImpl *manager = new RYL::RyPlaybackManagerImpl();
    return manager;
}
