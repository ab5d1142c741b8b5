/*
 * Checks Texture2D's CPU-side pixel access: block reads, whole-level reads and writes, resizing,
 * image extraction and mipmap rebuilding. Most tests build textures through the shared fixture,
 * give every mip level its own red value, and then tell from the red byte which level an operation
 * used. Refused calls are checked twice over where possible, by the return value and by the exact
 * console text counted in a LogCapture. Those counts accumulate for as long as the capture lives,
 * so the order of calls within a test matters.
 */
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/LogMessagesOnce.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

using Texture2DPixelOperationsTest = TextureTest;

// Every pixel of every level of the texture's image 0 gets the level's own colour.
void FillLevels(Texture2D& texture)
{
    // Red is level * 40, so level 1 reads back as 40 and level 2 as 80. The cast to eight bits
    // wraps from level 7 on (280 becomes 24), which is why a check on red is clear only for the
    // lower levels.
    for (int32_t level = 0; level < texture.CountDataMipmaps(); ++level)
    {
        // The clamp keeps a side at one pixel once the shift would give zero, as for 4 >> 3 in a
        // long chain of a wide texture.
        const int32_t width = std::max(1, texture.GetDataWidth() >> level);
        const int32_t height = std::max(1, texture.GetDataHeight() >> level);
        const std::vector<ColorRGBA32> colors(size_t(width) * height, ColorRGBA32(uint8_t(level * 40), 7, 9, 255));
        // The count has to equal the level's pixel count exactly; SetPixels32 writes nothing for a
        // shorter one, and the level would keep its old content.
        texture.SetPixels32(level, colors.data(), int32_t(colors.size()));
    }
}

} // namespace

TEST_F(Texture2DPixelOperationsTest, BlockReadsCheckTheBlockLevelAndImage)
{
    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask);
    FillLevels(texture);
    ColorRGBA32 block[4];
    LogCapture log;
    // Level 1 of an 8 x 8 texture is 4 x 4, so a 2 x 2 block at (2, 2) ends exactly at its far
    // corner. Element 3 is the block's last pixel.
    ASSERT_TRUE(texture.GetPixels(2, 2, 2, 2, 1, block, 0));
    EXPECT_EQ(block[3], ColorRGBA32(40, 7, 9, 255));
    // The chain of an 8 x 8 texture is 8, 4, 2, 1, levels 0 to 3, so 4 is the first level past the
    // end.
    EXPECT_FALSE(texture.GetPixels(0, 0, 2, 2, 4, block, 0));
    EXPECT_EQ(log.CountMessage("Invalid mip level"), 1u);
    EXPECT_FALSE(texture.GetPixels(0, 0, 2, 2, 0, block, 1));
    EXPECT_EQ(log.CountMessage("GetPixels called on an undefined image (valid values are 0 - 0"), 1u);

    // The data check reports once per text where the player keeps its once-set.
    RuntimeStatic<LogMessagesOnceSet>& once = GetLogMessagesOnceRecord();
    // The once-set outlives this test, so its earlier state is remembered and put back at the end.
    const bool existed = once.Exists();
    once.ConstructIfMissing();
    // An entry left from earlier with the same text would suppress the message and make the count
    // below 0 instead of 1.
    ClearLogMessagesOnce();
    Texture2D& empty = MakeTexture(4, 4, kTexFormatRGBA32);
    empty.ReleaseTextureData();
    // The width of 0 is accepted ahead of the data check and of any use of the null destination.
    EXPECT_TRUE(empty.GetPixels(0, 0, 0, 4, 0, nullptr, 0)) << "an empty block needs no data";
    EXPECT_FALSE(empty.GetPixels(0, 0, 1, 1, 0, block, 0));
    EXPECT_FALSE(empty.GetPixels(0, 0, 1, 1, 0, block, 0));
    EXPECT_EQ(log.CountMessage("Texture 'tex' has no data"), 1u) << "once per text";
    // The texture still has no data, but the unreadable state produces a different text, so the
    // entry recorded for the missing data doesn't hold this message back.
    empty.SetIsReadable(false);
    EXPECT_FALSE(empty.GetPixels(0, 0, 1, 1, 0, block, 0));
    EXPECT_EQ(log.CountMessage("Texture 'tex' is not readable, the texture memory can not be accessed from scripts. "
                               "You can make the texture readable in the Texture Import Settings."),
              1u);
    // The set is emptied in either case and destroyed only when this test constructed it.
    ClearLogMessagesOnce();
    if (!existed)
        once.Destroy();
}

