#pragma once
// A rendered glyph copied into a tight buffer (no row padding); a glyph wider than high is
// stored turned a quarter, so that the packer's rows stay short.
#include <cstdint>
#include <vector>

namespace TextRenderingPrivate
{
struct GlyphBitmap
{
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    bool flipped = false;
};

// `pitch` is the source's bytes a row (at least `width`); null pixels give an empty bitmap of
// the same size. A turned pixel (x, y) is the source's (width - 1 - y, height - 1 - x).
GlyphBitmap MakeTightGlyphBitmap(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch);
} // namespace TextRenderingPrivate
