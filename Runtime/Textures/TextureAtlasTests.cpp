/*
 * Packs small textures built on the CPU and checks the rectangles, size, format and bytes that
 * PackAtlas leaves behind. Solid colours from MakeFilled are read back through PixelAt, while
 * patterned bytes from MakeBlocks are compared with the atlas data, mostly one block or one level
 * at a time. Every call passes false for apply, so the checks see the packer's own output without
 * the rebuilt mipmaps or the upload of ApplyAtlas. The device capabilities are shared global state
 * that some tests change, so the fixture saves them before a test and puts them back after it.
 */
#include "Runtime/Textures/TextureAtlas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Testing/LogCapture.h"

namespace
{
class TextureAtlasTest : public TextureTest
{
protected:
    TextureAtlasTest()
    {
        m_SavedCaps = GetGraphicsCaps();
        // Above the 2048 that most tests ask for, so there the requested maximum decides and not
        // the machine running the test.
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    // The whole structure is restored, because tests change the format support flags as well as
    // the size limit.
    ~TextureAtlasTest() override { GetGraphicsCaps() = m_SavedCaps; }

    Texture2D& MakeFilled(int32_t size, ColorRGBA32 color)
    {
        Texture2D& texture = MakeTexture(size, size, kTexFormatRGBA32);
        std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size), color);
        texture.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        return texture;
    }

    // Every byte of the texture's pixel block, from a per-texture seed.
    Texture2D& MakeBlocks(int32_t size, int32_t format, bool mipmaps, uint8_t seed)
    {
        Texture2D& texture = MakeTexture(size, size, format, mipmaps ? uint32_t(Texture2D::kMipmapMask) : 0u);
        dynamic_array<uint8_t>& bytes = texture.GetUnsharedTextureData()->GetData();
        // The pattern runs through all levels. Since 7 is odd, i * 7 takes all 256 byte values
        // before repeating, and i >> 8 moves each further run of 256 by one: with seed 3, byte 0
        // is 3 and byte 256 is 4. A block copied from the wrong place therefore tends to differ.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + seed + (i >> 8));
        return texture;
    }

    LogCapture m_Log;
    GraphicsCaps m_SavedCaps;
};

// Reads the texel of level 0 that contains (u, v). Both must be at least 0 and below 1: u = 1
// would land on the next row, and v = 1 past the end of the vector. The whole level is fetched on
// each call, so it suits single probes and not loops over texels.
ColorRGBA32 PixelAt(Texture2D& texture, float u, float v)
{
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
    EXPECT_TRUE(texture.GetPixels32(0, pixels.data(), int32_t(pixels.size())));
    return pixels[size_t(int32_t(v * float(height))) * size_t(width) + size_t(int32_t(u * float(width)))];
}

bool SameColor(ColorRGBA32 a, ColorRGBA32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The 16 bytes of block (column, row) of a level of a DXT5 texture.
const uint8_t* AtlasBlock(const Texture2D& atlas, int32_t level, int32_t column, int32_t row)
{
    // The result points into the atlas's own data, so use it before the atlas is packed again.
    const uint8_t* levelBytes = atlas.GetTextureData()->GetData().data();
    int32_t width = atlas.GetDataWidth(), height = atlas.GetDataHeight();
    // Levels lie one after another, largest first, so the sizes of the earlier ones are skipped.
    // For level 1 of a 128 x 64 atlas that is 32 * 16 blocks of 16 bytes, 8192 bytes.
    for (int32_t i = 0; i < level; ++i)
    {
        levelBytes += CalculateImageSize(width, height, kTexFormatDXT5);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    // A partly filled block still takes a whole one, hence the rounding up: a level 2 texels wide
    // has (2 + 3) / 4 = 1 block in a row.
    return levelBytes + (size_t(row) * size_t((width + 3) / 4) + size_t(column)) * 16;
}
} // namespace

TEST_F(TextureAtlasTest, FourEqualTexturesFillTheQuartersInOrderWithTheirColours)
{
    const ColorRGBA32 colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    Texture2D* textures[4];
    for (int i = 0; i < 4; ++i)
        textures[i] = &MakeFilled(64, colors[i]);
    // Starts with another size and format than expected, so both must come from the packing.
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Rectf rects[4];
    ASSERT_TRUE(PackAtlas(atlas, 2048, 4, textures, rects, 0, false, false));
    EXPECT_EQ(atlas.GetDataWidth(), 128);
    EXPECT_EQ(atlas.GetDataHeight(), 128);
    EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
    // The four areas add up to 16384 texels, exactly 128 x 128, so each side is 64 / 128 = 0.5. As
    // the areas are equal, sorting by area must keep the input order, with x advancing before y.
    const Rectf expected[] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rects[i], expected[i]) << i;
        const ColorRGBA32 center = PixelAt(atlas, rects[i].x + rects[i].width / 2, rects[i].y + rects[i].height / 2);
        EXPECT_TRUE(SameColor(center, colors[i])) << i;
    }
}

