#pragma once
// A queue from one producer thread (the loading thread) to one consumer thread (the main
// thread), without locks: a linked list of ring-buffer chunks. A write that fills the tail chunk
// links a new chunk as large as the whole current capacity (rounded up to a power of two), so
// the capacity doubles with each chunk and the queue is unbounded; the consumer frees a chunk once it has read everything in it
// and a next chunk exists (the producer never writes to a chunk again after linking the next).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Core/Memory/MemoryManager.h"

template <class T>
class IntegrationQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as plain bytes and never destroyed");

public:
    // The first chunk holds the largest power of two of elements that fits in the bytes.
    explicit IntegrationQueue(size_t firstChunkBytes)
    {
        size_t capacity = 1;
        while (capacity * 2 * sizeof(T) <= firstChunkBytes)
            capacity *= 2;
        m_Head = m_Tail = NewChunk(capacity);
        m_Capacity.store(capacity, std::memory_order_relaxed);
    }
    ~IntegrationQueue() { Release(); }
    IntegrationQueue(const IntegrationQueue&) = delete;
    IntegrationQueue& operator=(const IntegrationQueue&) = delete;

    // Producer.
    void Push(const T& value)
    {
        Chunk* tail = m_Tail;
        const size_t written = tail->written.load(std::memory_order_relaxed);
        new (&tail->Items()[written & (tail->capacity - 1)]) T(value);
        tail->written.store(written + 1, std::memory_order_release);
        m_Count.fetch_add(1, std::memory_order_acq_rel);
        if (written + 1 - tail->read.load(std::memory_order_acquire) == tail->capacity)
        {
            // Chunks stay powers of two, so a position wraps with a mask.
            size_t size = tail->capacity;
            while (size < m_Capacity.load(std::memory_order_relaxed))
                size *= 2;
            Chunk* next = NewChunk(size);
            m_Capacity.fetch_add(next->capacity, std::memory_order_relaxed);
            tail->next.store(next, std::memory_order_release);
            m_Tail = next;
        }
    }

    // Consumer: the oldest element without taking it; false when there is none.
    bool Peek(T& value)
    {
        Chunk* head = FirstReadableChunk();
        if (!head)
            return false;
        value = head->Items()[head->read.load(std::memory_order_relaxed) & (head->capacity - 1)];
        return true;
    }
    // Consumer: takes the oldest element; false when there is none.
    bool Pop(T& value)
    {
        if (!Peek(value))
            return false;
        m_Head->read.fetch_add(1, std::memory_order_release);
        m_Count.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }

    bool IsEmpty() const { return m_Count.load(std::memory_order_acquire) == 0; }
    size_t GetCapacity() const { return m_Capacity.load(std::memory_order_relaxed); }

    // Frees every chunk; only once the producer is done. The queue takes nothing afterwards.
    void Release()
    {
        for (Chunk* chunk = m_Head; chunk;)
        {
            Chunk* next = chunk->next.load(std::memory_order_acquire);
            KV_FREE(kMemSerialization, chunk);
            chunk = next;
        }
        m_Head = m_Tail = nullptr;
        m_Count.store(0, std::memory_order_release);
        m_Capacity.store(0, std::memory_order_relaxed);
    }

private:
    struct Chunk
    {
        size_t capacity;
        std::atomic<size_t> written{0};
        std::atomic<size_t> read{0};
        std::atomic<Chunk*> next{nullptr};
        T* Items() { return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(this) + kItemsOffset); }
    };
    static constexpr size_t kItemsOffset = (sizeof(Chunk) + alignof(T) - 1) / alignof(T) * alignof(T);

    static Chunk* NewChunk(size_t capacity)
    {
        void* memory = KV_MALLOC(kMemSerialization, kItemsOffset + capacity * sizeof(T));
        Chunk* chunk = new (memory) Chunk();
        chunk->capacity = capacity;
        return chunk;
    }

    // The head chunk once it has an unread element, freeing chunks read to their end.
    Chunk* FirstReadableChunk()
    {
        while (m_Head)
        {
            const size_t read = m_Head->read.load(std::memory_order_relaxed);
            if (read < m_Head->written.load(std::memory_order_acquire))
                return m_Head;
            Chunk* next = m_Head->next.load(std::memory_order_acquire);
            // Written is final once the next chunk is linked; look once more.
            if (!next || read < m_Head->written.load(std::memory_order_acquire))
                return next ? m_Head : nullptr;
            m_Capacity.fetch_sub(m_Head->capacity, std::memory_order_relaxed);
            KV_FREE(kMemSerialization, m_Head);
            m_Head = next;
        }
        return nullptr;
    }

    Chunk* m_Head;
    Chunk* m_Tail;
    std::atomic<size_t> m_Count{0};
    std::atomic<size_t> m_Capacity{0};
};
