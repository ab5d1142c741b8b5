#include "Runtime/Core/Threads/AtomicQueue.h"

AtomicQueue::AtomicQueue(MemoryLabel label) : m_Label(label)
{
    AtomicNode* dummy = AllocateAtomicNode(label);
    m_Head.pointer = dummy;
    m_Tail = dummy;
}

AtomicQueue::~AtomicQueue()
{
    FreeAtomicNode(static_cast<AtomicNode*>(m_Head.pointer), m_Label);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    // Acquire-release: the previous producer cleared the old tail's link before swapping it in.
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Publishes the chain's payload to the consumer that reads this link with acquire.
    previous->SetNextRelease(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicWord128 head = AtomicLoadAcquire128(&m_Head);
    for (;;)
    {
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = dummy->GetNextAcquire();
        if (!next)
        {
            // A missing link means empty only while the node read is still the dummy: one
            // dequeued meanwhile may already be queued again with its link cleared.
            if (!ReloadIfChanged(head))
                return nullptr;
            continue;
        }
        // Read before the swap: once next is the dummy, another consumer may take it away.
        void* payload[AtomicNode::kPayloadWords];
        for (int i = 0; i < AtomicNode::kPayloadWords; ++i)
            payload[i] = next->GetData(i);
        if (AtomicCompareExchange128(&m_Head, head, AtomicWord128{next, head.tag + 1}))
        {
            for (int i = 0; i < AtomicNode::kPayloadWords; ++i)
                dummy->SetData(i, payload[i]);
            return dummy;
        }
    }
}

bool AtomicQueue::IsEmpty() const
{
    AtomicWord128 head = AtomicLoadAcquire128(&m_Head);
    while (!static_cast<AtomicNode*>(head.pointer)->GetNextAcquire())
    {
        if (!ReloadIfChanged(head))
            return true;
    }
    return false;
}

bool AtomicQueue::ReloadIfChanged(AtomicWord128& head) const
{
    // Every change raises the tag, so an unchanged tag means the same dummy throughout.
    const AtomicWord128 now = AtomicLoadAcquire128(&m_Head);
    if (now.tag == head.tag)
        return false;
    head = now;
    return true;
}

AtomicQueue* CreateAtomicQueue()
{
    AtomicQueue* queue = KV_NEW(AtomicQueue, kMemThread);
    if (queue && !queue->IsValid())
    {
        KV_DELETE(queue, kMemThread);
        return nullptr;
    }
    return queue;
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    KV_DELETE(queue, kMemThread);
}
