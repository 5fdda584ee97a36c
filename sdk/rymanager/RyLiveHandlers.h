#pragma once

#include "rymanager/IRyLiveEventHandler.h"
#include "rymanager/IRyLiveMessageHandler.h"

#include <mutex>

namespace RYL {

// The caller's two handlers of the live manager. Every call runs under one
// lock that clear() also takes, so that no call is under way or starts once
// clear() has returned. The lock is recursive: a handler may register or
// clear from inside its call.
class RyLiveHandlers
{
public:
    void setEvents(IRyLiveEventHandler *handler)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_events = handler;
    }
    void setMessages(IRyLiveMessageHandler *handler)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_messages = handler;
    }
    void clear()
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_events = nullptr;
        m_messages = nullptr;
    }
    // Runs f(handler) when an event handler is set; true when it ran.
    template <typename F>
    bool events(F &&f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_events)
            return false;
        f(*m_events);
        return true;
    }
    template <typename F>
    bool messages(F &&f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_messages)
            return false;
        f(*m_messages);
        return true;
    }
    bool hasEvents()
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_events != nullptr;
    }

private:
    std::recursive_mutex m_lock;
    IRyLiveEventHandler *m_events = nullptr;
    IRyLiveMessageHandler *m_messages = nullptr;
};

} // namespace RYL
