// Polygon paths: the default square, replacing a path, paths from a sprite's outline and regular
// polygons.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The text SetPath logs for a bad index; the cases below count it in the captured log.
constexpr const char* kOutOfBounds = "Failed setting path. Index is out of bounds.";

// Turns a path into standard pairs, which compare with == and which the test framework can print
// when an expectation fails.
std::vector<std::pair<float, float>> PointsOf(const dynamic_array<Vector2f>& path)
{
    std::vector<std::pair<float, float>> points;
    for (const Vector2f& point : path)
        points.emplace_back(point.x, point.y);
    return points;
}

struct Polygon2DTest : ::testing::Test
{
    // Both sets of classes are needed, since NewSprite creates a Texture2D as well as a Sprite.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
    }
    // The framework builds a new fixture for each test, so objects made in one test meet a fresh
    // environment in the next.
    ObjectModelEnvironment environment{&RegisterClasses};

    // A sprite over a 64 by 64 texture holding an opaque disc; without a texture when asked.
    Sprite* NewSprite(bool withTexture)
    {
        Texture2D* texture = nullptr;
        if (withTexture)
        {
            std::vector<ColorRGBA32> pixels(64 * 64, ColorRGBA32(255, 255, 255, 0));
            // The disc is centred on pixel (30, 33) with a squared radius below 500. As 22 * 22 =
            // 484 passes and 23 * 23 = 529 does not, it spans columns 8 to 52 and rows 11 to 55,
            // clear of the texture's edges. Its alpha of 255 lies above the tolerance of 200 used
            // below, the 0 around it beneath.
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    if ((x - 30) * (x - 30) + (y - 33) * (y - 33) < 500)
                        pixels[size_t(x) + size_t(y) * 64].a = 255;
            texture = CreateObject<Texture2D>(kMemBaseObject);
            EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0));
            texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        }
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        // A centred pivot makes the sprite's offset zero, and the polygon flag is false, so
        // GenerateOutline traces the pixels instead of walking the mesh edges.
        sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, 100.0f);
        return sprite;
    }
};
} // namespace

TEST_F(Polygon2DTest, StartsAsTheSquareAroundTheOrigin)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    // Corner order is part of the expectation. Exact comparison works because these small whole
    // numbers have exact float forms.
    const std::vector<std::pair<float, float>> square{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    EXPECT_EQ(PointsOf(polygon.GetPath(0)), square);
}

TEST_F(Polygon2DTest, SetPathReplacesExistingPathsAndMakesOnlyTheFirst)
{
    const dynamic_array<Vector2f> triangle{{0, 0}, {2, 0}, {1, 3}};
    struct Case
    {
        bool emptied;
        int32_t index;
        bool accepted;
    };
    Sprite* textureless = NewSprite(false);
    // Index 0 is accepted with or without an existing path. Index 1 fails in both states, because
    // SetPath adds no path beyond the first, and -1 fails before it could turn into a huge
    // unsigned index.
    for (const Case& c : {Case{true, 0, true}, Case{false, 0, true}, Case{false, 1, false}, Case{false, -1, false},
                          Case{true, 1, false}})
    {
        Polygon2D polygon;
        if (c.emptied)
        {
            // A sprite without a texture gives no outline: the container ends up without paths.
            polygon.GenerateFrom(*textureless, Vector2f(0, 0), 200, true, 0.25f);
            ASSERT_EQ(polygon.GetPathCount(), 0u);
        }
        const size_t before = polygon.GetPathCount();
        // A new capture for each case keeps one case's error out of the next case's count.
        LogCapture log;
        polygon.SetPath(c.index, triangle);
        EXPECT_EQ(log.CountMessage(kOutOfBounds), c.accepted ? 0u : 1u) << c.index;
        if (c.accepted)
        {
            EXPECT_EQ(PointsOf(polygon.GetPath(size_t(c.index))), PointsOf(triangle));
        }
        else
        {
            EXPECT_EQ(polygon.GetPathCount(), before);
        }
        // A rejected call on a polygon that was not emptied must leave the four corners of the
        // default square.
        if (!c.accepted && before == 1)
        {
            EXPECT_EQ(polygon.GetPath(0).size(), 4u);
        }
    }
    // A path set from itself stays as it was.
    Polygon2D polygon;
    // GetPath returns a reference to the stored array, so source and destination have the same
    // address here and SetPath skips the assignment.
    polygon.SetPath(0, polygon.GetPath(0));
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
}

TEST_F(Polygon2DTest, PrimitivesStartAboveTheCentreAndRunClockwise)
{
    Polygon2D polygon;
    polygon.CreatePrimitive(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const std::vector<std::pair<float, float>> expected{{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const std::vector<std::pair<float, float>> actual = PointsOf(polygon.GetPath(0));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        // The summed single-precision angle misses pi slightly, so its sine is near zero but not
        // exactly zero; hence a tolerance.
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-6f) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6f) << i;
    }
    polygon.CreatePrimitive(5, Vector2f(2, 3), Vector2f(10, 20));
    ASSERT_EQ(polygon.GetPath(0).size(), 5u);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[0].x, 10.0f);
    // The first point has angle 0: x = 10 + 2 * sin 0 = 10 and y = 20 + 3 * cos 0 = 23.
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[0].y, 23.0f);
    // This follows a polygon of 5 points, so it also shows that the old points are gone while one
    // empty path remains.
    polygon.CreatePrimitive(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_TRUE(polygon.GetPath(0).empty());
}

TEST_F(Polygon2DTest, PathsFromASpriteAreItsOutlineMovedByTheOffset)
{
    Sprite* sprite = NewSprite(true);
    SpriteOutlinePaths outline;
    // Uses the arguments GenerateFrom passes on, extrusion 0 included, so this outline is the
    // reference for both polygons.
    sprite->GenerateOutline(200, true, outline, 0, 0.25f);
    ASSERT_FALSE(outline.empty());

    Polygon2D unmoved;
    unmoved.GenerateFrom(*sprite, Vector2f(0, 0), 200, true, 0.25f);
    ASSERT_EQ(unmoved.GetPathCount(), outline.size());
    Polygon2D moved;
    moved.GenerateFrom(*sprite, Vector2f(0, 2), 200, true, 0.25f);
    ASSERT_EQ(moved.GetPathCount(), outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
    {
        ASSERT_EQ(unmoved.GetPath(i).size(), outline[i].size());
        ASSERT_EQ(moved.GetPath(i).size(), outline[i].size());
        for (size_t j = 0; j < outline[i].size(); ++j)
        {
            // Bits are compared because == treats -0.0 and 0.0 as equal; a zero offset must leave
            // the points untouched.
            EXPECT_EQ(std::bit_cast<uint32_t>(unmoved.GetPath(i)[j].x), std::bit_cast<uint32_t>(outline[i][j].x));
            EXPECT_EQ(std::bit_cast<uint32_t>(unmoved.GetPath(i)[j].y), std::bit_cast<uint32_t>(outline[i][j].y));
            EXPECT_EQ(moved.GetPath(i)[j].x, outline[i][j].x);
            // y went through a float addition and is compared with a small tolerance; x had zero
            // added, which keeps its value, so == serves there.
            EXPECT_FLOAT_EQ(moved.GetPath(i)[j].y, outline[i][j].y + 2.0f);
        }
    }
}
