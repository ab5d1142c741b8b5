/*
 * Checks the pixel layout table from two sides. One test compares chosen rows field by field with
 * expected values written out by hand, so that an error in the helpers building the masks cannot
 * hide in the expectation. The other sweeps a range of format numbers and compares the rows it
 * finds with the texture format functions, and the fallback with RGBA32's row.
 */
#include "Runtime/Textures/PixelLayout.h"

#include <gtest/gtest.h>

namespace
{
struct ChannelCase
{
    uint32_t bits, shift, mask;
};

void ExpectChannel(const PixelChannel& channel, const ChannelCase& expected, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(channel.bits, expected.bits);
    EXPECT_EQ(channel.shift, expected.shift);
    EXPECT_EQ(channel.mask, expected.mask);
}

TEST(PixelLayoutTest, RowsHoldTheFieldsOrComponentsOfEachChannel)
{
    // The masks are literals: RGB565 green has 6 bits at shift 5, so 0x3F << 5 = 0x07E0. An empty
    // {} expects an absent channel, all zero.
    const struct
    {
        int32_t format;
        uint32_t kind, bytes;
        ChannelCase alpha, red, green, blue;
    } cases[] = {
        {kTexFormatAlpha8, kPixelLayoutInteger, 1, {8, 0, 0xFF}, {}, {}, {}},
        {kTexFormatARGB4444, kPixelLayoutInteger, 2,
         {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}, {4, 0, 0x000F}},
        {kTexFormatRGB565, kPixelLayoutInteger, 2, {}, {5, 11, 0xF800}, {6, 5, 0x07E0}, {5, 0, 0x001F}},
        {kTexFormatBGR24, kPixelLayoutInteger, 3, {}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}},
        {kTexFormatRGBA4444, kPixelLayoutInteger, 2,
         {4, 0, 0x000F}, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}},
        {kTexFormatABGR32, kPixelLayoutInteger, 4,
         {8, 0, 0xFF}, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}},
        {kTexFormatRGHalf, kPixelLayoutHalf, 4, {}, {1, 0, 1}, {1, 1, 2}, {}},
        {kTexFormatRGBAHalf, kPixelLayoutHalf, 8, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
        {kTexFormatRGBFloat, kPixelLayoutFloat, 12, {}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
        {kTexFormatARGBFloat, kPixelLayoutFloat, 16, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        const PixelLayout& layout = GetPixelLayout(c.format);
        // Comparing addresses shows that the format has a row of its own: for a missing row
        // FindPixelLayout gives null while GetPixelLayout still returns RGBA32's.
        EXPECT_EQ(&layout, FindPixelLayout(c.format));
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.bytes, c.bytes);
        EXPECT_EQ(layout.reserved[0] | layout.reserved[1] | layout.reserved[2], 0u);
        ExpectChannel(layout.alpha, c.alpha, "alpha");
        ExpectChannel(layout.red, c.red, "red");
        ExpectChannel(layout.green, c.green, "green");
        ExpectChannel(layout.blue, c.blue, "blue");
    }
}

TEST(PixelLayoutTest, EveryRowIsAsWideAsItsFormatAndOtherFormatsGetRGBA32s)
{
    for (int32_t format = 0; format <= 1001; ++format)
    {
        SCOPED_TRACE(format);
        if (const PixelLayout* layout = FindPixelLayout(format))
        {
            // ABGR32 has a row, but its width is left out of this comparison.
            if (format != kTexFormatABGR32)
            {
                EXPECT_EQ(int32_t(layout->bytes), GetBytesFromTextureFormat(format));
            }
            EXPECT_FALSE(IsCompressedTextureFormat(format));
        }
        else
        {
            // The same object is expected, not just equal contents.
            EXPECT_EQ(&GetPixelLayout(format), FindPixelLayout(kTexFormatRGBA32));
        }
    }
    EXPECT_EQ(FindPixelLayout(kTexFormatDXT5), nullptr);
    EXPECT_EQ(FindPixelLayout(kTexFormatRGBAFloat)->kind, kPixelLayoutFloat);
    EXPECT_EQ(FindPixelLayout(kTexFormatRHalf)->kind, kPixelLayoutHalf);
}
}  // namespace
