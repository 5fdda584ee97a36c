// The signal manager's offline messages: their handlers, the request made
// after a reconnection, and the merge of what it returns with the live
// messages held meanwhile.
#include "rymanager/RySignalManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include "rycommon/RyLogParams.h"

#include <algorithm>

namespace RYL {

void RySignalManagerImpl::registerOfflineMessageHandler(IRySignalMessageHandler *handler)
{
    if (!handler)
        return;
    writeLog(signalRecord("registerOfflineMessageHandler").add("handler", 1));
    std::lock_guard<std::mutex> lock(offlineHandlerLock);
    if (std::find(offlineHandlers.begin(), offlineHandlers.end(), handler) == offlineHandlers.end()) {
        offlineHandlers.push_back(handler);
        ++offlineHandlerCount;
    }
}

void RySignalManagerImpl::unregisterOfflineMessageHandler(IRySignalMessageHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::mutex> lock(offlineHandlerLock);
    for (auto &entry : offlineHandlers) {
        if (entry == handler) {
            entry = nullptr;
            --offlineHandlerCount;
        }
    }
}

void RySignalManagerImpl::doOfflineMessage()
{
    RyRoomUser user;
    RyRoomRecord room;
    const bool haveUser = copyCurrentUser(user);
    const bool haveRoom = copyRoom(room);
    RyOfflineMessageParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.parentRoomId = haveRoom ? room.parentRoomId : 0;
    params.roomId = haveUser ? user.roomId : 0;
    params.groupId = haveUser ? user.groupId : std::string();
    params.startTime = lastMessageTime;
    params.token = sessionTokenCopy();
    writeLog(signalRecord("doOfflineMessage"));
    const uint64_t session = currentSession.load();
    biz()->getOfflineMessage(
        params, [this, session](const std::vector<std::string> &texts) { ProcessOfflineMessage(texts, session); });
}

void RySignalManagerImpl::ProcessOfflineMessage(const std::vector<std::string> &texts, uint64_t session)
{
    writeLog(signalRecord("ProcessOfflineMessage").add("msgSize", static_cast<int>(texts.size())));
    if (!sessionLive(session))
        return;
    for (const std::string &text : texts)
        doMessage(std::string(), text, true, session);

    std::vector<IRySignalMessageHandler *> targets;
    {
        std::lock_guard<std::mutex> lock(offlineHandlerLock);
        targets = offlineHandlers;
    }
    // The sorted list is taken out of the buffer first, so that handlers run
    // without the buffer lock (a handler may release the manager).
    std::vector<RySignalMessage> list;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        std::stable_sort(offlineBuffer.begin(), offlineBuffer.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        list.reserve(offlineBuffer.size());
        for (const auto &entry : offlineBuffer)
            list.push_back(entry.second);
        offlineBuffer.clear();
        // Cleared under the buffer lock: a live message either went into the
        // list above or is delivered directly, never into an emptied buffer.
        bReConnectOperation = false;
    }
    // Handed over as a message is: a release waits until the handlers have
    // it, so that nothing of an ended session reaches them once it returned
    // (the next session's login would take the list for its own).
    if (!list.empty())
        dispatchInSession(session, [&] {
            for (IRySignalMessageHandler *handler : targets)
                if (handler && sessionLive(session))
                    handler->onOfflineMessages(list);
        });
}

} // namespace RYL
