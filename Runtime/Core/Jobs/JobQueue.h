#pragma once
// The job system: small functions (jobs) run on a pool of worker threads. Jobs are scheduled in
// groups; each schedule hands back a JobFence to wait for. A group may depend on another group's
// fence and then starts only after that group completes, and may carry a combine function that
// runs once after all its jobs. Everything is lock-free: ready jobs sit on a stack, groups waiting
// to be started on queues, records are recycled, and a waiting thread helps by running ready jobs.
//
// A group's tag only grows. Scheduled with tag t, its fence version is t + 2: at t the jobs wait
// to be started, at t + 1 they are claimed and the group's list holds the dependants and waiters
// queued behind it, at t + 2 the group is done. A fence is done when the tag is neither version - 2
// nor version - 1, so it stays valid after its record has been recycled for a later schedule.
//
// Several queues may exist (each with its own workers and names); the process-wide one is made by
// CreateJobQueue. A fence knows its queue, so SyncFence and IsFenceDone serve any of them.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"
#include "Runtime/Core/Threads/Semaphore.h"

class Thread;
struct Job;
struct JobGroup;

using JobFunction = void (*)(void* userData);
using JobForEachFunction = void (*)(void* userData, unsigned index);

// Who starts a group: a worker through the pending queue, the scheduling thread at once, or only
// the main thread's per-frame pass (ExecuteMainThreadJobs). kJobSharedEntry may be added to the
// first two for a parallel group: its takers then find it as one open entry and each takes its
// share by a counter, instead of one ready job each popped one after another off the ready stack.
enum JobScheduleFlags : int32_t
{
    kJobStartByWorker = 0,
    kJobStartImmediately = 1,
    kJobMainThreadOnly = 4,
    kJobSharedEntry = 8,
};

struct JobFence
{
    // Null means nothing to wait for.
    JobGroup* group = nullptr;
    uint32_t version = 0;
};

struct JobListEntry
{
    JobFunction function;
    void* userData;
};

// Most worker threads a queue runs.
constexpr uint32_t kMaxJobWorkers = 128;

class JobQueue
{
public:
    // Starts workerCount threads named workerThreadName (the names must outlive the queue). When
    // one cannot be created the queue keeps no workers: its jobs run on the threads that wait.
    JobQueue(uint32_t workerCount, const char* queueName, const char* workerThreadName);
    // Shuts down first when that was not done.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Every schedule first syncs the fence the slot still holds, then stores the new fence in it.
    void ScheduleJob(JobFence& slot, JobFunction function, void* userData, int32_t flags = kJobStartByWorker);
    void ScheduleJobDepends(JobFence& slot, JobFunction function, void* userData, JobFence dependency,
                            int32_t flags = kJobStartByWorker);
    // One group of count jobs; a count of 0 schedules nothing and leaves the slot empty.
    void ScheduleJobList(JobFence& slot, const JobListEntry* jobs, int32_t count, int32_t flags = kJobStartByWorker);
    void ScheduleJobListDepends(JobFence& slot, const JobListEntry* jobs, int32_t count, JobFence dependency,
                                int32_t flags = kJobStartByWorker);
    // function(userData, i) for i = 0 .. count - 1, then combine(userData) once when given.
    void ScheduleParallelJob(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                             JobFunction combine, int32_t flags = kJobStartByWorker);
    void ScheduleParallelJobDepends(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                                    JobFunction combine, JobFence dependency, int32_t flags = kJobStartByWorker);

    // Runs at most one group of the main-thread queue; the player loop calls it once a frame.
    void ExecuteMainThreadJobs();
    // Runs one ready job or share of an open group, or starts one pending group; whether it did
    // anything.
    bool ExecuteOneJobQueueItem();

    uint32_t GetWorkerCount() const { return m_WorkerCount; }
    // Group records the queue has made and not yet freed, in use or on its free stack.
    uint32_t GetGroupRecordCount() const { return __atomic_load_n(&m_GroupRecords, __ATOMIC_RELAXED); }
    // Workers asleep (or on their way to sleep) that no wake-up has been sent to yet.
    uint32_t GetSleepingWorkerCount() const { return m_Semaphore.GetSleeperCount(); }
    const char* GetName() const { return m_Name; }
    const char* GetWorkerThreadName() const { return m_WorkerThreadName; }
    void SetWorkerPriority(int32_t priority);

    // Stops and joins the workers, runs what is left (nothing scheduled is dropped) and frees every
    // record. No job may be scheduled on the queue afterwards.
    void Shutdown();

    // Waits, helping meanwhile: runs ready jobs, starts the group itself when it has not started,
    // and on the main thread runs main-thread groups and sleeps when there is nothing to help with.
    void WaitForGroup(JobGroup* group, uint32_t version);

private:
    friend class JobBatchDispatcher;
    // What the jobs of one group call: each entry of a list, or one function over the indices.
    struct JobSource
    {
        const JobListEntry* list;
        JobForEachFunction forEach;
        void* userData;
        // forEach's takers share one entry (kJobSharedEntry).
        bool shared = false;
    };
    class CountingSemaphore
    {
    public:
        explicit CountingSemaphore(int32_t maximum) : m_Maximum(maximum) {}
        // Adds up to count (the count stays at most the maximum); how much it added.
        int32_t Signal(int32_t count);
        void Wait();
        uint32_t GetSleeperCount() const;

