#include "Runtime/Core/Jobs/JobQueue.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <thread>

#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/IdleSpin.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"

// A job record; its link is the node's next word, so chains of jobs move through the ready stack
// and the groups' lists as they are. A record without a group is a waiter: its user data is the
// semaphore of a thread sleeping until a group completes.
struct Job : AtomicNode
{
    JobFunction function = nullptr;
    JobForEachFunction forEach = nullptr;
    void* userData = nullptr;
    // Bit 31 set: the job runs forEach over the indices its group hands out.
    uint32_t index = 0;
    JobGroup* group = nullptr;

    Job* GetNextJob() const { return static_cast<Job*>(GetNext()); }
};

struct JobGroup
{
    // {job list head, tag}; see JobQueue.h for what the tag says about the list.
    AtomicWord128 state = {nullptr, 0};
    // Jobs not yet finished, plus 1 for a combine function; bit 31 (held) says the scheduler or
    // the main-thread queue still refers to the group. The group is recycled by whoever leaves it
    // at 0.
    std::atomic<uint32_t> remaining{0};
    Job* lastJob = nullptr;
    // The jobs in the list (a parallel group's, not its indices).
    uint32_t jobCount = 0;
    JobFunction combine = nullptr;
    void* combineData = nullptr;
    // The group's node in the main-thread queue and the free stack; its first payload word is the
    // group.
    AtomicNode* node = nullptr;
    // Read by waiters that may find the record already reused, hence atomic.
    std::atomic<JobGroup*> dependency{nullptr};
    std::atomic<uint32_t> dependencyVersion{0};
    std::atomic<int32_t> kind{kJobStartByWorker};
    // A parallel group's indices: its jobs take chunks of indexChunk of them from nextIndex up
    // to indexCount.
    std::atomic<uint32_t> nextIndex{0};
    uint32_t indexCount = 0;
    uint32_t indexChunk = 1;
    // A shared group's takers (0 for other groups): each holds a unit of the remaining count.
    uint32_t shareCount = 0;
    // While open, the share count (high half) and the shares taken (low half) of the use opened
    // last, in one word: a taker that read the group before its record was reused gets a share of
    // the use the word holds, or none. Shares stay all taken between uses.
    std::atomic<uint64_t> shares{0};
    // The batch dispatcher's chain of groups created and not yet started.
    JobGroup* nextUnstarted = nullptr;
    JobQueue* queue = nullptr;
    // Every record the queue made, linked once when made, so that shutdown frees them wherever
    // they rest (a free stack or a thread's cache).
    JobGroup* nextRecord = nullptr;
    // The group's first job lives in the group: a single job costs no job record of its own.
    Job firstJob;
};

