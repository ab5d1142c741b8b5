/*
 * Exercises ConvertTextureData with small fake services whose results can be worked out by hand.
 * The fixture builds one command over a source vector and points its targets at vectors of the
 * test, so results are read straight from those vectors. Blits are also logged in a global list in
 * call order, which lets a test check the mode and the chosen source level. Each test fills the
 * source first, then calls Prepare and Target, then converts.
 */
#include "Runtime/GfxDevice/AsyncUploadConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"

namespace
{
// One-byte pixels (format 1), four-byte pixels (format 4) and 4x4 blocks of 8 bytes (format 10).
constexpr int32_t kByteFormat = 1;
constexpr int32_t kBlockFormat = 10;

uint32_t TestPixelBytes(int32_t format)
{
    return format == kByteFormat ? 1 : 4;
}

bool TestCompressedBlock(int32_t format, int32_t& blockWidth, int32_t& blockHeight, int32_t& blockBytes)
{
    if (format != kBlockFormat)
        return false;
    blockWidth = blockHeight = 4;
    blockBytes = 8;
    return true;
}

// Sides are rounded up to whole blocks: 8x4 is 2 * 1 * 8 = 16 bytes and 12x8 is 3 * 2 * 8 = 48,
// the buffer sizes used in the block test.
uint32_t TestLevelSize(int32_t width, int32_t height, int32_t format)
{
    if (format == kBlockFormat)
        return uint32_t((width + 3) / 4 * ((height + 3) / 4) * 8);
    return uint32_t(width * height) * TestPixelBytes(format);
}

struct BlitRecord
{
    int32_t mode, toWidth, toHeight, fromWidth, fromHeight, fromFormat;
};
// Global because the blit service is a plain function pointer with no place for a context.
std::vector<BlitRecord> g_Blits;

// Mode 0 copies the overlapping area of equal formats; mode 2 is only recorded.
void TestBlit(const ImageReference& to, const ImageReference& from, int32_t mode)
{
    g_Blits.push_back({mode, to.width, to.height, from.width, from.height, from.format});
    if (mode != 0)
        return;
    const uint32_t pixel = TestPixelBytes(to.format);
    // Rows are copied one at a time because the two images can have different strides, such as 3
    // bytes in the source and 4 in the target.
    for (int32_t y = 0; y < std::min(to.height, from.height); ++y)
        std::memcpy(to.data + size_t(y) * size_t(to.rowBytes), from.data + size_t(y) * size_t(from.rowBytes),
                    size_t(std::min(to.width, from.width)) * pixel);
}

void TestDecompress(int32_t, int32_t width, int32_t height, const uint8_t*, uint8_t* destination)
{
    // Covers the sides rounded up to 4, the same area BlitSource sets aside: 8x4 gives 8 * 4 * 4 =
    // 128 bytes.
    std::memset(destination, 0x5A, size_t((width + 3) & ~3) * size_t((height + 3) & ~3) * 4);
}

const AsyncUploadImageServices kServices{TestLevelSize, TestPixelBytes, TestCompressedBlock, TestBlit,
                                         TestDecompress};

class AsyncUploadConversionTests : public testing::Test
{
protected:
    // The fixture is new for each test but the blit list is not, so it has to be emptied here.
    void SetUp() override { g_Blits.clear(); }

    // A command over the source bytes with the flags' mip count and usage mode.
    void Prepare(int32_t format, int32_t width, int32_t height, int32_t mips, int32_t usageMode)
    {
        command.format = format;
        command.width = width;
        command.height = height;
        // Size and pointer are taken from the source vector as it is now; changing its length
        // afterwards would leave both stale.
        command.imageSize = uint32_t(source.size());
        command.readBuffer = source.data();
        // The mip count sits in the lowest bits, with usage mode and dimension shifted above it.
        command.flags = uint32_t(mips) | uint32_t(usageMode) << kAsyncUploadUsageModeShift |
                        kAsyncUploadConvertIntoImages | uint32_t(kAsyncUploadDimension2D) << kAsyncUploadDimensionShift;
    }
    // The target borrows the vector's storage, so the vector must live, and keep its length, until
    // the conversion is over.
    void Target(int32_t index, int32_t width, int32_t height, int32_t format, std::vector<uint8_t>& bytes)
    {
        AsyncUploadImage& target = command.conversionTargets[index];
        target.data = bytes.data();
        target.size = uint32_t(bytes.size());
        target.width = width;
        target.height = height;
        target.format = format;
    }

    AsyncUploadCommand command;
    std::vector<uint8_t> source;
};
}  // namespace

