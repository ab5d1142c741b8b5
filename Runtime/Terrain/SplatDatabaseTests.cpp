// The splat layers' maps: missing alpha maps made, alpha maps gathered with their size checks,
// and the base map and metallic map blended on the CPU.
#include "Runtime/Terrain/SplatDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Each test describes an asset in a TerrainDataDescription, loads it and reads the maps back. The
// textures made along the way are live objects that the tests leave to the destructor.
class SplatDatabaseTest : public ::testing::Test
{
protected:
    // The terrain data goes first, while the textures it refers to are still live; the sweep then
    // takes the layers, alpha maps and whatever else remains.
    ~SplatDatabaseTest() override
    {
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
    }

    // A square texture of the side, mip maps on, every level filled by the pattern.
    static Texture2D& NewTexture(int32_t side, int32_t format,
                                 ColorRGBA32 (*pattern)(int32_t level, int32_t x, int32_t y))
    {
        // Reset comes between creation and InitTexture, as the object is built by hand here and
        // not read from stored data.
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        texture.InitTexture(side, side, format, Texture2D::kMipmapMask);
        // Each level is filled by itself and not scaled down from level 0, so a pattern can give
        // the levels different colours and show which one was read. A side of 4 gives levels of 4,
        // 2 and 1; std::max keeps the side from reaching 0.
        for (int32_t level = 0; level < texture.CountMipmaps(); ++level)
        {
            const int32_t levelSide = std::max(1, side >> level);
            std::vector<ColorRGBA32> pixels;
            // Rows are the outer loop, so pixel (x, y) lands at y * levelSide + x, the order the
            // tests index by.
            for (int32_t y = 0; y < levelSide; ++y)
                for (int32_t x = 0; x < levelSide; ++x)
                    pixels.push_back(pattern(level, x, y));
            texture.SetPixels32(level, pixels.data(), int32_t(pixels.size()));
        }
        return texture;
    }
    // Reads level 0 only. The check is an EXPECT because gtest's ASSERT macros return without a
    // value and so cannot stand in a function that returns one.
    static std::vector<ColorRGBA32> Pixels(Texture2D& texture)
    {
        std::vector<ColorRGBA32> pixels(size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()));
        EXPECT_TRUE(texture.GetPixels32(0, pixels.data(), int32_t(pixels.size())));
        return pixels;
    }
    // A terrain of 16 sample intervals a side, each `spacing` wide.
    static TerrainDataDescription Flat(float spacing)
    {
        // The terrain's width is 16 times the spacing: 1 gives 16 world units, and 15 / 16 gives
        // 15, exactly one tile of the default size.
        TerrainDataDescription d;
        SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
        d.scale = {spacing, 1.0f, spacing};
        return d;
    }
    // Loads and wakes in one go, so the maps are made on return. Tests that check the messages of
    // waking call LoadTerrainData themselves and start their LogCapture between the two steps.
    static TerrainData& Awake(const TerrainDataDescription& d)
    {
        TerrainData* asset = LoadTerrainData(d);
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *asset;
    }
    static TerrainReference Ref(Object& object) { return {object.GetInstanceID(), 0}; }
    // Sets the texture alone; tiling, specular values and smoothness keep the description's
    // defaults, which the tests rely on for their tile counts.
    static TerrainSplatDescription Splat(Object& texture)
    {
        TerrainSplatDescription splat;
        splat.texture = Ref(texture);
        return splat;
    }

    // Being a member, it is built before a test body runs and destroyed after the fixture's
    // destructor body, which still needs the object model to destroy what is left.
    ObjectModelEnvironment m_Environment{&RegisterTerrainTestClasses};
};

// One colour at every level and position, so the result does not depend on the tiling or on the
// mip level chosen.
ColorRGBA32 Opaque(int32_t, int32_t, int32_t)
{
    return ColorRGBA32(10, 20, 30, 255);
}

