#pragma once

#include "rymanager/RyManagerExport.h"

#include <functional>
#include <string>

namespace RYL {

// Small requests of the SDK that belong to no session manager.
class RYMANAGER_API IRyHelper
{
public:
    virtual ~IRyHelper();

    // Asks the server for its time; the callback gets it as decimal text of
    // milliseconds, or "" when the request failed or the reply holds no
    // time. It runs once, on a business API worker thread (on the caller's
    // thread when the SDK has no HTTP client). An empty callback sends
    // nothing.
    virtual void getServerTime(std::function<void(std::string)> callback) = 0;
};

} // namespace RYL

// The process-wide helper, made on the first call (which also makes sure the
// business API has its HTTP client); callers never delete it.
RYMANAGER_API RYL::IRyHelper *getRyHelper();
