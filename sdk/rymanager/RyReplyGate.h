#pragma once

#include <memory>
#include <shared_mutex>
#include <utility>

namespace RYL {

// Lets the replies of an object's requests outlive the object: a reply
// wrapped by pass() runs only while the gate is open, and close() waits
// for the replies under way and keeps every later one out. close() must
// not be called from inside a wrapped reply.
class RyReplyGate
{
public:
    RyReplyGate() = default;
    RyReplyGate(const RyReplyGate &) = delete;
    RyReplyGate &operator=(const RyReplyGate &) = delete;

    template <typename F>
    auto pass(F f) const
    {
        return [state = m_state, f = std::move(f)](auto &&...args) mutable {
            std::shared_lock<std::shared_mutex> lock(state->lock);
            if (state->open)
                f(std::forward<decltype(args)>(args)...);
        };
    }

    void close()
    {
        std::unique_lock<std::shared_mutex> lock(m_state->lock);
        m_state->open = false;
    }

private:
    struct State
    {
        std::shared_mutex lock;
        bool open = true;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace RYL
