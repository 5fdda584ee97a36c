#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// The caller's handler of the courseware manager's events, called on a
// business API worker thread. A handler may unregister handlers or release
// the manager from inside its call; what it removed is not called after it.
class IRyCoursewareEventHandler
{
public:
    virtual ~IRyCoursewareEventHandler() = default;

    // Places of the interface that the courseware manager never calls.
    virtual void reserved1() {}
    virtual void reserved2() {}
    virtual void reserved3() {}
    // Both lists of the latest initialize are in.
    virtual void onInitialized() {}
    // A list could not be loaded (-1040101 with the server's message).
    virtual void onError(int32_t code, std::string message)
    {
        (void)code;
        (void)message;
    }
};

} // namespace RYL
