// The height field: its size rule and patch pyramid, patch errors and bounds, height and normal
// lookups, patch vertices, the repair of stored fields that do not fit, and the ground height the
// terrain interface answers from it.
#include "Runtime/Terrain/Heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Loads terrain assets through the object model and hands out their heightmaps. The assets own
// them, so the returned references hold until the fixture is destroyed.
class HeightmapTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so the objects go while the environment they
    // were made in still exists.
    ~HeightmapTest() override { DestroyAllLiveObjects(); }

    static Heightmap& Load(TerrainDataDescription& description) { return LoadTerrainData(description)->GetHeightmap(); }
    // Takes a plain function pointer, so a sample lambda must capture nothing. With the default
    // scale a world height is the raw sample divided by 32766.
    static Heightmap& LoadShaped(int32_t levels, int16_t (*sample)(int32_t, int32_t), Vector3f scale = {1, 1, 1})
    {
        TerrainDataDescription description;
        SetTerrainHeights(description, levels, sample);
        description.scale = {scale.x, scale.y, scale.z};
        return Load(description);
    }

    ObjectModelEnvironment m_Environment{&RegisterTerrainTestClasses};
};

int16_t Flat(int32_t, int32_t)
{
    return 0;
}

// 16 * 2^0 + 1 = 17 samples a side. The single patch draws each of them, so it has no error
// however uneven the field is.
TEST_F(HeightmapTest, LevelsZeroIsOnePatchOfSeventeenSamplesASide)
{
    const Heightmap& map = LoadShaped(0, [](int32_t x, int32_t z) { return int16_t(x * 100 + z); });
    EXPECT_EQ(map.GetWidth(), 17);
    EXPECT_EQ(map.GetHeight(), 17);
    EXPECT_EQ(map.GetTotalPatchCount(), 1);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 0), 0);
    EXPECT_EQ(map.GetPrecomputedError(0, 0, 0), 0.0f);
}

TEST_F(HeightmapTest, LevelOnePutsTheFourFinePatchesBeforeTheWholeTerrain)
{
    const Heightmap& map = LoadShaped(1, &Flat);
    EXPECT_EQ(map.GetWidth(), 33);
    EXPECT_EQ(map.GetTotalPatchCount(), 5);
    const struct
    {
        // At level 0 the index is x + z * 2, so x runs fastest. The four fine patches fill 0 to 3,
        // which puts level 1 at offset 4.
        int32_t x, z, level, index;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {1, 1, 0, 3}, {0, 0, 1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(map.GetPatchIndex(c.x, c.z, c.level), c.index) << c.x << "," << c.z << " level " << c.level;
}

TEST_F(HeightmapTest, PatchIndicesOfDeeperPyramidsFollowTheLevelOffsets)
{
    const Heightmap& map = LoadShaped(3, &Flat);
    EXPECT_EQ(map.GetWidth(), 129);
    // Eight patches a side at level 0, halved at each level up: the levels start at 0, 64, 80 and
    // 84.
    EXPECT_EQ(map.GetTotalPatchCount(), 64 + 16 + 4 + 1);
    EXPECT_EQ(map.GetPatchIndex(7, 7, 0), 63);
    // Level 1 has 2^(3 - 1) = 4 patches a side, so patch (1, 2) is 64 + 1 + 2 * 4 = 73.
    EXPECT_EQ(map.GetPatchIndex(1, 2, 1), 64 + 1 + 2 * 4);
    EXPECT_EQ(map.GetPatchIndex(1, 1, 2), 80 + 3);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 3), 84);
}