namespace
{
constexpr uint32_t kHeldFlag = 0x80000000u;
constexpr uint32_t kJobUnit = 1;
constexpr uint32_t kUnitMask = 0x7FFFFFFFu;
constexpr uint32_t kIndexedJob = 0x80000000u;
// With kIndexedJob: the job opens its group's shared entry.
constexpr uint32_t kSharedEntryJob = 0x40000000u;
constexpr int kGroupPayload = 0;
constexpr int kMainThreadJobsPayload = 1;
// A pending-queue ticket names the group and the tag of the use it was queued for.
constexpr int kTicketTagPayload = 1;
// The idle spins are measured in time (IdleSpin), not rounds.
// A waiting main thread spins this long before it sleeps: most groups finish within it, and a
// sleeper's wake-up costs the finishing worker a system call and the waiter its latency.
constexpr int64_t kWaitSpinNanoseconds = 50000;
// An idle worker pauses this long after it last had work, counted among the awake workers (so new
// work wakes nobody), and then sleeps on the semaphore: a thread scheduling group after group, or
// the groups of one frame's burst, keep the workers awake and pay no wake-up per schedule (a
// system call, which under a hypervisor costs the waker about 12 us a sleeper and the woken worker
// often tens of them before it runs), while between the bursts of frames the workers leave the
// processors to the threads that have work.
constexpr int64_t kWorkerSpinNanoseconds = 50000;
// A pausing worker that IdleSpin finds preempted stops pausing and goes on to yield: the thread
// that took its processor is often the one about to schedule work or to finish the group it waits
// for.
// Every so many rounds (some microseconds) a pausing worker offers its processor once: on a quiet
// machine the yield returns at once, on a busy one another thread runs meanwhile, the clock jumps
// and the pause ends, so the pausing does not keep threads with work off the processors.
constexpr int kPauseYieldRounds = 256;
// After its pause a worker yields the processor a few rounds before it sleeps, no longer counted
// as awake: a yielding worker may lose its processor for a whole time slice, so new work wakes
// sleepers as if it were asleep (it still takes what it finds). The yielding rounds are few, so
// a worker does not stay runnable through a frame.
constexpr int kWorkerYieldRounds = 64;
// A spinning worker looks at the pending groups only every few rounds, and less often the longer
// it has found nothing: a thread that schedules a group and waits for it at once then usually
// starts it itself, and its queue's words stay in its own cache instead of being read by every
// spinner, while a group nobody waits for still starts within 128 rounds.
constexpr int kPendingPollRounds = 16;
constexpr unsigned kLongestPendingPoll = 128;

bool ShouldPollPending(int idleRounds)
{
    if (idleRounds < kPendingPollRounds)
        return idleRounds == 0;
    return idleRounds % int(std::min(std::bit_floor(unsigned(idleRounds)), kLongestPendingPoll)) == 0;
}

JobQueue* g_JobQueue = nullptr;

AtomicWord128 LoadState(JobGroup* group)
{
    return AtomicLoadAcquire128(&group->state);
}

uint32_t Tag32(const AtomicWord128& state)
{
    return uint32_t(state.tag);
}

bool IsDone(uint32_t tag, uint32_t version)
{
    return tag != version - 2 && tag != version - 1;
}

bool IsGroupDone(JobGroup* group, uint32_t version)
{
    return IsDone(Tag32(LoadState(group)), version);
}

Job* HeadOf(const AtomicWord128& state)
{
    return static_cast<Job*>(static_cast<AtomicNode*>(state.pointer));
}

bool SwapState(JobGroup* group, AtomicWord128& expected, Job* head, uint64_t tag)
{
    return AtomicCompareExchange128(&group->state, expected, AtomicWord128{static_cast<AtomicNode*>(head), tag});
}

bool IsWaitingToStart(const AtomicWord128& state, uint32_t pendingTag)
{
    return HeadOf(state) && Tag32(state) == pendingTag;
}

bool HasUnfinishedDependency(JobGroup* group)
{
    JobGroup* dependency = group->dependency.load(std::memory_order_relaxed);
    return dependency && !IsGroupDone(dependency, group->dependencyVersion.load(std::memory_order_relaxed));
}

// The threads' numbers for the queues' per-thread record caches: a thread takes the lowest free
// one when it first needs it and gives it back when it ends, so numbers stay few while threads
// come and go. A thread finding none free goes without a cache.
std::atomic<uint64_t> g_CacheSlotsInUse{0};
constexpr int kNoCacheSlot = -1;
constexpr int kCacheSlotUnassigned = -2;
thread_local int t_CacheSlot = kCacheSlotUnassigned;

struct CacheSlotRelease
{
    ~CacheSlotRelease()
    {
        if (t_CacheSlot >= 0)
            g_CacheSlotsInUse.fetch_and(~(uint64_t(1) << t_CacheSlot), std::memory_order_release);
        t_CacheSlot = kNoCacheSlot;
    }
};

int AssignCacheSlot()
{
    static thread_local CacheSlotRelease release;
    (void)release;
    uint64_t used = g_CacheSlotsInUse.load(std::memory_order_relaxed);
    for (;;)
    {
        if (used == ~uint64_t(0))
            return t_CacheSlot = kNoCacheSlot;
        const int slot = std::countr_one(used);
        // Acquire: the slot's last thread left its caches before it gave the number back.
        if (g_CacheSlotsInUse.compare_exchange_weak(used, used | (uint64_t(1) << slot), std::memory_order_acquire,
                                                    std::memory_order_relaxed))
            return t_CacheSlot = slot;
    }
}

int CurrentCacheSlot()
{
    const int slot = t_CacheSlot;
    return slot != kCacheSlotUnassigned ? slot : AssignCacheSlot();
}

Semaphore& ThreadWaiterSemaphore()
{
    static thread_local Semaphore semaphore;
    return semaphore;
}

int32_t KindOf(int32_t flags)
{
    flags &= ~kJobSharedEntry;
    return flags == kJobStartImmediately || flags == kJobMainThreadOnly ? flags : kJobStartByWorker;
}

// Takes units off the remaining count; what is left. When every unit left is the caller's (the
// hold alone, or a group's only job) nobody else can change the count, so a plain store spares the
// read-modify-write.
uint32_t TakeUnits(JobGroup& group, uint32_t units)
{
    if (group.remaining.load(std::memory_order_acquire) == units)
    {
        group.remaining.store(0, std::memory_order_relaxed);
        return 0;
    }
    return group.remaining.fetch_sub(units, std::memory_order_acq_rel) - units;
}

// A parallel group's chunk: each taker (a job) gets about kChunksPerTaker chunks, so the takers
// finish within a chunk of each other while few takes touch the shared counter.
constexpr uint32_t kChunksPerTaker = 4;

uint32_t ParallelChunk(uint32_t count, uint32_t takers)
{
    return std::max(1u, count / (takers * kChunksPerTaker));
}

// Each take is one atomic add of a whole chunk: no retries, however many threads take at once.
// Every taker overshoots the count once at most, so the counter cannot wrap. Whether it found a
// chunk to run.
bool RunParallelChunk(JobGroup& group, JobForEachFunction function, void* userData)
{
    const uint32_t count = group.indexCount;
    const uint32_t start = group.nextIndex.fetch_add(group.indexChunk, std::memory_order_relaxed);
    if (start >= count)
        return false;
    const uint32_t end = std::min(count, start + group.indexChunk);
    for (uint32_t index = start; index < end; ++index)
        function(userData, index);
    return true;
}

void RunParallelIndices(JobGroup& group, JobForEachFunction function, void* userData)
{
    while (RunParallelChunk(group, function, userData))
    {
    }
}
} // namespace

// ---- counting semaphore: negative counts are sleepers ----

