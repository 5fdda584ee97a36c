#pragma once

#include <algorithm>
#include <list>
#include <mutex>
#include <vector>

namespace RYL {

// Calls every handler of a list in order with the list's lock held. A
// handler that an earlier call (on this thread) unregistered or released is
// not called; one registered twice is called twice.
template <typename Handler, typename Call>
void walkHandlers(std::recursive_mutex &lock, std::list<Handler *> &list, Call call)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const std::vector<Handler *> snapshot(list.begin(), list.end());
    for (Handler *handler : snapshot) {
        if (!handler || std::find(list.begin(), list.end(), handler) == list.end())
            continue;
        call(handler);
    }
}

} // namespace RYL
