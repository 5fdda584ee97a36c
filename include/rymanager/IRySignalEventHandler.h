#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// The caller's handler of the signal manager. Called on the thread of the
// event: a business API worker or the signal manager's dispatch worker.
class IRySignalEventHandler
{
public:
    virtual ~IRySignalEventHandler() = default;

    // The signalling resources could not be fetched (code -1000101), or
    // they name a broker that no connection can be made to (-1000102).
    virtual void onError(int32_t code, std::string message) = 0;
    // The transceiver is configured and its topics are subscribed.
    virtual void onInitialized() = 0;
    // Another session of this user took over.
    virtual void onKickedOut() = 0;
};

} // namespace RYL
