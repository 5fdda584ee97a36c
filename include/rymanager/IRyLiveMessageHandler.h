#pragma once

#include <string>

namespace RYL {

// The caller's handler of co-host messages, called on the signal manager's
// dispatch thread; never after the manager's release has returned.
class IRyLiveMessageHandler
{
public:
    virtual ~IRyLiveMessageHandler() = default;

    virtual void onApplyMessage(std::string userId) { (void)userId; }
    virtual void onCancelApplyMessage(std::string userId) { (void)userId; }
    virtual void onInviteMessage() {}
    virtual void onStopMessage() {}
    virtual void onApplyAgreeMessage() {}
};

} // namespace RYL