TEST_F(TextureAtlasTest, RepeatedInputsShareARectangleAndNullGetsNone)
{
    Texture2D& a = MakeFilled(32, {1, 2, 3, 255});
    Texture2D& b = MakeFilled(16, {4, 5, 6, 255});
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Texture2D* textures[] = {&a, nullptr, &b, &a};
    Rectf rects[4];
    // Filled with nines so that the empty rectangle below must have been written by the call.
    rects[1] = Rectf(9, 9, 9, 9);
    ASSERT_TRUE(PackAtlas(atlas, 2048, 4, textures, rects, 0, false, false));
    EXPECT_EQ(rects[1], Rectf());
    // The repeat is found although a null and another texture stand between the two occurrences.
    EXPECT_EQ(rects[0], rects[3]);
    EXPECT_FALSE(rects[0] == rects[2]);
    EXPECT_FALSE(rects[2].IsEmptyValue());
}

TEST_F(TextureAtlasTest, OnlyNullInputsLeaveTheAtlasAlone)
{
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Texture2D* textures[] = {nullptr, nullptr};
    Rectf rects[2];
    // Having nothing to pack counts as success, unlike inputs that do not fit, yet the atlas keeps
    // its 2 x 2 size.
    EXPECT_TRUE(PackAtlas(atlas, 2048, 2, textures, rects, 0, false, false));
    EXPECT_EQ(atlas.GetDataWidth(), 2);
    EXPECT_EQ(rects[0], Rectf());
}

TEST_F(TextureAtlasTest, ATextureWiderThanTheMaximumIsHalved)
{
    Texture2D& wide = MakeTexture(3000, 8, kTexFormatRGBA32);
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Texture2D* textures[] = {&wide};
    Rectf rect;
    ASSERT_TRUE(PackAtlas(atlas, 2048, 1, textures, &rect, 0, false, false));
    // 3000 is above 2048 and is halved once to 1500, while the height of 8 is within the limit and
    // stays. Multiplying by the atlas size turns the rectangle back into texels, exactly, because
    // the atlas sides are powers of two.
    EXPECT_EQ(rect.width * float(atlas.GetDataWidth()), 1500.0f);
    EXPECT_EQ(rect.height * float(atlas.GetDataHeight()), 8.0f);
}

TEST_F(TextureAtlasTest, TheMaximumIsCutToTheDevicesAndRoundedDownToAPowerOfTwo)
{
    struct Case
    {
        int32_t deviceMaximum, maximum, side, packedSide;
    };
    // A maximum of 100 becomes 64, so a side of 100 is halved to 50. A device limit of 512
    // overrides the requested 2048 and halves 1000 to 500. 128 is already a power of two and must
    // not be rounded down further.
    for (const Case& c : {Case{4096, 100, 100, 50}, Case{512, 2048, 1000, 500}, Case{4096, 128, 128, 128}})
    {
        GetGraphicsCaps().maxTextureSize = c.deviceMaximum;
        Texture2D* textures[] = {&MakeTexture(c.side, c.side, kTexFormatRGBA32)};
        Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
        Rectf rect;
        ASSERT_TRUE(PackAtlas(atlas, c.maximum, 1, textures, &rect, 0, false, false)) << c.maximum;
        EXPECT_EQ(rect.width * float(atlas.GetDataWidth()), float(c.packedSide)) << c.maximum;
        EXPECT_LE(atlas.GetDataWidth(), c.maximum) << c.maximum;
    }
}

