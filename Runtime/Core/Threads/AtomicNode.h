#pragma once
// A node of the lock-free stack and queue: a link word followed by three words of payload.
// Nodes belong to their caller. Every field is read and written atomically (relaxed; the
// containers order them) because a thread whose compare-and-swap is about to fail may still be
// reading a node that its new owner is already refilling.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryManager.h"

class AtomicNode
{
public:
    static constexpr int kPayloadWords = 3;

    AtomicNode* GetNext() const { return __atomic_load_n(&m_Next, __ATOMIC_RELAXED); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&m_Next, next, __ATOMIC_RELAXED); }
    AtomicNode* GetNextAcquire() const { return __atomic_load_n(&m_Next, __ATOMIC_ACQUIRE); }
    void SetNextRelease(AtomicNode* next) { __atomic_store_n(&m_Next, next, __ATOMIC_RELEASE); }

    void* GetData(int index) const { return __atomic_load_n(&m_Data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&m_Data[index], value, __ATOMIC_RELAXED); }

private:
    AtomicNode* m_Next = nullptr;
    void* m_Data[kPayloadWords] = {};
};

constexpr int32_t kAtomicNodeAlignment = 16;

// Every node a container or pool makes comes from here, so that any of them may free any node
// of the same label.
inline AtomicNode* AllocateAtomicNode(MemoryLabel label)
{
    void* memory = KV_MALLOC_ALIGNED(label, sizeof(AtomicNode), kAtomicNodeAlignment);
    return memory ? new (memory) AtomicNode() : nullptr;
}

inline void FreeAtomicNode(AtomicNode* node, MemoryLabel label)
{
    KV_FREE(label, node);
}
