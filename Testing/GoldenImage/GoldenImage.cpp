/*
 * Compares a rendered RGBA frame with a stored PNG and fails the running test when too many pixels
 * differ. A check copies the frame into a GoldenImage, then either writes it as the new golden or
 * reads the stored one, counts the differing pixels and weighs the count against the frame's size.
 * Reading and writing return an error text, empty on success, which ends up in the test's failure
 * message. Pixels are held as 8-bit RGBA with the top row first, so a frame read bottom row first
 * goes through FlipRows before it is checked.
 */
#include "Testing/GoldenImage/GoldenImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace
{
// Goldens are small frames; a larger file is refused before anything is allocated for it.
constexpr png_uint_32 kMaxGoldenSide = 4096;

// Closes the file on every return path below; unique_ptr skips the deleter when fopen gave null.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

} // namespace

// Only the exact text "1" switches updating on; an unset variable, "0" or "true" leaves the
// comparison in force.
bool UpdatingGoldens()
{
    const char* value = std::getenv("KOLVI_UPDATE_GOLDEN_IMAGES");
    return value && std::strcmp(value, "1") == 0;
}

// A failure while decoding can leave the image sized and partly filled, so callers test the
// returned text before they use the pixels.
std::string ReadPNG(const std::string& path, GoldenImage& image)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return "cannot open " + path;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A failed first allocation leaves info null as well, so the one check below covers both;
    // libpng's destroy call accepts a null png.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory reading " + path;
    }
    // Declared before setjmp so that a libpng error, which jumps back there, skips no constructor
    // and the vector is still freed on return.
    std::vector<png_bytep> rows;
    // With no error handlers given, libpng reports a decoding error by jumping here, where setjmp
    // then returns nonzero.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return "not a readable PNG: " + path;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The sizes come from the file's header, so they are checked before they decide an allocation:
    // at most 4096 x 4096 x 4 = 67,108,864 bytes.
    if (width == 0 || height == 0 || width > kMaxGoldenSide || height > kMaxGoldenSide)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return "image size out of range: " + path;
    }
    // These four bring the file's pixels to 8-bit RGBA: palettes and low bit depths are expanded,
    // 16-bit channels cut to 8, gray spread to RGB, and opaque alpha added where the file has
    // none. They must be set before png_read_update_info, and the four bytes per pixel below
    // depend on them.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    image.width = int32_t(width);
    image.height = int32_t(height);
    image.rgba.assign(size_t(width) * height * 4, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.rgba.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so a file broken there is also refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return "";
}

std::string WritePNG(const std::string& path, const GoldenImage& image)
{
    // Checked before the file is opened, since "wb" would already have emptied an existing golden.
    // A 3 x 2 image must hold exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return "no image to write to " + path;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return "cannot create " + path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory writing " + path;
    }
    std::vector<png_bytep> rows(size_t(image.height));
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return "cannot write " + path;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng's row type is not const, but writing only reads the rows.
    for (int32_t y = 0; y < image.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.rgba.data() + size_t(y) * size_t(image.width) * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return "";
}

// Both images must have the same size: golden is indexed by the length of actual. A pixel counts
// once however many channels are over, so deltas of 2, 3, 0, 9 add one and are drawn as 2, 3, 0
// with alpha 255. The alpha delta counts but is not drawn.
int64_t CountPixelsOverTolerance(const GoldenImage& actual, const GoldenImage& golden, GoldenImage& difference)
{
    difference.width = actual.width;
    difference.height = actual.height;
    difference.rgba.assign(actual.rgba.size(), 0);
    int64_t over = 0;
    for (size_t pixel = 0; pixel * 4 < actual.rgba.size(); ++pixel)
    {
        bool differs = false;
        for (size_t channel = 0; channel < 4; ++channel)
        {
            const size_t at = pixel * 4 + channel;
            const int32_t delta = std::abs(int32_t(actual.rgba[at]) - int32_t(golden.rgba[at]));
            differs = differs || delta > kGoldenChannelTolerance;
            if (channel < 3)
                difference.rgba[at] = uint8_t(delta);
        }
        difference.rgba[pixel * 4 + 3] = 255;
        over += differs ? 1 : 0;
    }
    return over;
}

// Row y is taken from row height - 1 - y, so with three rows the first and last change places and
// the middle one stays.
std::vector<uint8_t> FlipRows(const uint8_t* rgba, int32_t width, int32_t height)
{
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> flipped(stride * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(flipped.data() + size_t(y) * stride, rgba + size_t(height - 1 - y) * stride, stride);
    return flipped;
}

void ExpectMatchesGolden(const std::string& name, const uint8_t* rgba, int32_t width, int32_t height)
{
    GoldenImage actual;
    actual.width = width;
    actual.height = height;
    actual.rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    const std::string goldenPath = std::string(KOLVI_GOLDEN_DIR) + "/" + name + ".png";
    // Updating returns before any comparison, so the test then passes with whatever was drawn
    // unless the write fails.
    if (UpdatingGoldens())
    {
        const std::string error = WritePNG(goldenPath, actual);
        EXPECT_EQ(error, "") << "updating the golden " << name;
        return;
    }
    GoldenImage golden;
    const std::string readError = ReadPNG(goldenPath, golden);
    bool matches = false;
    int64_t over = 0;
    GoldenImage difference;
    // An unreadable golden or another size skips the count; difference then stays empty, and no
    // difference image is written or named.
    if (readError.empty() && golden.width == width && golden.height == height)
    {
        over = CountPixelsOverTolerance(actual, golden, difference);
        // Kept in whole numbers: 640 x 480 pixels allow 307,200 * 5 / 1000 = 1,536 over. Frames
        // under 200 pixels allow none.
        matches = over * 1000 <= int64_t(width) * height * kGoldenPixelsOverPerThousand;
    }
    if (matches)
        return;
    // A failure here does not throw; WritePNG then fails, and its reason takes the place of the
    // path in the message.
    std::error_code ignored;
    std::filesystem::create_directories(KOLVI_GOLDEN_OUTPUT_DIR, ignored);
    const std::string actualPath = std::string(KOLVI_GOLDEN_OUTPUT_DIR) + "/" + name + ".actual.png";
    const std::string writeError = WritePNG(actualPath, actual);
    std::string differencePath;
    if (!difference.rgba.empty())
    {
        differencePath = std::string(KOLVI_GOLDEN_OUTPUT_DIR) + "/" + name + ".diff.png";
        WritePNG(differencePath, difference);
    }
    ADD_FAILURE() << "the frame does not match the golden " << goldenPath << " ("
                  << (readError.empty() ? std::to_string(golden.width) + "x" + std::to_string(golden.height) : readError)
                  << ", frame " << width << "x" << height << ", " << over << " pixels over " << kGoldenChannelTolerance
                  << "/255); actual: " << (writeError.empty() ? actualPath : writeError)
                  << (differencePath.empty() ? "" : ", difference: " + differencePath);
}

void ExpectPNGMatchesGolden(const std::string& name, const std::string& path)
{
    GoldenImage written;
    const std::string error = ReadPNG(path, written);
    if (!error.empty())
    {
        ADD_FAILURE() << name << ": " << error;
        return;
    }
    ExpectMatchesGolden(name, written.rgba.data(), written.width, written.height);
}
