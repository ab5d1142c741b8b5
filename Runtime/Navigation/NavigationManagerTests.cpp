// The navigation manager's data: surfaces loaded and unloaded, the build settings all data must
// share, the messages of refused data and tiles (a failing tile leaves nothing of its data),
// scenes as owners, data destroyed before and after the manager, off-mesh connections of link
// components, and the tile operations carving uses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace navigation_manager_tests
{
namespace
{
constexpr NavMeshParams kParams = {4.0f, 2.0f, 0.5f, 0.4f, 1.0f};

// A flat 4 x 4-cell tile at tile (x, 0), portals on every side.
std::vector<uint8_t> TileBlob(int tileX)
{
    NavTileGridDescription grid;
    grid.tileX = tileX;
    grid.cellsX = 4;
    grid.cellsZ = 4;
    grid.originX = 4.0f * float(tileX);
    for (int side : {0, 2, 4, 6})
        grid.portalSides[side] = true;
    return WriteNavMeshTile(grid);
}

const float kReach[3] = {0.1f, 1.0f, 0.1f};

bool WalkableAt(const NavigationManager& manager, float x, float z)
{
    const float at[3] = {x, 0.0f, z};
    return manager.GetNavMesh() != nullptr && manager.GetNavMesh()->findNearestPoly(at, kReach, nullptr) != 0;
}
} // namespace

class NavigationManagerTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterNavigationDataClasses(registry); }
    ~NavigationManagerTest() override { DestroyAllLiveObjects(); }

    NavMeshData* Data(std::initializer_list<int> tileXs, NavMeshParams params = kParams)
    {
        NavMeshData* data = CreateObject<NavMeshData>(kMemBaseObject);
        data->m_NavMeshParams = params;
        for (int x : tileXs)
        {
            const std::vector<uint8_t> blob = TileBlob(x);
            NavMeshTileData tile;
            tile.m_MeshData.assign(blob.begin(), blob.end());
            data->m_NavMeshTiles.push_back(std::move(tile));
        }
        return data;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
};

