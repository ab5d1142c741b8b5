/*
 * Fills a stack of free nodes up front, allocates when a pop finds it empty, and drains it on
 * destruction.
 */
#include "Runtime/Core/Threads/AtomicNodePool.h"

AtomicNodePool::AtomicNodePool(int nodesToCreate, MemoryLabel label) : m_Label(label)
{
    for (int i = 0; i < nodesToCreate; ++i)
        if (AtomicNode* node = AllocateAtomicNode(label))
            m_FreeNodes.Push(node);
}

AtomicNodePool::~AtomicNodePool()
{
    AtomicNode* node = m_FreeNodes.PopAll();
    while (node)
    {
        // The link must be read before the node holding it is freed.
        AtomicNode* next = node->GetNext();
        FreeAtomicNode(node, m_Label);
        node = next;
    }
}

AtomicNode* AtomicNodePool::Take()
{
    AtomicNode* node = m_FreeNodes.Pop();
    return node ? node : AllocateAtomicNode(m_Label);
}