TEST_F(SplatDatabaseTest, MissingAlphaMapsAreMadeRedForTheFirstGroupAndEmptyAfter)
{
    TerrainDataDescription d = Flat(1.0f);
    Texture2D& layer = NewTexture(4, kTexFormatRGBA32, &Opaque);
    // Five splats are one more than a group of four, so a second alpha map is needed for the last
    // one.
    d.splats.assign(5, Splat(layer));
    d.alphamapResolution = 8;
    d.baseMapResolution = 16;
    TerrainData& asset = Awake(d);
    SplatDatabase& splats = asset.GetSplatDatabase();
    ASSERT_EQ(splats.GetAlphaTextures().size(), 2u);
    Texture2D* first = splats.GetAlphaTexture(0);
    Texture2D* second = splats.GetAlphaTexture(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetDataWidth(), 8);
    EXPECT_EQ(first->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(first->GetWrapMode(), 1);
    // Map 0's name ends in 2, so the number in it is not the map's index.
    EXPECT_STREQ(first->GetName(), "SplatAlpha 2");
    // ASSERT stops at the first wrong pixel; an EXPECT would repeat the same failure for up to 64
    // of them.
    for (const ColorRGBA32& pixel : Pixels(*first))
        ASSERT_EQ(pixel, ColorRGBA32(255, 0, 0, 0));
    for (const ColorRGBA32& pixel : Pixels(*second))
        ASSERT_EQ(pixel, ColorRGBA32(0, 0, 0, 0));
    // All weight on the first splat: the base map is its colour, scaled by 255 / 256.
    EXPECT_EQ(Pixels(*splats.GetBaseMap())[5], ColorRGBA32(9, 19, 29, 254));
    // The flag starts out true in a new database; waking has already blended the maps and lowered
    // it.
    EXPECT_FALSE(splats.IsBaseMapDirty());
}

TEST_F(SplatDatabaseTest, ASmoothnessThatIsNotANumberGivesTheBaseMapAZeroAlpha)
{
    // A texture without alpha: the base map's alpha is the splat's smoothness, scaled by 255 / 256.
    Texture2D& layer = NewTexture(4, kTexFormatRGB24, &Opaque);
    // The smoothness is held to 0 .. 1 before it becomes a byte: 2 gives the same 254 as 1 (255 *
    // 255 / 256), and -1 gives 0. NaN needs a case of its own because it compares false with both
    // limits, and converting it to an integer is undefined in C++.
    const struct
    {
        float smoothness;
        uint8_t expected;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {1.0f, 254}, {2.0f, 254}, {-1.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.smoothness);
        TerrainDataDescription d = Flat(1.0f);
        d.splats.assign(1, Splat(layer));
        d.splats[0].smoothness = c.smoothness;
        d.alphamapResolution = 8;
        d.baseMapResolution = 16;
        SplatDatabase& splats = Awake(d).GetSplatDatabase();
        // The precondition is checked first, so a changed default shows up here and not as a wrong
        // alpha below.
        ASSERT_TRUE(splats.GetMaterialRequiresSmoothness());
        ASSERT_NE(splats.GetBaseMap(), nullptr);
        EXPECT_EQ(Pixels(*splats.GetBaseMap())[5].a, c.expected);
    }
}

TEST_F(SplatDatabaseTest, WithoutSplatsTheBaseMapIsWhiteAndTheMetallicMapEmpty)
{
    // No splats and no alpha textures: with nothing to blend, the base map must still be a usable,
    // fully opaque texture.
    TerrainDataDescription d = Flat(1.0f);
    d.alphamapResolution = 16;
    d.baseMapResolution = 32;
    TerrainData& asset = Awake(d);
    SplatDatabase& splats = asset.GetSplatDatabase();
    Texture2D* base = splats.GetBaseMap();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetDataWidth(), 32);
    EXPECT_EQ(base->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_TRUE(base->HasMipMap());
    EXPECT_EQ(base->GetHideFlags(), 61u);
    for (const ColorRGBA32& pixel : Pixels(*base))
        ASSERT_EQ(pixel, ColorRGBA32(255, 255, 255, 255));
    Texture2D* metallic = splats.GetMetallicMap();
    ASSERT_NE(metallic, nullptr);
    // A quarter of the base map's 32 is 8, which is below the alpha map's 16 and so decides the
    // size.
    EXPECT_EQ(metallic->GetDataWidth(), 8);
    for (const ColorRGBA32& pixel : Pixels(*metallic))
        ASSERT_EQ(pixel, ColorRGBA32(0, 0, 0, 0));
}

// A teardown that destroys every object may reach the base and metallic maps before their data:
// the data then neither destroys them again nor hands them out, and makes new ones on request.
TEST_F(SplatDatabaseTest, MapsDestroyedBeforeTheirDataAreNotDestroyedAgain)
{
    TerrainDataDescription d = Flat(1.0f);
    d.alphamapResolution = 16;
    d.baseMapResolution = 32;
    TerrainData& asset = Awake(d);
    SplatDatabase& splats = asset.GetSplatDatabase();
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    ASSERT_NE(splats.GetMetallicMap(), nullptr);
    // The maps are destroyed behind the database's back: it still holds references to both, which
    // from here on no longer resolve.
    Object::DestroySingle(splats.GetBaseMap());
    Object::DestroySingle(splats.GetMetallicMap());
    // A reference to a destroyed object must resolve to null here, not to the old address.
    EXPECT_EQ(splats.GetMetallicMap(), nullptr);
    // Blending finds neither map alive and has to make both anew, at the stored resolution of 32.
    splats.RecalculateBaseMap();
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    EXPECT_EQ(splats.GetBaseMap()->GetDataWidth(), 32);
    ASSERT_NE(splats.GetMetallicMap(), nullptr);
    // Destroying the data after its maps is what crashed.
    Object::DestroySingle(splats.GetBaseMap());
    Object::DestroySingle(splats.GetMetallicMap());
    // The data's own teardown now meets two references that do not resolve and has to pass over
    // them.
    Object::DestroySingle(&asset);
}

TEST_F(SplatDatabaseTest, TheMetallicMapIsAQuarterOfTheBaseMapAtMost)
{
    // The side is the smaller of a quarter of the base map and the alpha map, and at least 1. 512
    // / 4 = 128 is below 256; 64 / 4 = 16 is above 8, so 8 is taken; 2 / 4 is 0 in whole numbers
    // and is raised to 1.
    const struct
    {
        int32_t base, alpha, metallic;
    } cases[] = {{512, 256, 128}, {64, 8, 8}, {2, 8, 1}};
    for (const auto& c : cases)
    {
        TerrainDataDescription d = Flat(1.0f);
        d.baseMapResolution = c.base;
        d.alphamapResolution = c.alpha;
        TerrainData& asset = Awake(d);
        ASSERT_NE(asset.GetSplatDatabase().GetMetallicMap(), nullptr);
        EXPECT_EQ(asset.GetSplatDatabase().GetMetallicMap()->GetDataWidth(), c.metallic) << c.base << "/" << c.alpha;
    }
}

TEST_F(SplatDatabaseTest, ASplatIsReadAtTheMipLevelOfItsTiling)
{
    // Level L is coloured 20 L: the base map shows the level read.
    Texture2D& layer =
        NewTexture(1024, kTexFormatRGBA32,
                   [](int32_t level, int32_t, int32_t) { return ColorRGBA32(0, uint8_t(20 * level), 0, 255); });
    // 4 tiles of 15 over 60 world units: 128 base-map pixels a tile, 1024^2 / 128^2 = 64, mip 3.
    TerrainDataDescription d = Flat(60.0f / 16.0f);
    // The spacing of 60 / 16 over 16 intervals makes the terrain 60 units wide. Each mip level has
    // a quarter of the texels of the one before, so 64 texels to a pixel take three steps (4 * 4 *
    // 4), down to a level 128 texels wide, one for each pixel of the tile.
    d.splats = {Splat(layer)};
    d.alphamapResolution = 4;
    d.baseMapResolution = 512;
    TerrainData& asset = Awake(d);
    Texture2D* base = asset.GetSplatDatabase().GetBaseMap();
    ASSERT_NE(base, nullptr);
    // Level 3 is coloured 20 * 3 = 60, and a full weight scales it to 60 * 255 / 256 = 59 in whole
    // numbers. Level 2 would give 39 and level 4 would give 79. The level has a single colour, so
    // the choice of pixel 1000 does not matter.
    EXPECT_EQ(Pixels(*base)[1000].g, 60 * 255 / 256);
}

TEST_F(SplatDatabaseTest, AlphaMapsOfAnotherSizeAreReported)
{
    Texture2D& layer = NewTexture(4, kTexFormatRGBA32, &Opaque);
    Texture2D& small =
        NewTexture(256, kTexFormatRGBA32, [](int32_t, int32_t, int32_t) { return ColorRGBA32(255, 0, 0, 0); });
    Texture2D& large =
        NewTexture(512, kTexFormatRGBA32, [](int32_t, int32_t, int32_t) { return ColorRGBA32(255, 0, 0, 0); });
    {
        // The first map decides the resolution.
        TerrainDataDescription d = Flat(1.0f);
        d.splats = {Splat(layer)};
        d.alphaTextures = {Ref(small)};
        d.alphamapResolution = 512;
        d.baseMapResolution = 16;
        // The asset is not woken: GatherAlphamaps runs alone, so the capture holds its messages
        // and none from making or blending maps.
        TerrainData* asset = LoadTerrainData(d);
        LogCapture capture;
        dynamic_array<uint8_t> weights(kMemTempAlloc);
        asset->GetSplatDatabase().GatherAlphamaps(weights);
        // Gathering changes the database: the stored 512 is replaced by the size of the map found.
        EXPECT_EQ(asset->GetSplatDatabase().GetAlphamapResolution(), 256);
        // One splat means one weight per pixel; the map's unused g, b and a channels take no room.
        ASSERT_EQ(weights.size(), 256u * 256u);
        EXPECT_EQ(weights[1234], 255);
        ASSERT_EQ(capture.GetMessages().size(), 1u);
        EXPECT_EQ(capture.GetMessages()[0].message, "splatdatabase alphamap 0 texture size doesn't match alphamap "
                                                    "resolution setting: please resave the terrain asset.");
        EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeWarning);
    }
    {
        // A later map of another size weighs nothing.
        TerrainDataDescription d = Flat(1.0f);
        d.splats.assign(5, Splat(layer));
        d.alphaTextures = {Ref(large), Ref(small)};
        d.alphamapResolution = 512;
        // As above, only loaded, so that the two messages expected below are the gathering's own.
        TerrainData* asset = LoadTerrainData(d);
        LogCapture capture;
        dynamic_array<uint8_t> weights(kMemTempAlloc);
        asset->GetSplatDatabase().GatherAlphamaps(weights);
        // The stride is the five splats, not the eight channels of the two maps.
        ASSERT_EQ(weights.size(), 512u * 512u * 5u);
        // Pixel 7 starts at 7 * 5 = 35. Splat 0 there comes from the large map's red channel.
        EXPECT_EQ(weights[7 * 5 + 0], 255);
        // Splat 4 is the red channel of the second map. That map is red all over, so a 0 here
        // shows that its pixels were left out and not read at the wrong size.
        EXPECT_EQ(weights[7 * 5 + 4], 0);
        std::vector<std::string> messages;
        for (const CapturedLogMessage& message : capture.GetMessages())
            messages.push_back(message.message);
        // Comparing the whole list also checks the order, and that nothing else was reported.
        EXPECT_EQ(messages, (std::vector<std::string>{
                                "splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.",
                                "splatdatabase alphamap 1 is invalid"}));
    }
}

