// Attached workers allocate strings and linked records while the main thread collects.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Threads.h"

namespace CollectorConcurrencyTypes {

using namespace sr;

class Record : public Object
{
    KV_CLASS(Record, Object)
public:
    Ref<String> name;
    Ref<Record> partner;
    int32_t serial = 0;
    void Advance() { ++serial; }
};

KV_REFLECT(Record, "Tests", "Record", "CollectorConcurrencyTests.dll")
{
    KV_F(name);
    KV_F(partner);
    KV_F(serial);
    KV_M(Advance);
}

} // namespace CollectorConcurrencyTypes

namespace {

using namespace sr;
using namespace CollectorConcurrencyTypes;

TEST(CollectorConcurrency, WorkersAllocateWhileTheMainThreadCollects)
{
    AttachMainScriptThread(GetScriptingDomain());
    CollectGarbage();
    size_t baseline = LiveObjectCount();
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::atomic<int> collections{0};
    constexpr int kBatch = 50; // records a worker makes per collection, so that the heap stays small
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
            started.fetch_add(1);
            Ref<Record> kept = New<Record>(); // survives every collection while the worker runs
            // At least one pass: under load the collections may all end before a worker's first.
            for (int i = 0; i == 0 || !stop.load(std::memory_order_relaxed); ++i)
            {
                if (i % kBatch == kBatch - 1)
                {
                    GcSafeRegion waiting; // lets the collector run while this worker waits for it
                    for (int seen = collections.load(); seen == collections.load() && !stop.load();)
                        std::this_thread::yield();
                }
                PoolScope pool;
                Ref<Record> a = New<Record>();
                Ref<Record> b = New<Record>();
                a->name = String::FromUtf8("worker " + std::to_string(w));
                a->serial = i;
                a->partner = b;
                b->partner = a; // cyclic garbage once the locals go
                kept->name = a->name;
                Autorelease(String::FromUtf8("pooled").Detach());
            }
            EXPECT_EQ(kept->name->ToUtf8(), "worker " + std::to_string(w));
            DetachScriptThread(thread);
        });
    while (started.load() < 4)
        std::this_thread::yield();
    size_t ran = 0;
    for (int i = 0; i < 100; ++i)
    {
        ran += CollectGarbage().ran;
        collections.fetch_add(1);
    }
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(ran, 100u);
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), baseline);
}

// Objects made on workers and released on the main thread give their slots back to the pages of
// the workers' shards while the workers go on making more; every page goes back once all are gone.
// One worker more than there are shards, so at least two of them take pages of one shard at once.
TEST(CollectorConcurrency, ObjectsReleasedOnAnotherThreadGiveTheirPagesBack)
{
    AttachMainScriptThread(GetScriptingDomain());
    ReleaseEmptyObjectPages();
    const size_t pagesBefore = ObjectPageCount();
    constexpr int kWorkers = kHeapShardCount + 1;
    constexpr int kRecords = 5000;
    std::mutex handedLock;
    std::vector<Record*> handed;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
            for (int i = 0; i < kRecords; ++i)
            {
                Ref<Record> record = New<Record>();
                record->serial = i;
                std::lock_guard lock(handedLock);
                handed.push_back(record.Detach());
            }
            DetachScriptThread(thread);
            finished.fetch_add(1);
        });
    int64_t serials = 0;
    int released = 0;
    for (bool last = false; !last;)
    {
        last = finished.load() == kWorkers;
        std::vector<Record*> taken;
        {
            std::lock_guard lock(handedLock);
            taken.swap(handed);
        }
        for (Record* record : taken)
        {
            serials += record->serial;
            Release(record);
        }
        released += int(taken.size());
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(released, kWorkers * kRecords);
    EXPECT_EQ(serials, int64_t(kWorkers) * kRecords * (kRecords - 1) / 2);
    ReleaseEmptyObjectPages();
    EXPECT_LE(ObjectPageCount(), pagesBefore);
}

TEST(CollectorConcurrency, APeriodicRunIsSkippedWhenAWorkerDoesNotPark)
{
    AttachMainScriptThread(GetScriptingDomain());
    std::atomic<bool> attached{false};
    std::atomic<bool> release{false};
    std::thread busy([&] {
        ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
        attached.store(true);
        while (!release.load()) // runs script code without a safe point
            std::this_thread::yield();
        DetachScriptThread(thread);
    });
    while (!attached.load())
        std::this_thread::yield();
    const CollectionSchedule saved = GetCollectionSchedule();
    SetCollectionSchedule({size_t(-1), 1e12, 1}); // only the request makes a run due
    RequestGarbageCollection();
    EXPECT_FALSE(CollectGarbageIfDue().ran);
    release.store(true);
    busy.join();
    EXPECT_TRUE(CollectGarbageIfDue().ran);  // still requested, and nobody is in the way now
    EXPECT_FALSE(CollectGarbageIfDue().ran); // the request was served
    SetCollectionSchedule(saved);
}

