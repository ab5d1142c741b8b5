// Sprite tight meshes and outlines: the pixel region of the rectangle, what reaches the generator,
// the conversion to sprite coordinates, outlines from meshes and the unreadable-texture failure.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Meshes/Sprites/SpriteShape.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Must match the logged text character for character, because the test counts messages by it.
constexpr const char* kUnreadable =
    "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?";

// A disc of radius 20 around (32, 30) and a square hole of 12 pixels at its centre when asked.
std::vector<ColorRGBA32> DiscPixels(int32_t size, bool hole)
{
    // The colour is white throughout and alpha alone draws the shape. Transparent pixels differ
    // from opaque ones in nothing else.
    std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size), ColorRGBA32(255, 255, 255, 0));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // The comparison is strict, so pixels exactly 20 away stay transparent: the disc
            // covers x from 13 to 51 and y from 11 to 49, clear of a 64-pixel border.
            const bool inDisc = (x - 32) * (x - 32) + (y - 30) * (y - 30) < 400;
            // Offsets from -5 to 5 are cleared, 11 pixels each way or 121 in all. That is far
            // below a quarter of a 64 by 64 region, so a negative detail drops this hole while
            // other details can keep it.
            const bool inHole = hole && std::abs(x - 32) < 6 && std::abs(y - 30) < 6;
            if (inDisc && !inHole)
                pixels[size_t(x) + size_t(y) * size].a = 255;
        }
    return pixels;
}

// Gives each test its own object environment with the texture and mesh classes registered, and
// builds the textures and sprites inside it.
struct SpriteShapeTest : ::testing::Test
{
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
    }
    // Googletest constructs the fixture anew for each test, so objects made in one are not seen by
    // another. The environment has to exist before NewTexture or NewSprite creates anything.
    ObjectModelEnvironment environment{&RegisterClasses};

    // Expects size times size pixels. The checked InitTexture is what separates these textures
    // from the one in the unreadable-texture test.
    Texture2D* NewTexture(int32_t size, const std::vector<ColorRGBA32>& pixels)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0));
        texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        return texture;
    }
    // The sprites here share a centred pivot and 100 pixels per unit, so a 64-pixel rectangle
    // reaches from -0.32 to 0.32 on both axes.
    Sprite* NewSprite(Texture2D* texture, const Rectf& rect, uint32_t extrude = 0, bool isPolygon = false,
                      const SpriteOutlinePaths* outline = nullptr)
    {
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        sprite->Initialize(texture, rect, Vector2f(0.5f, 0.5f), extrude, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0),
                           isPolygon, 100.0f, outline);
        return sprite;
    }
};

// The generator's paths as the sprite hands them back: around the pivot, in world units.
SpriteOutlinePaths ExpectedOutline(const std::vector<ColorRGBA32>& pixels, int32_t size, int32_t extrude, float detail)
{
    SpriteMeshGenerator generator;
    // Calls the generator directly with the values that should arrive there, so extrude and detail
    // are already the converted ones. Tolerance 200 and hole detection match the GenerateOutline
    // call in the test that uses this.
    generator.MakeShapes(pixels.data(), size, size, 200, true, extrude, 1, detail, 1.0f);
    SpriteOutlinePaths paths(generator.paths.size());
    // The points are compared for exact equality, so they are scaled by multiplying with 1/100;
    // dividing by 100 could differ in the last bit.
    for (size_t i = 0; i < paths.size(); ++i)
        for (const OutlineVertex& vertex : generator.GetPath(int32_t(i)).points)
            paths[i].push_back(Vector2f((vertex.x - size * 0.5f) * (1.0f / 100.0f), (vertex.y - size * 0.5f) * (1.0f / 100.0f)));
    return paths;
}

// Turns the paths into standard containers, whose equality covers the number of paths, their order
// and each point in them.
std::vector<std::vector<std::pair<float, float>>> Flatten(const SpriteOutlinePaths& paths)
{
    std::vector<std::vector<std::pair<float, float>>> flat;
    for (const dynamic_array<Vector2f>& path : paths)
    {
        auto& points = flat.emplace_back();
        for (const Vector2f& point : path)
            points.emplace_back(point.x, point.y);
    }
    return flat;
}
} // namespace

