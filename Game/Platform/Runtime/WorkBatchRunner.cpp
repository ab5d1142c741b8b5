/*
 * Runs a batch of work items on threads, a limited number at a time, and reports back on the main
 * thread. StartBatch makes a pool with one slot per item and starts a runner thread, which hands
 * out slots in index order and waits on the pool's lock for free seats. Meanwhile a coroutine
 * polls the slots' done flags, passes finished items to the per-item callback and, when all are
 * done, calls the completion. Coroutine mode runs the items one after another on the main thread
 * instead. Abort sets its flag first, then aborts running items and joins the runner thread.
 */
#include "Game/Platform/Runtime/WorkBatchRunner.h"

#include <algorithm>
#include <string>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace GamePlatform {

KV_REFLECT(WorkBatchRunner, "GamePlatform", "WorkBatchRunner", kPlatformAssembly)
{
    KV_M(Awake);
    KV_M(OnApplicationQuit);
    KV_M(OnDestroy);
    KV_M(PollBatch);
}

namespace {

void LogBatchLine(const std::string& text)
{
    KolviEngine::Debug::Log(sr::Autorelease(sr::String::FromUtf8(text)));
}

void LogBatchError(const std::string& text)
{
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text)));
}

// The failure's text and, for a script exception, its stack trace.
std::string BatchFailureText(const std::exception& failure)
{
    if (const auto* script = dynamic_cast<const sr::ManagedException*>(&failure))
        return script->Object()->MessageUtf8() + "\n" + script->Object()->StackTrace();
    return failure.what();
}

} // namespace

// --- WorkerThreadPool --------------------------------------------------------------------------

WorkerThreadPool::WorkerThreadPool(const WorkItems& items, bool catchExceptions, int32_t maximumRunning)
{
    m_Slots.reserve(items.size());
    for (const WorkItemPtr& item : items)
    {
        auto slot = std::make_unique<WorkSlot>();
        slot->catchExceptions = catchExceptions;
        slot->item = item;
        m_Slots.push_back(std::move(slot));
    }
    // Zero or less means one thread fewer than the processors, but at least one: 8 gives 7, 1
    // gives 1.
    m_MaximumRunning = maximumRunning > 0 ? maximumRunning
                                          : std::max(1, KolviEngine::SystemInfo::get_processorCount() - 1);
}

int32_t WorkerThreadPool::DoneCount() const
{
    return int32_t(std::count_if(m_Slots.begin(), m_Slots.end(), [](const auto& slot) { return slot->done.load(); }));
}

void WorkerThreadPool::Queue(const std::shared_ptr<WorkerThreadPool>& pool, int32_t index)
{
    // Set before the thread starts: set later, it could overwrite the false that Run writes at its
    // end.
    pool->Slot(index).running = true;
    auto thread = std::make_shared<ManagedThread>("WorkBatchItem", ThreadPriority::Normal);
    // The thread holds its own share of the pool, so the pool lives until Run returns even if the
    // runner has dropped it.
    thread->Start([pool, index] { pool->Run(index); });
}

void WorkerThreadPool::Run(int32_t index)
{
    // Queue has set the slot running before this thread started.
    WorkSlot& slot = Slot(index);
    try
    {
        // A null item has nothing to run but still finishes, so the batch completes.
        if (slot.item)
            slot.item->Execute();
    }
    catch (const std::exception& failure)
    {
        if (slot.catchExceptions)
        {
            const std::string line = BatchFailureText(failure) + kErrorSuffix;
            ThreadUtil::RunOnMainThreadAndWait([line] { LogBatchError(line); }, true, true);
        }
    }
    slot.running = false;
    // Marking the slot done under the lock keeps a waiter from testing its condition just before
    // the change and then sleeping through the notification.
    std::lock_guard lock(m_Lock);
    slot.done = true;
    m_Finished.notify_all();
}

// Looks at the first handedOut slots, since slots start in index order. WaitForFreeSeat calls it
// with m_Lock held.
int32_t WorkerThreadPool::UnfinishedCount(int32_t handedOut) const
{
    int32_t unfinished = 0;
    for (int32_t i = 0; i < handedOut; ++i)
        unfinished += !m_Slots[size_t(i)]->done;
    return unfinished;
}