TEST_F(SplatDatabaseTest, TheBaseMapBlendsTheSplatsByTheirWeights)
{
    // Two 64 x 64 splats tiled once over a 64 x 64 base map; a 32 x 32 alpha map whose weights
    // ramp from the first splat to the second along x.
    Texture2D& first =
        NewTexture(64, kTexFormatRGBA32,
                   [](int32_t, int32_t x, int32_t y) { return ColorRGBA32(uint8_t(4 * x), uint8_t(4 * y), 200, 255); });
    Texture2D& second = NewTexture(64, kTexFormatRGBA32,
                                   [](int32_t, int32_t x, int32_t y)
                                   { return ColorRGBA32(uint8_t(255 - 2 * y), 50, uint8_t(3 * x), 128); });
    Texture2D& alpha =
        NewTexture(32, kTexFormatRGBA32,
                   [](int32_t, int32_t x, int32_t) { return ColorRGBA32(uint8_t(255 - 8 * x), uint8_t(8 * x), 0, 0); });
    // 15 / 16 over 16 intervals is 15 units, one default tile. With 64 texels over 64 pixels the
    // splats are read at level 0, so texel and pixel coordinates agree.
    TerrainDataDescription d = Flat(15.0f / 16.0f);
    d.splats = {Splat(first), Splat(second)};
    d.alphaTextures = {Ref(alpha)};
    d.alphamapResolution = 32;
    d.baseMapResolution = 64;
    TerrainData& asset = Awake(d);
    Texture2D* base = asset.GetSplatDatabase().GetBaseMap();
    ASSERT_NE(base, nullptr);
    const std::vector<ColorRGBA32> pixels = Pixels(*base);
    const std::vector<ColorRGBA32> a = Pixels(first);
    const std::vector<ColorRGBA32> b = Pixels(second);
    const std::vector<ColorRGBA32> w = Pixels(alpha);
    // The float blend c0 w0 / 255 + c1 w1 / 255, texel (x, y) under pixel (x, y), weights of
    // alpha pixel (x / 2, y / 2). The map's bytes shift each share by 8 bits (a 256th, not a
    // 255th) and truncate it: three units below at most, never above.
    float largest = 0.0f;
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 64; ++x)
        {
            const ColorRGBA32& weight = w[(y / 2) * 32 + x / 2];
            const ColorRGBA32& c0 = a[y * 64 + x];
            const ColorRGBA32& c1 = b[y * 64 + x];
            const ColorRGBA32& got = pixels[y * 64 + x];
            // The channels are read as an array starting at r, which relies on ColorRGBA32 holding
            // r, g, b and a as consecutive bytes.
            const uint8_t* channels0 = &c0.r;
            const uint8_t* channels1 = &c1.r;
            const uint8_t* gotChannels = &got.r;
            for (int32_t c = 0; c < 4; ++c)
            {
                // In blue at x = 32, the weights are 127 and 128 and the colours 200 and 96: the
                // float blend is 37688 / 255 = 147.8. The bytes give 200 * 127 / 256 = 99 and 96 *
                // 128 / 256 = 48, together 147.
                const float expected = (float(channels0[c]) * weight.r + float(channels1[c]) * weight.g) / 255.0f;
                const float below = expected - float(gotChannels[c]);
                // The small slack absorbs float rounding where the two values should be equal.
                ASSERT_GE(below, -1e-3f) << x << "," << y << " channel " << c;
                largest = std::max(largest, below);
            }
        }
    // Each of the two truncations loses less than 1, and dividing by 256 in place of 255 loses
    // less than 1 over the whole sum, as the weights add up to 255. More splats in the blend would
    // need a wider limit.
    EXPECT_LT(largest, 3.0f);
}