TEST(SpritePixelBounds, RectanglesStartingBelowZeroOrEndingPastOnePixelAreRefused)
{
    struct Case
    {
        Rectf rect;
        bool outside;
        int32_t x0, y0, x1, y1;
    };
    // The refused rows list their bounds too, because the outputs are filled in either way: a
    // start below zero stays at -1, while an end past the texture is cut to 64. In the last row
    // 2.5 + 10 = 12.5 rounds up to 13 and 3.25 + 10 = 13.25 to 14.
    const Case cases[] = {
        {{-0.5f, 0, 10, 10}, true, -1, 0, 10, 10},
        {{0, 0, 64.5f, 64}, false, 0, 0, 64, 64},
        {{0, 0, 65.5f, 64}, true, 0, 0, 64, 64},
        {{2.5f, 3.25f, 10, 10}, false, 2, 3, 13, 14},
    };
    for (const Case& c : cases)
    {
        int32_t x0, y0, x1, y1;
        EXPECT_EQ(GetSpritePixelBounds(64, 64, c.rect, x0, y0, x1, y1), c.outside) << c.rect.x << " " << c.rect.width;
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(y0, c.y0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
    }
}

TEST(SpriteOutlineFromMesh, TheRectangleMeshGivesItsCornersClockwiseFromTopLeft)
{
    dynamic_array<SpriteVertex> vertices;
    for (const Vector2f& corner : {Vector2f(-1, 1), Vector2f(1, 1), Vector2f(-1, -1), Vector2f(1, -1)})
        vertices.push_back(SpriteVertex{Vector3f(corner.x, corner.y, 0), Vector2f(0, 0)});
    // The two triangles share the edge 1-2, which is counted twice and drops out. The edges 0-1,
    // 2-0, 1-3 and 3-2 are left.
    const dynamic_array<uint16_t> indices{0, 1, 2, 2, 1, 3};
    dynamic_array<Vector2f> path;
    GenerateOutlineFromMesh(indices, vertices, path);
    // Chained from 0-1, the edges run 0-1, 1-3, 3-2, 2-0, and the start of each gives the corners
    // 0, 1, 3, 2. The exact start depends on the order of the edge table's buckets, so a change to
    // its hashing or size can rotate this list.
    const std::vector<std::pair<float, float>> expected{{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    std::vector<std::pair<float, float>> actual;
    for (const Vector2f& point : path)
        actual.emplace_back(point.x, point.y);
    EXPECT_EQ(actual, expected);
}

TEST_F(SpriteShapeTest, TightMeshesAreTheGeneratorsMeshReversedAroundThePivotInWorldUnits)
{
    const std::vector<ColorRGBA32> pixels = DiscPixels(64, true);
    Texture2D* texture = NewTexture(64, pixels);
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64));

    SpriteMeshGenerator generator;
    // These are the values a tight sprite with extrude 0 should hand on: the extrude raised to 1
    // and a negative detail left unchanged.
    generator.MakeShapes(pixels.data(), 64, 64, 0, true, 1, 1, -1.0f, 1.0f);
    dynamic_array<Vector2f> positions;
    dynamic_array<uint16_t> triangles;
    // Snapping is on because the sprite's shape is traced and not supplied.
    ASSERT_TRUE(generator.Decompose(positions, triangles, true));
    ASSERT_FALSE(triangles.empty());

    const SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
    ASSERT_EQ(shared.indices.size(), triangles.size());
    ASSERT_EQ(shared.vertices.size(), positions.size());
    EXPECT_EQ(shared.indices.size() % 3, 0u);
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        // The whole index list is reversed, not each triangle on its own, so the last index must
        // come first.
        EXPECT_EQ(shared.indices[i], triangles[triangles.size() - 1 - i]);
        EXPECT_LT(shared.indices[i], shared.vertices.size());
    }
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // 32 is half the region and 100 the pixels per unit. The vertices keep their order; the
        // indices alone are reversed.
        EXPECT_FLOAT_EQ(shared.vertices[i].pos.x, (positions[i].x - 32.0f) / 100.0f);
        EXPECT_FLOAT_EQ(shared.vertices[i].pos.y, (positions[i].y - 32.0f) / 100.0f);
        EXPECT_EQ(shared.vertices[i].pos.z, 0.0f);
    }
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_NE(rd.settingsRaw & SpriteRenderData::kTightMesh, 0u);
    Rectf bounds;
    ASSERT_TRUE(generator.GetBounds(bounds));
    // The generator's bounds count from the region's corner. With the rectangle at the origin they
    // equal texture pixels and can be compared directly.
    EXPECT_EQ(rd.textureRect, bounds);
    EXPECT_EQ(rd.uvTransform.x, 100.0f);
    // The pivot in texture pixels: half the width plus the rectangle's x, here 32 + 0.
    EXPECT_EQ(rd.uvTransform.y, 32.0f);
}

