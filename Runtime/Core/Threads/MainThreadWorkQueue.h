#pragma once
// Work that any thread hands to the main thread, run by the player loop once a frame. Items
// are made with KV_NEW under label MessageLoop; Drain runs each, destroys it and frees it
// under that label. The queue and its node pool live under MessageLoop too.
#include "Runtime/Core/Threads/AtomicNodePool.h"
#include "Runtime/Core/Threads/AtomicQueue.h"

class MainThreadWorkItem
{
public:
    virtual ~MainThreadWorkItem() = default;
    virtual void Perform() = 0;
};

class MainThreadWorkQueue
{
public:
    static constexpr int kNodesMadeInAdvance = 8;

    MainThreadWorkQueue();
    // Items still queued are destroyed without being run.
    ~MainThreadWorkQueue();
    MainThreadWorkQueue(const MainThreadWorkQueue&) = delete;
    MainThreadWorkQueue& operator=(const MainThreadWorkQueue&) = delete;

    // From any thread. The queue owns the item from here on: when no node can be had the item
    // is destroyed unrun, and false is answered.
    bool Enqueue(MainThreadWorkItem* item);
    // Main thread only: runs items until the queue is empty, those queued meanwhile included.
    void Drain();
    bool IsEmpty() const { return m_Queue.IsEmpty(); }

private:
    // Takes the next item off the queue and gives its node back to the pool; null when empty.
    MainThreadWorkItem* TakeNext();

    AtomicQueue m_Queue;
    AtomicNodePool m_Nodes;
};

// The process-wide queue, built in the engine's initialise pass and destroyed at clean-up.
MainThreadWorkQueue& GetMainThreadWorkQueue();