TEST_F(SplatDatabaseTest, AMissingSplatTextureIsWhiteAndReported)
{
    TerrainDataDescription d = Flat(1.0f);
    // A default splat refers to no texture at all.
    d.splats.resize(1);
    d.alphamapResolution = 4;
    d.baseMapResolution = 8;
    TerrainData* asset = LoadTerrainData(d);
    LogCapture capture;
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(capture.CountMessage("TerrainData is missing splat texture 0."), 1u);
    EXPECT_EQ(Pixels(*asset->GetSplatDatabase().GetBaseMap())[3], ColorRGBA32(254, 254, 254, 254));
}

TEST_F(SplatDatabaseTest, ChangedMaterialNeedsMarkTheBaseMapDirty)
{
    TerrainDataDescription d = Flat(1.0f);
    d.alphamapResolution = 4;
    d.baseMapResolution = 8;
    TerrainData& asset = Awake(d);
    SplatDatabase& splats = asset.GetSplatDatabase();
    // True is already the value, and a setter that marked the map regardless would cause a blend
    // for nothing.
    splats.SetMaterialRequiresMetallic(true);
    EXPECT_FALSE(splats.IsBaseMapDirty()) << "unchanged";
    splats.SetMaterialRequiresMetallic(false);
    // The setter only marks; the blend waits for UpdateBaseMapIfDirty, so several changes can
    // share one.
    EXPECT_TRUE(splats.IsBaseMapDirty());
    splats.UpdateBaseMapIfDirty();
    EXPECT_FALSE(splats.IsBaseMapDirty());
    splats.SetMaterialRequiresSmoothness(false);
    EXPECT_TRUE(splats.IsBaseMapDirty());
}

