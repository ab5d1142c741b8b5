// Navigation in the started player: a written scene whose navigation settings name baked data of
// a 40 x 40 floor of 4 x 4 tiles with a wall, an agent and a carving box. The player's own frames
// walk the agent round the wall, then round the box once it has slid into the way and stopped,
// and give the baked tiles back when the box leaves.
#include <cmath>
#include <cstring>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Components/NavigationTestScene.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

namespace
{
// Identifiers of the objects inside the written level. They have to differ from each other, and
// the settings find their data through the data's identifier.
constexpr int64_t kSettingsIdentifier = 1;
constexpr int64_t kDataIdentifier = 2;
constexpr int64_t kAgentIdentifier = 10;
constexpr int64_t kBoxIdentifier = 20;
// 20 s of the fixture's sixtieth-of-a-second frames.
constexpr int kFramesIn20Seconds = 1200;

// Blocks the row z = 20 for x from 0 to 29. On the 40 wide floor this leaves a gap at x 30 to 39
// as the only way across.
bool InWall(int x, int z)
{
    return z == 20 && x < 30;
}

// Leaves the height out, so a difference in y between the agent and its target cannot keep it from
// counting as arrived.
float DistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

PlayerDataDescription NavigationScene()
{
    PlayerDataDescription description = MinimalPlayerData();
    PlayerDataObject settings;
    settings.className = "NavMeshSettings";
    settings.localIdentifier = kSettingsIdentifier;
    // A link step, not a configure step, because it needs another object of the same file; the
    // lookup turns the identifier into that object.
    settings.link = [](Object& object, const PlayerDataObjectOfFile& objectOf) {
        static_cast<NavMeshSettings&>(object).SetNavMeshData(static_cast<NavMeshData*>(objectOf(kDataIdentifier)));
    };
    PlayerDataObject data;
    data.className = "NavMeshData";
    data.localIdentifier = kDataIdentifier;
    data.configure = [](Object& object) {
        auto& navMeshData = static_cast<NavMeshData&>(object);
        navMeshData.m_NavMeshParams = kSceneNavParams;
        // Four tiles a side with ten cells each give the 40 x 40 floor. Each blob becomes the mesh
        // data of one baked tile.
        for (const std::vector<uint8_t>& blob : WriteTiledGrid(4, 10, &InWall))
        {
            NavMeshTileData tile;
            tile.m_MeshData.assign(blob.begin(), blob.end());
            navMeshData.m_NavMeshTiles.push_back(std::move(tile));
        }
    };
    description.levelObjects = {settings, data};

    PlayerDataGameObject agent;
    agent.localIdentifier = kAgentIdentifier;
    agent.name = "Walker";
    agent.componentClassNames = {"Transform", "NavMeshAgent"};
    // Starts on the near side of the wall, at z = 5, so a target at z = 35 forces the detour.
    agent.configure = [](Kolvi::GameObject& gameObject) { gameObject.QueryTransform()->SetPosition(Vector3f(5, 0, 5)); };
    PlayerDataGameObject box;
    box.localIdentifier = kBoxIdentifier;
    box.name = "Crate";
    box.componentClassNames = {"Transform", "NavMeshObstacle"};
    box.configure = [](Kolvi::GameObject& gameObject) {
        // Off the floor until it slides in.
        gameObject.QueryTransform()->SetPosition(Vector3f(20, 1, 60));
        auto& obstacle = *gameObject.QueryComponent<NavMeshObstacle>();
        // Carving makes the obstacle cut the mesh once it stands still, so the agent's path
        // changes and not just its local steering.
        obstacle.SetCarving(true);
        obstacle.SetExtents(Vector3f(2, 1, 2));
    };
    description.levelGameObjects = {agent, box};
    return description;
}
} // namespace

using PlayerNavigationTest = PlayerScriptTest;

