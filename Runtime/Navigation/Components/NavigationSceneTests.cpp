// Navigation in a scene, frame by frame through the player loop's hooks: an agent walking round a
// baked wall, replanning round a carving box that slides into its way and stops, the baked tiles
// back once the box leaves, and an off-mesh link carrying an agent across a gap (and on across
// the link's rebuilt connection).
#include <cmath>
#include <cstring>

#include "Runtime/Navigation/Components/NavigationSceneTestSupport.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

namespace navigation_scene_tests
{
namespace
{
float DistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The 40 x 40 floor's wall: row z = 20 from x = 0 to 29, open from x = 30.
bool InWall(int x, int z)
{
    return z == 20 && x < 30;
}

bool InsideWallCell(const Vector3f& p)
{
    return p.z > 20.0f && p.z < 21.0f && p.x < 30.0f;
}

constexpr int kFramesIn20Seconds = 1000;
} // namespace

using NavigationSceneFlowTest = NavigationSceneTest;

TEST_F(NavigationSceneFlowTest, AnAgentWalksRoundTheWallThenRoundACarvedBoxWhichGivesTheBakedTilesBack)
{
    NavMeshData* data = LoadFloor(4, &InWall);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(5, 0, 5));
    ASSERT_NE(agent.GetCrowdHandle(), -1);

    // Across the wall: round its open end, never through a wall cell.
    const Vector3f across(5, 0, 35);
    ASSERT_TRUE(agent.SetDestination(across));
    int frames = 0;
    for (; frames < kFramesIn20Seconds && DistanceXZ(TransformOf(agent).GetPosition(), across) >= 0.2f; ++frames)
    {
        RunFrame();
        ASSERT_FALSE(InsideWallCell(TransformOf(agent).GetPosition())) << frames;
    }
    EXPECT_LT(frames, kFramesIn20Seconds);

    // A carving box slides into the row the agent will take and stops there.
    NavMeshObstacle& box = Make<NavMeshObstacle>("Box", Vector3f(20, 1, 28));
    box.SetCarving(true);
    box.SetExtents(Vector3f(2, 1, 2));
    // Its first frame takes the snapshot moves are measured from.
    RunFrame();
    for (int step = 1; step <= 7; ++step)
    {
        TransformOf(box).SetPosition(Vector3f(20, 1, 28.0f + float(step)));
        RunFrame();
        ASSERT_TRUE(box.IsMoving());
    }
    const NavMeshTileData* baked = Manager().FindBakedTile(1, 2, 3);
    ASSERT_NE(baked, nullptr);
    auto liveTile = [&](int x, int y) { return Manager().GetNavMesh()->tileByRef(Manager().GetNavMesh()->tileRefAt(1, x, y)); };
    frames = 0;
    while (box.IsMoving() && frames < 100)
    {
        RunFrame();
        ++frames;
    }
    ASSERT_FALSE(box.IsMoving());
    // Carving completes within two frames of the box standing still.
    RunFrame();
    RunFrame();
    ASSERT_NE(liveTile(2, 3), nullptr);
    EXPECT_NE(liveTile(2, 3)->data, baked->m_MeshData.data());
    EXPECT_NE(liveTile(1, 3)->data, Manager().FindBakedTile(1, 1, 3)->m_MeshData.data());

    // Along the row: round the hole, never inside the box's footprint widened by the radius.
    const Vector3f along(35, 0, 35);
    ASSERT_TRUE(agent.SetDestination(along));
    bool leftTheRow = false;
    for (frames = 0; frames < kFramesIn20Seconds && DistanceXZ(TransformOf(agent).GetPosition(), along) >= 0.2f; ++frames)
    {
        RunFrame();
        const Vector3f p = TransformOf(agent).GetPosition();
        ASSERT_FALSE(std::fabs(p.x - 20.0f) < 2.49f && std::fabs(p.z - 35.0f) < 2.49f) << frames << ": " << p.x << ", " << p.z;
        leftTheRow = leftTheRow || std::fabs(p.z - 35.0f) > 2.4f;
    }
    EXPECT_LT(frames, kFramesIn20Seconds);
    EXPECT_TRUE(leftTheRow);

    // The box leaves: the baked tiles come back as they were baked.
    TransformOf(box).SetPosition(Vector3f(80, 1, 80));
    RunFrame();
    RunFrame();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const NavMeshTileData* bakedTile = Manager().FindBakedTile(1, x, y);
            const dtMeshTile* live = liveTile(x, y);
            ASSERT_NE(live, nullptr);
            ASSERT_EQ(live->dataSize, int32_t(bakedTile->m_MeshData.size()));
            EXPECT_EQ(std::memcmp(live->data, bakedTile->m_MeshData.data(), bakedTile->m_MeshData.size()), 0) << x << ", " << y;
        }
    EXPECT_EQ(Manager().GetLoadedDataInstanceID(0), data->GetInstanceID());
}

TEST_F(NavigationSceneFlowTest, AnOffMeshLinkCarriesAnAgentAcrossAGapAndOnAcrossItsRebuiltConnection)
{
    // Columns x = 19 and 20 are missing: the two halves meet only through the link.
    LoadFloor(4, [](int x, int) { return x == 19 || x == 20; });
    Transform& start = *CreateGameObject("Start", {"Transform"}).QueryTransform();
    Transform& end = *CreateGameObject("End", {"Transform"}).QueryTransform();
    start.SetPosition(Vector3f(18.5f, 0, 10));
    end.SetPosition(Vector3f(21.5f, 0, 10));
    OffMeshLink& link = Make<OffMeshLink>("Link");
    link.SetStartTransform(&start);
    link.SetEndTransform(&end);
    link.SetAutoUpdatePositions(true);
    // Joining with its ends set, as a loaded link does.
    link.SetEnabled(false);
    link.SetEnabled(true);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(10, 0, 10));
    // Slow, so that the crossing spans several frames.
    agent.SetSpeed(1.0f);
    RunFrame();
    ASSERT_NE(link.GetConnectionRef(), 0u);

    const Vector3f goal(30, 0, 10);
    ASSERT_TRUE(agent.SetDestination(goal));
    bool crossed = false;
    bool carriedOver = false;
    int frames = 0;
    for (; frames < 3 * kFramesIn20Seconds && DistanceXZ(TransformOf(agent).GetPosition(), goal) >= 0.2f; ++frames)
    {
        RunFrame();
        const PolyRef current = agent.GetCurrentOffMeshLink();
        if (current != 0 && !crossed)
        {
            crossed = true;
            EXPECT_EQ(current, link.GetConnectionRef());
            // The start moves beyond the connection's radius: the link makes its connection
            // again, and the crossing agent goes on with the new one.
            const PolyRef before = link.GetConnectionRef();
            start.SetPosition(Vector3f(18.5f, 0, 10.8f));
            RunFrame();
            ++frames;
            EXPECT_NE(link.GetConnectionRef(), before);
            if (agent.GetCurrentOffMeshLink() != 0)
            {
                carriedOver = true;
                EXPECT_EQ(agent.GetCurrentOffMeshLink(), link.GetConnectionRef());
            }
        }
    }
    EXPECT_TRUE(crossed);
    EXPECT_TRUE(carriedOver);
    EXPECT_LT(frames, 3 * kFramesIn20Seconds);
    EXPECT_GT(TransformOf(agent).GetPosition().x, 21.0f);
}
} // namespace navigation_scene_tests