    private:
        int32_t m_Count = 0;
        int32_t m_Maximum;
        Semaphore m_Semaphore;
    };

    static void* WorkerLoop(void* queue);

    void ScheduleJobs(JobFence& slot, int32_t count, const JobSource& source, JobFunction combine, JobFence dependency,
                      int32_t flags);
    // The group, held by its scheduler until ScheduleGroup; null when its records could not be had,
    // in which case the jobs have already run on this thread.
    JobGroup* CreateGroupOrRunInline(int32_t count, const JobSource& source, JobFunction combine, JobFence dependency);
    JobGroup* CreateGroup(int32_t count, const JobSource& source, JobFunction combine, JobFence dependency);
    JobFence ScheduleGroup(JobGroup* group, int32_t flags);
    JobFence GetFence(JobGroup* group) const;
    // The batch dispatcher's chain of groups made and not yet started (previous may be null).
    static void ChainUnstarted(JobGroup* previous, JobGroup* group);
    static JobGroup* NextUnstarted(JobGroup* group);
    struct ThreadGroupCache;
    using CachedNode = std::atomic<AtomicNode*> ThreadGroupCache::*;
    // This thread's cached node of the kind, else one off the free stack, else null.
    AtomicNode* TakeCachedNode(CachedNode field, AtomicStack& freeStack);
    // Into this thread's cache when it is empty, else onto the free stack.
    void RecycleCachedNode(CachedNode field, AtomicStack& freeStack, AtomicNode* node);
    // A free group record's node, or null.
    AtomicNode* TakeFreeGroupNode();
    void RecycleGroupNode(AtomicNode* node);
    // A pending-queue entry: the group and the tag of the use it was queued for. The queue holds
    // no claim on the record, which a ticket's group may have gone on to reuse.
    struct Ticket
    {
        JobGroup* group;
        uint32_t pendingTag;
    };
    static Ticket ReadTicket(AtomicNode* node);
    // A free ticket node, made when none is free; null when out of memory.
    AtomicNode* TakeTicket();
    void RecycleTicket(AtomicNode* ticket);
    Job* AllocateJob(JobGroup* group);
    void RecycleJob(Job* job);
    // Takes a group whose jobs wait to be started. Behind an unfinished dependency the jobs queue
    // there; otherwise all but the first become ready and the first is handed back for this thread
    // to run. Null when the claim failed or nothing is to run here.
    Job* Claim(JobGroup* group, uint32_t pendingTag);
    void ReleaseChain(Job* first, Job* last, uint32_t count, JobGroup* dependency, uint32_t dependencyVersion);
    // count: the jobs from first to last, for the wake-ups.
    void PushReady(Job* first, Job* last, uint32_t count);
    // Runs one ready job, else one share of an open entry: every thread that helps while it waits
    // takes both, in this order, as the workers do.
    bool ExecuteOneReadyWork();
    // A shared group's entry: opened in a free slot with the opener's own shares already taken,
    // then woken for the rest; false (nothing opened) with every slot in use or no share left for
    // others, when the opener keeps them all.
    bool OpenShares(JobGroup& group, uint32_t openerShares);
    // Takes up to wanted shares of the group's open use; how many it got. Who takes the last one
    // closes the entry.
    uint32_t ClaimShares(JobGroup& group, uint32_t wanted);
    void CloseShares(JobGroup& group);
    // A group of an open entry with one share taken for this thread, or null.
    JobGroup* ClaimOpenShare();
    // Runs the taken shares: the indices until none is left (holding every share, it opens the
    // entry for the others between chunks), then takes the shares nobody has taken (nothing is
    // left for them) and gives back their units.
    void RunShares(JobGroup& group, uint32_t claimed);
    bool HasOpenShares() const;
    bool StartOnePendingGroup();
    // Recycles a ticket taken from the pending queue and claims its group when that use has not
    // started yet; the job to run here, or null.
    Job* StartPendingGroup(AtomicNode* node);
    // Without workers nobody else takes the tickets of groups their waiters started off the
    // pending queue: before a group is queued, the claimed tickets at the front are recycled.
    void ReclaimClaimedPendingNodes();
    // Takes the front ticket off the pending queue when its group was already claimed; a group
    // not yet started goes to the back instead. Whether a ticket was taken.
    bool TakeClaimedFrontNode();
    void NoteClaimedWhileQueued();
    bool ExecuteOneMainThreadGroup();
    // Runs the job, then takes its unit off its group.
    void ExecuteJob(Job* job);
    // Takes units of finished work off the group: runs the combine when only its unit is left,
    // and completes the group at none.
    void FinishUnits(JobGroup& group, uint32_t units);
    void CompleteGroup(JobGroup* group, bool recycle);
    void ClearHeldFlag(JobGroup* group);
    void SleepUntilDone(JobGroup* group, uint32_t version);
    bool HasWork() const;
    // Wakes sleeping workers until as many are awake and looking for work as there are jobs
    // (workers in the pausing part of their spin and those woken and not yet running count as
    // awake; one yielding its processor does not).
    void WakeWorkers(uint32_t jobs);
    // Tells the workers to quit, joins them and leaves the queue with none.
    void StopWorkers();
    // A spinning worker found work; when it was the last one awake and more is left, it wakes
    // another (work published while the awake workers were counted for earlier work).
    void StopSpinning();