TEST_F(TextureAtlasTest, DXTInputsWithMipmapsAreCopiedBlockForBlockIntoADXT5Atlas)
{
    // Different seeds keep the two block patterns apart, so a mix-up of the inputs fails the
    // comparison.
    Texture2D& dxt5 = MakeBlocks(64, kTexFormatDXT5, true, 3);
    Texture2D& dxt1 = MakeBlocks(64, kTexFormatDXT1, true, 101);
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Texture2D* textures[] = {&dxt5, &dxt1};
    Rectf rects[2];
    ASSERT_TRUE(PackAtlas(atlas, 2048, 2, textures, rects, 0, false, false));
    ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT5);
    ASSERT_EQ(atlas.GetDataWidth(), 128);
    ASSERT_EQ(atlas.GetDataHeight(), 64);
    EXPECT_EQ(rects[0], Rectf(0, 0, 0.5f, 1));
    EXPECT_EQ(rects[1], Rectf(0.5f, 0, 0.5f, 1));

    // Levels 0 to 4 keep the second texture's corner on a block boundary (64, 32, 16, 8, 4).
    for (int32_t level = 0; level <= 4; ++level)
    {
        // Blocks along one side of the level: 16 at level 0, 8 at level 1, down to 1 at level 4.
        const int32_t blocks = std::max(1, (64 >> level) / 4);
        // The two sources need separate pointers because a DXT1 block takes 8 bytes and a DXT5
        // block 16: level 0 is 2048 bytes in one and 4096 in the other.
        const uint8_t* dxt5Level = dxt5.GetTextureData()->GetData().data();
        const uint8_t* dxt1Level = dxt1.GetTextureData()->GetData().data();
        for (int32_t i = 0; i < level; ++i)
        {
            dxt5Level += CalculateImageSize(64 >> i, 64 >> i, kTexFormatDXT5);
            dxt1Level += CalculateImageSize(64 >> i, 64 >> i, kTexFormatDXT1);
        }
        for (int32_t row = 0; row < blocks; ++row)
            for (int32_t column = 0; column < blocks; ++column)
            {
                const size_t block = size_t(row) * size_t(blocks) + size_t(column);
                ASSERT_EQ(std::memcmp(AtlasBlock(atlas, level, column, row), dxt5Level + block * 16, 16), 0)
                    << level << " " << column << " " << row;
                // The second texture starts right after the first, so its columns are offset by
                // the first one's block count: at level 2 both are 4 blocks wide and it begins at
                // column 4.
                const uint8_t* widened = AtlasBlock(atlas, level, blocks + column, row);
                // A DXT5 block holds 8 bytes of alpha and then 8 of colour. With both alpha
                // endpoints 255 and all index bits set, each texel is fully opaque, and the DXT1
                // block follows unchanged as the colour half.
                const uint8_t opaque[8] = {255, 255, 255, 255, 255, 255, 255, 255};
                ASSERT_EQ(std::memcmp(widened, opaque, 8), 0) << level;
                ASSERT_EQ(std::memcmp(widened + 8, dxt1Level + block * 8, 8), 0) << level << " " << column;
            }
    }
}