bool WorkerThreadPool::WaitForFreeSeat(int32_t handedOut, int32_t seats)
{
    std::unique_lock lock(m_Lock);
    // With 3 seats, 5 items handed out and 2 done, 3 are unfinished and the wait goes on; one more
    // done leaves 2 and frees a seat. An interrupt ends the wait and makes the result false, even
    // with a seat free.
    m_Finished.wait(lock, [&] { return m_Interrupted || UnfinishedCount(handedOut) < seats; });
    return !m_Interrupted;
}

void WorkerThreadPool::Interrupt()
{
    std::lock_guard lock(m_Lock);
    m_Interrupted = true;
    m_Finished.notify_all();
}

void WorkerThreadPool::AbortRunning()
{
    std::lock_guard lock(m_Lock);
    // The item's Abort runs with m_Lock held, so it must not call back into a pool method that
    // locks.
    for (const auto& slot : m_Slots)
        if (slot->item && slot->running && !slot->done)
            slot->item->Abort();
}

// Empties the slots, so Complete may call it only after every slot is done; the items keep the
// order of the batch.
WorkItems WorkerThreadPool::TakeItems()
{
    std::lock_guard lock(m_Lock);
    WorkItems items;
    items.reserve(m_Slots.size());
    for (const auto& slot : m_Slots)
        items.push_back(std::move(slot->item));
    return items;
}

// --- WorkBatchRunner ---------------------------------------------------------------------------

WorkBatchRunner::~WorkBatchRunner()
{
    // OnDestroy has aborted a batch of a live runner; a runner freed without it only stops its
    // threads, since the engine object is gone.
    m_AbortRequested = true;
    StopWorkers();
}

void WorkBatchRunner::Awake()
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    MainThreadDispatcher::Shared().EnsureHost();
    RunGate::Shared().EnsureHost();
}

void WorkBatchRunner::OnApplicationQuit()
{
    AbortForShutdown("the application quits");
}

void WorkBatchRunner::OnDestroy()
{
    AbortForShutdown("destroyed");
}

// Quitting and destruction can both arrive; Abort clears m_Running, so the second finds nothing to
// do.
void WorkBatchRunner::AbortForShutdown(const char* reason)
{
    if (!m_Running)
        return;
    LogBatchLine(std::string("WorkBatchRunner: aborting the batch, the runner is ") + reason + ".");
    Abort();
}

void WorkBatchRunner::StartBatch(WorkItems items, CompletionCallback completion, ItemCallback perItem,
                                 int32_t maximumRunning, bool catchExceptions)
{
    // m_Busy covers more than m_Running: the runner thread clears m_Running once all items are
    // finished, while m_Busy stays set until Complete.
    if (m_Busy)
    {
        LogBatchError(kBusyText);
        return;
    }
    if (items.empty())
    {
        LogBatchError(kEmptyText);
        return;
    }
    m_AbortRequested = false;
    m_Busy = true;
    m_Running = true;
    m_Completion = std::move(completion);
    m_PerItem = std::move(perItem);
    if (CoroutineMode)
    {
        m_MainThreadItems = std::move(items);
        StartCoroutine(RunOnMainThread());
        return;
    }
    StartCoroutine(sr::Autorelease(sr::String::FromUtf8(kPollRoutineName)));
    m_Pool = std::make_shared<WorkerThreadPool>(items, catchExceptions, maximumRunning);
    m_RunnerThread = std::make_shared<ManagedThread>("WorkBatchRunner", ThreadPriority::Normal);
    m_RunnerThread->Start([this, pool = m_Pool] { RunBatch(pool); });
}

void WorkBatchRunner::RunBatch(const std::shared_ptr<WorkerThreadPool>& pool)
{
    const RunGate& gate = RunGate::Shared();
    gate.WaitUntilRunnable(false);
    const int32_t count = pool->Count();
    // std::clamp needs a count of at least 1, which StartBatch ensures by refusing an empty batch.
    // A maximum of 8 for 3 items gives 3.
    const int32_t first = std::clamp(pool->MaximumRunning(), 1, count);
    if (Verbose)
        LogBatchLine("WorkBatchRunner: starting " + std::to_string(first) + " of " + std::to_string(count) + " items");
    for (int32_t i = 0; i < first && !m_AbortRequested; ++i)
        WorkerThreadPool::Queue(pool, i);

    int32_t next = first;
    while (next < count && !m_AbortRequested)
    {
        gate.WaitUntilRunnable(false);
        if (!pool->WaitForFreeSeat(next, first))
            throw ThreadInterrupted();
        // Items asked to abort free their seats: an abort that came meanwhile starts nothing.
        if (m_AbortRequested)
            break;
        WorkerThreadPool::Queue(pool, next);
        ++next;
    }
    if (Verbose)
        LogBatchLine("WorkBatchRunner: every item has started");
    gate.WaitUntilRunnable(false);
    if (!pool->WaitAllFinished(next))
        throw ThreadInterrupted();
    if (Verbose)
        LogBatchLine("WorkBatchRunner: every item has finished");
    m_Running = false;
}