TEST_F(HeightmapTest, AFlatFieldHasNoErrorsAndThinBoxes)
{
    const Heightmap& map = LoadShaped(2, &Flat, {2, 50, 3});
    for (int32_t level = 0; level <= 2; ++level)
    {
        // Four patches a side at level 0, two at level 1 and one at level 2.
        const int32_t perSide = 1 << (2 - level);
        for (int32_t z = 0; z < perSide; ++z)
            for (int32_t x = 0; x < perSide; ++x)
            {
                EXPECT_EQ(map.GetPrecomputedError(x, z, level), 0.0f);
                const AABB box = map.GetPatchBounds(x, z, level);
                // The minimum extent keeps a flat patch's box from having no thickness, and the
                // centre stays on the surface.
                EXPECT_FLOAT_EQ(box.m_Extent.y, 0.0001f);
                EXPECT_FLOAT_EQ(box.m_Center.y, 0.0f);
            }
    }
    const AABB whole = map.GetBounds();
    // 65 samples a side make 64 cells: 64 * 2 = 128 units along x and 64 * 3 = 192 along z, of
    // which the centre and extent are half.
    EXPECT_EQ(whole.m_Center, Vector3f(64.0f, 0.0f, 96.0f));
    EXPECT_EQ(whole.m_Extent.x, 64.0f);
    EXPECT_EQ(whole.m_Extent.z, 96.0f);
}

TEST_F(HeightmapTest, ASampleBetweenCoarseVerticesIsTheCoarsePatchError)
{
    // Sample (17, 17) is no vertex of the level-1 patch (every other sample is).
    const Heightmap& map =
        LoadShaped(1, [](int32_t x, int32_t z) { return int16_t(x == 17 && z == 17 ? 16383 : 0); }, {1, 600, 1});
    // The error is in world units: 16383 / 32766 * 600 = 300, while the coarse surface is at 0
    // there because the vertices around the sample are all 0.
    EXPECT_FLOAT_EQ(map.GetPrecomputedError(0, 0, 1), 300.0f);
    for (int32_t z = 0; z < 2; ++z)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(map.GetPrecomputedError(x, z, 0), 0.0f);
    // Ranges are of the vertices drawn: the level-1 grid misses the sample, patch (1, 1) holds it.
    EXPECT_FLOAT_EQ(map.GetPatchBounds(0, 0, 1).m_Extent.y, 0.0001f);
    // Patch (1, 1) covers samples 16 to 32 on both axes. Its heights run from 0 to 300, giving a
    // centre and an extent of 150.
    const AABB fine = map.GetPatchBounds(1, 1, 0);
    EXPECT_FLOAT_EQ(fine.m_Center.y, 150.0f);
    EXPECT_FLOAT_EQ(fine.m_Extent.y, 150.0f);
}

TEST_F(HeightmapTest, ASampleOnACoarseVertexCostsOnlyTheSamplesAroundIt)
{
    // A bump on the level-1 vertex (16, 16): the coarse cells around it ramp up to it, so the
    // samples next to it, 0 at full resolution, show half its height.
    const Heightmap& map =
        LoadShaped(1, [](int32_t x, int32_t z) { return int16_t(x == 16 && z == 16 ? 32766 : 0); }, {1, 10, 1});
    // Sample (15, 16) lies midway between the coarse vertices 14 and 16, so the coarse surface
    // shows (0 + 10) / 2 = 5 where the true height is 0.
    EXPECT_FLOAT_EQ(map.GetPrecomputedError(0, 0, 1), 5.0f);
}

