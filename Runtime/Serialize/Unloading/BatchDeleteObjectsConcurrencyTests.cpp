/*
 * Runs the deleting thread against a main thread that keeps creating objects and queuing them for
 * deletion. Objects must be gone from the map as soon as BatchDeleteObjects returns, whether or
 * not their memory has been freed yet.
 */
#include "Runtime/Serialize/Unloading/BatchDeleteObjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Testing/ObjectModelEnvironment.h"

TEST(BatchDeleteObjectsConcurrencyTest, TheThreadFreesEveryBatchWhileTheMainThreadGoesOn)
{
    ObjectModelEnvironment environment;
    StartBatchDeleteObjects();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    for (int32_t round = 0; round < 4; ++round)
    {
        std::vector<int32_t> ids;
        // More than two full batches of 256, so each round queues three and the four rounds queue
        // twelve.
        for (int32_t index = 0; index < 600; ++index)
            ids.push_back(CreateObject<EditorExtension>(kMemBaseObject)->GetInstanceID());
        // Taken after the creation, so it includes the 600 new objects.
        const uint32_t liveBefore = GetInstanceIDMap()->Size();
        BatchDeleteObjects(ids.data(), int32_t(ids.size()));
        // Gone from the map at once; the memory follows on the thread.
        EXPECT_EQ(GetInstanceIDMap()->Size(), liveBefore - 600);
        for (const int32_t id : ids)
            EXPECT_EQ(InstanceIDToObject(id, kInstanceIDLookupLocked), nullptr);
    }
    WaitForBatchDeleteToFinish();
    StopBatchDeleteObjects();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
}