TEST_F(SplatDatabaseTest, StoredResolutionsOutsideTheLimitsAreClamped)
{
    TerrainDataDescription d = Flat(1.0f);
    // One negative and one zero value, both below the smallest side of 1.
    d.alphamapResolution = -5;
    d.baseMapResolution = 0;
    TerrainData* asset = LoadTerrainData(d);
    LogCapture capture;
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(asset->GetSplatDatabase().GetAlphamapResolution(), 1);
    EXPECT_EQ(asset->GetSplatDatabase().GetBaseMapResolution(), 1);
    // One message for each resolution, and nothing more from making maps of a single pixel.
    EXPECT_EQ(capture.GetMessages().size(), 2u);
    ASSERT_NE(asset->GetSplatDatabase().GetBaseMap(), nullptr);
    EXPECT_EQ(asset->GetSplatDatabase().GetBaseMap()->GetDataWidth(), 1);
}

TEST_F(SplatDatabaseTest, MapsThatWouldHoldTooManyWeightsAreHalvedUntilTheyFit)
{
    // The same stored side is used for both maps. The base map counts one weight per splat, the
    // alpha maps four per map made; with 16 or 32 splats the two come to the same number, so both
    // end at the same side.
    struct Case
    {
        int32_t storedSide;
        size_t splats;
        // The side left after halving. 4096 over 32 splats is 2^29 weights; each halving divides
        // by four, through 2^27 and 2^25 to 2^23 at side 512. 1024 over 16 is exactly 2^24 and
        // stays, as the limit itself is allowed.
        int32_t side;
    };
    // 1024 * 1024 * 16 weights is the most a map may hold.
    const Case cases[] = {{4096, 32, 512}, {1024, 16, 1024}, {2048, 16, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.storedSide) + " over " + std::to_string(c.splats) + " splats");
        TerrainDataDescription d = Flat(1.0f);
        Texture2D& layer = NewTexture(4, kTexFormatRGBA32, &Opaque);
        d.splats.assign(c.splats, Splat(layer));
        d.alphamapResolution = c.storedSide;
        d.baseMapResolution = c.storedSide;
        TerrainData* asset = LoadTerrainData(d);
        LogCapture capture;
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        SplatDatabase& splats = asset->GetSplatDatabase();
        EXPECT_EQ(splats.GetBaseMapResolution(), c.side);
        EXPECT_EQ(splats.GetAlphamapResolution(), c.side);
        EXPECT_EQ(splats.GetBaseMap()->GetDataWidth(), c.side);
        for (const PPtr<Texture2D>& map : splats.GetAlphaTextures())
            EXPECT_EQ(static_cast<Texture2D*>(map)->GetDataWidth(), c.side);
        // One message per kind of map however many halvings it took, naming the stored and the
        // final side.
        const size_t halved = c.side == c.storedSide ? 0u : 1u;
        const std::string tail = " of " + std::to_string(c.storedSide) +
                                 " pixels a side would hold more than 16777216 weights; " + std::to_string(c.side) +
                                 " is used";
        EXPECT_EQ(capture.CountMessage("Terrain data's base map" + tail), halved);
        EXPECT_EQ(capture.CountMessage("Terrain data's alpha map" + tail), halved);
        EXPECT_EQ(capture.GetMessages().size(), 2 * halved);
        // Releases this case's asset, with its base and metallic maps, before the next case builds
        // its own.
        TerrainData::DestroyAll();
    }
}

