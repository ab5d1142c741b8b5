// Objects made and destroyed on several threads at once: the instance-identifier lock keeps
// identifiers unique and the map consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/ObjectTestClasses.h"
#include "Runtime/Core/Threads/Mutex.h"

// Half of the objects are destroyed at once and half are kept, so identifiers are given out and
// removed at the same time on all threads.
TEST(ObjectConcurrency, ThreadsMakingAndDestroyingObjectsGetUniqueIdentifiers)
{
    InitializeClassSystem();
    RegisterClassCallbacksOf<TestDerivedObject>(*GetClassRegistry());
    GetClassRegistry()->InitializeClasses();

    constexpr int kThreads = 4;
    constexpr int kObjectsPerThread = 2000;
    std::vector<std::vector<int32_t>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop goes on changing it. Each thread appends
        // only to its own element of the already sized outer vector, so the appends need no lock.
        threads.emplace_back([t, &kept] {
            for (int i = 0; i < kObjectsPerThread; ++i)
            {
                Object* object = ProduceObject(TestDerivedObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
                ASSERT_NE(object, nullptr);
                if (i % 2 == 0)
                {
                    kept[t].push_back(object->GetInstanceID());
                }
                else
                {
                    // The locked option keeps this lookup away from the persistent object loader.
                    ASSERT_EQ(InstanceIDToObject(object->GetInstanceID(), kInstanceIDLookupLocked), object);
                    Object::DestroySingle(object);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int32_t> all;
    for (const std::vector<int32_t>& identifiers : kept)
        all.insert(all.end(), identifiers.begin(), identifiers.end());
    // Sorting puts equal identifiers side by side, which is where adjacent_find looks for a
    // duplicate.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    {
        MutexLock lock(GetInstanceIDLock());
        // Four threads keep 1000 of their 2000 objects each, so 4000 entries are expected; a
        // larger size would mean a destroyed object left its entry behind.
        EXPECT_EQ(GetInstanceIDMap()->Size(), uint32_t(all.size()));
    }
    for (int32_t instanceID : all)
        Object::DestroyByInstanceID(instanceID);
    EXPECT_EQ(GetInstanceIDMap()->Size(), 0u);
    CleanupClassSystem();
}