TEST_F(PlayerNavigationTest, AnAgentWalksRoundTheWallAndRoundACarvingBoxOnThePlayersFrames)
{
    StartPlayer(NavigationScene());
    ASSERT_TRUE(IsRuntimeInitialized());
    NavigationManager* manager = GetNavigationManager();
    ASSERT_NE(manager, nullptr);
    // The three counts are asserted first because the agent is then fetched by index 0.
    ASSERT_EQ(manager->GetSurfaceCount(), 1);
    ASSERT_EQ(manager->GetAgentCount(), 1);
    ASSERT_EQ(manager->GetObstacleCount(), 1);
    NavMeshAgent& agent = *manager->GetAgent(0);
    // -1 would mean the agent has not joined the crowd, which moves it on the player's frames.
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    Transform& walker = *agent.GetGameObject().QueryTransform();

    // Directly opposite the start: the straight line from (5, 5) to (5, 35) would cross the wall
    // at z = 20.
    const Vector3f across(5, 0, 35);
    ASSERT_TRUE(agent.SetDestination(across));
    int frames = 0;
    // Ends on arrival within 0.2 or after 1200 frames, so a stuck agent fails the check below and
    // does not hang the test.
    for (; frames < kFramesIn20Seconds && DistanceXZ(walker.GetPosition(), across) >= 0.2f; ++frames)
    {
        RunFrames(1);
        const Vector3f p = walker.GetPosition();
        // The wall cells fill z 20 to 21 for x below 30. Checking every frame catches a shortcut
        // that the final position would not show.
        ASSERT_FALSE(p.z > 20.0f && p.z < 21.0f && p.x < 30.0f) << frames;
    }
    EXPECT_LT(frames, kFramesIn20Seconds);

    // The box slides into the row at z = 35 and stops; carving completes within two frames of
    // it standing still.
    dynamic_array<Object*> obstacles(kMemTempAlloc);
    FindObjectsOfClass(NavMeshObstacle::kClassID, obstacles, true);
    ASSERT_EQ(obstacles.size(), 1u);
    auto& box = *static_cast<NavMeshObstacle*>(obstacles[0]);
    Kolvi::GameObject* crate = &box.GetGameObject();
    // Eleven steps of one unit, from z = 45 to 35, with a frame after each so the obstacle is seen
    // to move.
    for (float z = 45.0f; z >= 35.0f; z -= 1.0f)
    {
        crate->QueryTransform()->SetPosition(Vector3f(20, 1, z));
        RunFrames(1);
    }
    // The frame after the last step still counts as moving; the obstacle has to stand still for a
    // while before it is treated as stopped.
    ASSERT_TRUE(box.IsMoving());
    frames = 0;
    // The limit of 120 frames, two seconds, turns an obstacle that never settles into a failed
    // assertion.
    while (box.IsMoving() && frames < 120)
    {
        RunFrames(1);
        ++frames;
    }
    ASSERT_FALSE(box.IsMoving());
    RunFrames(2);
    const dtNavMesh& mesh = *manager->GetNavMesh();
    // With ten units to a tile, the box at (20, 35) lies in tile x = 20 / 10 = 2 and y = 35 / 10 =
    // 3, rounded down.
    const dtMeshTile* carved = mesh.tileByRef(mesh.tileRefAt(1, 2, 3));
    ASSERT_NE(carved, nullptr);
    // Compares addresses, not bytes: a carved tile no longer uses the baked blob as its data.
    EXPECT_NE(carved->data, manager->FindBakedTile(1, 2, 3)->m_MeshData.data());

    // The agent now stands near (5, 35), so the way along the row to x = 35 leads straight through
    // the box at x = 20.
    const Vector3f along(35, 0, 35);
    ASSERT_TRUE(agent.SetDestination(along));
    for (frames = 0; frames < kFramesIn20Seconds && DistanceXZ(walker.GetPosition(), along) >= 0.2f; ++frames)
    {
        RunFrames(1);
        const Vector3f p = walker.GetPosition();
        // The agent's centre has to stay out of the square from 17.51 to 22.49 in x and 32.51 to
        // 37.49 in z, which is wider than the box's extents of 2.
        ASSERT_FALSE(std::fabs(p.x - 20.0f) < 2.49f && std::fabs(p.z - 35.0f) < 2.49f) << frames << ": " << p.x << ", " << p.z;
    }
    EXPECT_LT(frames, kFramesIn20Seconds);

    // The box leaves: every live tile is its baked blob again.
    crate->QueryTransform()->SetPosition(Vector3f(80, 1, 80));
    // (80, 80) is well off the 40 x 40 floor, so the box touches no tile; two frames let the mesh
    // be restored.
    RunFrames(2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const NavMeshTileData* baked = manager->FindBakedTile(1, x, y);
            const dtMeshTile* live = mesh.tileByRef(mesh.tileRefAt(1, x, y));
            ASSERT_NE(live, nullptr);
            // The sizes have to match before the bytes are compared, because the comparison reads
            // the baked length from both blocks.
            ASSERT_EQ(live->dataSize, int32_t(baked->m_MeshData.size()));
            EXPECT_EQ(std::memcmp(live->data, baked->m_MeshData.data(), baked->m_MeshData.size()), 0) << x << ", " << y;
        }
}

TEST_F(PlayerNavigationTest, LoadedDataSurvivesTheUnusedAssetCollectionWhenNothingNamesItAnyMore)
{
    StartPlayer(NavigationScene());
    ASSERT_TRUE(IsRuntimeInitialized());
    NavigationManager& manager = *GetNavigationManager();
    ASSERT_EQ(manager.GetSurfaceCount(), 1);
    // The ID is kept, not a pointer, because the second collection destroys the data and only a
    // lookup can then tell that it is gone.
    const int32_t dataID = manager.GetLoadedDataInstanceID(0);
    auto* settings = dynamic_cast<NavMeshSettings*>(GetManagerAt(kNavMeshSettingsSlot));
    ASSERT_NE(settings, nullptr);
    // Removes the settings' reference but leaves the surface loaded, so from here on only the
    // marking callback keeps the data alive.
    settings->SetNavMeshData(nullptr);
    UnloadUnusedAssets(1);
    EXPECT_EQ(manager.GetSurfaceCount(), 1);
    EXPECT_NE(InstanceIDToObject(dataID, kInstanceIDLookupLocked), nullptr);
    // Without the settings' marking the collection takes the data, which unloads itself.
    GlobalCallbacks::Get().markGarbageCollectorRoots.Unregister(&NavMeshSettings::MarkLoadedNavMeshData);
    UnloadUnusedAssets(1);
    // Registered again straight after the collection and before the checks, since the callback
    // list is global and later collections rely on it.
    GlobalCallbacks::Get().markGarbageCollectorRoots.Register(&NavMeshSettings::MarkLoadedNavMeshData);
    EXPECT_EQ(InstanceIDToObject(dataID, kInstanceIDLookupLocked), nullptr);
    // The surface count falls from 1 to 0 without an explicit unload: destroying the data removed
    // its surface from the manager.
    EXPECT_EQ(manager.GetSurfaceCount(), 0);
}