TEST_F(HeightmapTest, InterpolatedHeightsFollowTheTwoTrianglesOfEachCell)
{
    // One raised sample at (1, 0): the cell (0, 0) is split along its diagonal, not blended.
    const Heightmap& map =
        LoadShaped(0, [](int32_t x, int32_t z) { return int16_t(x == 1 && z == 0 ? 32766 : 0); }, {1, 16, 1});
    // One cell in normalised units, so the offsets below are fractions of cell (0, 0).
    const float cell = 1.0f / 16.0f;
    const struct
    {
        // In the first case the height is 0.5 * 16 + 0.25 * (0 - 16) = 4, where a bilinear blend
        // would give 6. On the diagonal the middle sample cancels out and leaves half of h00 +
        // h11, here 0.
        float dx, dz, height;
    } cases[] = {
        {0.5f, 0.25f, 4.0f}, // below the diagonal: on (0,0), (1,0), (1,1)
        {0.25f, 0.5f, 0.0f}, // above it: on (0,0), (0,1), (1,1), all low
        {1.0f, 0.0f, 16.0f}, // the sample itself
        {0.5f, 0.5f, 0.0f},  // on the diagonal: the upper triangle
    };
    for (const auto& c : cases)
        EXPECT_NEAR(map.GetInterpolatedHeight(c.dx * cell, c.dz * cell), c.height, 1e-4f) << c.dx << "," << c.dz;
}

TEST_F(HeightmapTest, TheFarCornerIsItsOwnSample)
{
    const Heightmap& map =
        LoadShaped(0, [](int32_t x, int32_t z) { return int16_t(x * 1000 + z * 10); }, {1, 32766, 1});
    // With scale.y at 32766 a raw sample is its own world height: 16 * 1000 + 16 * 10 = 16160. The
    // lookup takes cell (15, 15) with both fractions at 1, so it reads no sample past the grid.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(1.0f, 1.0f), 16160.0f);
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(0.0f, 0.0f), 0.0f);
    // Points beyond the terrain take its border.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(5.0f, 1.0f), 16160.0f);
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(-3.0f, 0.0f), 0.0f);
    // The clamp turns the NaN into 0 before it is converted to a cell index, so the result is the
    // height at u = 0.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(std::numeric_limits<float>::quiet_NaN(), 0.0f), 0.0f);
}

TEST_F(HeightmapTest, TheHighestSampleIsTheTerrainsHeight)
{
    const Heightmap& map = LoadShaped(0, [](int32_t, int32_t) { return int16_t(32766); }, {1, 600, 1});
    EXPECT_FLOAT_EQ(map.GetHeight(3, 4), 600.0f);
    EXPECT_EQ(map.GetRawHeight(3, 4), 32766);
    // 17 samples span 16 cells, so the size along x and z is 16, not 17.
    EXPECT_EQ(map.GetSize(), Vector3f(16.0f, 600.0f, 16.0f));
}

TEST_F(HeightmapTest, NormalsOfASlopeLeanAgainstIt)
{
    // World height x along x on a unit grid: the slope is 45 degrees.
    const Heightmap& map = LoadShaped(0, [](int32_t x, int32_t) { return int16_t(x * 1000); }, {1, 32.766f, 1});
    const Vector3f expected = Normalize(Vector3f(-1.0f, 1.0f, 0.0f));
    // These points lie away from the border, where the surrounding samples share one normal, so
    // the blend must return it unchanged.
    for (const float u : {0.3f, 0.5f, 0.77f})
    {
        const Vector3f normal = map.GetInterpolatedNormal(u, 0.5f);
        EXPECT_NEAR(normal.x, expected.x, 1e-5f) << u;
        EXPECT_NEAR(normal.y, expected.y, 1e-5f) << u;
        EXPECT_NEAR(normal.z, 0.0f, 1e-5f) << u;
    }
    // At the border the clamped samples see half the slope.
    const Vector3f border = map.GetInterpolatedNormal(0.0f, 0.5f);
    // The sample before the first column is clamped to that column, so only one of the two steps
    // the difference spans adds any rise.
    EXPECT_NEAR(border.x, Normalize(Vector3f(-0.5f, 1.0f, 0.0f)).x, 1e-5f);
}

