// The crowd's passes on job workers: 1,000 agents with random targets over 16 x 16 tiles move
// bit for bit as they do on the calling thread alone (the passes write only their own batch and
// read other agents from the frame's snapshot).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"

namespace
{
std::vector<Vector3f> RunCrowd(int workers, int frames)
{
    ScopedCrowdJobQueue jobs(workers);
    CrowdOnGrid field(WriteTiledGrid(16, 8, [](int x, int z) { return (x % 16 == 5 && z % 8 < 5); }), 8.0f);
    CrowdSimulation& crowd = field.Crowd();
    // A large search budget, so that most agents are walking within the frames.
    crowd.SetPathSearchBudget(20000);
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> across(0.5f, 127.5f);
    std::vector<int32_t> slots;
    for (int k = 0; k < 1000; ++k)
    {
        int32_t slot = -1;
        if (crowd.AddAgent(Vector3f(across(random), 0, across(random)), CrowdAgentParams {}, &slot))
            slots.push_back(slot);
    }
    for (int32_t slot : slots)
        crowd.RequestMoveTarget(slot, Vector3f(across(random), 0, across(random)));
    for (int frame = 0; frame < frames; ++frame)
    {
        crowd.Update(1.0f / 30.0f);
        if (frame == 0)
        {
            EXPECT_EQ(crowd.LastBatchCount(), workers == 0 ? 1 : 16);
        }
    }
    std::vector<Vector3f> positions;
    for (int32_t slot : slots)
        positions.push_back(crowd.Agent(slot).position);
    return positions;
}

TEST(CrowdSimulationConcurrencyTest, ThreeWorkersMoveTheCrowdBitForBitAsNone)
{
    const std::vector<Vector3f> start = RunCrowd(0, 0);
    const std::vector<Vector3f> serial = RunCrowd(0, 100);
    const std::vector<Vector3f> parallel = RunCrowd(3, 100);
    ASSERT_EQ(serial.size(), 1000u);
    ASSERT_EQ(parallel.size(), serial.size());
    size_t moved = 0;
    for (size_t k = 0; k < serial.size(); ++k)
    {
        EXPECT_EQ(std::memcmp(&serial[k], &parallel[k], sizeof(Vector3f)), 0) << k;
        moved += std::memcmp(&serial[k], &start[k], sizeof(Vector3f)) != 0;
    }
    EXPECT_GT(moved, 900u);
}
} // namespace
