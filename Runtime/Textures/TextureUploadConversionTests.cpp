// The asynchronous uploads' conversion job over the pixel services the texture classes install.
#include "Runtime/GfxDevice/AsyncUploadConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
class TextureUploadConversion : public testing::Test
{
protected:
    // A command over the source bytes with the flags' mip count and usage mode.
    void Prepare(int32_t format, int32_t width, int32_t height, int32_t mips, int32_t usageMode)
    {
        command.format = format;
        command.width = width;
        command.height = height;
        command.imageSize = uint32_t(source.size());
        command.readBuffer = source.data();
        command.flags = uint32_t(mips) | uint32_t(usageMode) << kAsyncUploadUsageModeShift |
                        kAsyncUploadConvertIntoImages | uint32_t(kAsyncUploadDimension2D) << kAsyncUploadDimensionShift;
    }
    void Target(int32_t index, int32_t width, int32_t height, int32_t format, std::vector<uint8_t>& bytes)
    {
        AsyncUploadImage& target = command.conversionTargets[index];
        target.data = bytes.data();
        target.size = uint32_t(bytes.size());
        target.width = width;
        target.height = height;
        target.format = format;
    }
    void Convert()
    {
        const AsyncUploadImageServices* services = GetAsyncUploadImageServices();
        ASSERT_NE(services, nullptr);
        ConvertTextureData(command, *services);
    }

    ObjectModelEnvironment environment{&RegisterTextureClasses};
    AsyncUploadCommand command;
    std::vector<uint8_t> source;
};

// Every byte of a row of the scaled copy lies between the row's smallest and largest source byte.
void ExpectRowsWithin(const std::vector<uint8_t>& scaled, int32_t width, const std::vector<std::pair<int, int>>& rows)
{
    for (size_t row = 0; row < rows.size(); ++row)
        for (int32_t x = 0; x < width; ++x)
        {
            const int value = scaled[row * size_t(width) + size_t(x)];
            EXPECT_TRUE(value >= rows[row].first && value <= rows[row].second) << row << " " << x << " " << value;
        }
}

// One ETC1 block in individual mode whose halves share the 4-bit red and whose texels all take
// the table's first modifier: one flat colour.
void AppendFlatETC1Block(std::vector<uint8_t>& bytes, uint8_t red)
{
    const uint8_t block[8] = {uint8_t(red << 4 | red), 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), block, block + 8);
}
}  // namespace

TEST_F(TextureUploadConversion, FirstTargetGetsTheLevelUnscaledWithItsEdgesRepeatedAndTheSecondAScaledCopy)
{
    // 3x2 one-byte pixels: 1 2 3 / 4 5 6.
    source = {1, 2, 3, 4, 5, 6};
    Prepare(kTexFormatAlpha8, 3, 2, 1, 0);
    std::vector<uint8_t> padded(16, 0xEE);
    std::vector<uint8_t> scaled(8, 0xEE);
    Target(0, 4, 4, kTexFormatAlpha8, padded);
    Target(1, 4, 2, kTexFormatAlpha8, scaled);
    Convert();
    EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6}));
    ExpectRowsWithin(scaled, 4, {{1, 3}, {4, 6}});

    // Usage mode 6 writes only the first target.
    Prepare(kTexFormatAlpha8, 3, 2, 1, kAsyncUploadUsageModeFirstTargetOnly);
    std::fill(scaled.begin(), scaled.end(), 0xEE);
    std::fill(padded.begin(), padded.end(), 0xEE);
    Convert();
    EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6}));
    EXPECT_EQ(scaled, std::vector<uint8_t>(8, 0xEE));
}

TEST_F(TextureUploadConversion, EachTargetLevelTakesTheFittingSourceLevel)
{
    // Two levels: 4x4 of 1s, then 2x2 of 2s.
    source.assign(16, 1);
    source.insert(source.end(), 4, 2);
    Prepare(kTexFormatAlpha8, 4, 4, 2, kAsyncUploadUsageModeFirstTargetOnly);
    std::vector<uint8_t> target(16 + 4, 0);
    Target(0, 4, 4, kTexFormatAlpha8, target);
    Convert();
    EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + 16), std::vector<uint8_t>(16, 1));
    EXPECT_EQ(std::vector<uint8_t>(target.begin() + 16, target.end()), std::vector<uint8_t>(4, 2));
}

TEST_F(TextureUploadConversion, CompressedTargetsCopyWholeBlocksAndCompressedSourcesAreDecompressedForBlits)
{
    // 8x4 pixels: a dark and a red block in one row.
    AppendFlatETC1Block(source, 0);
    AppendFlatETC1Block(source, 15);
    Prepare(kTexFormatETC_RGB4, 8, 4, 1, 0);
    // 12x8: three blocks a row, two rows, filled with a marker the copy must replace by zeros.
    std::vector<uint8_t> blocks(48, 0xEE);
    std::vector<uint8_t> scaled(8 * 4 * 4, 0);
    Target(0, 12, 8, kTexFormatETC_RGB4, blocks);
    Target(1, 8, 4, kTexFormatRGBA32, scaled);
    Convert();
    std::vector<uint8_t> expected(48, 0);
    std::copy(source.begin(), source.end(), expected.begin());
    EXPECT_EQ(blocks, expected);
    // The scaled copy at the source's own size is the decoded blocks.
    std::vector<uint8_t> decoded(scaled.size(), 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 8, 4, source.data(), source.size(), 8, 4,
                                              decoded.data()));
    EXPECT_NE(decoded[0], decoded[16]) << "the two blocks differ";
    EXPECT_EQ(scaled, decoded);
}

TEST_F(TextureUploadConversion, NothingIsConvertedFromAnEmptySourceOrIntoATooSmallTarget)
{
    source = {1, 2, 3, 4};
    Prepare(kTexFormatAlpha8, 0, 2, 1, 0);
    std::vector<uint8_t> target(4, 0xEE);
    Target(0, 2, 2, kTexFormatAlpha8, target);
    Convert();
    EXPECT_EQ(target, std::vector<uint8_t>(4, 0xEE));

    // A target whose bytes cannot hold its level is left alone.
    Prepare(kTexFormatAlpha8, 2, 2, 1, kAsyncUploadUsageModeFirstTargetOnly);
    Target(0, 4, 4, kTexFormatAlpha8, target);
    Convert();
    EXPECT_EQ(target, std::vector<uint8_t>(4, 0xEE));
}