TEST_F(SplatDatabaseTest, SplatsPastTheDrawnPassesGetNoMaps)
{
    TerrainDataDescription d = Flat(1.0f);
    Texture2D& layer = NewTexture(4, kTexFormatRGBA32, &Opaque);
    // Forty splats would need ten alpha maps; the 32 that are drawn need eight.
    d.splats.assign(40, Splat(layer));
    d.alphamapResolution = 4;
    d.baseMapResolution = 8;
    TerrainData* asset = LoadTerrainData(d);
    LogCapture capture;
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(capture.CountMessage("Terrain data has 40 splats; only the first 32 are drawn"), 1u);
    EXPECT_EQ(asset->GetSplatDatabase().GetAlphaTextures().size(), 8u);
    EXPECT_EQ(Pixels(*asset->GetSplatDatabase().GetBaseMap())[0], ColorRGBA32(9, 19, 29, 254));
}

TEST_F(SplatDatabaseTest, DestroyingTheAssetTellsUsersThenReleasesItsMaps)
{
    TerrainDataDescription d = Flat(1.0f);
    d.alphamapResolution = 4;
    d.baseMapResolution = 8;
    TerrainData& asset = Awake(d);
    // The IDs are kept in place of pointers, since they can still be looked up after the objects
    // are gone.
    const int32_t base = asset.GetSplatDatabase().GetBaseMap()->GetInstanceID();
    const int32_t metallic = asset.GetSplatDatabase().GetMetallicMap()->GetInstanceID();
    Object::DestroySingle(&asset);
    EXPECT_EQ(LookUpLiveObject(base), nullptr);
    EXPECT_EQ(LookUpLiveObject(metallic), nullptr);
}
} // namespace
