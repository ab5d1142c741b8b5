#pragma once
// Free nodes for the lock-free containers, recycled through a lock-free stack. Take gives a
// pooled node, or a new one under the pool's label when none is free; GiveBack returns it.
// Destroying the pool frees the nodes given back; nodes still out are their holder's.
#include "Runtime/Core/Threads/AtomicStack.h"

class AtomicNodePool
{
public:
    AtomicNodePool(int nodesToCreate, MemoryLabel label);
    ~AtomicNodePool();
    AtomicNodePool(const AtomicNodePool&) = delete;
    AtomicNodePool& operator=(const AtomicNodePool&) = delete;

    // Null only when a new node could not be allocated.
    AtomicNode* Take();
    void GiveBack(AtomicNode* node) { m_FreeNodes.Push(node); }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    AtomicStack m_FreeNodes;
    MemoryLabel m_Label;
};