// The explicit collection waits as long as it takes: it must reach workers that compute without
// allocating, one calling script methods in a loop and one in a tight loop of its own.
TEST(CollectorConcurrency, AnExplicitCollectionFinishesWhileWorkersComputeWithoutAllocating)
{
    AttachMainScriptThread(GetScriptingDomain());
    Ref<Record> target = New<Record>();
    const MethodInfo* advance = FindMethod(&Record::Class(), "Advance", 0, 0);
    ASSERT_NE(advance, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::thread caller([&] {
        ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
        running.fetch_add(1);
        Object* exception = nullptr;
        while (!stop.load(std::memory_order_relaxed))
            advance->invoke(advance, target.Get(), nullptr, &exception);
        DetachScriptThread(thread);
    });
    std::thread looper([&] {
        ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
        running.fetch_add(1);
        uint64_t sum = 0;
        while (!stop.load(std::memory_order_relaxed))
        {
            sum += sum * 31 + 7;
            SafePoint();
        }
        EXPECT_NE(sum, 0u);
        DetachScriptThread(thread);
    });
    while (running.load() < 2)
        std::this_thread::yield();

    auto stops = std::async(std::launch::async, [] {
        AttachMainScriptThread(GetScriptingDomain());
        return CollectGarbage().ran;
    });
    bool finished = stops.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    stop.store(true); // lets a stop that could not reach the workers end, so that the test ends
    EXPECT_TRUE(finished);
    EXPECT_TRUE(stops.get());
    caller.join();
    looper.join();
    EXPECT_GT(target->serial, 0);
}

// An attached worker that computes in a loop without any safe point until it is stopped.
class ComputingWorker
{
public:
    ComputingWorker()
        : m_Thread([this] {
              ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
              m_Running.store(true);
              uint64_t sum = 0;
              while (!m_Stop.load(std::memory_order_relaxed))
                  sum += sum * 31 + 7;
              EXPECT_NE(sum, 0u);
              DetachScriptThread(thread);
          })
    {
        while (!m_Running.load())
            std::this_thread::yield();
    }
    ~ComputingWorker() { Stop(); }
    void Stop()
    {
        m_Stop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
};

// The engine's collection never waits without bound: a worker computing in a loop without any
// safe point puts it off, and a later frame's check makes it once the worker is out of the way.
TEST(CollectorConcurrency, TheEngineCollectionIsPutOffWhileAWorkerComputesWithoutASafePoint)
{
    AttachMainScriptThread(GetScriptingDomain());
    const CollectionSchedule saved = GetCollectionSchedule();
    SetCollectionSchedule({size_t(-1), 1e12, 1}); // only a request makes the periodic check collect
    ComputingWorker looper;

    auto attempt = std::async(std::launch::async, [] {
        AttachMainScriptThread(GetScriptingDomain());
        return CollectGarbageOrDefer().ran;
    });
    const bool returned = attempt.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    const bool stillHeldUp = !CollectGarbageIfDue().ran;
    looper.Stop(); // lets a wait that did not end finish, so that the test ends
    EXPECT_TRUE(returned) << "the main thread waited for a worker without a safe point";
    EXPECT_FALSE(attempt.get());
    EXPECT_TRUE(stillHeldUp);
    EXPECT_TRUE(CollectGarbageIfDue().ran) << "the put-off collection runs once nothing holds it up";
    EXPECT_FALSE(CollectGarbageIfDue().ran);
    SetCollectionSchedule(saved);
}

// The liveness walk stops the world no longer than the collection's park timeout: a worker
// computing without a safe point makes it give up at once (no hook runs); once the worker is out
// of the way the walk runs.
TEST(CollectorConcurrency, TheLivenessWalkGivesUpItsStopWhileAWorkerComputesWithoutASafePoint)
{
    AttachMainScriptThread(GetScriptingDomain());
    static std::atomic<int> beginHooks{0};
    beginHooks.store(0);
    ComputingWorker looper;

    auto attempt = std::async(std::launch::async, [] {
        AttachMainScriptThread(GetScriptingDomain());
        return LivenessCalculationBegin(nullptr, 0, nullptr, nullptr, [] { beginHooks.fetch_add(1); }, nullptr);
    });
    const bool returned = attempt.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    looper.Stop(); // lets a wait that did not end finish, so that the test ends
    LivenessState* refused = attempt.get();
    EXPECT_TRUE(returned) << "the walk waited for a worker without a safe point";
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(beginHooks.load(), 0);
    LivenessCalculationEnd(refused);
    EXPECT_FALSE(IsWorldStopped());

    LivenessState* walk = LivenessCalculationBegin(nullptr, 0, nullptr, nullptr, [] { beginHooks.fetch_add(1); }, nullptr);
    ASSERT_NE(walk, nullptr) << "nothing is in the way now";
    EXPECT_EQ(beginHooks.load(), 1);
    LivenessCalculationEnd(walk);
    EXPECT_FALSE(IsWorldStopped());
}

} // namespace
