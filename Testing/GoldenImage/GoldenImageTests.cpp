// The golden comparison: PNGs written and read back, the tolerance per channel and the share of
// pixels that may exceed it, and the images written when a frame does not match.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
// The value fills alpha as well as the colors.
GoldenImage Filled(int32_t width, int32_t height, uint8_t value)
{
    return GoldenImage{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, value)};
}

std::string TemporaryPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}
} // namespace

// The 24 bytes run from 0 to 161 in steps of 7, all different, so swapped channels or rows would
// show. Alpha varies too and must come back unchanged.
TEST(GoldenImage, APNGWrittenIsReadBackWithItsSizeAndPixels)
{
    GoldenImage written = Filled(3, 2, 0);
    for (size_t i = 0; i < written.rgba.size(); ++i)
        written.rgba[i] = uint8_t(i * 7);
    const std::string path = TemporaryPath("kolvi-golden-roundtrip.png");
    ASSERT_EQ(WritePNG(path, written), "");
    GoldenImage read;
    ASSERT_EQ(ReadPNG(path, read), "");
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, written.rgba);
    std::filesystem::remove(path);
}

TEST(GoldenImage, AMissingOrBrokenFileIsAnErrorAndNoImage)
{
    GoldenImage read;
    EXPECT_NE(ReadPNG(TemporaryPath("kolvi-golden-missing.png"), read), "");
    // The inner block closes the file, so its text is on disk before ReadPNG opens it.
    const std::string path = TemporaryPath("kolvi-golden-broken.png");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a picture", file);
        std::fclose(file);
    }
    EXPECT_NE(ReadPNG(path, read), "");
    std::filesystem::remove(path);
}

// Only green of the first pixel changes. 98 and 102 lie exactly on the tolerance and count as
// equal, while 97 and 103 are three away; the difference image records the distance in either
// case.
TEST(GoldenImage, OnlyPixelsWithAChannelMoreThanTwoAwayCount)
{
    const GoldenImage golden = Filled(2, 1, 100);
    struct Case
    {
        uint8_t value;
        int64_t over;
    };
    for (const Case c : {Case{100, 0}, Case{102, 0}, Case{98, 0}, Case{103, 1}, Case{97, 1}})
    {
        GoldenImage actual = golden;
        actual.rgba[1] = c.value;
        GoldenImage difference;
        EXPECT_EQ(CountPixelsOverTolerance(actual, golden, difference), c.over) << int(c.value);
        EXPECT_EQ(difference.rgba[1], uint8_t(std::abs(int(c.value) - 100)));
        EXPECT_EQ(difference.rgba[3], 255);
    }
}

// The golden is written into the real golden directory, because the check builds its path from the
// name alone, and is removed again at the end.
TEST(GoldenImage, HalfAPercentOfThePixelsMayDifferAndAMismatchWritesTheActualImage)
{
    // 1,000 pixels: five may differ, six may not.
    const GoldenImage golden = Filled(100, 10, 50);
    const std::string name = "kolvi-golden-selftest";
    const std::string goldenPath = std::string(KOLVI_GOLDEN_DIR) + "/" + name + ".png";
    ASSERT_EQ(WritePNG(goldenPath, golden), "");
    GoldenImage actual = golden;
    for (size_t pixel = 0; pixel < 5; ++pixel)
        actual.rgba[pixel * 4] = 200;
    ExpectMatchesGolden(name, actual.rgba.data(), actual.width, actual.height);
    // The sixth differing pixel makes 6 * 1000 exceed 1,000 * 5.
    actual.rgba[5 * 4] = 200;
    // The macro catches the failure raised inside and passes only if there is exactly one and it
    // contains this text.
    EXPECT_NONFATAL_FAILURE(ExpectMatchesGolden(name, actual.rgba.data(), actual.width, actual.height),
                            "6 pixels over 2/255");
    // 50 x 20 has the same 1,000 pixels and the same byte count, so only the comparison of width
    // and height can refuse it.
    EXPECT_NONFATAL_FAILURE(ExpectMatchesGolden(name, actual.rgba.data(), 50, 20), "frame 50x20");
    const std::string actualPath = std::string(KOLVI_GOLDEN_OUTPUT_DIR) + "/" + name + ".actual.png";
    GoldenImage written;
    // Both mismatches wrote to this path, the second as 50 x 20; the check is only that the file
    // reads.
    EXPECT_EQ(ReadPNG(actualPath, written), "");
    std::filesystem::remove(goldenPath);
    std::filesystem::remove(actualPath);
    std::filesystem::remove(std::string(KOLVI_GOLDEN_OUTPUT_DIR) + "/" + name + ".diff.png");
}

TEST(GoldenImage, RowsReadBottomFirstAreTurnedOver)
{
    // Two rows of one pixel each.
    const uint8_t rows[] = {1, 1, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(FlipRows(rows, 1, 2), (std::vector<uint8_t>{2, 2, 2, 2, 1, 1, 1, 1}));
}