TEST_F(AsyncUploadConversionTests, FirstTargetGetsTheLevelUnscaledWithItsEdgesRepeatedAndTheSecondAScaledCopy)
{
    // 3x2 one-byte pixels: 1 2 3 / 4 5 6.
    source = {1, 2, 3, 4, 5, 6};
    Prepare(kByteFormat, 3, 2, 1, 0);
    std::vector<uint8_t> padded(16, 0xEE);
    std::vector<uint8_t> scaled(8, 0xEE);
    Target(0, 4, 4, kByteFormat, padded);
    Target(1, 4, 2, kByteFormat, scaled);
    ConvertTextureData(command, kServices);
    // As rows of four: 1 2 3 3, then 4 5 6 6 three times. The fourth column repeats the third, and
    // the last two rows repeat the second.
    EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6}));
    ASSERT_EQ(g_Blits.size(), 2u);
    // The scaled blit is expected first because ConvertTextureData counts its target index down
    // from 1 to 0.
    EXPECT_EQ(g_Blits[0].mode, 2);
    EXPECT_EQ(g_Blits[0].toWidth, 4);
    EXPECT_EQ(g_Blits[1].mode, 0);

    // Usage mode 6 writes only the first target.
    g_Blits.clear();
    Prepare(kByteFormat, 3, 2, 1, kAsyncUploadUsageModeFirstTargetOnly);
    std::fill(scaled.begin(), scaled.end(), 0xEE);
    ConvertTextureData(command, kServices);
    ASSERT_EQ(g_Blits.size(), 1u);
    EXPECT_EQ(g_Blits[0].mode, 0);
    EXPECT_EQ(scaled, std::vector<uint8_t>(8, 0xEE));
}

TEST_F(AsyncUploadConversionTests, EachTargetLevelTakesTheFittingSourceLevel)
{
    // Two levels: 4x4 of 1s, then 2x2 of 2s.
    source.assign(16, 1);
    // The source is now 20 bytes, with level 0 at 0 to 15 and level 1 at 16 to 19; the target has
    // the same layout.
    source.insert(source.end(), 4, 2);
    Prepare(kByteFormat, 4, 4, 2, kAsyncUploadUsageModeFirstTargetOnly);
    std::vector<uint8_t> target(16 + 4, 0);
    Target(0, 4, 4, kByteFormat, target);
    ConvertTextureData(command, kServices);
    EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + 16), std::vector<uint8_t>(16, 1));
    EXPECT_EQ(std::vector<uint8_t>(target.begin() + 16, target.end()), std::vector<uint8_t>(4, 2));
    ASSERT_EQ(g_Blits.size(), 2u);
    // A width of 2 tells the source's own second level apart from its 4x4 one.
    EXPECT_EQ(g_Blits[1].fromWidth, 2);
}

TEST_F(AsyncUploadConversionTests, CompressedTargetsCopyWholeBlocksAndCompressedSourcesAreDecompressedForBlits)
{
    // 8x4 pixels: two blocks in one row.
    source.resize(16);
    // Bytes 1 to 16 are distinct and none is zero, so a misplaced block cannot pass for another
    // block or for the cleared rest.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    Prepare(kBlockFormat, 8, 4, 1, 0);
    // 12x8: three blocks a row, two rows.
    std::vector<uint8_t> blocks(48, 0xEE);
    std::vector<uint8_t> scaled(16 * 4, 0);
    Target(0, 12, 8, kBlockFormat, blocks);
    Target(1, 4, 4, 4, scaled);
    ConvertTextureData(command, kServices);
    std::vector<uint8_t> expected(48, 0);
    // A target row holds 24 bytes: the 16 source bytes and one zero block. The second row is all
    // zeros.
    std::copy(source.begin(), source.end(), expected.begin());
    EXPECT_EQ(blocks, expected);
    // Only the second target counts here, since block copies do not go through the blit service.
    ASSERT_EQ(g_Blits.size(), 1u);
    EXPECT_EQ(g_Blits[0].mode, 2);
    EXPECT_EQ(g_Blits[0].fromFormat, kAsyncUploadDecompressedFormat);
    EXPECT_EQ(g_Blits[0].fromWidth, 8);
}

TEST_F(AsyncUploadConversionTests, NothingIsConvertedFromAnEmptySourceOrIntoATooSmallTarget)
{
    source = {1, 2, 3, 4};
    // A width of 0 meets the first check of ConvertTextureData.
    Prepare(kByteFormat, 0, 2, 1, 0);
    std::vector<uint8_t> target(4, 0xEE);
    Target(0, 2, 2, kByteFormat, target);
    ConvertTextureData(command, kServices);
    EXPECT_TRUE(g_Blits.empty());

    // A target whose bytes cannot hold its level is left alone.
    Prepare(kByteFormat, 2, 2, 1, kAsyncUploadUsageModeFirstTargetOnly);
    // A 4x4 level needs 16 bytes and the vector has 4, so its chain ends before level 0.
    Target(0, 4, 4, kByteFormat, target);
    ConvertTextureData(command, kServices);
    EXPECT_TRUE(g_Blits.empty());
    EXPECT_EQ(target, std::vector<uint8_t>(4, 0xEE));
}