sr::Enumerator WorkBatchRunner::PollBatch()
{
    if (Verbose)
        LogBatchLine("WorkBatchRunner: polling on the main thread");
    for (;;)
    {
        if (m_AbortRequested)
            co_return;
        co_yield sr::New<KolviEngine::WaitForSeconds>(PollInterval);
        if (m_AbortRequested || !m_Pool)
            co_return;
        const int32_t done = m_Pool->DoneCount();
        if (done == m_Pool->Count())
            break;
        int32_t undelivered = 0;
        for (int32_t i = 0; i < m_Pool->Count(); ++i)
            undelivered += m_Pool->Slot(i).done && !m_Pool->Slot(i).delivered;
        if (Verbose)
            LogBatchLine("WorkBatchRunner: " + std::to_string(undelivered) + " new, " + std::to_string(done) +
                         " finished items");
        for (int32_t i = 0; i < m_Pool->Count() && undelivered > 0; ++i)
        {
            WorkSlot& slot = m_Pool->Slot(i);
            if (!slot.done || slot.delivered)
                continue;
            // A null item counts as finished and is marked delivered without a callback.
            if (slot.item && m_PerItem)
                m_PerItem(slot.item);
            slot.delivered = true;
        }
    }
    if (m_AbortRequested)
        co_return;
    if (Verbose)
        LogBatchLine("WorkBatchRunner: the batch is complete");
    Complete();
}

void WorkBatchRunner::Complete()
{
    // The items leave the pool before it is dropped; without a pool GetProgress then gives 1.
    const WorkItems items = m_Pool->TakeItems();
    m_Pool.reset();
    m_Busy = false;
    if (m_Completion)
        m_Completion(items);
}

sr::Enumerator WorkBatchRunner::RunOnMainThread()
{
    // Nothing runs before the end of the frame, so StartBatch returns first; the items then run in
    // order without a yield between them.
    co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    const WorkItems items = std::move(m_MainThreadItems);
    for (const WorkItemPtr& item : items)
    {
        if (item)
            item->Execute();
        if (m_PerItem)
            m_PerItem(item);
    }
    m_Running = false;
    m_Busy = false;
    if (m_Completion)
        m_Completion(items);
}

void WorkBatchRunner::Abort()
{
    if (!m_Running)
        return;
    // Set first, so that the runner thread starts nothing in the seats that aborted items free.
    m_AbortRequested = true;
    StopCoroutine(sr::Autorelease(sr::String::FromUtf8(kPollRoutineName)));
    if (m_Pool)
        m_Pool->AbortRunning();
    // StopWorkers runs as part of this argument, so the runner thread is joined before the line is
    // logged.
    LogBatchLine(StopWorkers() ? "WorkBatchRunner: interrupted the runner thread"
                               : "WorkBatchRunner: the runner thread had already ended");
    m_Running = false;
}

bool WorkBatchRunner::StopWorkers()
{
    if (m_Pool)
        m_Pool->Interrupt();
    if (!m_RunnerThread || m_RunnerThread->GetState() != ManagedThread::State::Running)
        return false;
    m_RunnerThread->Interrupt();
    // The runner thread uses this object, so it must end here; item threads hold only the pool and
    // are not joined.
    m_RunnerThread->Join();
    return true;
}

float WorkBatchRunner::GetProgress() const
{
    if (!m_Pool || m_Pool->Count() == 0)
        return 1.0f;
    // 3 done of 4 gives 0.75.
    return float(m_Pool->DoneCount()) / float(m_Pool->Count());
}

} // namespace GamePlatform
