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

#include <deque>
#include <functional>
#include <mutex>

namespace RYL {

// First-in first-out queue of tasks with its own lock.
class RYCOMMON_API TaskQueue
{
public:
    void push(std::function<void()> task);
    // Moves the front task into `task`; false when the queue is empty.
    bool tryPop(std::function<void()> &task);
    size_t size();
    void clear();
    // Takes and releases the queue's lock (a barrier against pushers).
    void sync();

private:
    std::deque<std::function<void()>> m_tasks;
    std::mutex m_mutex;
};

} // namespace RYL
