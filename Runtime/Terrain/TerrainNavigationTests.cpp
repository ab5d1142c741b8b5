// Navigation on a terrain: an agent's height snapped to the ground of the terrain data its
// navigation data names, through the terrain interface's height query.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Navigation/NavMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Terrain/TerrainTestSupport.h"

namespace
{
void RegisterTerrainNavigationClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterNavigationDataClasses(registry);
}

class TerrainNavigationTest : public ::testing::Test
{
protected:
    TerrainNavigationTest() { InitializeTerrainModule(); }
    ~TerrainNavigationTest() override
    {
        DestroyAllLiveObjects();
        CleanupTerrainModule();
    }

    ObjectModelEnvironment m_Environment{&RegisterTerrainNavigationClasses};
};

TEST_F(TerrainNavigationTest, AProbeIsSnappedToTheHeightOfTheTerrainItsDataNames)
{
    // A plane rising 1 per sample along x (scale.y 32.766: a sample of 1000 is 1 high), 2 x 2
    // world units a cell, its corner at (10, 5, -20): 32 x 32 wide.
    TerrainDataDescription description;
    SetTerrainHeights(description, 0, [](int32_t x, int32_t) { return int16_t(1000 * x); });
    description.scale = {2.0f, 32.766f, 2.0f};
    TerrainData& terrainData = *LoadTerrainData(description);
    NavMeshData& navigation = *CreateObject<NavMeshData>(kMemBaseObject);
    HeightmapData heightmap;
    heightmap.position = Vector3f(10.0f, 5.0f, -20.0f);
    heightmap.terrainData = PPtr<Object>(&terrainData);
    navigation.m_Heightmaps.push_back(heightmap);
    HeightMeshQuery query;
    query.Setup(2.0f, 0.1f);
    query.AddData(1, navigation);

    const struct
    {
        Vector3f position;
        bool found;
        float height;
    } cases[] = {
        {{10.0f, 5.5f, -20.0f}, true, 5.0f},   // the corner
        {{15.0f, 7.0f, -10.0f}, true, 7.5f},   // half a unit under the probe's start
        {{41.0f, 20.5f, 11.0f}, true, 20.5f},  // near the far corner
        {{15.0f, 4.0f, -10.0f}, false, 4.0f},  // the ground lies above the probe
        {{9.0f, 5.0f, -10.0f}, false, 5.0f},   // beside the terrain
        {{20.0f, 10.0f, 12.5f}, false, 10.0f}, // beyond its far edge
    };
    for (const auto& c : cases)
    {
        Vector3f position = c.position;
        EXPECT_EQ(query.SnapToGroundHeight(position), c.found) << c.position.x << "," << c.position.z;
        EXPECT_NEAR(position.y, c.height, 1e-4f) << c.position.x << "," << c.position.z;
        EXPECT_EQ(position.x, c.position.x);
        EXPECT_EQ(position.z, c.position.z);
    }
}
} // namespace