TEST_F(SpriteShapeTest, AnOpaqueRegionsCornerBecomesTheScaledSpriteVertex)
{
    // With each pixel opaque there is no room to grow, so the extrude has to be stopped at the
    // region's border.
    Texture2D* texture = NewTexture(64, std::vector<ColorRGBA32>(64 * 64, ColorRGBA32(255, 255, 255, 255)));
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64));
    const SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
    ASSERT_FALSE(shared.vertices.empty());
    bool corner = false;
    for (const SpriteVertex& vertex : shared.vertices)
    {
        // 32 pixels from the pivot over 100 pixels per unit is 0.32. At least one vertex must sit
        // on the upper right corner, and the limits below keep the rest from reaching past the
        // border.
        corner = corner || (std::fabs(vertex.pos.x - 0.32f) < 1e-6f && std::fabs(vertex.pos.y - 0.32f) < 1e-6f);
        EXPECT_LE(std::fabs(vertex.pos.x), 0.32f + 1e-6f);
        EXPECT_LE(std::fabs(vertex.pos.y), 0.32f + 1e-6f);
    }
    EXPECT_TRUE(corner);
}

TEST_F(SpriteShapeTest, ATransparentRectangleKeepsEmptyArraysAndTheWholeRegion)
{
    Texture2D* texture = NewTexture(64, std::vector<ColorRGBA32>(64 * 64, ColorRGBA32(255, 255, 255, 0)));
    Sprite* sprite = NewSprite(texture, Rectf(8, 4, 40, 48));
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_TRUE(rd.GetSharedData().vertices.empty());
    EXPECT_TRUE(rd.GetSharedData().indices.empty());
    // With nothing traced the bounds fall back to the whole region, 40 by 48, and appear here at
    // the rectangle's place in the texture.
    EXPECT_EQ(rd.textureRect, Rectf(8, 4, 40, 48));
    // The sprite stays marked as tight although its mesh is empty.
    EXPECT_NE(rd.settingsRaw & SpriteRenderData::kTightMesh, 0u);
    SpriteOutlinePaths outline{dynamic_array<Vector2f>{{1, 1}}};
    sprite->GenerateOutline(0, true, outline, 0, 0.5f);
    // A non-empty list is taken as the outline and only scaled.
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_FLOAT_EQ(outline[0][0].x, 0.01f);
    // An empty list asks for tracing, which finds nothing above the tolerance in this texture.
    SpriteOutlinePaths traced;
    sprite->GenerateOutline(0, true, traced, 0, 0.5f);
    EXPECT_TRUE(traced.empty());
}

