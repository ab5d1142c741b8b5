#pragma once
// Destroyed objects are freed off the destroying thread: the destroyer runs the first half of
// destruction (destroy event, removal from the instance-identifier map, clean-up) under the
// map's lock and hands the objects in batches of at most 256 to the thread
// "BatchDeleteObjects", which runs their destructors and frees them. A deleted object is never
// visible in the map while its memory is being freed.
//
// One batch in the thread's stream (a 1 MiB ring): the count (1 to 256; 0 stops the thread),
// padding to 8 bytes, then the object pointers (null entries allowed). Without a running
// thread (before engine start, after shutdown, tools) a batch is freed by its destroyer.
#include <cstdint>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/StreamBuffer.h"
#include "Runtime/Core/Threads/Thread.h"

class Object;

struct DeleteBatch
{
    static constexpr int32_t kMaxObjects = 256;

    int32_t capacity = 0;
    int32_t length = 0;
    // capacity slots under the label "GarbageCollector", null until filled.
    Object** objects = nullptr;
};

// A batch of min(count, 256) empty slots (at least one).
DeleteBatch BeginDeleteBatch(int32_t count);

class BatchDeleter
{
public:
    static constexpr int32_t kStreamSize = 1024 * 1024;
    // (user data, count of the batch the thread has just freed); called on the deleting thread.
    using BatchObserver = void (*)(void* userData, int32_t count);

    BatchDeleter() = default;
    ~BatchDeleter() { Stop(); }
    BatchDeleter(const BatchDeleter&) = delete;
    BatchDeleter& operator=(const BatchDeleter&) = delete;

    // The observer is set before the thread starts. A thread that cannot start leaves the deleter
    // stopped.
    void Start(BatchObserver observer = nullptr, void* observerData = nullptr);
    // Writes the stop count, waits for the thread and releases the stream.
    void Stop();
    bool IsRunning() const { return m_Running; }

    // The first half of destruction for every object of the batch, then the hand-over (or the
    // second half at once while the thread is not running). The batch is emptied.
    void EndDeleteBatch(DeleteBatch& batch);
    // The live objects among the identifiers in batches of 256; identifiers without a live
    // object are skipped (nothing is loaded).
    void DeleteObjects(const int32_t* instanceIDs, int32_t count);
    // Returns once the thread has freed every batch handed to it so far.
    void WaitUntilFreed();

private:
    static void* ThreadEntry(void* deleter);
    void Run();

    StreamBuffer m_Stream;
    Thread m_Thread;
    // Keeps two destroying threads from interleaving their batches in the one-writer stream.
    Mutex m_WriterLock;
    // Batches handed over and not yet freed, and the waiters for them to reach 0.
    Mutex m_PendingLock;
    Semaphore m_Freed;
    int32_t m_Pending = 0;
    int32_t m_Waiters = 0;
    bool m_Running = false;
    BatchObserver m_Observer = nullptr;
    void* m_ObserverData = nullptr;
};

// The process-wide deleter: started by engine initialisation, stopped at engine shutdown. The
// observer (for tests and statistics) is told the count of every batch freed.
void StartBatchDeleteObjects(BatchDeleter::BatchObserver observer = nullptr, void* observerData = nullptr);
void StopBatchDeleteObjects();
bool IsBatchDeleteThreadRunning();
// The process-wide deleter's operations; while it is not running batches are freed at once.
void EndDeleteBatch(DeleteBatch& batch);
void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count);
void WaitForBatchDeleteToFinish();