int32_t JobQueue::CountingSemaphore::Signal(int32_t count)
{
    if (count <= 0)
        return 0;
    int32_t old = __atomic_load_n(&m_Count, __ATOMIC_RELAXED);
    int32_t next;
    do
    {
        next = std::min(old + count, m_Maximum);
        if (next <= old)
            return 0;
    } while (!__atomic_compare_exchange_n(&m_Count, &old, next, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
    // Every sleeper the count takes off is woken, all in one signal.
    if (old < 0)
        m_Semaphore.Signal(uint32_t(std::min(next, 0) - old));
    return next - old;
}

uint32_t JobQueue::CountingSemaphore::GetSleeperCount() const
{
    return uint32_t(std::max(0, -__atomic_load_n(&m_Count, __ATOMIC_ACQUIRE)));
}

void JobQueue::CountingSemaphore::Wait()
{
    if (__atomic_fetch_sub(&m_Count, 1, __ATOMIC_ACQ_REL) <= 0)
        m_Semaphore.WaitForSignal();
}

// ---- queue life ----

JobQueue::JobQueue(uint32_t workerCount, const char* queueName, const char* workerThreadName)
    : m_Semaphore(int32_t(std::min(workerCount, kMaxJobWorkers))), m_WorkerCount(std::min(workerCount, kMaxJobWorkers)),
      m_Name(queueName),
      m_WorkerThreadName(workerThreadName)
{
    // Every worker object exists before the first one runs: the workers read the worker count.
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = KV_NEW(Thread, kMemThread);
        if (!worker || !m_Workers.push_back(worker))
        {
            KV_DELETE(worker, kMemThread);
            break;
        }
        worker->SetName(workerThreadName);
    }
    m_WorkerCount = uint32_t(m_Workers.size());
    for (Thread* worker : m_Workers)
    {
        if (!worker->Run(&WorkerLoop, this))
        {
            // The workers read their count, so it cannot shrink under the ones running: they are
            // stopped, and the queue runs its jobs on the threads that wait for them.
            StopWorkers();
            __atomic_store_n(&m_Quit, false, __ATOMIC_RELEASE);
            break;
        }
    }
}

JobQueue::~JobQueue()
{
    Shutdown();
}

void JobQueue::Shutdown()
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    StopWorkers();

    // Nothing scheduled is dropped: what is left runs here, so every record is free afterwards.
    while (ExecuteOneMainThreadGroup() || ExecuteOneJobQueueItem())
    {
    }
    m_FreeGroups.PopAll();
    while (AtomicNode* ticket = m_FreeTickets.Pop())
        FreeAtomicNode(ticket, kMemThread);
    for (ThreadGroupCache& cache : m_GroupCaches)
    {
        cache.node.store(nullptr, std::memory_order_relaxed);
        if (AtomicNode* ticket = cache.ticket.exchange(nullptr, std::memory_order_relaxed))
            FreeAtomicNode(ticket, kMemThread);
    }
    for (JobGroup* group = m_AllGroups.exchange(nullptr, std::memory_order_acquire); group;)
    {
        JobGroup* next = group->nextRecord;
        FreeAtomicNode(group->node, kMemThread);
        KV_DELETE(group, kMemThread);
        __atomic_sub_fetch(&m_GroupRecords, 1, __ATOMIC_RELAXED);
        group = next;
    }
    while (AtomicNode* job = m_FreeJobs.Pop())
        KV_DELETE(static_cast<Job*>(job), kMemThread);
}

void JobQueue::StopWorkers()
{
    __atomic_store_n(&m_Quit, true, __ATOMIC_RELEASE);
    WakeWorkers(m_WorkerCount);
    for (Thread* worker : m_Workers)
    {
        worker->WaitForExit();
        KV_DELETE(worker, kMemThread);
    }
    m_Workers.clear();
    m_WorkerCount = 0;
}

void JobQueue::SetWorkerPriority(int32_t priority)
{
    for (Thread* worker : m_Workers)
        worker->SetPriority(priority);
}

