#pragma once
// A growable circular buffer of trivially copyable elements. It takes no lock: each ring is used
// by one thread at a time. Writes never exceed the free space: a write that does not fit first
// grows the ring to the next power-of-two multiple of its capacity that holds everything.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace GamePlatform
{
template<typename T>
class RingBuffer
{
    static_assert(std::is_trivially_copyable_v<T>, "ring elements are copied as bytes");

public:
    static constexpr int32_t kDefaultCapacity = 0x80000;

    RingBuffer() : RingBuffer(kDefaultCapacity) {}
    explicit RingBuffer(int32_t capacity) : m_Items(static_cast<size_t>(std::max(capacity, 0))) {}
    // A ring over a copy of `items` holding `count` unread elements from index `start`.
    RingBuffer(std::vector<T> items, int32_t start, int32_t count)
        : m_Items(std::move(items)), m_Head(start), m_Tail(start + count), m_Count(count)
    {
        if (m_Tail >= Capacity())
            m_Tail -= Capacity();
    }

    int32_t Count() const { return m_Count; }
    int32_t Capacity() const { return static_cast<int32_t>(m_Items.size()); }
    int32_t FreeSpace() const { return Capacity() - m_Count; }
    int32_t Head() const { return m_Head; }
    int32_t Tail() const { return m_Tail; }

    // Copies min(n, Count) unread elements to `destination` without consuming them.
    int32_t Peek(T* destination, int32_t n) const { return CopyOut(destination, n); }
    // The first n unread elements, or nothing when fewer are held; nothing is consumed.
    std::optional<std::vector<T>> Peek(int32_t n) const
    {
        if (n < 0 || m_Count < n)
            return std::nullopt;
        std::vector<T> out(static_cast<size_t>(n));
        CopyOut(out.data(), n);
        return out;
    }

    int32_t Read(T* destination, int32_t n)
    {
        const int32_t copied = CopyOut(destination, n);
        Consume(copied);
        return copied;
    }
    std::optional<std::vector<T>> Read(int32_t n)
    {
        auto out = Peek(n);
        if (out)
            Consume(n);
        return out;
    }
    // Drops n unread elements (at most Count) without copying them.
    void Consume(int32_t n)
    {
        n = std::clamp(n, 0, m_Count);
        m_Head = Wrap(m_Head + n);
        m_Count -= n;
    }

    void Write(std::span<const T> source)
    {
        if (source.empty())
            return;
        if (static_cast<size_t>(FreeSpace()) < source.size())
            Grow(source.size());
        const int32_t n = static_cast<int32_t>(source.size());
        const int32_t firstRun = std::min(n, Capacity() - m_Tail);
        std::memcpy(m_Items.data() + m_Tail, source.data(), sizeof(T) * static_cast<size_t>(firstRun));
        std::memcpy(m_Items.data(), source.data() + firstRun, sizeof(T) * static_cast<size_t>(n - firstRun));
        m_Tail = Wrap(m_Tail + n);
        m_Count += n;
    }

    // The free places from Tail onward that one copy can fill, after growing the ring so at least
    // `atLeast` places are free; `CommitWrite` then counts the elements put there. Lets a reader
    // fill the ring in place instead of through a scratch block.
    std::span<T> PrepareWrite(int32_t atLeast)
    {
        if (FreeSpace() < atLeast)
            Grow(static_cast<size_t>(atLeast));
        const int32_t run = m_Tail < m_Head ? m_Head - m_Tail : std::min(FreeSpace(), Capacity() - m_Tail);
        return std::span<T>(m_Items.data() + m_Tail, static_cast<size_t>(run));
    }
    void CommitWrite(int32_t n)
    {
        m_Tail = Wrap(m_Tail + n);
        m_Count += n;
    }

    // Moves the unread elements to the start of a new array of `capacity` elements. Nothing
    // happens for 0, a capacity below Count, or the current capacity.
    void SetCapacity(int32_t capacity)
    {
        if (capacity <= 0 || capacity < m_Count || capacity == Capacity())
            return;
        std::vector<T> items(static_cast<size_t>(capacity));
        CopyOut(items.data(), m_Count);
        m_Items.swap(items);
        m_Head = 0;
        m_Tail = m_Count == capacity ? 0 : m_Count;
    }

    void Clear()
    {
        m_Count = 0;
        m_Head = 0;
        m_Tail = 0;
    }
    void Dispose()
    {
        Clear();
        m_Items = {};
    }

private:
    int32_t Wrap(int32_t index) const { return index >= Capacity() ? index - Capacity() : index; }

    int32_t CopyOut(T* destination, int32_t n) const
    {
        // A request held whole in one run copies n elements, so where the caller's n is a
        // constant (a message header's peek) the copy is a few moves instead of a run-time loop.
        if (n >= 0 && n <= m_Count && n <= Capacity() - m_Head)
        {
            std::memcpy(destination, m_Items.data() + m_Head, sizeof(T) * static_cast<size_t>(n));
            return n;
        }
        // The count is never negative and the head never passes the capacity; the floors say so
        // to the compiler's size checks.
        const int32_t r = std::clamp(n, 0, std::max(m_Count, 0));
        const int32_t firstRun = std::min(r, std::max(Capacity() - m_Head, 0));
        std::memcpy(destination, m_Items.data() + m_Head, sizeof(T) * static_cast<size_t>(firstRun));
        // Most copies end before the array does: they take no second call.
        if (firstRun < r)
            std::memcpy(destination + firstRun, m_Items.data(), sizeof(T) * static_cast<size_t>(r - firstRun));
        return r;
    }

    void Grow(size_t needed)
    {
        size_t capacity = std::max<size_t>(m_Items.size(), 1);
        while (capacity - static_cast<size_t>(m_Count) < needed)
            capacity *= 2;
        SetCapacity(static_cast<int32_t>(capacity));
    }

    std::vector<T> m_Items;
    int32_t m_Head = 0;
    int32_t m_Tail = 0;
    int32_t m_Count = 0;
};
} // namespace GamePlatform
