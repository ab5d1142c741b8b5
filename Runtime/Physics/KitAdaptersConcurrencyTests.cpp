#include <cstring>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicsTestSupport.h"

namespace
{
// Runs the boxes for the steps on a job queue of the worker count; their poses at the end.
std::vector<physicskit::Transform> RunBoxes(int processors, int steps)
{
    SetProcessorCountOverride(processors);
    CreateJobQueue("Physics Test Jobs", "Physics Worker");
    std::vector<physicskit::Transform> poses;
    {
        FallingBoxes boxes(20);
        CompletionTask task;
        for (int step = 0; step < steps; ++step)
            task.SimulateAndFetch(*GetKitScene(), 0.02f);
        poses = boxes.Poses();
    }
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    return poses;
}

using KitStepConcurrencyTest = PhysicsManagerTest;
} // namespace

TEST_F(KitStepConcurrencyTest, AHundredStepsOnFourWorkersComplete)
{
    const std::vector<physicskit::Transform> poses = RunBoxes(5, 100);
    ASSERT_EQ(poses.size(), 20u);
    for (const physicskit::Transform& pose : poses)
        EXPECT_LT(pose.p.y, 30.0f);
}

TEST_F(KitStepConcurrencyTest, PosesAreBitIdenticalWithNoWorkerAndWithFour)
{
    const std::vector<physicskit::Transform> alone = RunBoxes(1, 60);
    const std::vector<physicskit::Transform> shared = RunBoxes(5, 60);
    ASSERT_EQ(alone.size(), shared.size());
    EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(physicskit::Transform)), 0);
}