TEST_F(SpriteShapeTest, OutlinesReachTheGeneratorWithClampedExtrudeAndInvertedDetail)
{
    const std::vector<ColorRGBA32> pixels = DiscPixels(64, true);
    Texture2D* texture = NewTexture(64, pixels);
    // The sprite's own extrude of 5 differs from the other values in the table, so the row with -1
    // shows where its 5 comes from.
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64), 5);
    struct Case
    {
        int32_t extrude;
        float detail;
        int32_t generatorExtrude;
        float generatorDetail;
    };
    // Extrude 0 is raised to 1, 40 is capped at 32, and -1 takes the sprite's own 5. Detail 0.25
    // arrives as 0.75 and 1 as 0, while -1 stays as it is.
    const Case cases[] = {{0, 0.25f, 1, 0.75f}, {40, 0.25f, 32, 0.75f}, {3, 1.0f, 3, 0.0f},
                          {-1, 0.5f, 5, 0.5f}, {2, -1.0f, 2, -1.0f}};
    for (const Case& c : cases)
    {
        SpriteOutlinePaths paths;
        sprite->GenerateOutline(200, true, paths, c.extrude, c.detail);
        // Two empty lists would compare equal, so an outline must exist before the comparison
        // means anything.
        ASSERT_FALSE(paths.empty()) << c.extrude;
        EXPECT_EQ(Flatten(paths), Flatten(ExpectedOutline(pixels, 64, c.generatorExtrude, c.generatorDetail)))
            << c.extrude << " " << c.detail;
    }
}

TEST_F(SpriteShapeTest, PolygonsUseTheirOutlineUnsnappedAndGiveItBackFromTheMesh)
{
    // The texture is fully transparent, so tracing would find nothing and the mesh can come from
    // the supplied outline alone.
    Texture2D* texture = NewTexture(64, std::vector<ColorRGBA32>(64 * 64, ColorRGBA32(255, 255, 255, 0)));
    // A triangle around the rectangle's centre with a corner off the pixel grid.
    SpriteOutlinePaths outline{dynamic_array<Vector2f>{{-10, -10}, {10.25f, -10}, {0, 10}}};
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64), 0, true, &outline);
    const SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
    ASSERT_EQ(shared.vertices.size(), 3u);
    ASSERT_EQ(shared.indices.size(), 3u);
    bool offGrid = false;
    // 10.25 pixels over 100 is 0.1025. Snapping would have moved the corner from 42.25 to 42 in
    // the region and given 0.1.
    for (const SpriteVertex& vertex : shared.vertices)
        offGrid = offGrid || std::fabs(vertex.pos.x - 0.1025f) < 1e-6f;
    EXPECT_TRUE(offGrid);

    // Three empty paths go in and one comes back, so the list is replaced and not filled up.
    SpriteOutlinePaths paths(3);
    sprite->GenerateOutline(0, true, paths, 0, 0.25f);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 3u);
    for (const Vector2f& point : paths[0])
    {
        bool found = false;
        // Compared exactly, because these points are copied from the mesh's vertices. Any order is
        // accepted.
        for (const SpriteVertex& vertex : shared.vertices)
            found = found || (vertex.pos.x == point.x && vertex.pos.y == point.y);
        EXPECT_TRUE(found);
    }
}

TEST_F(SpriteShapeTest, AnUnreadableTextureIsReportedAfterTheTextureTransformIsWritten)
{
    // InitTexture is never called, which is what makes reading the pixels fail.
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    LogCapture log;
    dynamic_array<SpriteVertex> vertices;
    vertices.push_back(SpriteVertex{Vector3f(1, 2, 3), Vector2f(0, 0)});
    dynamic_array<uint16_t> indices{0, 0, 0};
    Rectf tight(1, 2, 3, 4);
    Vector4f uvTransform(0, 0, 0, 0);
    // The list is not empty, but the call does not ask for a supplied outline, so the pixels are
    // still read.
    SpriteOutlinePaths paths{dynamic_array<Vector2f>{{5, 6}}};
    // The empty rectangle at the origin passes the bounds check, so the call gets as far as
    // reading the pixels.
    GenerateSpriteShape(texture, Rectf(0, 0, 0, 0), Vector2f(0, 0), 0, true, 0, 1, false, 50.0f, -1.0f, &paths,
                        &vertices, &indices, &tight, &uvTransform);
    EXPECT_EQ(log.CountMessage(kUnreadable), 1u);
    EXPECT_EQ(uvTransform.x, 50.0f);
    // Each output except the transform must still hold what it held before the call.
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_EQ(tight, Rectf(1, 2, 3, 4));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0][0].x, 5.0f);
}