    // Each shared word on a cache line of its own: spinning workers read the ready stack and the
    // pending queue all the time, and must not slow the scheduler's swaps on the free stacks.
    static constexpr size_t kCacheLine = 64;
    alignas(kCacheLine) AtomicStack m_ReadyJobs;
    alignas(kCacheLine) AtomicQueue m_PendingGroups{kMemThread};
    alignas(kCacheLine) AtomicQueue m_MainThreadGroups{kMemThread};
    alignas(kCacheLine) AtomicStack m_FreeGroups;
    alignas(kCacheLine) AtomicStack m_FreeTickets;
    alignas(kCacheLine) AtomicStack m_FreeJobs;
    alignas(kCacheLine) CountingSemaphore m_Semaphore;
    // Shared groups with shares not yet taken, on one line spinning workers read every round: it
    // changes only when an entry opens or closes.
    static constexpr int kSharedSlots = 8;
    alignas(kCacheLine) std::atomic<JobGroup*> m_SharedGroups[kSharedSlots];
    // Workers awake and looking for work: pausing in their spin, or woken and not yet back from
    // the semaphore (the waker counts those for them, so a second schedule does not wake more for
    // the same jobs).
    alignas(kCacheLine) int32_t m_SpinningWorkers = 0;
    alignas(kCacheLine) uint32_t m_WorkerCount;
    // Set (on queues without workers) when a group may have been claimed while its node is queued.
    bool m_ClaimedNodesQueued = false;
    uint32_t m_GroupRecords = 0;
    std::atomic<JobGroup*> m_AllGroups{nullptr};
    dynamic_array<Thread*> m_Workers{kMemThread};
    // Per thread (by its cache slot number), the group record and the pending-queue ticket it
    // recycled last, for its next schedule: a thread that schedules and waits over and over
    // reuses them without a swap on the shared free stacks. Each on a cache line of its own, as
    // each thread writes its own.
    struct alignas(kCacheLine) ThreadGroupCache
    {
        std::atomic<AtomicNode*> node{nullptr};
        std::atomic<AtomicNode*> ticket{nullptr};
    };
    static constexpr int kCachedThreads = 64;
    ThreadGroupCache m_GroupCaches[kCachedThreads];
    bool m_Quit = false;
    bool m_ShutDown = false;
    const char* m_Name;
    const char* m_WorkerThreadName;
};

// True for an empty fence or a done group.
bool IsFenceDone(const JobFence& fence);
// Waits (helping meanwhile) until the fence's group is done, then clears the slot.
void SyncFence(JobFence& fence);

// The process-wide queue: worker count min(processors - 1, 128), of the processors the process
// may run on (its affinity mask) unless a test has set the processor count.
void CreateJobQueue(const char* queueName, const char* workerThreadName);
void DestroyJobQueue();
JobQueue* GetJobQueue();
bool JobQueueExists();
// 0 when there is no process-wide queue.
uint32_t GetJobWorkerCount();
// The calling thread's number among the threads that use job queues (the number of its record
// caches): small, kept while the thread lives and then reused (the lowest free one is taken), -1
// past 64 threads. Work shared out by thread can give each thread the same share frame after
// frame, so what the share writes stays in that thread's cache.
int GetJobThreadNumber();
uint32_t GetDefaultJobWorkerCount();

// The same schedules on the process-wide queue.
void ScheduleJob(JobFence& slot, JobFunction function, void* userData, int32_t flags = kJobStartByWorker);
void ScheduleJobDepends(JobFence& slot, JobFunction function, void* userData, JobFence dependency,
                        int32_t flags = kJobStartByWorker);
void ScheduleJobList(JobFence& slot, const JobListEntry* jobs, int32_t count, int32_t flags = kJobStartByWorker);
void ScheduleJobListDepends(JobFence& slot, const JobListEntry* jobs, int32_t count, JobFence dependency,
                            int32_t flags = kJobStartByWorker);
void ScheduleParallelJob(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                         JobFunction combine, int32_t flags = kJobStartByWorker);
void ScheduleParallelJobDepends(JobFence& slot, JobForEachFunction function, void* userData, int32_t count,
                                JobFunction combine, JobFence dependency, int32_t flags = kJobStartByWorker);
void ExecuteMainThreadJobs();
// False when there is no process-wide queue or nothing was there to do.
bool ExecuteOneJobQueueItem();