TEST_F(Texture2DPixelOperationsTest, WholeLevelReadsNeedRoomForTheLevel)
{
    Texture2D& texture = MakeTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask);
    FillLevels(texture);
    std::vector<ColorRGBA32> colors(16, ColorRGBA32(1, 2, 3, 4));
    LogCapture log;
    // Level 2 of 16 x 16 is 4 x 4, or 16 pixels, so 15 is one short. The sentinel colour shows
    // that nothing is written before the size check.
    EXPECT_FALSE(texture.GetPixels32(2, colors.data(), 15));
    EXPECT_EQ(log.CountMessage("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"), 1u);
    EXPECT_EQ(colors[0], ColorRGBA32(1, 2, 3, 4)) << "untouched on failure";
    ASSERT_TRUE(texture.GetPixels32(2, colors.data(), 16));
    EXPECT_EQ(colors[15], ColorRGBA32(80, 7, 9, 255));

    // The 1 x 1 level of a compressed texture decodes a whole 4 x 4 block.
    Texture2D& compressed = MakeTexture(4, 4, kTexFormatETC2_RGB, Texture2D::kMipmapMask);
    ASSERT_EQ(compressed.CountDataMipmaps(), 3);
    EXPECT_FALSE(compressed.GetPixels32(2, colors.data(), 15));
    // The same text as for the uncompressed texture above, so the running count goes from 1 to 2.
    EXPECT_EQ(log.CountMessage("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"), 2u);
    ASSERT_TRUE(compressed.GetPixels32(2, colors.data(), 16));
    std::vector<ColorRGBA32> expected(16);
    // One ETC2 RGB block is 8 bytes and covers 4 x 4 pixels. The comparison takes in all 16
    // decoded pixels although the level itself has one, and it relies on the fixture leaving
    // compressed data filled with 0xCD.
    const std::vector<uint8_t> block(8, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 4, 4, block.data(), block.size(), 4, 4,
                                              reinterpret_cast<uint8_t*>(expected.data())));
    EXPECT_EQ(colors, expected) << "the fill's block, decoded";

    Texture2D& degenerate = MakeTexture(4, 4, kTexFormatRGBA32);
    degenerate.ReleaseTextureData();
    EXPECT_FALSE(degenerate.GetPixels32(0, colors.data(), 16)) << "no data: silently false";
}

TEST_F(Texture2DPixelOperationsTest, WholeLevelAccessPastTheMipChainReadsAndWritesNothing)
{
    // Without the mipmap flag the chain is level 0 alone, so level 1 is already past its end.
    Texture2D& texture = MakeTexture(16, 16, kTexFormatRGBA32, 0);
    ASSERT_EQ(texture.CountDataMipmaps(), 1);
    FillLevels(texture);
    // Returns a copy of the stored bytes, so the snapshot taken before the loop can't change along
    // with the texture.
    const auto bytes = [&] {
        const dynamic_array<uint8_t>& data = texture.GetTextureData()->GetData();
        return std::vector<uint8_t>(data.begin(), data.end());
    };
    const std::vector<uint8_t> before = bytes();
    for (const int32_t level : {1, 2, -1})
    {
        // 256 pixels are enough for the full 16 x 16 image, so a refusal can't come from the
        // buffer size.
        std::vector<ColorRGBA32> colors(256, ColorRGBA32(1, 2, 3, 4));
        EXPECT_FALSE(texture.GetPixels32(level, colors.data(), 256)) << level;
        EXPECT_EQ(colors[0], ColorRGBA32(1, 2, 3, 4)) << level;
        // The count is what the level would hold if it existed: 64 for level 1, 16 for level 2.
        // For -1 the level is raised to 0, giving 256 and avoiding a shift by a negative amount.
        // The write is therefore refused for its level, not its count.
        const std::vector<ColorRGBA32> written(size_t(std::max(1, 16 >> std::max(level, 0))) *
                                                   size_t(std::max(1, 16 >> std::max(level, 0))),
                                               ColorRGBA32(9, 9, 9, 9));
        texture.SetPixels32(level, written.data(), int32_t(written.size()));
        EXPECT_EQ(bytes(), before) << level;
    }
}

