// Attached workers allocate strings and linked records while the main thread collects.
#include <gtest/gtest.h>

#include <atomic>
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
};

KV_REFLECT(Record, "Tests", "Record", "CollectorConcurrencyTests.dll")
{
    KV_F(name);
    KV_F(partner);
    KV_F(serial);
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

} // namespace