TEST_F(NavigationManagerTest, DataWithoutTilesLoadsNothingQuietly)
{
    NavigationManager manager;
    LogCapture log;
    EXPECT_EQ(manager.LoadData(Data({})), 0);
    EXPECT_EQ(manager.GetNavMesh(), nullptr);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST_F(NavigationManagerTest, SurfacesCountFromOneAndStartAgainOnceAllAreGone)
{
    NavigationManager manager;
    NavMeshData* first = Data({0});
    NavMeshData* second = Data({1});
    EXPECT_EQ(manager.LoadData(first), 1);
    ASSERT_NE(manager.GetNavMesh(), nullptr);
    ASSERT_NE(manager.GetNavMeshQuery(), nullptr);
    ASSERT_NE(manager.GetCrowd(), nullptr);
    EXPECT_EQ(manager.LoadData(second), 2);
    EXPECT_EQ(manager.GetSurfaceCount(), 2);
    EXPECT_EQ(manager.GetLoadedDataInstanceID(0), first->GetInstanceID());
    EXPECT_EQ(manager.GetLoadedDataInstanceID(1), second->GetInstanceID());
    EXPECT_TRUE(WalkableAt(manager, 6, 2)) << "the two surfaces' tiles are both in the mesh";
    manager.UnloadData(first);
    EXPECT_FALSE(WalkableAt(manager, 2, 2));
    EXPECT_TRUE(WalkableAt(manager, 6, 2));
    manager.UnloadData(second);
    EXPECT_EQ(manager.GetNavMesh(), nullptr) << "no surface, no mesh";
    EXPECT_EQ(manager.GetCrowd() != nullptr, true) << "the crowd stays for the next mesh";
    EXPECT_EQ(manager.LoadData(second), 1);
}

TEST_F(NavigationManagerTest, LaterDataMustShareTheBuildSettingsButNotTheCellSize)
{
    struct Case
    {
        const char* what;
        NavMeshParams params;
        bool loads;
    };
    NavMeshParams climb = kParams;
    climb.walkableClimb += 0.001f;
    NavMeshParams cell = kParams;
    cell.cellSize = 0.5f;
    NavMeshParams radius = kParams;
    radius.walkableRadius += 0.0001f;
    for (const Case& c : {Case {"climb", climb, false}, Case {"cell size", cell, true}, Case {"radius", radius, false}})
    {
        NavigationManager manager;
        ASSERT_EQ(manager.LoadData(Data({0})), 1);
        LogCapture log;
        EXPECT_EQ(manager.LoadData(Data({1}, c.params)) != 0, c.loads) << c.what;
        EXPECT_EQ(log.CountMessage("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings."), c.loads ? 0u : 1u)
            << c.what;
        EXPECT_EQ(manager.GetSurfaceCount(), c.loads ? 2 : 1) << c.what;
        EXPECT_EQ(WalkableAt(manager, 6, 2), c.loads) << c.what;
    }
}

TEST_F(NavigationManagerTest, AFirstDataOfTheWrongFormatLeavesNoMesh)
{
    NavigationManager manager;
    NavMeshData* data = Data({0});
    data->m_NavMeshTiles[0].m_MeshData[0] ^= 0xFF;
    LogCapture log;
    EXPECT_EQ(manager.LoadData(data), 0);
    EXPECT_EQ(log.CountMessage("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1u);
    EXPECT_EQ(manager.GetNavMesh(), nullptr);
    EXPECT_EQ(manager.GetSurfaceCount(), 0);
}

TEST_F(NavigationManagerTest, ATileThatFailsTakesTheTilesOfItsDataBeforeItOut)
{
    NavigationManager manager;
    ASSERT_EQ(manager.LoadData(Data({0})), 1);
    // The third tile lies where the first already is: the mesh refuses it.
    NavMeshData* second = Data({1, 2, 1});
    LogCapture log;
    EXPECT_EQ(manager.LoadData(second), 0);
    EXPECT_EQ(log.CountMessage("Loading NavMesh tile #2 failed. Error code: 80000000"), 1u);
    EXPECT_EQ(manager.GetSurfaceCount(), 1);
    EXPECT_EQ(manager.GetNavMesh()->tileCount(), 1) << "the two tiles inserted before the failure are gone";
    EXPECT_FALSE(WalkableAt(manager, 6, 2));
    EXPECT_FALSE(WalkableAt(manager, 10, 2));
    EXPECT_TRUE(WalkableAt(manager, 2, 2));
    // The data's memory can go without the mesh pointing into it.
    Object::DestroySingle(second);
    EXPECT_FALSE(WalkableAt(manager, 6, 2));

    // Alone, the failure clears the mesh.
    NavigationManager alone;
    LogCapture quiet;
    EXPECT_EQ(alone.LoadData(Data({1, 1})), 0);
    EXPECT_EQ(alone.GetNavMesh(), nullptr);
}

TEST_F(NavigationManagerTest, ScenesKeepDataLoadedUntilTheLastLetsGo)
{
    NavigationManager manager;
    NavMeshData* shared = Data({0});
    manager.AddDataOwner(1, shared);
    manager.AddDataOwner(2, shared);
    EXPECT_EQ(manager.GetSurfaceCount(), 1) << "loaded once";
    manager.RemoveDataOwner(1);
    EXPECT_EQ(manager.GetSurfaceCount(), 1);
    manager.RemoveDataOwner(2);
    EXPECT_EQ(manager.GetSurfaceCount(), 0);

    manager.AddDataOwner(3, nullptr);
    EXPECT_EQ(manager.GetSurfaceCount(), 0);
}

TEST_F(NavigationManagerTest, DestroyingLoadedDataUnloadsItAndForgetsItsOwners)
{
    CreateNavigationManager();
    NavigationManager& manager = *GetNavigationManager();
    NavMeshData* gone = Data({0});
    NavMeshData* other = Data({1});
    manager.AddDataOwner(4, gone);
    manager.AddDataOwner(5, other);
    manager.AddDataOwner(5, gone);
    ASSERT_EQ(manager.GetSurfaceCount(), 2);
    Object::DestroySingle(gone);
    EXPECT_EQ(manager.GetSurfaceCount(), 1);
    EXPECT_EQ(manager.GetLoadedDataInstanceID(0), other->GetInstanceID());
    EXPECT_FALSE(WalkableAt(manager, 2, 2));
    // Owner 5 named the destroyed data too: it is forgotten with all its entries, and the other
    // data stays loaded, unowned; a new owner takes it without loading it twice.
    manager.AddDataOwner(6, other);
    EXPECT_EQ(manager.GetSurfaceCount(), 1);
    manager.RemoveDataOwner(5);
    EXPECT_EQ(manager.GetSurfaceCount(), 1);
    manager.RemoveDataOwner(6);
    EXPECT_EQ(manager.GetSurfaceCount(), 0);
    DestroyNavigationManager();
}

TEST_F(NavigationManagerTest, DataDestroyedAfterTheManagerFindsItGone)
{
    CreateNavigationManager();
    ASSERT_NE(GetNavigationManager(), nullptr);
    NavMeshData* data = Data({0});
    GetNavigationManager()->AddDataOwner(1, data);
    EXPECT_EQ(GetNavigationManager()->GetSurfaceCount(), 1);
    DestroyNavigationManager();
    EXPECT_EQ(GetNavigationManager(), nullptr);
    Object::DestroySingle(data);
}

TEST_F(NavigationManagerTest, LinkConnectionsNeedAMeshAndSwitchTheirFlags)
{
    NavigationManager manager;
    EXPECT_EQ(manager.AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(6, 0, 1), 7, 1, 3), 0u) << "no mesh";
    Vector3f start, end;
    float radius = 0.0f;
    EXPECT_FALSE(manager.GetOffMeshConnectionInfo(1, &start, &end, &radius));
    ASSERT_EQ(manager.LoadData(Data({0, 1})), 1);
    const PolyRef link = manager.AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(6, 0, 1), 7, 1, 3);
    ASSERT_NE(link, 0u);
    ASSERT_TRUE(manager.GetOffMeshConnectionInfo(link, &start, &end, &radius));
    EXPECT_EQ(start, Vector3f(1, 0, 1));
    EXPECT_EQ(end, Vector3f(6, 0, 1));
    EXPECT_EQ(radius, kParams.walkableRadius);
    EXPECT_EQ(manager.GetNavMesh()->polyFlags(link), 1u << 3);
    manager.SetOffMeshConnectionActive(link, false);
    EXPECT_EQ(manager.GetNavMesh()->polyFlags(link), 0u);
    manager.SetOffMeshConnectionActive(link, true);
    EXPECT_EQ(manager.GetNavMesh()->polyFlags(link), 1u << 3);
    EXPECT_EQ(manager.SetOffMeshConnectionCost(link, 4.0f), NavStatusSucceeded);
    EXPECT_EQ(manager.RemoveOffMeshConnection(link), NavStatusSucceeded);
    EXPECT_FALSE(manager.GetOffMeshConnectionInfo(link, &start, &end, &radius));
}

TEST_F(NavigationManagerTest, CarvingSwapsACarvedTileInAndTheBakedOneBack)
{
    NavigationManager manager;
    NavMeshData* data = Data({0, 1});
    data->m_NavMeshTiles.insert(data->m_NavMeshTiles.begin() + 1, NavMeshTileData()); // an empty slot is skipped
    ASSERT_EQ(manager.LoadData(data), 1);
    dynamic_array<SurfaceTileInfo> tiles(kMemTempAlloc);
    manager.GetSurfaceTiles(tiles);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1].tileX, 1);
    EXPECT_EQ(tiles[1].surfaceId, 1);
    EXPECT_EQ(tiles[1].bmin[0], 4.0f);
    EXPECT_EQ(tiles[1].bmax[0], 8.0f);
    EXPECT_EQ(manager.FindBakedTile(1, 1, 1), nullptr);
    EXPECT_EQ(manager.FindBakedTile(2, 1, 0), nullptr) << "no such surface";
    const NavMeshTileData* baked = manager.FindBakedTile(1, 1, 0);
    ASSERT_EQ(baked, &data->m_NavMeshTiles[2]);

    CarveShape box;
    box.center = Vector3f(6, 0.5f, 2);
    box.extents = Vector3f(0.5f, 0.5f, 0.5f);
    box.bounds = {Vector3f(5.5f, 0, 1.5f), Vector3f(6.5f, 1, 2.5f)};
    uint8_t* carved = nullptr;
    int32_t size = 0;
    ASSERT_EQ(BuildCarvedTile(&carved, &size, baked->m_MeshData.data(), baked->m_MeshData.size(), 1, &box, manager.GetWalkableHeight(),
                  manager.GetWalkableRadius(), manager.GetTileSize()),
        kCarvedTileCarved);
    manager.EraseLiveTile(1, 1, 0);
    manager.InsertCarvedTile(carved, size, 1);
    const dtNavMesh& mesh = *manager.GetNavMesh();
    EXPECT_FALSE(WalkableAt(manager, 6, 2));
    EXPECT_TRUE(WalkableAt(manager, 4.2f, 0.2f));
    EXPECT_EQ(mesh.tileByRef(mesh.tileRefAt(1, 1, 0))->data, carved);

    manager.RestoreBakedTile(1, 1, 0);
    const PolyRef restored = mesh.tileRefAt(1, 1, 0);
    EXPECT_EQ(mesh.tileByRef(restored)->data, baked->m_MeshData.data());
    EXPECT_TRUE(WalkableAt(manager, 6, 2));
    manager.RestoreBakedTile(1, 1, 0);
    EXPECT_EQ(mesh.tileRefAt(1, 1, 0), restored) << "already the baked tile: nothing changes";

    // A carved blob the mesh refuses (a tile is already there) is freed, not leaked or inserted.
    ASSERT_EQ(BuildCarvedTile(&carved, &size, baked->m_MeshData.data(), baked->m_MeshData.size(), 1, &box, manager.GetWalkableHeight(),
                  manager.GetWalkableRadius(), manager.GetTileSize()),
        kCarvedTileCarved);
    manager.InsertCarvedTile(carved, size, 1);
    EXPECT_EQ(mesh.tileRefAt(1, 1, 0), restored);
}
} // namespace navigation_manager_tests