// A worker without work spins for a while before it sleeps, counted among the awake workers while
// it pauses, not while it yields.
// New work wakes as many sleepers as it has jobs beyond the workers already awake, at once (a
// chain of wake-ups, each woken worker waking the next, cost a wake-up's latency per worker), and
// a stream of small schedules that the spinning workers keep up with wakes nobody.
void* JobQueue::WorkerLoop(void* data)
{
    JobQueue& queue = *static_cast<JobQueue*>(data);
    bool spinning = false;
    // Rounds since the worker last had work (for the pending queue's polling; a ticket of a group
    // claimed elsewhere sets them to the longest poll), and since its pause ended; the pause
    // starts on the first round without work.
    int idleRounds = 0;
    int yieldRounds = -1;
    IdleSpin pause(kWorkerSpinNanoseconds);
    while (!__atomic_load_n(&queue.m_Quit, __ATOMIC_ACQUIRE))
    {
        Job* job = static_cast<Job*>(queue.m_ReadyJobs.Pop());
        JobGroup* shared = job ? nullptr : queue.ClaimOpenShare();
        if (!job && !shared && ShouldPollPending(idleRounds))
        {
            if (AtomicNode* pending = queue.m_PendingGroups.Dequeue())
            {
                yieldRounds = -1;
                job = queue.StartPendingGroup(pending);
                if (!job)
                {
                    // A ticket of a group someone else has claimed meanwhile is only recycled; the
                    // worker looks again at once, so such tickets never pile up. Groups keep
                    // coming, so it stays awake (its pause starts again), but their waiters run
                    // them: it goes on looking only every kLongestPendingPoll rounds, as each look
                    // takes a waiter's ticket and the queue's words out of the waiter's cache.
                    idleRounds = int(kLongestPendingPoll);
                    pause.Start();
                    continue;
                }
            }
        }
        if (job || shared)
        {
            idleRounds = 0;
            yieldRounds = -1;
            if (spinning)
            {
                spinning = false;
                queue.StopSpinning();
            }
            if (job)
                queue.ExecuteJob(job);
            else
                queue.RunShares(*shared, 1);
            continue;
        }
        if (idleRounds++ == 0)
            pause.Start();
        if (yieldRounds < 0)
        {
            if (pause.GoesOn())
            {
                if (!spinning)
                {
                    spinning = true;
                    __atomic_add_fetch(&queue.m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
                }
                if (idleRounds % kPauseYieldRounds == 0)
                    std::this_thread::yield();
                else
                    SpinPause();
                continue;
            }
            yieldRounds = 0;
        }
        // Work queued while this worker counted as awake woke nobody, so it stays awake while
        // there is any. It looks after leaving the awake ones: work queued later is either seen
        // by it or wakes a sleeper (or leaves a wake-up this worker takes when it would sleep).
        if (spinning)
        {
            spinning = false;
            __atomic_sub_fetch(&queue.m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
            if (queue.HasWork())
            {
                spinning = true;
                __atomic_add_fetch(&queue.m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
                idleRounds = 0;
                yieldRounds = -1;
                continue;
            }
        }
        if (yieldRounds++ < kWorkerYieldRounds)
        {
            std::this_thread::yield();
            continue;
        }
        idleRounds = 0;
        yieldRounds = -1;
        // A last look before it sleeps: with work seen it counts as awake again, so that finding
        // the work passes a wake-up on to a sleeper when more is left; woken, it was counted by its
        // waker.
        spinning = true;
        if (queue.HasWork())
            __atomic_add_fetch(&queue.m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
        else
            queue.m_Semaphore.Wait();
    }
    if (spinning)
        __atomic_sub_fetch(&queue.m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
    return nullptr;
}

bool JobQueue::HasWork() const
{
    return !m_ReadyJobs.IsEmpty() || HasOpenShares() || !m_PendingGroups.IsEmpty();
}

void JobQueue::WakeWorkers(uint32_t jobs)
{
    // A worker leaving the awake ones looks for work after its decrement, so one of the two always
    // sees the other, provided the work is visible before the count is read. A queued group is
    // published by a plain store of the queue's link, which a processor may keep buffered past a
    // plain load: the count is read with a read-modify-write, a full barrier.
    const int32_t wanted = int32_t(std::min(jobs, m_WorkerCount));
    int32_t awake = __atomic_fetch_add(&m_SpinningWorkers, 0, __ATOMIC_SEQ_CST);
    int32_t waking;
    do
    {
        waking = wanted - awake;
        if (waking <= 0)
            return;
    } while (!__atomic_compare_exchange_n(&m_SpinningWorkers, &awake, awake + waking, true, __ATOMIC_SEQ_CST,
                                          __ATOMIC_SEQ_CST));
    // Counted before the signal, so that the woken worker's own decrement cannot come first; the
    // semaphore takes no more than the worker count, and what it refused is not awake.
    const int32_t signalled = m_Semaphore.Signal(waking);
    if (signalled < waking)
        __atomic_sub_fetch(&m_SpinningWorkers, waking - signalled, __ATOMIC_SEQ_CST);
}

void JobQueue::StopSpinning()
{
    if (__atomic_sub_fetch(&m_SpinningWorkers, 1, __ATOMIC_SEQ_CST) == 0 && HasWork())
        WakeWorkers(1);
}

// ---- records ----

Job* JobQueue::AllocateJob(JobGroup* group)
{
    Job* job = static_cast<Job*>(m_FreeJobs.Pop());
    if (!job)
        job = KV_NEW(Job, kMemThread);
    if (job)
        job->group = group;
    return job;
}

void JobQueue::RecycleJob(Job* job)
{
    if (!job->group || job != &job->group->firstJob)
        m_FreeJobs.Push(job);
}

// Only the cache's own thread touches it, so plain loads and stores do.
AtomicNode* JobQueue::TakeCachedNode(CachedNode field, AtomicStack& freeStack)
{
    static_assert(kCachedThreads == 64, "one bit of g_CacheSlotsInUse per cache");
    const int slot = CurrentCacheSlot();
    if (slot != kNoCacheSlot)
    {
        std::atomic<AtomicNode*>& cached = m_GroupCaches[slot].*field;
        if (AtomicNode* node = cached.load(std::memory_order_relaxed))
        {
            cached.store(nullptr, std::memory_order_relaxed);
            return node;
        }
    }
    return freeStack.Pop();
}

void JobQueue::RecycleCachedNode(CachedNode field, AtomicStack& freeStack, AtomicNode* node)
{
    const int slot = CurrentCacheSlot();
    if (slot != kNoCacheSlot)
    {
        std::atomic<AtomicNode*>& cached = m_GroupCaches[slot].*field;
        if (!cached.load(std::memory_order_relaxed))
        {
            cached.store(node, std::memory_order_relaxed);
            return;
        }
    }
    freeStack.Push(node);
}

AtomicNode* JobQueue::TakeFreeGroupNode()
{
    return TakeCachedNode(&ThreadGroupCache::node, m_FreeGroups);
}

void JobQueue::RecycleGroupNode(AtomicNode* node)
{
    RecycleCachedNode(&ThreadGroupCache::node, m_FreeGroups, node);
}

AtomicNode* JobQueue::TakeTicket()
{
    AtomicNode* ticket = TakeCachedNode(&ThreadGroupCache::ticket, m_FreeTickets);
    return ticket ? ticket : AllocateAtomicNode(kMemThread);
}

void JobQueue::RecycleTicket(AtomicNode* ticket)
{
    RecycleCachedNode(&ThreadGroupCache::ticket, m_FreeTickets, ticket);
}

JobGroup* JobQueue::CreateGroup(int32_t count, const JobSource& source, JobFunction combine, JobFence dependency)
{
    AtomicNode* node = TakeFreeGroupNode();
    JobGroup* group = node ? static_cast<JobGroup*>(node->GetData(kGroupPayload)) : nullptr;
    if (!node)
    {
        node = AllocateAtomicNode(kMemThread);
        group = node ? KV_NEW(JobGroup, kMemThread) : nullptr;
        if (!group)
        {
            if (node)
                FreeAtomicNode(node, kMemThread);
            return nullptr;
        }
        node->SetData(kGroupPayload, group);
        group->queue = this;
        group->nextRecord = m_AllGroups.load(std::memory_order_relaxed);
        while (!m_AllGroups.compare_exchange_weak(group->nextRecord, group, std::memory_order_release,
                                                  std::memory_order_relaxed))
        {
        }
        __atomic_add_fetch(&m_GroupRecords, 1, __ATOMIC_RELAXED);
    }
    node->SetNext(nullptr);
    group->node = node;

    // A parallel group needs no more takers than threads can take its indices at once: the workers
    // and one waiter. A shared group's takers are its shares, behind one job that opens them.
    const int32_t takers = source.list ? count : std::min(count, int32_t(m_WorkerCount) + 1);
    const int32_t jobCount = source.shared ? 1 : takers;
    Job* first = nullptr;
    Job* last = nullptr;
    for (int32_t i = jobCount - 1; i >= 0; --i)
    {
        Job* job = i == 0 ? &group->firstJob : AllocateJob(group);
        if (!job)
        {
            for (Job* made = first; made;)
            {
                Job* next = made->GetNextJob();
                RecycleJob(made);
                made = next;
            }
            RecycleGroupNode(node);
            return nullptr;
        }
        job->group = group;
        if (source.list)
        {
            job->function = source.list[i].function;
            job->userData = source.list[i].userData;
            job->index = 0;
        }
        else
        {
            job->forEach = source.forEach;
            job->userData = source.userData;
            job->index = source.shared ? kIndexedJob | kSharedEntryJob : kIndexedJob;
        }
        job->SetNext(first);
        first = job;
        if (!last)
            last = job;
    }
    group->lastJob = last;
    group->jobCount = uint32_t(jobCount);
    group->combine = combine;
    group->combineData = source.userData;
    group->nextIndex.store(0, std::memory_order_relaxed);
    group->indexCount = source.list ? 0 : uint32_t(count);
    group->indexChunk = ParallelChunk(group->indexCount, uint32_t(takers));
    group->shareCount = source.shared ? uint32_t(takers) : 0;
    group->remaining.store(uint32_t(takers) + (combine ? 1 : 0) + kHeldFlag, std::memory_order_relaxed);
    group->dependency.store(dependency.group, std::memory_order_relaxed);
    group->dependencyVersion.store(dependency.version, std::memory_order_relaxed);
    // The tag is kept from the record's last use: it only grows. A free record's state is {null,
    // done tag}, which no one swaps (every swap expects a tag of a pending or running use, and
    // the holders of old fences see done), so storing the list head alone is enough.
    __atomic_store_n(&group->state.pointer, static_cast<AtomicNode*>(first), __ATOMIC_RELEASE);
    return group;
}

JobGroup* JobQueue::CreateGroupOrRunInline(int32_t count, const JobSource& source, JobFunction combine,
                                           JobFence dependency)
{
    if (JobGroup* group = CreateGroup(count, source, combine, dependency))
        return group;
    // Out of records (the memory manager has reported it): run the jobs here rather than lose them.
    SyncFence(dependency);
    for (int32_t i = 0; i < count; ++i)
    {
        if (source.list)
            source.list[i].function(source.list[i].userData);
        else
            source.forEach(source.userData, unsigned(i));
    }
    if (combine)
        combine(source.userData);
    return nullptr;
}

JobFence JobQueue::GetFence(JobGroup* group) const
{
    return {group, Tag32(LoadState(group)) + 2};
}

void JobQueue::ChainUnstarted(JobGroup* previous, JobGroup* group)
{
    group->nextUnstarted = nullptr;
    if (previous)
        previous->nextUnstarted = group;
}

JobGroup* JobQueue::NextUnstarted(JobGroup* group)
{
    return group->nextUnstarted;
}

// ---- scheduling ----

void JobQueue::ScheduleJobs(JobFence& slot, int32_t count, const JobSource& source, JobFunction combine,
                            JobFence dependency, int32_t flags)
{
    SyncFence(slot);
    if (count <= 0)
        return;
    if (JobGroup* group = CreateGroupOrRunInline(count, source, combine, dependency))
        slot = ScheduleGroup(group, flags);
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int32_t flags)
{
    const JobFence fence = GetFence(group);
    int32_t kind = KindOf(flags);
    // Without a ticket (out of memory, reported) the group starts at once instead.
    AtomicNode* ticket = kind == kJobStartByWorker ? TakeTicket() : nullptr;
    if (kind == kJobStartByWorker && !ticket)
        kind = kJobStartImmediately;
    group->kind.store(kind, std::memory_order_relaxed);

    if (ticket)
    {
        if (m_WorkerCount == 0)
            ReclaimClaimedPendingNodes();
        // The queue holds a ticket for this use of the record, not the record: a group its waiter
        // ran is recycled when it completes, however long its ticket stays queued (a thread
        // preempted while queueing hides every entry queued behind it for that while).
        ticket->SetData(kGroupPayload, group);
        ticket->SetData(kTicketTagPayload, reinterpret_cast<void*>(uintptr_t(fence.version - 2)));
        m_PendingGroups.Enqueue(ticket);
        // Read while held: once the hold is cleared the group may complete and be reused. Jobs
        // behind an unfinished dependency need only the worker that queues them there.
        const uint32_t startable =
            HasUnfinishedDependency(group) ? 1 : std::max(group->jobCount, group->shareCount);
        ClearHeldFlag(group);
        WakeWorkers(startable);
        return fence;
    }
    // Claimed at once. A group claimed meanwhile (a dependant or a waiter started it early) is
    // already under way.
    AtomicWord128 state = LoadState(group);
    Job* first = nullptr;
    while (IsWaitingToStart(state, fence.version - 2))
    {
        if (SwapState(group, state, nullptr, state.tag + 1))
        {
            first = HeadOf(state);
            break;
        }
    }
    if (kind == kJobMainThreadOnly)
    {
        // The jobs travel in the node; the group's list is free for dependants and waiters.
        group->node->SetData(kMainThreadJobsPayload, first);
        m_MainThreadGroups.Enqueue(group->node);
        return fence;
    }
    // A shared group free to start opens its entry here: one publication and one wake-up for
    // all its takers. Its opening job then never runs.
    const bool opened = first && group->shareCount > 0 && !HasUnfinishedDependency(group) && OpenShares(*group, 0);
    if (first && !opened)
        ReleaseChain(first, group->lastJob, group->jobCount, group->dependency.load(std::memory_order_relaxed),
                     group->dependencyVersion.load(std::memory_order_relaxed));
    ClearHeldFlag(group);
    return fence;
}

Job* JobQueue::Claim(JobGroup* group, uint32_t pendingTag)
{
    AtomicWord128 state = LoadState(group);
    while (IsWaitingToStart(state, pendingTag))
    {
        if (!SwapState(group, state, nullptr, state.tag + 1))
            continue;
        Job* first = HeadOf(state);
        // A dependency found done stays done, so the jobs may start here and now.
        if (HasUnfinishedDependency(group))
        {
            ReleaseChain(first, group->lastJob, group->jobCount, group->dependency.load(std::memory_order_relaxed),
                         group->dependencyVersion.load(std::memory_order_relaxed));
            return nullptr;
        }
        if (Job* rest = first->GetNextJob())
            PushReady(rest, group->lastJob, group->jobCount - 1);
        return first;
    }
    return nullptr;
}

// Walks the dependency chain: behind a running dependency the jobs wait in its list until it
// completes; a dependency not yet started is claimed with the jobs as its list, and the walk goes
// on with its own jobs and dependency; what reaches a done dependency (or none) becomes ready.
void JobQueue::ReleaseChain(Job* first, Job* last, uint32_t count, JobGroup* dependency, uint32_t version)
{
    while (dependency)
    {
        AtomicWord128 state = LoadState(dependency);
        const uint32_t tag = Tag32(state);
        if (tag == version - 1)
        {
            last->SetNext(HeadOf(state));
            if (SwapState(dependency, state, first, state.tag))
                return;
            continue;
        }
        if (tag != version - 2)
            break;
        Job* dependencyJobs = HeadOf(state);
        last->SetNext(nullptr);
        if (!SwapState(dependency, state, first, state.tag + 1))
            continue;
        NoteClaimedWhileQueued();
        first = dependencyJobs;
        last = dependency->lastJob;
        count = dependency->jobCount;
        version = dependency->dependencyVersion.load(std::memory_order_relaxed);
        dependency = dependency->dependency.load(std::memory_order_relaxed);
    }
    PushReady(first, last, count);
}

void JobQueue::PushReady(Job* first, Job* last, uint32_t count)
{
    m_ReadyJobs.PushAll(first, last);
    WakeWorkers(count);
}

// ---- running ----

bool JobQueue::ExecuteOneReadyWork()
{
    if (Job* job = static_cast<Job*>(m_ReadyJobs.Pop()))
    {
        ExecuteJob(job);
        return true;
    }
    JobGroup* group = ClaimOpenShare();
    if (!group)
        return false;
    RunShares(*group, 1);
    return true;
}

bool JobQueue::OpenShares(JobGroup& group, uint32_t openerShares)
{
    if (group.shareCount <= openerShares)
        return false;
    for (std::atomic<JobGroup*>& slot : m_SharedGroups)
    {
        JobGroup* empty = nullptr;
        // Looked at first: an opener retrying between its chunks does not take full slots' line.
        // Released: a taker that finds the group in the slot reads a made record.
        if (slot.load(std::memory_order_relaxed) ||
            !slot.compare_exchange_strong(empty, &group, std::memory_order_release, std::memory_order_relaxed))
            continue;
        // The slot before the count: whoever takes the last share then finds the group in it.
        // Released, so a taker's add sees the group as it was made. Until the store the slot shows
        // work no one can take yet: spinning workers start their pause again until it comes.
        group.shares.store(uint64_t(group.shareCount) << 32 | openerShares, std::memory_order_release);
        WakeWorkers(group.shareCount - openerShares);
        return true;
    }
    return false;
}

uint32_t JobQueue::ClaimShares(JobGroup& group, uint32_t wanted)
{
    // Looked at first: a thread finding none left does not take the word's line from the takers.
    uint64_t word = group.shares.load(std::memory_order_relaxed);
    if (uint32_t(word) >= uint32_t(word >> 32))
        return 0;
    // One add, no retries; a taker overshoots once at most, so the taken half cannot wrap.
    word = group.shares.fetch_add(wanted, std::memory_order_acquire);
    const uint32_t count = uint32_t(word >> 32);
    const uint32_t taken = uint32_t(word);
    if (taken >= count)
        return 0;
    const uint32_t claimed = std::min(wanted, count - taken);
    // Its unit is still held, so the group cannot have been reused: it is in its slot.
    if (taken + claimed == count)
        CloseShares(group);
    return claimed;
}

void JobQueue::CloseShares(JobGroup& group)
{
    for (std::atomic<JobGroup*>& slot : m_SharedGroups)
    {
        JobGroup* open = &group;
        if (slot.compare_exchange_strong(open, nullptr, std::memory_order_relaxed))
            return;
    }
}

JobGroup* JobQueue::ClaimOpenShare()
{
    for (std::atomic<JobGroup*>& slot : m_SharedGroups)
    {
        JobGroup* group = slot.load(std::memory_order_acquire);
        if (group && ClaimShares(*group, 1) > 0)
            return group;
    }
    return nullptr;
}

void JobQueue::RunShares(JobGroup& group, uint32_t claimed)
{
    // An opener that found every slot in use holds every share: it offers the others again after
    // each chunk, so the workers join once a slot is free. Once open, the units of the shares it
    // offered are the takers' (or taken back below).
    while (RunParallelChunk(group, group.firstJob.forEach, group.firstJob.userData))
    {
        if (claimed == group.shareCount && group.nextIndex.load(std::memory_order_relaxed) < group.indexCount &&
            OpenShares(group, 1))
            claimed = 1;
    }
    // Every index is handed out: what a later taker would find is nothing, so the shares left are
    // taken here, which closes the entry at once.
    claimed += ClaimShares(group, group.shareCount);
    FinishUnits(group, claimed);
}

bool JobQueue::HasOpenShares() const
{
    for (const std::atomic<JobGroup*>& slot : m_SharedGroups)
        if (slot.load(std::memory_order_relaxed))
            return true;
    return false;
}

bool JobQueue::StartOnePendingGroup()
{
    AtomicNode* node = m_PendingGroups.Dequeue();
    if (!node)
        return false;
    if (Job* first = StartPendingGroup(node))
        ExecuteJob(first);
    return true;
}

JobQueue::Ticket JobQueue::ReadTicket(AtomicNode* node)
{
    return {static_cast<JobGroup*>(node->GetData(kGroupPayload)),
            uint32_t(reinterpret_cast<uintptr_t>(node->GetData(kTicketTagPayload)))};
}

Job* JobQueue::StartPendingGroup(AtomicNode* node)
{
    // The dequeued node is the queue's old dummy carrying the ticket; it is free at once. The
    // record may have been reused meanwhile: its tag then differs from the ticket's, and records
    // live as long as the queue, so reading it is safe.
    const Ticket ticket = ReadTicket(node);
    RecycleTicket(node);
    return Claim(ticket.group, ticket.pendingTag);
}

void JobQueue::NoteClaimedWhileQueued()
{
    if (m_WorkerCount == 0)
        __atomic_store_n(&m_ClaimedNodesQueued, true, __ATOMIC_RELAXED);
}

void JobQueue::ReclaimClaimedPendingNodes()
{
    if (!__atomic_exchange_n(&m_ClaimedNodesQueued, false, __ATOMIC_RELAXED))
        return;
    while (TakeClaimedFrontNode())
    {
    }
}

bool JobQueue::TakeClaimedFrontNode()
{
    AtomicNode* node = m_PendingGroups.Dequeue();
    if (!node)
        return false;
    const Ticket ticket = ReadTicket(node);
    if (IsWaitingToStart(LoadState(ticket.group), ticket.pendingTag))
    {
        // Not started yet: it moves to the back (its place in the queue is no promise), and
        // claimed tickets behind it are taken later. A worker may have looked while the queue
        // seemed empty and gone to sleep, so the group wakes one as when it was first queued.
        m_PendingGroups.Enqueue(node);
        NoteClaimedWhileQueued();
        WakeWorkers(1);
        return false;
    }
    RecycleTicket(node);
    return true;
}

bool JobQueue::ExecuteOneMainThreadGroup()
{
    AtomicNode* node = m_MainThreadGroups.Dequeue();
    if (!node)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->GetData(kGroupPayload));
    Job* job = static_cast<Job*>(static_cast<AtomicNode*>(node->GetData(kMainThreadJobsPayload)));
    group->node = node;
    if (job && HasUnfinishedDependency(group))
        WaitForGroup(group->dependency.load(std::memory_order_relaxed),
                     group->dependencyVersion.load(std::memory_order_relaxed));
    // The jobs still hold the group, so clearing the hold cannot recycle it under them.
    ClearHeldFlag(group);
    while (job)
    {
        Job* next = job->GetNextJob();
        ExecuteJob(job);
        job = next;
    }
    return true;
}

void JobQueue::ExecuteJob(Job* job)
{
    JobGroup* group = job->group;
    if (job->index & kIndexedJob)
    {
        if (job->index & kSharedEntryJob)
        {
            // The opening job lives in its group. With no slot free this thread keeps every share
            // until one frees.
            RunShares(*group, OpenShares(*group, 1) ? 1 : group->shareCount);
            return;
        }
        RunParallelIndices(*group, job->forEach, job->userData);
    }
    else
        job->function(job->userData);
    RecycleJob(job);
    FinishUnits(*group, kJobUnit);
}

inline void JobQueue::FinishUnits(JobGroup& group, uint32_t units)
{
    // Read before the count drops: once it does, the other jobs may finish and the record be reused.
    const JobFunction combine = group.combine;
    uint32_t left = TakeUnits(group, units);
    if ((left & kUnitMask) == 1 && combine)
    {
        combine(group.combineData);
        left = TakeUnits(group, kJobUnit);
    }
    if ((left & kUnitMask) == 0)
        CompleteGroup(&group, left == 0);
}

void JobQueue::CompleteGroup(JobGroup* group, bool recycle)
{
    // Without the hold nobody changes the node any more; with it, the queue's consumer may.
    AtomicNode* node = recycle ? group->node : nullptr;
    AtomicWord128 state = LoadState(group);
    while (!SwapState(group, state, nullptr, state.tag + 1))
    {
    }
    // From here on the record may be reused; only what was queued behind it is touched.
    if (recycle)
        group->queue->RecycleGroupNode(node);

    Job* readyFirst = nullptr;
    Job* readyLast = nullptr;
    uint32_t readyCount = 0;
    for (Job* entry = HeadOf(state); entry;)
    {
        Job* next = entry->GetNextJob();
        if (entry->group)
        {
            entry->SetNext(readyFirst);
            readyFirst = entry;
            ++readyCount;
            if (!readyLast)
                readyLast = entry;
        }
        else
        {
            Semaphore* waiter = static_cast<Semaphore*>(entry->userData);
            RecycleJob(entry);
            waiter->Signal();
        }
        entry = next;
    }
    if (readyFirst)
        PushReady(readyFirst, readyLast, readyCount);
}

void JobQueue::ClearHeldFlag(JobGroup* group)
{
    if (TakeUnits(*group, kHeldFlag) != 0)
        return;
    // Every job has finished; the last one may still be marking the group done.
    while (LoadState(group).tag & 1)
        SpinPause();
    group->queue->RecycleGroupNode(group->node);
}

// ---- waiting ----

void JobQueue::WaitForGroup(JobGroup* group, uint32_t version)
{
    if (IsGroupDone(group, version))
        return;
    if (group->kind.load(std::memory_order_relaxed) == kJobMainThreadOnly)
    {
        const bool mainThread = CurrentThreadIsMainThread();
        while (!IsGroupDone(group, version))
        {
            if (!(mainThread && ExecuteOneMainThreadGroup()) && !ExecuteOneReadyWork())
                SpinPause();
        }
        return;
    }
    // This waiter claims the group (or another thread has), while its ticket may still be queued.
    NoteClaimedWhileQueued();
    const bool pending = group->kind.load(std::memory_order_relaxed) == kJobStartByWorker;
    if (Job* first = Claim(group, version - 2))
    {
        // The scheduling thread usually waits at once, so its group's ticket is then mostly at the
        // front of the pending queue: taking it off here brings the ticket back to this
        // thread's cache for its next schedule instead of leaving it to a worker. Taken before
        // the job runs, it is not left for a spinning worker to find and take from this cache.
        if (pending)
            TakeClaimedFrontNode();
        ExecuteJob(first);
        // Mostly the group's only job: the wait ends here.
        if (IsGroupDone(group, version))
            return;
    }
    const bool mainThread = CurrentThreadIsMainThread();
    IdleSpin spin(kWaitSpinNanoseconds);
    while (!IsGroupDone(group, version))
    {
        // Time spent running a job is not idle time: the spin starts again after each one.
        if ((mainThread && ExecuteOneMainThreadGroup()) || ExecuteOneReadyWork() ||
            (m_WorkerCount == 0 && StartOnePendingGroup()))
        {
            spin.Start();
            continue;
        }
        // A waiter sleeps after a short spin (most groups finish within it): a worker waiting on
        // a nested group that spun on took a processor from the threads running its parts. With
        // nothing left to help, every job of a started group without a dependency is running
        // elsewhere or ready for a worker. A group with a dependency is not so: its jobs become
        // ready only after the dependency is marked done (its completer pushes them after that,
        // waking only workers idle in their loop), and every worker may be asleep in such a
        // wait. Without workers a waiter that started another group leaves that group's other
        // jobs ready when its own group is done. In both cases a thread other than the main one
        // keeps looking for them.
        if (!spin.GoesOn() &&
            (mainThread || (m_WorkerCount > 0 && !group->dependency.load(std::memory_order_relaxed))))
            SleepUntilDone(group, version);
        else
            SpinPause();
    }
}

void JobQueue::SleepUntilDone(JobGroup* group, uint32_t version)
{
    Job* waiter = AllocateJob(nullptr);
    if (!waiter)
        return;
    Semaphore& semaphore = ThreadWaiterSemaphore();
    waiter->userData = &semaphore;
    AtomicWord128 state = LoadState(group);
    while (Tag32(state) == version - 1)
    {
        waiter->SetNext(HeadOf(state));
        if (SwapState(group, state, waiter, state.tag))
        {
            semaphore.WaitForSignal();
            return;
        }
    }
    RecycleJob(waiter);
}

// ---- schedules ----

void JobQueue::ScheduleJob(JobFence& slot, JobFunction function, void* userData, int32_t flags)
{
    ScheduleJobDepends(slot, function, userData, JobFence(), flags);
}

void JobQueue::ScheduleJobDepends(JobFence& slot, JobFunction function, void* userData, JobFence dependency,
                                  int32_t flags)
{
    const JobListEntry entry{function, userData};
    ScheduleJobListDepends(slot, &entry, 1, dependency, flags);
}

void JobQueue::ScheduleJobList(JobFence& slot, const JobListEntry* jobs, int32_t count, int32_t flags)
{
    ScheduleJobListDepends(slot, jobs, count, JobFence(), flags);
}

void JobQueue::ScheduleJobListDepends(JobFence& slot, const JobListEntry* jobs, int32_t count, JobFence dependency,
                                      int32_t flags)
{
    ScheduleJobs(slot, count, JobSource{jobs, nullptr, nullptr}, nullptr, dependency, flags);
}

void JobQueue::ScheduleParallelJob(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                                   JobFunction combine, int32_t flags)
{
    ScheduleParallelJobDepends(slot, function, userData, count, combine, JobFence(), flags);
}

void JobQueue::ScheduleParallelJobDepends(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                                          JobFunction combine, JobFence dependency, int32_t flags)
{
    // Main-thread groups never run on workers, so they share no entry.
    const bool shared = (flags & kJobSharedEntry) && KindOf(flags) != kJobMainThreadOnly;
    ScheduleJobs(slot, count, JobSource{nullptr, function, userData, shared}, combine, dependency, flags);
}

void JobQueue::ExecuteMainThreadJobs()
{
    ExecuteOneMainThreadGroup();
}

bool JobQueue::ExecuteOneJobQueueItem()
{
    return ExecuteOneReadyWork() || StartOnePendingGroup();
}

// ---- fences and the process-wide queue ----

bool IsFenceDone(const JobFence& fence)
{
    return !fence.group || IsGroupDone(fence.group, fence.version);
}

void SyncFence(JobFence& fence)
{
    if (!fence.group)
        return;
    fence.group->queue->WaitForGroup(fence.group, fence.version);
    fence = JobFence();
}

uint32_t GetDefaultJobWorkerCount()
{
    return uint32_t(std::clamp(GetUsableProcessorCount() - 1, 0, int(kMaxJobWorkers)));
}

void CreateJobQueue(const char* queueName, const char* workerThreadName)
{
    if (!g_JobQueue)
        g_JobQueue = KV_NEW(JobQueue, kMemNewDelete, GetDefaultJobWorkerCount(), queueName, workerThreadName);
}

void DestroyJobQueue()
{
    if (!g_JobQueue)
        return;
    g_JobQueue->Shutdown();
    KV_DELETE(g_JobQueue, kMemNewDelete);
    g_JobQueue = nullptr;
}

JobQueue* GetJobQueue()
{
    return g_JobQueue;
}

bool JobQueueExists()
{
    return g_JobQueue != nullptr;
}

uint32_t GetJobWorkerCount()
{
    return g_JobQueue ? g_JobQueue->GetWorkerCount() : 0;
}

int GetJobThreadNumber()
{
    return CurrentCacheSlot();
}

void ScheduleJob(JobFence& slot, JobFunction function, void* userData, int32_t flags)
{
    g_JobQueue->ScheduleJob(slot, function, userData, flags);
}

void ScheduleJobDepends(JobFence& slot, JobFunction function, void* userData, JobFence dependency, int32_t flags)
{
    g_JobQueue->ScheduleJobDepends(slot, function, userData, dependency, flags);
}

void ScheduleJobList(JobFence& slot, const JobListEntry* jobs, int32_t count, int32_t flags)
{
    g_JobQueue->ScheduleJobList(slot, jobs, count, flags);
}

void ScheduleJobListDepends(JobFence& slot, const JobListEntry* jobs, int32_t count, JobFence dependency, int32_t flags)
{
    g_JobQueue->ScheduleJobListDepends(slot, jobs, count, dependency, flags);
}

void ScheduleParallelJob(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                         JobFunction combine, int32_t flags)
{
    g_JobQueue->ScheduleParallelJob(slot, function, userData, count, combine, flags);
}

void ScheduleParallelJobDepends(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                                JobFunction combine, JobFence dependency, int32_t flags)
{
    g_JobQueue->ScheduleParallelJobDepends(slot, function, userData, count, combine, dependency, flags);
}

void ExecuteMainThreadJobs()
{
    if (g_JobQueue)
        g_JobQueue->ExecuteMainThreadJobs();
}

bool ExecuteOneJobQueueItem()
{
    return g_JobQueue && g_JobQueue->ExecuteOneJobQueueItem();
}
