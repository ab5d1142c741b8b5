// The height query: a floor under a ceiling, a triangle touching the column at one corner, a
// height mesh with an index past its vertices refused with one error while the rest answer, node
// trees, and nothing registered; over terrains (a real terrain data asset answered by the terrain
// module): alone, against a height mesh, outside its rectangle, unloaded, and the service gone.
#include <gtest/gtest.h>

#include "Runtime/Navigation/NavMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A square of two triangles at height y over [x0, x1] x [z0, z1].
HeightMeshData FlatSquare(float x0, float z0, float x1, float z1, float y)
{
    HeightMeshData mesh;
    for (const Vector3f& v : {Vector3f(x0, y, z0), Vector3f(x1, y, z0), Vector3f(x1, y, z1), Vector3f(x0, y, z1)})
        mesh.m_Vertices.push_back(v);
    for (int32_t index : {0, 1, 2, 0, 2, 3})
        mesh.m_Indices.push_back(index);
    mesh.m_Bounds = AABB{Vector3f(0.5f * (x0 + x1), y, 0.5f * (z0 + z1)), Vector3f(0.5f * (x1 - x0), 0.0f, 0.5f * (z1 - z0))};
    return mesh;
}

class HeightMeshQueryTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterNavigationDataClasses(registry); }
    ~HeightMeshQueryTest() override { DestroyAllLiveObjects(); }

    NavMeshData* Data(std::vector<HeightMeshData> meshes)
    {
        NavMeshData* data = CreateObject<NavMeshData>(kMemBaseObject);
        data->SetName("Level");
        data->m_HeightMeshes = std::move(meshes);
        return data;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    HeightMeshQuery m_Query;
};

TEST_F(HeightMeshQueryTest, TheFloorUnderACeilingAboveTheProbeWins)
{
    m_Query.Setup(0.42f, 0.1f);
    Vector3f position(5, 1, 5);
    EXPECT_FALSE(m_Query.SnapToGroundHeight(position));
    EXPECT_EQ(position.y, 1.0f);

    NavMeshData* data = Data({FlatSquare(0, 0, 10, 10, 0.8f), FlatSquare(0, 0, 10, 10, 3.0f)});
    m_Query.AddData(7, *data);
    ASSERT_TRUE(m_Query.HasHeightMeshes());
    ASSERT_TRUE(m_Query.SnapToGroundHeight(position));
    EXPECT_FLOAT_EQ(position.y, 0.8f);

    // A surface within the probe height above the position counts too.
    Vector3f under(5, 0.5f, 5);
    ASSERT_TRUE(m_Query.SnapToGroundHeight(under));
    EXPECT_FLOAT_EQ(under.y, 0.8f);

    m_Query.RemoveData(7);
    Vector3f after(5, 1, 5);
    EXPECT_FALSE(m_Query.SnapToGroundHeight(after));
}

TEST_F(HeightMeshQueryTest, ATriangleTouchingTheColumnAtOneCornerCounts)
{
    m_Query.Setup(1.0f, 0.5f);
    // The column is [0.5, 1.5] x [0.5, 1.5]; the triangle lies towards -x and -z and reaches it
    // only with its corner (0.5, 0.5).
    HeightMeshData corner;
    for (const Vector3f& v : {Vector3f(0.5f, 0.2f, -2.0f), Vector3f(0.5f, 0.2f, 0.5f), Vector3f(-2.0f, 0.2f, 0.5f)})
        corner.m_Vertices.push_back(v);
    for (int32_t index : {0, 1, 2})
        corner.m_Indices.push_back(index);
    corner.m_Bounds = AABB{Vector3f(-0.75f, 0.2f, -0.75f), Vector3f(1.25f, 0.0f, 1.25f)};
    m_Query.AddData(1, *Data({corner}));
    Vector3f position(1, 0, 1);
    ASSERT_TRUE(m_Query.SnapToGroundHeight(position));
    EXPECT_FLOAT_EQ(position.y, 0.2f);
}

TEST_F(HeightMeshQueryTest, AHeightMeshWithIndicesOrNodesOutsideItsArraysIsRefusedAlone)
{
    m_Query.Setup(0.5f, 0.1f);
    HeightMeshData pastVertices = FlatSquare(0, 0, 10, 10, 0.3f);
    pastVertices.m_Indices[4] = 4;
    HeightMeshData pastTriangles = FlatSquare(0, 0, 10, 10, 0.35f);
    pastTriangles.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.35f, 0), Vector3f(10, 0.35f, 10), 1, 5});
    HeightMeshData skippingTooFar = FlatSquare(0, 0, 10, 10, 0.38f);
    skippingTooFar.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.38f, 0), Vector3f(10, 0.38f, 10), -3, 0});
    HeightMeshData sound = FlatSquare(0, 0, 10, 10, 0.1f);
    sound.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.1f, 0), Vector3f(10, 0.1f, 10), -3, 0});
    sound.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.1f, 0), Vector3f(10, 0.1f, 5), 0, 1});
    sound.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.1f, 0), Vector3f(10, 0.1f, 10), 1, 1});

    LogCapture log;
    m_Query.AddData(2, *Data({pastVertices, pastTriangles, skippingTooFar, sound}));
    EXPECT_EQ(log.GetMessages().size(), 3u);
    EXPECT_EQ(log.CountMessage("Height mesh 0 of navigation data 'Level' has indices or nodes outside its arrays; it is not used"), 1u);
    Vector3f position(5, 0, 5);
    ASSERT_TRUE(m_Query.SnapToGroundHeight(position));
    EXPECT_FLOAT_EQ(position.y, 0.1f);

    // A column the inner node's box misses is skipped with its subtree.
    Vector3f away(5, 0, 20);
    EXPECT_FALSE(m_Query.SnapToGroundHeight(away));
}
// The terrain's corner; its 16 x 16 rectangle spans x [10, 26] and z [20, 36].
const Vector3f kCorner(10.0f, 0.5f, 20.0f);

class HeightMeshTerrainTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTerrainTestClasses(registry);
        RegisterNavigationDataClasses(registry);
    }
    HeightMeshTerrainTest()
    {
        InitializeTerrainModule();
        // Rising one unit per sample along x: the ground at x is (x - 10) + 0.5.
        TerrainDataDescription description;
        SetTerrainHeights(description, 0, [](int32_t x, int32_t) { return int16_t(x); });
        description.scale = {1.0f, 32766.0f, 1.0f};
        m_Terrain = LoadTerrainData(description);
        m_Query.Setup(0.5f, 0.1f);
    }
    ~HeightMeshTerrainTest() override
    {
        CleanupTerrainModule();
        DestroyAllLiveObjects();
    }

    NavMeshData* Data(std::vector<HeightMeshData> meshes, const Object* terrain)
    {
        NavMeshData* data = CreateObject<NavMeshData>(kMemBaseObject);
        data->SetName("Hills");
        data->m_HeightMeshes = std::move(meshes);
        HeightmapData heightmap;
        heightmap.position = kCorner;
        heightmap.terrainData = PPtr<Object>(terrain);
        data->m_Heightmaps.push_back(heightmap);
        return data;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    TerrainData* m_Terrain = nullptr;
    HeightMeshQuery m_Query;
};

TEST_F(HeightMeshTerrainTest, ATerrainAloneGivesItsGroundBelowTheProbe)
{
    m_Query.AddData(3, *Data({}, m_Terrain));
    EXPECT_FALSE(m_Query.HasHeightMeshes());
    const struct
    {
        float x, y, z;
        bool found;
        float height;
    } cases[] = {
        {12.0f, 3.0f, 25.0f, true, 2.5f},   // well above the ground
        {12.0f, 2.2f, 25.0f, true, 2.5f},   // below it, but the probe (0.5 up) is above
        {14.5f, 5.0f, 30.0f, true, 5.0f},   // between samples
        {12.0f, 1.9f, 25.0f, false, 1.9f},  // the probe is still under the ground
        {12.0f, 2.0f, 25.0f, false, 2.0f},  // the probe exactly on it: strictly below only
        {9.0f, 3.0f, 25.0f, false, 3.0f},   // before the terrain's corner
        {12.0f, 3.0f, 36.5f, false, 3.0f},  // beyond its far edge
    };
    for (const auto& c : cases)
    {
        Vector3f position(c.x, c.y, c.z);
        EXPECT_EQ(m_Query.SnapToGroundHeight(position), c.found) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_FLOAT_EQ(position.y, c.height) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_TRUE(position.x == c.x && position.z == c.z) << "only the height changes";
    }
}

TEST_F(HeightMeshTerrainTest, TheSurfaceNearerToTheProbeWinsBetweenAMeshAndATerrain)
{
    // At x 12 the terrain is at 2.5. From a base height of 2.4 (probe 2.9): a mesh 0.2 below the
    // base loses to the terrain 0.1 above it; a mesh at 2.7 is nearer and wins; a mesh as near as
    // the terrain loses the tie.
    const struct
    {
        float meshHeight;
        float expected;
    } cases[] = {{2.2f, 2.5f}, {2.7f, 2.7f}, {2.5f, 2.5f}, {3.0f, 2.5f}};
    for (const auto& c : cases)
    {
        HeightMeshQuery query;
        query.Setup(0.5f, 0.1f);
        query.AddData(1, *Data({FlatSquare(11, 24, 13, 26, c.meshHeight)}, m_Terrain));
        Vector3f position(12.0f, 2.4f, 25.0f);
        ASSERT_TRUE(query.SnapToGroundHeight(position)) << c.meshHeight;
        EXPECT_FLOAT_EQ(position.y, c.expected) << c.meshHeight;
    }
}

TEST_F(HeightMeshTerrainTest, WithoutTheTerrainServiceOrItsDataOnlyTheMeshesAnswer)
{
    m_Query.AddData(1, *Data({FlatSquare(11, 24, 13, 26, 1.0f)}, m_Terrain));
    HeightMeshQuery terrainsOnly;
    terrainsOnly.Setup(0.5f, 0.1f);
    terrainsOnly.AddData(2, *Data({}, m_Terrain));
    const auto snap = [](const HeightMeshQuery& query, float* outHeight) {
        Vector3f position(12.0f, 2.4f, 25.0f);
        const bool found = query.SnapToGroundHeight(position);
        *outHeight = position.y;
        return found;
    };
    float height = 0.0f;
    ASSERT_TRUE(snap(m_Query, &height));
    EXPECT_FLOAT_EQ(height, 2.5f);
    ASSERT_TRUE(snap(terrainsOnly, &height));
    EXPECT_FLOAT_EQ(height, 2.5f);

    // The service gone: the mesh answers, the terrain alone finds nothing and keeps the height.
    CleanupTerrainModule();
    ASSERT_TRUE(snap(m_Query, &height));
    EXPECT_FLOAT_EQ(height, 1.0f);
    EXPECT_FALSE(snap(terrainsOnly, &height));
    EXPECT_EQ(height, 2.4f);

    // The service back and the terrain data unloaded: its reference resolves to nothing.
    InitializeTerrainModule();
    Object::DestroySingle(m_Terrain);
    ASSERT_TRUE(snap(m_Query, &height));
    EXPECT_FLOAT_EQ(height, 1.0f);
    EXPECT_FALSE(snap(terrainsOnly, &height));
    EXPECT_EQ(height, 2.4f);
}
} // namespace