TEST_F(Texture2DPixelOperationsTest, ResizeRefusesCompressedFormatsAndUnreadableTextures)
{
    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32);
    LogCapture log;
    EXPECT_FALSE(texture.Resize(16, 4, kTexFormatDXT5, false));
    EXPECT_EQ(log.CountMessage("Can't resize to a compressed texture format"), 1u);
    // A refused resize leaves the old size in place.
    EXPECT_EQ(texture.GetDataWidth(), 8);
    ASSERT_TRUE(texture.Resize(16, 4, kTexFormatRGB24, true));
    EXPECT_EQ(texture.GetDataWidth(), 16);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    // The longer side sets the chain length: 16, 8, 4, 2, 1 makes five levels, the height staying
    // at 1 from the third on.
    EXPECT_EQ(texture.CountDataMipmaps(), 5);
    texture.SetIsReadable(false);
    EXPECT_FALSE(texture.Resize(2, 2, kTexFormatRGB24, false));
    EXPECT_EQ(log.CountMessage("Texture is not readable."), 1u);
}

TEST_F(Texture2DPixelOperationsTest, ExtractImageTakesTheLevelThatFitsAndNeedsData)
{
    Texture2D& texture = MakeTexture(256, 256, kTexFormatRGBA32, Texture2D::kMipmapMask);
    FillLevels(texture);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    const ImageReference destination(kTexFormatRGBA32, 64, 64, 64 * 4, pixels.data());
    // With the flag true the source is the level matching the destination: 256 >> 2 is 64, so
    // level 2 with red 80.
    ASSERT_TRUE(texture.ExtractImage(destination, ImageBlitter::kBlitCopy, true, 0));
    EXPECT_EQ(pixels[0], 80) << "level 2";
    EXPECT_EQ(pixels[(64 * 64 - 1) * 4], 80);
    // With the flag false the copy comes from level 0, whose red is 0. The last pixel held 80 from
    // the call before, so the 0 proves it was overwritten.
    ASSERT_TRUE(texture.ExtractImage(destination, ImageBlitter::kBlitCopy, false, 0));
    EXPECT_EQ(pixels[(64 * 64 - 1) * 4], 0) << "level 0's corner";

    // A copy smaller than the destination repeats its last column and row.
    Texture2D& small = MakeTexture(2, 2, kTexFormatRGBA32);
    FillLevels(small);
    const ColorRGBA32 corner(200, 100, 50, 255);
    std::vector<ColorRGBA32> level(4, ColorRGBA32(0, 0, 0, 255));
    // Index 3 is the last pixel of the 2 x 2 image, the one that edge repetition carries to the
    // destination's last pixel.
    level[3] = corner;
    small.SetPixels32(0, level.data(), 4);
    ASSERT_TRUE(small.ExtractImage(destination, ImageBlitter::kBlitCopy, false, 0));
    EXPECT_EQ(pixels[(64 * 64 - 1) * 4], 200);

    small.ReleaseTextureData();
    LogCapture log;
    EXPECT_FALSE(small.ExtractImage(destination, ImageBlitter::kBlitCopy, true, 0));
    EXPECT_EQ(log.CountMessage("Texture is not accessible."), 1u);
}

TEST_F(Texture2DPixelOperationsTest, MipmapsOfCompressedTexturesAreNotRebuilt)
{
    LogCapture log;
    Texture2D& single = MakeTexture(8, 8, kTexFormatDXT5);
    // With a single level there is nothing to rebuild, so the compressed format isn't reported;
    // the mipmapped texture below is.
    single.RebuildMipMap();
    EXPECT_EQ(log.CountMessage("Rebuilding mipmaps of compressed textures is not supported"), 0u);
    Texture2D& mipmapped = MakeTexture(8, 8, kTexFormatDXT5, Texture2D::kMipmapMask);
    mipmapped.RebuildMipMap();
    EXPECT_EQ(log.CountMessage("Rebuilding mipmaps of compressed textures is not supported"), 1u);
}

TEST_F(Texture2DPixelOperationsTest, WholeLevelWritesNeedExactlyTheLevelsPixels)
{
    Texture2D& texture = MakeTexture(4, 2, kTexFormatARGB32);
    const std::vector<ColorRGBA32> colors(8, ColorRGBA32(10, 20, 30, 40));
    texture.SetPixels32(0, colors.data(), 7);
    std::vector<ColorRGBA32> read(8);
    ASSERT_TRUE(texture.GetPixels32(0, read.data(), 8));
    // This holds because the fixture's initial content differs from the test colour.
    EXPECT_NE(read[0], colors[0]) << "a short count writes nothing";
    texture.SetPixels32(0, colors.data(), 8);
    ASSERT_TRUE(texture.GetPixels32(0, read.data(), 8));
    // All four channels are compared, so storing as ARGB32 and reading back as RGBA has to keep
    // every channel in its place.
    EXPECT_EQ(read, colors);
}