TEST_F(HeightmapTest, PatchVerticesStepByTheirLevelAndReachIntoNeighbours)
{
    TerrainDataDescription left;
    SetTerrainHeights(left, 1, [](int32_t x, int32_t) { return int16_t(x * 100); });
    // 100 raw units are 100 * 327.66 / 32766 = 1 world unit. A cell is 2 wide along x, so the
    // slope is 0.5.
    left.scale = {2.0f, 327.66f, 3.0f};
    TerrainDataDescription right;
    // Starts at 3200, the value of the left field's last column (32 * 100), so the two fields form
    // one unbroken slope.
    SetTerrainHeights(right, 1, [](int32_t x, int32_t) { return int16_t(3200 + x * 100); });
    right.scale = left.scale;
    const Heightmap& leftMap = Load(left);
    const Heightmap& rightMap = Load(right);

    Vector3f positions[289];
    Vector3f normals[289];
    Vector2f uvs[289];
    rightMap.FillPatchVertices({positions, sizeof(Vector3f)}, {normals, sizeof(Vector3f)}, {uvs, sizeof(Vector2f)}, 0,
                               0, 1);
    // Vertex i * 17 + j is sample (2i, 2j).
    const size_t vertex = 3 * 17 + 5;
    EXPECT_EQ(positions[vertex].x, 12.0f);
    EXPECT_NEAR(positions[vertex].y, 38.0f, 1e-4f);
    EXPECT_EQ(positions[vertex].z, 30.0f);
    EXPECT_FLOAT_EQ(uvs[vertex].x, 6.0f / 32.0f);
    EXPECT_FLOAT_EQ(uvs[vertex].y, 10.0f / 32.0f);
    const Vector3f slope = Normalize(Vector3f(-0.5f, 1.0f, 0.0f));
    // An inner vertex, so its normal shows the full slope without a neighbour.
    EXPECT_NEAR(normals[vertex].x, slope.x, 1e-5f);
    // Alone, the border normal sees a clamped, half slope.
    EXPECT_NEAR(normals[5].x, Normalize(Vector3f(-0.25f, 1.0f, 0.0f)).x, 1e-5f);

    // With its left neighbour, whose last column is its first, the slope runs on.
    HeightmapNeighbours neighbours;
    neighbours.left = &leftMap;
    // Refills the same arrays. Vertex 5 has i = 0 and so lies on the left border, where the normal
    // now uses the left field's heights instead of clamped ones.
    rightMap.FillPatchVertices({positions, sizeof(Vector3f)}, {normals, sizeof(Vector3f)}, {uvs, sizeof(Vector2f)}, 0,
                               0, 1, &neighbours);
    EXPECT_NEAR(normals[5].x, slope.x, 1e-5f);
    EXPECT_NEAR(normals[5].y, slope.y, 1e-5f);
}

TEST_F(HeightmapTest, AStridedStreamLeavesTheBytesBetweenItsElements)
{
    const Heightmap& map = LoadShaped(0, [](int32_t x, int32_t z) { return int16_t(x + z); });
    // An interleaved vertex: position, normal and uv are written, and the marker behind them must
    // survive.
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        Vector2f uv;
        float marker;
    };
    std::vector<Vertex> vertices(289, Vertex{{}, {}, {}, 7.0f});
    // Each stream starts at its own member of the first vertex and steps by the whole struct, so
    // the three writes interleave without overlapping.
    map.FillPatchVertices({&vertices[0].position, sizeof(Vertex)}, {&vertices[0].normal, sizeof(Vertex)},
                          {&vertices[0].uv, sizeof(Vertex)}, 0, 0, 0);
    for (const Vertex& v : vertices)
        ASSERT_EQ(v.marker, 7.0f);
    // Vertex 288 is 16 * 17 + 16, the far corner, which shows that the stride held up to the last
    // element.
    EXPECT_EQ(vertices[288].position.x, 16.0f);
    EXPECT_EQ(vertices[288].uv, Vector2f(1.0f, 1.0f));
}

