/*
 * Checks that destroyed objects leave the instance-identifier map at once, while their memory is
 * freed in batches of at most 256. Each test builds its own object environment, starts the
 * process-wide deleter, deletes by identifier or through a hierarchy, compares map sizes and stops
 * the deleter again. The cases cover a running thread, one that cannot be started, and several
 * destroying threads at once.
 */
#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
// Written by the deleting thread, read after it was joined.
void RecordBatch(void* counts, int32_t count)
{
    static_cast<std::vector<int32_t>*>(counts)->push_back(count);
}

TEST(BatchDeleteObjectsConcurrencyTest, SixHundredDeletionsLeaveInBatchesOf256And256And88)
{
    ObjectModelEnvironment environment;
    std::vector<int32_t> counts;
    StartBatchDeleteObjects(&RecordBatch, &counts);
    // Without the thread the batches would be freed by this test's own calls and the observer
    // would never run, leaving no counts to compare.
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 600; ++i)
        ids.push_back(i % 100 == 0 ? 424242 : CreateObject<EditorExtension>(kMemBaseObject)->GetInstanceID());
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    EXPECT_EQ(liveBefore - 594, GetInstanceIDMap()->Size()) << "gone from the map at once; unknown ones skipped";
    WaitForBatchDeleteToFinish();
    StopBatchDeleteObjects();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ((std::vector<int32_t>{256, 256, 88}), counts);
}

TEST(BatchDeleteObjectsConcurrencyTest, WithoutItsThreadDeletionsAreFreedAtOnceAfterOneError)
{
    ObjectModelEnvironment environment;
    std::vector<int32_t> counts;
    LogCapture log;
    {
        // The refusal covers only the start; the deletions run after it has ended and still find
        // no deleter, because a failed start removes it.
        ThreadCreationRefused refused;
        StartBatchDeleteObjects(&RecordBatch, &counts);
    }
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(log.CountMessage("Error creating thread 'BatchDeleteObjects': " + std::to_string(EAGAIN)), 1u);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 300; ++i)
        ids.push_back(CreateObject<EditorExtension>(kMemBaseObject)->GetInstanceID());
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    EXPECT_EQ(liveBefore - 300, GetInstanceIDMap()->Size());
    WaitForBatchDeleteToFinish();
    StopBatchDeleteObjects();
    EXPECT_TRUE(counts.empty()) << "no thread ran the observer";
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

// A hierarchy of 300 game objects with their transforms goes out through the thread too.
TEST(BatchDeleteObjectsConcurrencyTest, DestroyedHierarchyIsFreedOnTheDeletingThread)
{
    ObjectModelEnvironment environment;
    std::vector<int32_t> counts;
    StartBatchDeleteObjects(&RecordBatch, &counts);
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    Kolvi::GameObject& root = CreateGameObject("Root", {"Transform"});
    for (int32_t i = 0; i < 299; ++i)
        CreateGameObject("Child", {"Transform"}).QueryTransform()->SetParent(root.QueryTransform());
    // 300 game objects and 300 transforms make 600 objects, hence 256 + 256 + 88.
    DestroyGameObjectHierarchy(root);
    EXPECT_EQ(liveBefore, GetInstanceIDMap()->Size());
    // No wait is needed first: the stop count queues behind the batches, and the thread is joined
    // before the counts are read.
    StopBatchDeleteObjects();
    EXPECT_EQ((std::vector<int32_t>{256, 256, 88}), counts);
}

// Batches handed over from several threads at once keep their own slots in the one stream.
TEST(BatchDeleteObjectsConcurrencyTest, DestroyingThreadsDoNotMixTheirBatches)
{
    ObjectModelEnvironment environment;
    StartBatchDeleteObjects();
    // 2000 identifiers split into seven batches of 256 and one of 208, so the three threads write
    // 24 batches into the stream.
    constexpr int32_t kPerThread = 2000;
    std::vector<std::vector<int32_t>> ids(3);
    for (std::vector<int32_t>& list : ids)
        for (int32_t i = 0; i < kPerThread; ++i)
            list.push_back(CreateObject<EditorExtension>(kMemBaseObject)->GetInstanceID());
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    std::vector<std::thread> threads;
    for (std::vector<int32_t>& list : ids)
        threads.emplace_back([&list] { BatchDeleteObjects(list.data(), int32_t(list.size())); });
    // Joined before the map is measured: every object has then been prepared and removed, though
    // its memory may still be waiting to be freed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(liveBefore - 3 * kPerThread, GetInstanceIDMap()->Size());
    WaitForBatchDeleteToFinish();
    StopBatchDeleteObjects();
}
} // namespace

TEST(BatchDeleteObjectsConcurrencyTest, TheThreadFreesEveryBatchWhileTheMainThreadGoesOn)
{
    ObjectModelEnvironment environment;
    StartBatchDeleteObjects();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    // No wait between the rounds, so new objects are created while earlier batches may still be in
    // the stream; four rounds make 2400 objects in 12 batches.
    for (int32_t round = 0; round < 4; ++round)
    {
        std::vector<int32_t> ids;
        for (int32_t index = 0; index < 600; ++index)
            ids.push_back(CreateObject<EditorExtension>(kMemBaseObject)->GetInstanceID());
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
