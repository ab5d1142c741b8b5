#pragma once
// Base of reference-counted objects shared between threads. The count starts at 1; the last
// Release runs the destructor and frees the object under the label it was allocated with.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryManager.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

    // The object must have been made with KV_NEW (or NewWithLabel) under this label.
    void Release(MemoryLabel label)
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            DeleteWithLabel(this, label);
    }

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

protected:
    virtual ~ThreadSharedObject() = default;
    template <class T>
    friend void DeleteWithLabel(T*, MemoryLabel);

private:
    std::atomic<int32_t> m_RefCount{1};
};
