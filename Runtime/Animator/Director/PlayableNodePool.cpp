/*
 * Port storage goes round a loop here: Acquire takes a node from its class's free stack or makes
 * one, Grow moves a full node's entries into the next class, and Release pushes it back. A miss in
 * Acquire raises a shared flag, and Replenish reads that flag to decide whether a class without
 * free nodes gets more. The counts and the flag use relaxed atomics because no other data is
 * published through them.
 */
#include "Runtime/Animator/Director/PlayableNodePool.h"

#include "Runtime/Core/Memory/MemoryManager.h"

PlayableNode::PlayableNode(int32_t sizeClassOfNode) : sizeClass(sizeClassOfNode)
{
    inputs.reserve(PlayableNodePool::CapacityOf(sizeClass));
    outputs.reserve(PlayableNodePool::CapacityOf(sizeClass));
}

PlayableNodePool::~PlayableNodePool()
{
    for (AtomicStack& stack : m_Free)
        for (AtomicNode* node = stack.PopAll(); node;)
        {
            // The link lives inside the node, so it is read before the node is deleted.
            AtomicNode* next = node->GetNext();
            KV_DELETE(static_cast<PlayableNode*>(node), kMemDirector);
            node = next;
        }
}

PlayableNode* PlayableNodePool::CreateNode(int32_t sizeClass)
{
    PlayableNode* node = KV_NEW(PlayableNode, kMemDirector, sizeClass);
    m_Created[sizeClass].fetch_add(1, std::memory_order_relaxed);
    return node;
}

PlayableNode* PlayableNodePool::Acquire(int32_t sizeClass)
{
    PlayableNode* node = static_cast<PlayableNode*>(m_Free[sizeClass].Pop());
    if (!node)
    {
        node = CreateNode(sizeClass);
        m_Grew.store(1, std::memory_order_relaxed);
    }
    m_InUse[sizeClass].fetch_add(1, std::memory_order_relaxed);
    node->inputs.clear();
    node->outputs.clear();
    return node;
}

void PlayableNodePool::Release(PlayableNode* node)
{
    m_InUse[node->sizeClass].fetch_sub(1, std::memory_order_relaxed);
    // The push comes last: from then on another thread may pop the node and own it.
    m_Free[node->sizeClass].Push(node);
}

PlayableNode* PlayableNodePool::Grow(PlayableNode* node)
{
    if (node->sizeClass == kSizeClassCount - 1)
    {
        node->inputs.reserve(node->inputs.capacity() * 2);
        node->outputs.reserve(node->outputs.capacity() * 2);
        return node;
    }
    PlayableNode* grown = Acquire(node->sizeClass + 1);
    grown->inputs.assign(node->inputs.begin(), node->inputs.end());
    grown->outputs.assign(node->outputs.begin(), node->outputs.end());
    // Released only after both copies, since another thread could clear it at once.
    Release(node);
    return grown;
}

void PlayableNodePool::Replenish()
{
    if (m_Grew.load(std::memory_order_relaxed) == 0)
        return;
    for (int32_t sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass)
    {
        const int32_t created = GetCreatedCount(sizeClass);
        if (created < 1 || !m_Free[sizeClass].IsEmpty())
            continue;
        // With a factor of 1, a class that made 2 nodes gets 2 more.
        const int32_t added = int32_t(float(created) * m_GrowthFactor);
        for (int32_t i = 0; i < added; ++i)
            m_Free[sizeClass].Push(CreateNode(sizeClass));
    }
    m_Grew.store(0, std::memory_order_relaxed);
}

PlayableNodePool& GetPlayableNodePool()
{
    static PlayableNodePool pool;
    return pool;
}
