//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"

#include <mutex>

// A socket descriptor; kInvalidSocket when there is none.
typedef int SOCKET;

// Common first part of the socket client and server: the lock that
// serialises closing their sockets.
class RYCOMMON_API WinsockUser
{
public:
    static constexpr SOCKET kInvalidSocket = -1;

    WinsockUser();
    virtual ~WinsockUser();
    WinsockUser(const WinsockUser &) = delete;
    WinsockUser &operator=(const WinsockUser &) = delete;

    // True when the socket layer is ready (always, on this platform).
    bool socketsStarted() const { return m_started; }

protected:
    std::mutex m_socketMutex;

private:
    bool m_started = false;
};