TEST_F(HeightmapTest, ADelayedRefreshMarksOnlyTheTouchedPatches)
{
    Heightmap& map = LoadShaped(1, [](int32_t x, int32_t) { return int16_t(x * 7); });
    // The rectangle lies inside fine patch (0, 0). The level-1 patch covers the whole terrain, so
    // it is touched as well, while the patches starting at x = 16 keep their errors.
    map.RecomputePatches(0, 0, 4, 4, true);
    EXPECT_TRUE(std::isinf(map.GetPrecomputedError(0, 0, 0)));
    EXPECT_TRUE(std::isinf(map.GetPrecomputedError(0, 0, 1)));
    EXPECT_EQ(map.GetPrecomputedError(1, 0, 0), 0.0f);
    EXPECT_EQ(map.GetPrecomputedError(1, 1, 0), 0.0f);
    // Measuring the same rectangle replaces the infinite marks with real errors. On a plane the
    // coarse surface passes through the skipped samples, which leaves only rounding.
    map.RecomputePatches(0, 0, 4, 4, false);
    EXPECT_NEAR(map.GetPrecomputedError(0, 0, 1), 0.0f, 1e-6f) << "a plane costs nothing at any level";
}

TEST_F(HeightmapTest, StoredErrorsOfTheRightSizeAreKept)
{
    TerrainDataDescription description;
    SetTerrainHeights(description, 1, &Flat);
    // Five errors and five minimum and maximum pairs fit the five patches of level 1. The flat
    // heights would give 0 for all of them, so the values read back can only be the stored ones.
    description.precomputedError = {1, 2, 3, 4, 5};
    description.minMaxPatchHeights = {0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1};
    const Heightmap& map = Load(description);
    EXPECT_EQ(map.GetPrecomputedError(0, 0, 1), 5.0f);
    EXPECT_FLOAT_EQ(map.GetPatchBounds(0, 0, 0).m_Center.y, 0.25f);

    // Only the errors no longer fit; the ten range values still do. The ranges are rebuilt too, as
    // the centre falls from 0.25 to 0.
    description.precomputedError = {1, 2, 3};
    const Heightmap& rebuilt = Load(description);
    EXPECT_EQ(rebuilt.GetPrecomputedError(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(rebuilt.GetPatchBounds(0, 0, 0).m_Center.y, 0.0f);
}

TEST_F(HeightmapTest, HeightsOfTheWrongCountLoadFlat)
{
    TerrainDataDescription description;
    SetTerrainHeights(description, 1, [](int32_t, int32_t) { return int16_t(500); });
    // One height short of the 1089 the grid needs. The stored values are dropped as a whole rather
    // than padded, so sample (10, 10) reads 0 and not 500.
    description.heights.pop_back();
    const Heightmap& map = Load(description);
    EXPECT_EQ(map.GetHeights().size(), 33u * 33u);
    EXPECT_EQ(map.GetRawHeight(10, 10), 0);
    EXPECT_EQ(map.GetPrecomputedError(0, 0, 1), 0.0f);
}

TEST_F(HeightmapTest, LevelsOutsideTheLimitLoadAFlatFieldWithOneError)
{
    // 9 is the first level above the limit and -1 the first below it. The extremes 30 and the
    // smallest integer would overflow if the grid size were worked out before the check.
    for (const int32_t levels : {30, 9, -1, std::numeric_limits<int32_t>::min()})
    {
        TerrainDataDescription description;
        description.name = "Cliffs";
        description.levels = levels;
        // Also too few heights for the 17 x 17 fallback, so replacing them must not add a second
        // message.
        description.heights.assign(40, int16_t(9));
        // Set up before the load so that the error raised during it is captured.
        LogCapture capture;
        TerrainData* asset = LoadTerrainData(description);
        const Heightmap& map = asset->GetHeightmap();
        EXPECT_EQ(map.GetLevels(), 0) << levels;
        EXPECT_EQ(map.GetWidth(), 17) << levels;
        EXPECT_EQ(map.GetHeights().size(), 289u) << levels;
        EXPECT_EQ(map.GetRawHeight(0, 0), 0) << levels;
        EXPECT_EQ(map.GetTotalPatchCount(), 1) << levels;
        const std::vector<CapturedLogMessage> messages = capture.GetMessages();
        ASSERT_EQ(messages.size(), 1u) << levels;
        // The message must give the level count the asset stored, not the 0 it was replaced with.
        EXPECT_NE(messages[0].message.find("\"Cliffs\" asks for " + std::to_string(levels) + " height levels"),
                  std::string::npos)
            << messages[0].message;
        EXPECT_EQ(messages[0].type, kLogTypeError);
    }
}
// The ground height the navigation asks through the terrain interface.
class TerrainHeightSamplingTest : public HeightmapTest
{
protected:
    // Runs after the base has built the object environment. The destructor reverses this: the
    // module is cleaned up before the base destroys the objects.
    TerrainHeightSamplingTest() { InitializeTerrainModule(); }
    ~TerrainHeightSamplingTest() override { CleanupTerrainModule(); }
};

TEST_F(TerrainHeightSamplingTest, TheTerrainAnswersItsHeightPlusTheCornersOnItsRectangleOnly)
{
    // A plane rising 1000 along x and 10 along z per sample, each cell 2 x 3 in world units: the
    // interpolated height is exact everywhere on it.
    TerrainDataDescription description;
    SetTerrainHeights(description, 0, [](int32_t x, int32_t z) { return int16_t(x * 1000 + z * 10); });
    // With scale.y at 32766 the expected heights are the raw sample values plus the corner's 5.
    description.scale = {2.0f, 32766.0f, 3.0f};
    const Object& terrainData = *LoadTerrainData(description);
    const ITerrainManager& terrains = *GetITerrainManager();
    const Vector3f corner{10.0f, 5.0f, -20.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // Far corner: 10 + 16 * 2 = 42 and -20 + 16 * 3 = 28; both edges count as inside. The
        // probe (17, -6.5) is 3.5 cells along x and 4.5 along z, so 3500 + 45 = 3545.
        float x, z;
        bool found;
        float height;
    } cases[] = {
        {10.0f, -20.0f, true, 5.0f},          // the corner
        {42.0f, 28.0f, true, 5.0f + 16160.0f}, // the far corner
        {16.0f, -8.0f, true, 5.0f + 3040.0f},  // sample (3, 4)
        {17.0f, -6.5f, true, 5.0f + 3545.0f},  // inside cell (3, 4)
        {9.99f, -10.0f, false, 0.0f},         // before the corner in x
        {20.0f, 28.01f, false, 0.0f},         // beyond the far edge in z
        {nan, -10.0f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // A value no case expects, set again for each probe, so that a miss can be seen to leave
        // the output alone.
        float height = -1.0f;
        // The probe's own y plays no part.
        EXPECT_EQ(terrains.SampleTerrainHeight(&terrainData, corner, {c.x, 1000.0f, c.z}, height), c.found)
            << c.x << "," << c.z;
        // Points outside and the NaN must be refused before the height lookup, which would clamp
        // them to the border and answer.
        EXPECT_FLOAT_EQ(height, c.found ? c.height : -1.0f) << c.x << "," << c.z;
    }
}

TEST_F(TerrainHeightSamplingTest, ObjectsThatAreNotTerrainDataAnswerNothing)
{
    // A live object of another class, so the refusal has to come from checking the type and not
    // from a null pointer.
    const Object& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const ITerrainManager& terrains = *GetITerrainManager();
    float height = -1.0f;
    EXPECT_FALSE(terrains.SampleTerrainHeight(nullptr, Vector3f::zero, Vector3f::zero, height));
    EXPECT_FALSE(terrains.SampleTerrainHeight(&mesh, Vector3f::zero, Vector3f::zero, height));
    // Checked once for both calls: neither refusal may write to the output.
    EXPECT_EQ(height, -1.0f);
}
} // namespace
