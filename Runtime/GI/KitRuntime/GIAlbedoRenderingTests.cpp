// The post-processing of the albedo and emission images: dilation into uncovered texels, the
// 2 x 2 halving and the texel reordering of the read-back.
#include "Runtime/GI/KitRuntime/GIAlbedoRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedStartUpCallbacks.h"

namespace
{
using Texel = std::array<uint8_t, 4>;

// Packs texels back to back in the byte layout the functions under test take; the list is read row
// by row from row 0.
std::vector<uint8_t> Flatten(const std::vector<Texel>& texels)
{
    std::vector<uint8_t> bytes;
    for (const Texel& texel : texels)
        bytes.insert(bytes.end(), texel.begin(), texel.end());
    return bytes;
}

// The index counts texels, not bytes: y * width + x in an image.
Texel TexelAt(const std::vector<uint8_t>& bytes, size_t index)
{
    return {bytes[index * 4], bytes[index * 4 + 1], bytes[index * 4 + 2], bytes[index * 4 + 3]};
}

constexpr Texel kEmpty = {0, 0, 0, 0};

// Alpha 40 is well below opaque yet counts as covered, and the colour is neither scaled by it nor
// averaged. A 1 x 1 image also has no neighbours to look at.
TEST(GIAlbedoPostProcessing, ACoveredTexelPassesThroughDilationUnchanged)
{
    const std::vector<uint8_t> image = Flatten({{10, 20, 30, 40}});
    std::vector<uint8_t> target(4, 0);
    DilateGIImage(image.data(), target.data(), 1, 1, nullptr);
    EXPECT_EQ(TexelAt(target, 0), (Texel{10, 20, 30, 40}));
}

TEST(GIAlbedoPostProcessing, AnUncoveredTexelTakesTheAlphaWeightedAverageOfItsCoveredNeighbours)
{
    // 3 x 1: red, empty, translucent blue.
    const std::vector<uint8_t> image = Flatten({{255, 0, 0, 255}, kEmpty, {0, 0, 255, 153}});
    std::vector<uint8_t> target(image.size(), 0);
    DilateGIImage(image.data(), target.data(), 3, 1, nullptr);
    // The weights are 1 and 153 / 255 = 0.6, together 1.6. Red is 1 / 1.6 * 255 = 159.4 and blue
    // 0.6 / 1.6 * 255 = 95.6, both cut down; alpha is 1.6 / 2 * 255 = 204.
    EXPECT_EQ(TexelAt(target, 1), (Texel{159, 0, 95, 204}));
    EXPECT_EQ(TexelAt(target, 0), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(TexelAt(target, 2), (Texel{0, 0, 255, 153}));
}

TEST(GIAlbedoPostProcessing, WithAChartMapOnlyNeighboursOfTheSameChartCount)
{
    // 3 x 3, the centre uncovered; every covered neighbour is of chart 2, the centre of chart 1.
    std::vector<Texel> texels(9, Texel{200, 100, 50, 255});
    // Index 4 is row 1, column 1, the one texel with all eight neighbours inside the image.
    texels[4] = kEmpty;
    const std::vector<uint8_t> image = Flatten(texels);
    GIChartMap* chartMap = GIChartMap::Create(3, 3);
    ASSERT_NE(chartMap, nullptr);
    for (int32_t i = 0; i < 9; ++i)
        chartMap->identifiers[i] = 2;
    chartMap->identifiers[4] = 1;
    // With every neighbour in the other chart nothing counts and the centre stays as the zeroed
    // target had it. Once neighbour 0 joins chart 1 it is the only one counted, so the average is
    // its own colour.
    const struct
    {
        uint32_t neighbourChart;
        Texel centre;
    } cases[] = {{2, kEmpty}, {1, Texel{200, 100, 50, 255}}};
    for (const auto& c : cases)
    {
        // Only this identifier changes between the cases; the other seven neighbours stay in chart
        // 2.
        chartMap->identifiers[0] = c.neighbourChart;
        std::vector<uint8_t> target(image.size(), 0);
        DilateGIImage(image.data(), target.data(), 3, 3, chartMap);
        EXPECT_EQ(TexelAt(target, 4), c.centre) << "neighbour 0 of chart " << c.neighbourChart;
    }
    // Without the map every neighbour counts, and so with a map of another size (it describes
    // other texels; reading it would run past its end).
    GIChartMap* smaller = GIChartMap::Create(2, 2);
    ASSERT_NE(smaller, nullptr);
    // Four identifiers fill the 2 x 2 map.
    std::fill_n(smaller->identifiers, 4, 7u);
    for (const GIChartMap* map : {static_cast<const GIChartMap*>(nullptr), static_cast<const GIChartMap*>(smaller)})
    {
        std::vector<uint8_t> target(image.size(), 0);
        DilateGIImage(image.data(), target.data(), 3, 3, map);
        // All eight neighbours have the same colour and full alpha, so their average is that
        // colour again.
        EXPECT_EQ(TexelAt(target, 4), (Texel{200, 100, 50, 255}));
    }
    GIChartMap::Free(smaller);
    GIChartMap::Free(chartMap);
}

// Texel 2 borders only on texel 1, which is empty in the source. By then the target already holds
// a colour for texel 1, so the kept 3s also show that neighbours are read from the source.
TEST(GIAlbedoPostProcessing, AnUncoveredTexelWithoutCoveredNeighboursKeepsTheTargetsValue)
{
    const std::vector<uint8_t> image = Flatten({{9, 9, 9, 255}, kEmpty, kEmpty});
    // Distinct values, so that a kept texel can be told from one that was written or cleared.
    std::vector<uint8_t> target = Flatten({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    DilateGIImage(image.data(), target.data(), 3, 1, nullptr);
    EXPECT_EQ(TexelAt(target, 1), (Texel{9, 9, 9, 255}));
    EXPECT_EQ(TexelAt(target, 2), (Texel{3, 3, 3, 3}));
}

TEST(GIAlbedoPostProcessing, HalvingAThreeByThreeImageAveragesTheTopLeftBlock)
{
    std::vector<Texel> texels(9, Texel{255, 255, 255, 255});
    // Indices 0, 1, 3 and 4 form the top left block of a row length of 3. The remaining white
    // texels belong to the dropped row and column and would brighten the result if they were read.
    texels[0] = {0, 4, 8, 255};
    texels[1] = {4, 8, 12, 255};
    texels[3] = {8, 12, 16, 255};
    texels[4] = {12, 16, 21, 254};
    std::vector<uint8_t> image = Flatten(texels);
    int32_t width = 3, height = 3;
    HalveGIImage(image.data(), width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    // Per channel the sum of the four bytes shifted right by 2.
    EXPECT_EQ(TexelAt(image, 0), (Texel{6, 10, 14, 254}));
}

TEST(GIAlbedoPostProcessing, PostProcessingDilatesThenHalvesIntoTheDestination)
{
    // 4 x 2: the left column covered; one dilation fills column 1, halving averages 2 x 2 blocks.
    std::vector<Texel> texels(8, kEmpty);
    // With four texels to a row, these are the first texels of the two rows.
    texels[0] = texels[4] = {200, 100, 40, 255};
    const std::vector<uint8_t> image = Flatten(texels);
    // Exactly the halved size, 2 x 1 texels of 4 bytes, filled with a value that neither expected
    // texel contains.
    std::vector<uint8_t> destination(8, 0xEE);
    PostProcessGIImage(image.data(), 4, 2, destination.data(), 1, 1, nullptr);
    EXPECT_EQ(TexelAt(destination, 0), (Texel{200, 100, 40, 255}));
    // Column 2 is two texels away from the covered column, out of reach of a single dilation, so
    // the right block averages four empty texels.
    EXPECT_EQ(TexelAt(destination, 1), kEmpty);
}

// Two texels with different alphas show that each keeps its own alpha and that the step is 4
// bytes.
TEST(GIAlbedoPostProcessing, ReadBackTexelsAreReorderedFromARGBToRGBA)
{
    std::vector<uint8_t> texels = Flatten({{255, 10, 20, 30}, {64, 1, 2, 3}});
    ReorderARGBToRGBA(texels.data(), 2);
    EXPECT_EQ(TexelAt(texels, 0), (Texel{10, 20, 30, 255}));
    EXPECT_EQ(TexelAt(texels, 1), (Texel{1, 2, 3, 64}));
}

// Without a device, or on the null renderer (type 4), albedo cannot be drawn: one error, nothing written.
TEST_F(GILightingTest, AlbedoNeedsAGraphicsDevice)
{
    for (const bool withNullRenderer : {false, true})
    {
        // The first round goes on with no device at all, the second installs the null renderer in
        // its place.
        DestroyGfxDevice();
        if (withNullRenderer)
            SetGfxDevice(new RecordingGfxDevice(kGfxRendererNull));
        // Room for 2 x 2 texels; the fill value reveals any write to the destination.
        std::vector<uint8_t> destination(16, 0xEE);
        LogCapture capture;
        EXPECT_FALSE(RenderGIAlbedo(2, 2, {}, destination.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
        const std::vector<CapturedLogMessage> messages = capture.GetMessages();
        ASSERT_EQ(messages.size(), 1u) << "null renderer " << withNullRenderer;
        EXPECT_EQ(messages[0].message, "Error: Global Illumination requires a graphics device to render albedo.");
        EXPECT_EQ(destination, std::vector<uint8_t>(16, 0xEE));
    }
    DestroyGfxDevice();
    // The loop leaves no device behind, so one with another renderer type is installed for what
    // follows in the fixture.
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
}

// Without any shader that has a meta pass (no "Standard" to fall back on) the material is skipped
// with one console line.
TEST(GIAlbedoMetaPass, AMaterialWithoutAnyMetaPassIsSkippedWithAConsoleLine)
{
    std::vector<uint8_t> destination(16, 0);
    {
        // Before start-up (no pass context) nothing is drawn.
        GILightingEnvironment beforeStartUp;
        // The pool exists in this block too, so a missing pool cannot be the reason for the false
        // result.
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        EXPECT_FALSE(RenderGIEmission(2, 2, {}, destination.data(), 0, 0, kGIMetaRealtimeEmission, false, nullptr));
        GetTemporaryRenderTexturePool()->DestroyAll();
        DestroyTemporaryRenderTexturePool();
    }
    // Declared before the environment, so it is destroyed after it.
    ScopedStartUpCallbacks startUp;
    GILightingEnvironment environment;
    CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.SetVertices(positions, 3);
    const uint32_t indices[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, 0));
    Kolvi::GameObject& object = CreateGameObject("Object", {"Transform", "MeshFilter", "MeshRenderer"});
    object.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
    // Created from a null shader, so FindMetaPass is expected to give -1 and the draw turns to the
    // default material.
    renderer.SetMaterialPPtr(0, PPtr<Material>(Material::CreateMaterial(nullptr, 0)));
    GIMetaInstance instance;
    instance.instanceID = renderer.GetInstanceID();
    LogCapture capture;
    // The result is not checked; the test is about the console lines alone.
    RenderGIAlbedo(2, 2, {instance}, destination.data(), 0, 0, kGIMetaAlbedo, false, nullptr);
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    // Counts exact matches, so other console output during the drawing does not disturb the test.
    size_t skipped = 0;
    for (const CapturedConsoleLine& line : lines)
        skipped += line.text == "GI: material does not have Meta pass, and could not find default material. Object "
                                "will not be affecting GI.\n";
    // Drawn filled and then as outlines: one line each time.
    EXPECT_EQ(skipped, 2u);
    // The textures are destroyed before the pool that holds them.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->DestroyAll();
    DestroyTemporaryRenderTexturePool();
}
} // namespace
