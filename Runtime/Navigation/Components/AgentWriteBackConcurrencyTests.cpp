// The agents' write-back on job workers: 300 agents on 4 x 4 tiles walking to random places, run
// through the player loop's hooks with 3 workers, end with Transforms bit for bit those of the
// same frames on the calling thread alone (each run writes only its own agents' Transforms and
// its own slots of the frame's arrays; notifications follow on the main thread).
#include <cstring>
#include <random>

#include "Runtime/Navigation/Components/NavigationSceneTestSupport.h"
#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"

namespace agent_write_back_concurrency_tests
{
class AgentWriteBackConcurrencyTest : public NavigationSceneTest
{
protected:
    std::vector<Vector3f> Run(int workers)
    {
        ScopedCrowdJobQueue jobs(workers);
        LoadFloor(4, [](int x, int z) { return x % 10 == 5 && z % 10 < 6; });
        std::mt19937 random(99);
        std::uniform_real_distribution<float> across(0.5f, 39.5f);
        std::vector<NavMeshAgent*> agents;
        for (int k = 0; k < 300; ++k)
        {
            NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(across(random), 0, across(random)));
            if (agent.GetCrowdHandle() != -1)
                agents.push_back(&agent);
        }
        for (NavMeshAgent* agent : agents)
            agent->SetDestination(Vector3f(across(random), 0, across(random)));
        for (int frame = 0; frame < 60; ++frame)
        {
            RunFrame();
            EXPECT_EQ(Manager().LastWriteBackRunCount(), 16);
            EXPECT_EQ(Manager().LastWriteBackWasSerial(), workers == 0);
        }
        std::vector<Vector3f> positions;
        for (NavMeshAgent* agent : agents)
            positions.push_back(TransformOf(*agent).GetPosition());
        DestroyRootHierarchies();
        Manager().ClearNavigationData();
        return positions;
    }
};

TEST_F(AgentWriteBackConcurrencyTest, WorkersWriteTheSameTransformsAsTheCallingThread)
{
    const std::vector<Vector3f> alone = Run(0);
    const std::vector<Vector3f> onWorkers = Run(3);
    ASSERT_EQ(alone.size(), onWorkers.size());
    ASSERT_GT(alone.size(), 250u);
    EXPECT_EQ(std::memcmp(alone.data(), onWorkers.data(), alone.size() * sizeof(Vector3f)), 0);
}
} // namespace agent_write_back_concurrency_tests
