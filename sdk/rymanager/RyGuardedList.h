#pragma once

#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace RYL {

// A list that one thread replaces while others read it: every operation
// takes the list's lock. at() with an index not below size() throws
// std::out_of_range, as a checked vector read does.
template <typename T>
class RyGuardedList
{
public:
    void replace(std::vector<T> items)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items = std::move(items);
    }
    void clear() { replace({}); }
    int size() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(m_items.size());
    }
    T at(size_t index) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (index >= m_items.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return m_items[index];
    }
    std::vector<T> snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items;
    }

private:
    mutable std::mutex m_lock;
    std::vector<T> m_items;
};

} // namespace RYL
