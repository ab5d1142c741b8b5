#include "Runtime/Core/Utilities/PictureChanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(PictureChangesConcurrency, AWorkersNoteIsFoldedByTheMainThreadWhileTheWorkerLives)
{
    TakePictureChanges();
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

TEST(PictureChangesConcurrency, ANoteOfAThreadThatEndedBeforeTheFoldIsKept)
{
    TakePictureChanges();
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([] { NotePictureChange(); });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(TakePictureChanges());
    EXPECT_FALSE(TakePictureChanges());
}
