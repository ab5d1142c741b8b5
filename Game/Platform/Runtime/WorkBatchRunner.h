#pragma once
// Runs a batch of independent work items off the main thread with a bounded number at once, and
// reports each finished item and then the whole batch on the main thread (a poll routine of the
// runner behaviour). In coroutine mode the batch runs on the main thread instead, one item after
// another at the end of a frame. A runner takes one batch at a time; an aborted one stays busy
// and refuses later batches.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Game/Platform/Threads/ManagedThread.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class IWorkItem
{
public:
    virtual ~IWorkItem() = default;
    // The work, on a pool thread (on the main thread in coroutine mode).
    virtual void Execute() = 0;
    // Asked to stop early, from the main thread while Execute may be running.
    virtual void Abort() = 0;
};

using WorkItemPtr = std::shared_ptr<IWorkItem>;
using WorkItems = std::vector<WorkItemPtr>;

// One item's progress. The flags are written by the item's thread and read by the runner thread
// and the poll routine.
struct WorkSlot
{
    bool catchExceptions = true;
    std::atomic<bool> running{false};
    std::atomic<bool> done{false};
    std::atomic<bool> delivered{false};
    WorkItemPtr item;
};

class WorkerThreadPool
{
public:
    static constexpr const char* kErrorSuffix = " (in a work item of a batch)";

    // One slot per item (a null item too). maximumRunning <= 0 means the processor count less
    // one, at least 1.
    WorkerThreadPool(const WorkItems& items, bool catchExceptions, int32_t maximumRunning);

    int32_t MaximumRunning() const { return m_MaximumRunning; }
    int32_t Count() const { return int32_t(m_Slots.size()); }
    WorkSlot& Slot(int32_t index) { return *m_Slots[size_t(index)]; }
    int32_t DoneCount() const;

    // Sets the slot running and starts it on a thread of its own; the thread keeps the pool.
    static void Queue(const std::shared_ptr<WorkerThreadPool>& pool, int32_t index);
    // Waits until fewer than `seats` of the first `handedOut` slots are unfinished (or all of
    // them have finished), or until Interrupt; false when interrupted. A finish is never missed,
    // however soon it comes after the slot was handed out.
    bool WaitForFreeSeat(int32_t handedOut, int32_t seats);
    bool WaitAllFinished(int32_t handedOut) { return WaitForFreeSeat(handedOut, 1); }
    void Interrupt();
    // Under the slot lock: Abort of every item that runs and is not done.
    void AbortRunning();
    // The items in slot order; drops every slot's item.
    WorkItems TakeItems();

private:
    void Run(int32_t index);
    int32_t UnfinishedCount(int32_t handedOut) const;

    std::vector<std::unique_ptr<WorkSlot>> m_Slots;
    int32_t m_MaximumRunning = 1;
    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    bool m_Interrupted = false;
};

class WorkBatchRunner : public KolviEngine::UserBehaviour
{
    KV_CLASS(WorkBatchRunner, KolviEngine::UserBehaviour)
public:
    using CompletionCallback = std::function<void(const WorkItems& items)>;
    using ItemCallback = std::function<void(const WorkItemPtr& item)>;

    static constexpr const char* kPollRoutineName = "PollBatch";
    static constexpr const char* kBusyText = "WorkBatchRunner: a batch is already running.";
    static constexpr const char* kEmptyText = "WorkBatchRunner: the batch has no work items.";

    ~WorkBatchRunner() override;

    void StartBatch(WorkItems items, CompletionCallback completion, ItemCallback perItem, int32_t maximumRunning = 0,
                    bool catchExceptions = true);
    void Abort();
    bool get_IsBusy() const { return m_Busy; }
    // Finished items over all items; 1 without a batch.
    float GetProgress() const;

    // Engine callbacks.
    void Awake();
    void OnApplicationQuit();
    void OnDestroy();

    // The poll routine (thread mode) and the main-thread routine (coroutine mode).
    sr::Enumerator PollBatch();
    sr::Enumerator RunOnMainThread();

    bool Verbose = false;
    bool CoroutineMode = false;
    float PollInterval = 0.001f;

private:
    void RunBatch(const std::shared_ptr<WorkerThreadPool>& pool);
    void Complete();
    void AbortForShutdown(const char* reason);
    // Wakes and joins the runner thread; false when it was not running.
    bool StopWorkers();

    std::atomic<bool> m_Running{false};
    bool m_Busy = false;
    std::atomic<bool> m_AbortRequested{false};
    std::shared_ptr<WorkerThreadPool> m_Pool;
    WorkItems m_MainThreadItems;
    std::shared_ptr<ManagedThread> m_RunnerThread;
    CompletionCallback m_Completion;
    ItemCallback m_PerItem;
};

} // namespace GamePlatform
