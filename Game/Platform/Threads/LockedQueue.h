#pragma once
// A first-in first-out queue whose every operation holds its lock, for handing items from one
// thread to another. Taking from an empty queue yields nothing instead of failing.
#include <deque>
#include <mutex>
#include <optional>

namespace GamePlatform
{
template<typename T>
class LockedQueue
{
public:
    void Enqueue(T item)
    {
        std::lock_guard lock(m_Mutex);
        m_Items.push_back(std::move(item));
    }
    std::optional<T> Dequeue()
    {
        std::lock_guard lock(m_Mutex);
        if (m_Items.empty())
            return std::nullopt;
        T item = std::move(m_Items.front());
        m_Items.pop_front();
        return item;
    }
    // Moves every queued item to the back of `out` under one lock.
    void DequeueAll(std::deque<T>& out)
    {
        std::lock_guard lock(m_Mutex);
        for (T& item : m_Items)
            out.push_back(std::move(item));
        m_Items.clear();
    }
    size_t Count() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Items.size();
    }
    void Clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Items.clear();
    }

private:
    mutable std::mutex m_Mutex;
    std::deque<T> m_Items;
};
} // namespace GamePlatform
