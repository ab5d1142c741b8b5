#pragma once
// Test support: a screenshot file decoded with libpng, to check what the writer stored.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace screenshottest
{
using Rgba = std::array<uint8_t, 4>;

struct DecodedPNG
{
    bool valid = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // Top row first, 4 bytes per pixel.
    std::vector<uint8_t> pixels;

    Rgba At(uint32_t row, uint32_t column) const
    {
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline DecodedPNG DecodePNG(const std::string& path)
{
    DecodedPNG decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return decoded;
    // The file is 8-bit RGB; read it as RGBA with an opaque alpha.
    EXPECT_EQ(image.format, uint32_t(PNG_FORMAT_RGB));
    image.format = PNG_FORMAT_RGBA;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.pixels.resize(PNG_IMAGE_SIZE(image));
    decoded.valid = png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded;
}

} // namespace screenshottest
