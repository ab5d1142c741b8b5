/*
 * Copies a glyph's one-byte pixels into a packed buffer, swapping the axes when it is wider than
 * high.
 */
#include "Runtime/TextRendering/GlyphBitmap.h"

namespace TextRenderingPrivate
{
GlyphBitmap MakeTightGlyphBitmap(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
{
    GlyphBitmap bitmap;
    bitmap.flipped = width > height;
    bitmap.width = bitmap.flipped ? height : width;
    bitmap.height = bitmap.flipped ? width : height;
    if (!pixels || width == 0 || height == 0 || pitch < width)
        return bitmap;
    bitmap.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < bitmap.height; ++y)
    {
        for (uint32_t x = 0; x < bitmap.width; ++x)
        {
            // A source 3 wide and 2 high becomes 2 x 3: its (0, 0) reads source (2, 1) and its (1,
            // 2) reads source (0, 0).
            const uint32_t sourceX = bitmap.flipped ? width - 1 - y : x;
            const uint32_t sourceY = bitmap.flipped ? height - 1 - x : y;
            bitmap.pixels[size_t(y) * bitmap.width + x] = pixels[size_t(sourceY) * pitch + sourceX];
        }
    }
    return bitmap;
}
} // namespace TextRenderingPrivate
