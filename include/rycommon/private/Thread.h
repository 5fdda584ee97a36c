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

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace RYL {

// One named worker thread of a pool. Names are "Thread<n>" with n counted
// across every pool of the process.
class RYCOMMON_API Thread
{
public:
    Thread(std::function<void()> function, int index);
    ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    void start();
    bool joinable() const;
    void join();

    const std::string &name() const { return m_name; }
    int index() const { return m_index; }
    std::thread::id id() const;

private:
    std::string m_name;
    bool m_started = false;
    bool m_joined = false;
    std::function<void()> m_function;
    std::shared_ptr<std::thread> m_thread;
    int m_index = 0;
};

} // namespace RYL