TEST_F(TextureAtlasTest, ADXT5AtlasHoldsTheSourceBlocksAndZeroElsewhere)
{
    struct Input
    {
        int32_t side;
        uint8_t seed;
        int32_t copiedLevels; // while the position stays on block boundaries
    };
    struct Case
    {
        const char* name;
        std::vector<Input> inputs;
        int32_t atlasWidth, atlasHeight;
    };
    const Case cases[] = {
        // The second input ends on the last block row and column of every level it reaches.
        {"two side by side", {{64, 3, 5}, {64, 9, 5}}, 128, 64},
        // The third leaves a gap beside and below it; the smallest levels hold no input.
        {"three with gaps", {{64, 3, 5}, {64, 9, 5}, {32, 21, 4}}, 128, 128},
    };
    for (const Case& c : cases)
    {
        std::vector<Texture2D*> textures;
        for (const Input& input : c.inputs)
            textures.push_back(&MakeBlocks(input.side, kTexFormatDXT5, true, input.seed));
        Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
        std::vector<Rectf> rects(c.inputs.size());
        // Packed twice: the second atlas block is likely the first one's, whose bytes are dirtied.
        ASSERT_TRUE(PackAtlas(atlas, 2048, int32_t(textures.size()), textures.data(), rects.data(), 0, false, false));
        dynamic_array<uint8_t>& first = atlas.GetUnsharedTextureData()->GetData();
        // A non-zero fill, so that a byte the second packing forgets to write cannot pass for a
        // zero.
        std::memset(first.data(), 0xCD, first.size());
        ASSERT_TRUE(PackAtlas(atlas, 2048, int32_t(textures.size()), textures.data(), rects.data(), 0, false, false));
        ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT5) << c.name;
        ASSERT_EQ(atlas.GetDataWidth(), c.atlasWidth) << c.name;
        ASSERT_EQ(atlas.GetDataHeight(), c.atlasHeight) << c.name;

        // Fetched anew after the second packing, since the earlier reference belongs to the data
        // of the first.
        const dynamic_array<uint8_t>& bytes = atlas.GetTextureData()->GetData();
        // Starting from zeros brings the gaps between the rectangles and the levels past
        // copiedLevels into the comparison.
        std::vector<uint8_t> expected(bytes.size(), 0);
        for (size_t i = 0; i < c.inputs.size(); ++i)
        {
            const uint8_t* sourceLevel = textures[i]->GetTextureData()->GetData().data();
            size_t atlasLevel = 0;
            for (int32_t level = 0; level < c.inputs[i].copiedLevels; ++level)
            {
                const int32_t side = c.inputs[i].side >> level;
                const int32_t atlasColumns = std::max(1, (c.atlasWidth >> level) / 4);
                const int32_t blocks = std::max(1, side / 4);
                // The rectangle is turned into level 0 texels, shifted to the level and divided
                // into blocks: x = 0.5 in an atlas 128 wide is 64, at level 2 it is 16, which is
                // column 4.
                const int32_t column = (int32_t(rects[i].x * float(c.atlasWidth)) >> level) / 4;
                const int32_t row = (int32_t(rects[i].y * float(c.atlasHeight)) >> level) / 4;
                // Copied one row of blocks at a time because the rows differ in length: at level 0
                // a side of 64 has rows of 256 bytes, while those of a 128 wide atlas start 512
                // bytes apart.
                for (int32_t r = 0; r < blocks; ++r)
                    std::memcpy(expected.data() + atlasLevel + (size_t(row + r) * size_t(atlasColumns) + size_t(column)) * 16,
                                sourceLevel + size_t(r) * size_t(blocks) * 16, size_t(blocks) * 16);
                // Source and atlas advance by their own level sizes, for example 4096 and 8192
                // bytes after level 0 of a 64 x 64 input in a 128 x 64 atlas.
                sourceLevel += CalculateImageSize(side, side, kTexFormatDXT5);
                atlasLevel += CalculateImageSize(c.atlasWidth >> level, c.atlasHeight >> level, kTexFormatDXT5);
            }
        }
        ASSERT_EQ(bytes.size(), expected.size());
        size_t firstDifference = 0;
        // Stops at the first byte that differs, so a failure reports its offset; reaching the full
        // size means that all bytes match.
        while (firstDifference < expected.size() && bytes[firstDifference] == expected[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, expected.size()) << c.name;
    }
}

TEST_F(TextureAtlasTest, AtlasFormatFollowsTheInputs)
{
    struct Case
    {
        const char* name;
        int32_t firstFormat, secondFormat;
        // The first input always has mipmaps, so false here makes the mipmapping unequal, which
        // rules out a DXT atlas.
        bool secondHasMipmaps;
        bool argb4444Supported, rgba4444Supported;
        int32_t expected;
    };
    // The atlas is DXT1 only if no input needs DXT5. Two 16-bit inputs of different formats still
    // share a 16-bit atlas: ARGB4444 where it is supported, otherwise RGBA4444, and ARGB32 if
    // neither is.
    const Case cases[] = {
        {"dxt1 only", kTexFormatDXT1, kTexFormatDXT1, true, false, false, kTexFormatDXT1},
        {"one without mipmaps", kTexFormatDXT5, kTexFormatDXT5, false, false, false, kTexFormatARGB32},
        {"uncompressed among dxt", kTexFormatDXT5, kTexFormatRGBA32, true, false, false, kTexFormatARGB32},
        {"16-bit supported", kTexFormatARGB4444, kTexFormatRGBA4444, true, true, true, kTexFormatARGB4444},
        {"rgba4444 only", kTexFormatARGB4444, kTexFormatARGB4444, true, false, true, kTexFormatRGBA4444},
        {"no 16-bit support", kTexFormatARGB4444, kTexFormatARGB4444, true, false, false, kTexFormatARGB32},
    };
    for (const Case& c : cases)
    {
        // Both flags are set for every case, because the capabilities carry over from one case to
        // the next.
        GetGraphicsCaps().textureFormatSupported[kTexFormatARGB4444] = c.argb4444Supported;
        GetGraphicsCaps().textureFormatSupported[kTexFormatRGBA4444] = c.rgba4444Supported;
        Texture2D* textures[] = {&MakeBlocks(32, c.firstFormat, true, 1),
                                 &MakeBlocks(32, c.secondFormat, c.secondHasMipmaps, 2)};
        Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
        Rectf rects[2];
        ASSERT_TRUE(PackAtlas(atlas, 2048, 2, textures, rects, 0, false, false)) << c.name;
        EXPECT_EQ(atlas.GetTextureFormat(), c.expected) << c.name;
        // This holds even for the case whose second input has no mipmaps.
        EXPECT_EQ(atlas.HasMipMap(), true) << c.name;
    }
}

