// The signal manager's sending side: a message completed with the sender's
// values and published on its type's topic, or reported as not sent.
#include "rymanager/RySignalManagerImpl.h"

#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/SignalMessageCode.h"
#include "rymanager/SignalWireText.h"

#include "rycommon/RyLogParams.h"

namespace RYL {

// Completes the caller's own message in place, then publishes it or reports it as failed before
// returning.
void RySignalManagerImpl::sendSignalMessage(RySignalMessage *message)
{
    IRySignalTransceiver *signal = transceiver.load();
    RyRoomUser current;
    RyRoomRecord roomRecord;
    const bool haveUser = copyCurrentUser(current);
    const bool haveRoom = copyRoom(roomRecord);
    const RyRoomUser *user = &current;
    const RyRoomRecord *room = &roomRecord;
    // The null tests come first, so getConnectState is not called without a transceiver; release
    // sets that pointer to null. The state is asked of the transceiver itself, not read from
    // connectState.
    if (!message || !signal || !haveUser || !haveRoom || signal->getConnectState() != kStateConnected) {
        onSendMessageFail(message);
        return;
    }
    // Code and groups are filled only when empty, so a caller's own values stay; the fields from
    // parentRoomId on are overwritten in every case with the current user's and room's values.
    if (message->code.empty())
        message->code = SignalMessageCode::make(user->userId);
    if (message->groupId.empty())
        message->groupId = user->groupId;
    if (message->subGroupId.empty())
        message->subGroupId = user->subGroupId;
    message->parentRoomId = room->parentRoomId;
    message->role = user->role;
    message->roomId = user->roomId;
    message->userId = user->userId;
    message->userName = user->userName;
    const std::string text = composeSignalText(*message);

    // Falls back to the topic of type 0; an empty result means that neither has one, and the
    // message counts as failed.
    const std::string topic = topicOf(message->type);
    if (topic.empty())
        onSendMessageFail(message);
    else
        signal->publish(topic.c_str(), text.c_str());
    // The body may be what the student typed: the log keeps its kind and size.
    writeLog(signalRecord("sendSignalMessage")
                 .add("stage", "end")
                 .add("msgType", static_cast<int>(message->type))
                 .add("code", message->code)
                 .add("bytes", static_cast<int>(text.size())));
}

void RySignalManagerImpl::onSendMessageFail(RySignalMessage *message)
{
    if (!message) {
        writeLog(signalRecord("onSendMessageFail").add("reason", "signalMsg =null"));
        return;
    }
    writeLog(signalRecord("onSendMessageFail"));
    std::vector<IRySignalMessageHandler *> list;
    if (onDispatchThread()) {
        // A handler answering from inside dispatch: this thread holds the
        // lock already.
        auto it = handlers.find(message->type);
        if (it != handlers.end())
            list = it->second;
        // The loop runs over a copy, because a handler that releases the manager from here clears
        // the table while the loop is under way.
        for (IRySignalMessageHandler *handler : list)
            if (handler)
                handler->onSendMessageFail(message);
    } else {
        // Held through the callbacks, so a release on another thread waits for them before it
        // clears the table.
        std::lock_guard<std::mutex> lock(handlerLock);
        auto it = handlers.find(message->type);
        if (it != handlers.end())
            list = it->second;
        for (IRySignalMessageHandler *handler : list)
            if (handler)
                handler->onSendMessageFail(message);
    }
    writeLog(signalRecord("onSendMessageFail").add("stage", "end"));
}

} // namespace RYL
