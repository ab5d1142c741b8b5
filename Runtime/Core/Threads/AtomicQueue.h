#pragma once
// Lock-free intrusive queue (first in, first out) for any number of producers and consumers.
// The queue always holds one dummy node at its head. Dequeue hands back the old dummy carrying
// the payload of the entry it removed, and that entry's node becomes the new dummy; so the
// node a caller gets back is usually not the one it enqueued. The head is a 16-byte {node,
// tag} word raised on every change; the tail is swapped by producers.
// Nodes that pass through a queue must come from AllocateAtomicNode under the queue's label:
// the queue frees whichever node is its dummy when it is destroyed.
#include "Runtime/Core/Threads/AtomicNode.h"
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"

class AtomicQueue
{
public:
    // Makes the dummy node under the label; the queue is unusable when that allocation failed
    // (IsValid answers false).
    explicit AtomicQueue(MemoryLabel label = kMemThread);
    ~AtomicQueue();
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    // The tail, once set, is never null again; producers keep swapping it.
    bool IsValid() const { return __atomic_load_n(&m_Tail, __ATOMIC_RELAXED) != nullptr; }
    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    // Enqueues the chain first..last (already linked) in its order.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Dequeue();
    bool IsEmpty() const;

private:
    // Reads the head again into head; false when it is still the one read before.
    bool ReloadIfChanged(AtomicWord128& head) const;

    AtomicWord128 m_Head = {nullptr, 0};
    AtomicNode* m_Tail = nullptr;
    MemoryLabel m_Label;
};

// The queue object under label Thread, 16-byte aligned, with its dummy node.
AtomicQueue* CreateAtomicQueue();
// Frees the current dummy node and the queue; nodes still queued stay the caller's.
void DestroyAtomicQueue(AtomicQueue* queue);