TEST_F(TextureAtlasTest, NothingFittingByTheHundredthShrinkFailsAndLeavesTheAtlas)
{
    // Sides below 5 never shrink, so five 4 x 4 textures never fit an 8 x 8 atlas.
    std::vector<Texture2D*> textures;
    // An 8 x 8 atlas has 64 texels, room for four of these, while five need 80.
    for (int i = 0; i < 5; ++i)
        textures.push_back(&MakeFilled(4, {9, 9, 9, 255}));
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    const ColorRGBA32 before = PixelAt(atlas, 0, 0);
    std::vector<Rectf> rects(5, Rectf(7, 7, 7, 7));
    // Failure is told by the return value alone: the atlas keeps its size and pixel, the first
    // rectangle keeps its sevens, and nothing is logged.
    EXPECT_FALSE(PackAtlas(atlas, 8, 5, textures.data(), rects.data(), 0, false, false));
    EXPECT_EQ(atlas.GetDataWidth(), 2);
    EXPECT_TRUE(SameColor(PixelAt(atlas, 0, 0), before));
    EXPECT_EQ(rects[0], Rectf(7, 7, 7, 7));
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);
}

TEST_F(TextureAtlasTest, ADXTTextureWithoutPixelsIsReportedAndKeepsZeroBlocks)
{
    Texture2D& withPixels = MakeBlocks(32, kTexFormatDXT5, false, 5);
    // Neither input has mipmaps, so the pair still qualifies for the block copy and reaches the
    // missing pixels there.
    Texture2D& withoutPixels = MakeTexture(32, 32, kTexFormatDXT5, Texture2D::kNoPixelData);
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Texture2D* textures[] = {&withPixels, &withoutPixels};
    Rectf rects[2];
    // One unreadable input does not fail the packing; it still gets a rectangle and is reported
    // once.
    ASSERT_TRUE(PackAtlas(atlas, 2048, 2, textures, rects, 0, false, false));
    EXPECT_EQ(m_Log.CountMessage("Could not read texture data for texture 'tex'. Make sure that Read/Write access is "
                                 "enabled in the texture importer advanced settings\n"),
              1u);
    // Must hold before AtlasBlock is used, which assumes the DXT5 layout.
    ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT5);
    const uint8_t zero[16] = {};
    const int32_t column = int32_t(rects[1].x * float(atlas.GetDataWidth())) / 4;
    const int32_t row = int32_t(rects[1].y * float(atlas.GetDataHeight())) / 4;
    EXPECT_EQ(std::memcmp(AtlasBlock(atlas, 0, column, row), zero, 16), 0);
}

TEST_F(TextureAtlasTest, ATextureThatCannotBeExtractedKeepsItsAreaZero)
{
    // ETC decodes on the CPU; DXT has no decoder, so it is not given the ETC texture's pixels.
    Texture2D& etc = MakeBlocks(64, kTexFormatETC_RGB4, false, 11);
    // A DXT input beside one that is not DXT sends both through the blit into ARGB32, where the
    // DXT texture has to be extracted first.
    Texture2D& dxt = MakeBlocks(32, kTexFormatDXT5, false, 12);
    Texture2D& atlas = MakeTexture(2, 2, kTexFormatRGBA32);
    Texture2D* textures[] = {&etc, &dxt};
    Rectf rects[2];
    ASSERT_TRUE(PackAtlas(atlas, 2048, 2, textures, rects, 0, false, false));
    ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
    const int32_t width = atlas.GetDataWidth(), height = atlas.GetDataHeight();
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
    ASSERT_TRUE(atlas.GetPixels32(0, pixels.data(), int32_t(pixels.size())));
    // Counts the texels of a rectangle whose alpha is not zero. The end column and row are
    // excluded, so a neighbour touching the rectangle is not counted.
    auto opaqueIn = [&](const Rectf& rect) {
        int32_t opaque = 0;
        for (int32_t y = int32_t(rect.y * float(height)); y < int32_t((rect.y + rect.height) * float(height)); ++y)
            for (int32_t x = int32_t(rect.x * float(width)); x < int32_t((rect.x + rect.width) * float(width)); ++x)
                opaque += pixels[size_t(y) * size_t(width) + size_t(x)].a != 0;
        return opaque;
    };
    // ETC RGB carries no alpha, so each decoded texel is opaque whatever the pattern bytes are,
    // and all 4096 must count.
    EXPECT_EQ(opaqueIn(rects[0]), 64 * 64);
    EXPECT_EQ(opaqueIn(rects[1]), 0);
}
