#include "Runtime/Core/Utilities/PictureChanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Notes wanted for the case, and a fold that leaves nothing noted.
class PictureChangesConcurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        SetPictureChangesWanted(true);
        TakePictureChanges();
    }
    // Back to the default for the cases after.
    void TearDown() override { SetPictureChangesWanted(true); }
};
} // namespace

TEST_F(PictureChangesConcurrency, AWorkersNoteIsFoldedByTheMainThreadWhileTheWorkerLives)
{
    std::atomic<int> step{0};
    std::thread worker([&] {
        NotePictureChange();
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        // A second note after the fold is taken by the next fold.
        NotePictureChange();
        step.store(3);
        while (step.load() != 4)
            std::this_thread::yield();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    EXPECT_TRUE(TakePictureChanges());
    EXPECT_FALSE(TakePictureChanges());
    step.store(2);
    while (step.load() != 3)
        std::this_thread::yield();
    EXPECT_TRUE(TakePictureChanges());
    step.store(4);
    worker.join();
    EXPECT_FALSE(TakePictureChanges());
}

TEST_F(PictureChangesConcurrency, ANoteOfAThreadThatEndedBeforeTheFoldIsKept)
{
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([] { NotePictureChange(); });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(TakePictureChanges());
    EXPECT_FALSE(TakePictureChanges());
}
