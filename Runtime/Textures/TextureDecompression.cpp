/*
 * Turns block-compressed images into 32-bit RGBA rows on the CPU. DecompressNativeTextureFormat
 * checks pointers and sizes, then picks the ETC, PVRTC or ASTC path by format. ETC blocks stand
 * alone: each is decoded into a 4 x 4 scratch block and copied out clipped. PVRTC pixels depend on
 * neighbouring blocks, so the whole image is unpacked into grids before the first pixel is
 * blended. ASTC goes to the host codec. The ETC and PVRTC paths compare the source size with the
 * blocks they need before writing.
 */
#include "Runtime/Textures/TextureDecompression.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Host/ASTCCodec/ASTCCodec.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;

// Takes a signed 32-bit sum so that a modifier can push a channel below 0 or above 255 before it
// saturates; a plain cast would wrap 260 to 4.
uint8_t Clamp255(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// Puts byte 0 into bits 56 to 63 on any host, which the bit positions used by the ETC decoders
// rely on.
uint64_t LoadBigEndian64(const uint8_t* bytes)
{
    uint64_t word = 0;
    for (int32_t i = 0; i < 8; ++i)
        word = (word << 8) | bytes[i];
    return word;
}

// Cuts `count` bits upward from bit `low`. The mask is built in 64 bits but the result holds 32,
// so `count` must stay at 32 or less; Bits(word, 59, 5) gives bits 59 to 63.
uint32_t Bits(uint64_t word, int32_t low, int32_t count)
{
    return uint32_t((word >> low) & ((uint64_t(1) << count) - 1));
}

uint8_t Extend4(uint32_t value)
{
    return uint8_t(value * 17);
}
// Refills the low bits with the value's own high bits, so that 0 stays 0 and 31 becomes 248 | 7 =
// 255; shifting alone would leave full intensity at 248. The 6- and 7-bit versions work alike.
uint8_t Extend5(uint32_t value)
{
    return uint8_t((value << 3) | (value >> 2));
}
uint8_t Extend6(uint32_t value)
{
    return uint8_t((value << 2) | (value >> 4));
}
uint8_t Extend7(uint32_t value)
{
    return uint8_t((value << 1) | (value >> 6));
}

// --- ETC1 and ETC2 colour blocks, EAC alpha. ---

constexpr int32_t kIntensityModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},  {13, 42},
                                               {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int32_t kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// One row per 4-bit table number. The first four entries of a row lower the alpha and the last
// four raise it, except for the 0 in row 13, which leaves the base unchanged.
constexpr int32_t kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// The 2-bit index of the pixel at column x, row y (most significant bit from the upper half).
uint32_t PixelIndex(uint64_t word, int32_t x, int32_t y)
{
    // Pixels are numbered down the columns: x = 1, y = 2 is pixel 6, whose index joins bit 22 as
    // high bit and bit 6 as low bit.
    const int32_t bit = x * 4 + y;
    return (Bits(word, 16 + bit, 1) << 1) | Bits(word, bit, 1);
}

Rgba Offset(const Rgba& base, int32_t delta)
{
    return {Clamp255(base[0] + delta), Clamp255(base[1] + delta), Clamp255(base[2] + delta), 255};
}

constexpr Rgba kTransparentBlack = {0, 0, 0, 0};

// Two's complement in three bits: 3 stays 3, 4 becomes -4 and 7 becomes -1.
int32_t Signed3(uint32_t value)
{
    return int32_t(value) - (value >= 4 ? 8 : 0);
}

// T and H blocks: each pixel's index picks one of four paint colours.
void PaintBlock(uint64_t word, const Rgba (&paint)[4], bool transparent, Rgba (&pixels)[4][4])
{
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint32_t index = PixelIndex(word, x, y);
            pixels[y][x] = transparent && index == 2 ? kTransparentBlack : paint[index];
        }
}

// Spreads a gradient from three colours: o at the top left pixel, h and v four pixels to the right
// and four down, both just outside the block. Red and blue hold 6 bits and green 7, some split
// over several bit runs. No pixel index is read, so the block is opaque even in a punch-through
// image.
void DecodePlanarBlock(uint64_t word, Rgba (&pixels)[4][4])
{
    const int32_t ro = Extend6(Bits(word, 57, 6));
    const int32_t go = Extend7((Bits(word, 56, 1) << 6) | Bits(word, 49, 6));
    const int32_t bo = Extend6((Bits(word, 48, 1) << 5) | (Bits(word, 43, 2) << 3) | Bits(word, 39, 3));
    const int32_t rh = Extend6((Bits(word, 34, 5) << 1) | Bits(word, 32, 1));
    const int32_t gh = Extend7(Bits(word, 25, 7));
    const int32_t bh = Extend6(Bits(word, 19, 6));
    const int32_t rv = Extend6(Bits(word, 13, 6));
    const int32_t gv = Extend7(Bits(word, 6, 7));
    const int32_t bv = Extend6(Bits(word, 0, 6));
    const auto plane = [](int32_t o, int32_t h, int32_t v, int32_t x, int32_t y) {
        // Works in quarters, the 2 rounding to nearest: o = 0, h = 255, v = 0 at x = 3, y = 0 give
        // (765 + 2) >> 2 = 191. Towards x = 3, y = 3 the plane can leave the byte range, hence the
        // clamp.
        return Clamp255((x * (h - o) + y * (v - o) + 4 * o + 2) >> 2);
    };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            pixels[y][x] = {plane(ro, rh, rv, x, y), plane(go, gh, gv, x, y), plane(bo, bh, bv, x, y), 255};
}

// One 4 x 4 colour block into pixels[y][x]. `punchThrough` reads bit 33 as the opaque flag (no
// individual mode then); a transparent block turns the punch-through index into (0, 0, 0, 0).
void DecodeColorBlock(uint64_t word, bool punchThrough, Rgba (&pixels)[4][4])
{
    const bool differential = punchThrough || Bits(word, 33, 1) != 0;
    const bool transparent = punchThrough && Bits(word, 33, 1) == 0;
    Rgba base[2];
    if (differential)
    {
        const int32_t red = int32_t(Bits(word, 59, 5)), green = int32_t(Bits(word, 51, 5)),
                      blue = int32_t(Bits(word, 43, 5));
        // The second colour is the first plus a step of -4 to 3 per channel. Red 30 with step 3
        // gives 33, which 5 bits cannot hold, and that overflow marks the extra modes. Red is
        // tested before green and green before blue, so the order of the tests must stay.
        const int32_t red2 = red + Signed3(Bits(word, 56, 3));
        const int32_t green2 = green + Signed3(Bits(word, 48, 3));
        const int32_t blue2 = blue + Signed3(Bits(word, 40, 3));
        // A second colour out of range selects the T, H or planar mode.
        if (red2 < 0 || red2 > 31)
        {
            const Rgba first = {Extend4((Bits(word, 59, 2) << 2) | Bits(word, 56, 2)), Extend4(Bits(word, 52, 4)),
                                Extend4(Bits(word, 48, 4)), 255};
            const Rgba second = {Extend4(Bits(word, 44, 4)), Extend4(Bits(word, 40, 4)), Extend4(Bits(word, 36, 4)),
                                 255};
            const int32_t distance = kDistances[(Bits(word, 34, 2) << 1) | Bits(word, 32, 1)];
            const Rgba paint[4] = {first, Offset(second, distance), second, Offset(second, -distance)};
            PaintBlock(word, paint, transparent, pixels);
            return;
        }
        if (green2 < 0 || green2 > 31)
        {
            // The order of the two colours gives the distance index's low bit.
            const uint32_t r1 = Bits(word, 59, 4), g1 = (Bits(word, 56, 3) << 1) | Bits(word, 52, 1),
                           b1 = (Bits(word, 51, 1) << 3) | Bits(word, 47, 3);
            const uint32_t r2 = Bits(word, 43, 4), g2 = Bits(word, 39, 4), b2 = Bits(word, 35, 4);
            // Both colours are compared as 12-bit numbers, red highest; equal colours give 1.
            const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1u : 0u;
            const int32_t distance = kDistances[(Bits(word, 34, 1) << 2) | (Bits(word, 32, 1) << 1) | order];
            const Rgba first = {Extend4(r1), Extend4(g1), Extend4(b1), 255};
            const Rgba second = {Extend4(r2), Extend4(g2), Extend4(b2), 255};
            const Rgba paint[4] = {Offset(first, distance), Offset(first, -distance), Offset(second, distance),
                                   Offset(second, -distance)};
            PaintBlock(word, paint, transparent, pixels);
            return;
        }
        if (blue2 < 0 || blue2 > 31)
        {
            DecodePlanarBlock(word, pixels);
            return;
        }
        base[0] = {Extend5(uint32_t(red)), Extend5(uint32_t(green)), Extend5(uint32_t(blue)), 255};
        base[1] = {Extend5(uint32_t(red2)), Extend5(uint32_t(green2)), Extend5(uint32_t(blue2)), 255};
    }
    else
    {
        base[0] = {Extend4(Bits(word, 60, 4)), Extend4(Bits(word, 52, 4)), Extend4(Bits(word, 44, 4)), 255};
        base[1] = {Extend4(Bits(word, 56, 4)), Extend4(Bits(word, 48, 4)), Extend4(Bits(word, 40, 4)), 255};
    }
    const uint32_t tables[2] = {Bits(word, 37, 3), Bits(word, 34, 3)};
    const bool flipped = Bits(word, 32, 1) != 0;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // A flipped block is cut into an upper and a lower half, otherwise into a left and a
            // right one; each half has its own base colour and modifier table.
            const int32_t half = (flipped ? y : x) >= 2 ? 1 : 0;
            const uint32_t index = PixelIndex(word, x, y);
            if (transparent && index == 2)
            {
                pixels[y][x] = kTransparentBlack;
                continue;
            }
            const int32_t* modifier = kIntensityModifiers[tables[half]];
            // Index 0 is the plain base colour in a transparent block.
            const int32_t delta = transparent && index == 0 ? 0 : modifier[index & 1];
            // Bit 1 of the index is the sign and bit 0 picks the smaller or larger modifier: table
            // 0 with index 3 darkens each channel by 8.
            pixels[y][x] = Offset(base[half], index & 2 ? -delta : delta);
        }
}

// Writes only the alpha channel, so it must run after the colour block, which sets alpha itself.
void DecodeAlphaBlock(uint64_t word, Rgba (&pixels)[4][4])
{
    const int32_t base = int32_t(Bits(word, 56, 8));
    const int32_t multiplier = int32_t(Bits(word, 52, 4));
    const int32_t* modifiers = kAlphaModifiers[Bits(word, 48, 4)];
    // Indices are 3 bits wide and run down the columns, from bits 45 to 47 for pixel 0 to bits 0
    // to 2 for pixel 15. Base 100, multiplier 2 and modifier -3 give 94; multiplier 0 leaves the
    // base everywhere.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            pixels[y][x][3] = Clamp255(base + modifiers[Bits(word, 45 - 3 * (4 * x + y), 3)] * multiplier);
}

bool DecompressETC(int32_t format, int32_t width, int32_t height, const uint8_t* source, size_t sourceBytes,
                   int32_t destinationWidth, int32_t destinationHeight, uint8_t* destination)
{
    const size_t blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    // Partial blocks are stored whole, so sides round up: 5 x 9 pixels take 2 x 3 blocks, 48 bytes
    // at 8 bytes each.
    const int32_t across = (width + 3) / 4;
    const int32_t down = (height + 3) / 4;
    if (size_t(across) * size_t(down) * blockBytes > sourceBytes)
        return false;
    const bool punchThrough = format == kTexFormatETC2_RGBA1;
    const size_t rowBytes = size_t(destinationWidth) * 4;
    for (int32_t blockY = 0; blockY < down; ++blockY)
        for (int32_t blockX = 0; blockX < across; ++blockX)
        {
            const uint8_t* block = source + (size_t(blockY) * size_t(across) + size_t(blockX)) * blockBytes;
            Rgba pixels[4][4];
            // The colour half is the last 8 bytes of the block: offset 8 behind an alpha half,
            // offset 0 otherwise.
            DecodeColorBlock(LoadBigEndian64(block + blockBytes - 8), punchThrough, pixels);
            if (format == kTexFormatETC2_RGBA8)
                DecodeAlphaBlock(LoadBigEndian64(block), pixels);
            // Clipping goes by the destination, not the level: a level 6 pixels wide in a
            // destination 8 wide also writes the two padding columns of its last block.
            const int32_t columns = std::min(4, destinationWidth - blockX * 4);
            const int32_t rows = std::min(4, destinationHeight - blockY * 4);
            for (int32_t y = 0; y < rows; ++y)
                std::memcpy(destination + size_t(blockY * 4 + y) * rowBytes + size_t(blockX) * 16, pixels[y],
                            size_t(std::max(columns, 0)) * 4);
        }
    return true;
}

// --- PVRTC. ---

int32_t Log2(int32_t powerOfTwo)
{
    int32_t bits = 0;
    while ((1 << bits) < powerOfTwo)
        ++bits;
    return bits;
}

// Block y in the even bit positions, block x in the odd ones, as far as the smaller side's bits
// go; the rest of the longer side's coordinate above them.
size_t TwiddledBlock(int32_t x, int32_t y, int32_t across, int32_t down)
{
    // With 4 x 2 blocks one bit is shared, so x = 3, y = 1 interleaves to 3, and the remaining x
    // >> 1 = 1 is placed above it, giving block 7.
    const int32_t shared = Log2(std::min(across, down));
    size_t index = 0;
    for (int32_t bit = 0; bit < shared; ++bit)
        index |= (size_t((y >> bit) & 1) << (2 * bit)) | (size_t((x >> bit) & 1) << (2 * bit + 1));
    const int32_t rest = across > down ? x >> shared : y >> shared;
    return index | (size_t(rest) << (2 * shared));
}

uint8_t Extend3(uint32_t value)
{
    return uint8_t((value << 5) | (value << 2) | (value >> 1));
}

// The two colours of one block and its mode flag. For the 2-bit formats a set flag does not mean
// punch-through but that modulation is stored for every other pixel.
struct PvrtcColours
{
    // `first` is the colour modulation 0 selects, `second` the one 8 eighths select.
    Rgba first, second;
    bool punchThrough;
};

// Opaque (bit 15): red, green 5 bits, blue 5; translucent: alpha 3 bits, red, green, blue 4. The
// half-word holding the mode flag (bit 0) has one bit less of blue.
Rgba UnpackPvrtcColour(uint32_t half, bool reduced)
{
    if (half & 0x8000u)
        return {Extend5((half >> 10) & 0x1F), Extend5((half >> 5) & 0x1F),
                reduced ? Extend4((half >> 1) & 0xF) : Extend5(half & 0x1F), 255};
    return {Extend4((half >> 8) & 0xF), Extend4((half >> 4) & 0xF),
            reduced ? Extend3((half >> 1) & 0x7) : Extend4(half & 0xF), Extend3((half >> 12) & 0x7)};
}

PvrtcColours UnpackPvrtcBlock(uint32_t colourWord)
{
    PvrtcColours colours;
    colours.first = UnpackPvrtcColour(colourWord & 0xFFFFu, true);
    colours.second = UnpackPvrtcColour(colourWord >> 16, false);
    colours.punchThrough = (colourWord & 1u) != 0;
    return colours;
}

uint32_t LoadLittleEndian32(const uint8_t* bytes)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

constexpr int32_t kFourBitWeights[4] = {0, 3, 5, 8};

bool DecompressPVRTC(int32_t format, int32_t width, int32_t height, const uint8_t* source, size_t sourceBytes,
                     int32_t destinationWidth, uint8_t* destination)
{
    // An empty level succeeds without touching the destination, before the side checks could
    // refuse it.
    if (height <= 0)
        return true;
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
        return false;
    const bool twoBit = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
    const int32_t blockWidth = twoBit ? 8 : 4;
    const int32_t blockHeight = 4;
    // Blending needs neighbours, so the stored grid is at least 2 x 2 blocks: a 4 x 4 image at 4
    // bits still takes 32 bytes.
    const int32_t across = std::max(2, width / blockWidth);
    const int32_t down = std::max(2, height / blockHeight);
    if (size_t(across) * size_t(down) * 8 > sourceBytes)
        return false;
    // The grid may reach past a small image; neighbours wrap around the grid.
    const int32_t gridWidth = across * blockWidth;
    const int32_t gridHeight = down * blockHeight;

    std::vector<PvrtcColours> colours(size_t(across) * size_t(down));
    std::vector<uint32_t> modulation(colours.size());
    for (int32_t y = 0; y < down; ++y)
        for (int32_t x = 0; x < across; ++x)
        {
            const uint8_t* block = source + TwiddledBlock(x, y, across, down) * 8;
            const size_t at = size_t(y) * size_t(across) + size_t(x);
            modulation[at] = LoadLittleEndian32(block);
            colours[at] = UnpackPvrtcBlock(LoadLittleEndian32(block + 4));
        }

    // Modulation weights (in eighths) of every grid pixel; -1 marks a 2-bit pixel that takes its
    // neighbours' mean, with the direction in `direction` (0 all four, 1 horizontal, 2 vertical).
    std::vector<int8_t> weights(size_t(gridWidth) * size_t(gridHeight));
    std::vector<uint8_t> direction(weights.size(), 0);
    std::vector<uint8_t> transparent(weights.size(), 0);
    for (int32_t y = 0; y < gridHeight; ++y)
        for (int32_t x = 0; x < gridWidth; ++x)
        {
            const size_t block = size_t(y / blockHeight) * size_t(across) + size_t(x / blockWidth);
            const uint32_t bits = modulation[block];
            const bool mode = colours[block].punchThrough;
            const int32_t px = x % blockWidth, py = y % blockHeight;
            const size_t at = size_t(y) * size_t(gridWidth) + size_t(x);
            if (!twoBit)
            {
                const uint32_t value = (bits >> (2 * (py * 4 + px))) & 3u;
                // With the flag set, values 1 and 2 both mean an even mix, and 2 also clears the
                // alpha; otherwise the values stand for 0, 3, 5 and 8 eighths.
                weights[at] = int8_t(mode ? (value == 0 ? 0 : value == 3 ? 8 : 4) : kFourBitWeights[value]);
                transparent[at] = mode && value == 2;
            }
            else if (!mode)
                weights[at] = int8_t(((bits >> (py * 8 + px)) & 1u) * 8);
            else if ((px + py) % 2 == 0)
            {
                // Half the pixels are stored, in a checkerboard. Halving the pixel number gives 0
                // to 3 for columns 0, 2, 4, 6 of row 0 and 4 to 7 for columns 1, 3, 5, 7 of row 1.
                const int32_t stored = (py * 8 + px) / 2;
                uint32_t value = (bits >> (2 * stored)) & 3u;
                // The low bits of these two values are the mode bits.
                if (stored == 0 || stored == 10)
                    value = (value & 2u) | (value >> 1);
                weights[at] = int8_t(kFourBitWeights[value]);
            }
            else
            {
                weights[at] = -1;
                direction[at] = (bits & 1u) ? ((bits >> 20) & 1u ? 2 : 1) : 0;
            }
        }
    const auto weightAt = [&](int32_t x, int32_t y) {
        // Adding the grid size first keeps the remainder non-negative: x = -1 wraps to the last
        // column.
        x = (x + gridWidth) % gridWidth;
        y = (y + gridHeight) % gridHeight;
        return int32_t(weights[size_t(y) * size_t(gridWidth) + size_t(x)]);
    };

    const size_t rowBytes = size_t(destinationWidth) * 4;
    const int32_t area = blockWidth * blockHeight;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // The four blocks around the pixel, from its position less half a block.
            const int32_t sx = (x - blockWidth / 2 + gridWidth) % gridWidth;
            const int32_t sy = (y - blockHeight / 2 + gridHeight) % gridHeight;
            const int32_t x0 = sx / blockWidth, y0 = sy / blockHeight;
            const int32_t x1 = (x0 + 1) % across, y1 = (y0 + 1) % down;
            const int32_t fx = sx % blockWidth, fy = sy % blockHeight;
            const PvrtcColours* corner[4] = {&colours[size_t(y0) * size_t(across) + size_t(x0)],
                                             &colours[size_t(y0) * size_t(across) + size_t(x1)],
                                             &colours[size_t(y1) * size_t(across) + size_t(x0)],
                                             &colours[size_t(y1) * size_t(across) + size_t(x1)]};
            // Bilinear weights that add up to `area`, so the division further down keeps each
            // channel within 0 to 255.
            const int32_t factor[4] = {(blockWidth - fx) * (blockHeight - fy), fx * (blockHeight - fy),
                                       (blockWidth - fx) * fy, fx * fy};
            const size_t at = size_t(y) * size_t(gridWidth) + size_t(x);
            int32_t weight = weights[at];
            if (weight < 0)
            {
                // Neighbours of an unstored pixel always carry a real weight: block and grid sides
                // are even, so the checkerboard continues across block borders and the wrap, and
                // -1 never enters the sums.
                const int32_t horizontal = weightAt(x - 1, y) + weightAt(x + 1, y);
                const int32_t vertical = weightAt(x, y - 1) + weightAt(x, y + 1);
                weight = direction[at] == 1   ? horizontal / 2
                         : direction[at] == 2 ? vertical / 2
                                              : (horizontal + vertical) / 4;
            }
            uint8_t* out = destination + size_t(y) * rowBytes + size_t(x) * 4;
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                int32_t first = 0, second = 0;
                for (int32_t c = 0; c < 4; ++c)
                {
                    first += corner[c]->first[size_t(channel)] * factor[c];
                    second += corner[c]->second[size_t(channel)] * factor[c];
                }
                first /= area;
                second /= area;
                out[channel] = uint8_t((first * (8 - weight) + second * weight) / 8);
            }
            // The blended colour stays and only alpha is cleared, unlike the transparent ETC
            // pixel, which is zero throughout.
            if (transparent[at])
                out[3] = 0;
        }
    return true;
}

bool DecompressASTC(int32_t format, int32_t width, int32_t height, const uint8_t* source, size_t sourceBytes,
                    int32_t destinationWidth, uint8_t* destination)
{
    // The one `side` serves as block width and height, so this path handles square blocks. No size
    // is checked here; `sourceBytes` goes on to the codec.
    int32_t side = 0, blockBytes = 0;
    GetCompressedBlockLayout(format, side, blockBytes);
    return ASTCDecompressImage(side, side, source, sourceBytes, width, height, destination,
                               size_t(destinationWidth) * 4);
}
} // namespace

bool IsCompressedFormatUnsupportedByDevice(int32_t format)
{
    // The range test must come before the lookup, because the format number indexes the capability
    // array directly.
    return IsCompressedTextureFormat(format) && format >= 0 && format < kTextureFormatCount &&
           !GetGraphicsCaps().textureFormatSupported[format];
}

void PrintDecompressionWarning(int32_t format)
{
    // The ranges below depend on the numeric order of the format constants. A format outside them
    // all leaves this null, and the message then prints its number.
    const char* family = nullptr;
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        family = "DXT";
    else if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        family = "PVRTC";
    else if (format == kTexFormatETC_RGB4)
        family = "ETC";
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        family = "ATC";
    else if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        family = "EAC";
    else if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        family = "ETC2";
    else if (IsASTCTextureFormat(format))
        family = "ASTC";
    else if (format == kTexFormatCrunchA || format == kTexFormatCrunchB)
        family = "Crunch";
    if (family)
        ConsolePrint("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        ConsolePrint("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                                   size_t sourceBytes, int32_t destinationWidth, int32_t destinationHeight,
                                   uint8_t* destination)
{
    // Covers the destination for every decoder: the PVRTC and ASTC paths do not receive
    // destinationHeight, so this is where their rows are held to it.
    if (!source || !destination || width < 0 || destinationWidth < width || destinationHeight < height)
        return false;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return DecompressPVRTC(format, width, height, source, sourceBytes, destinationWidth, destination);
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        return width > 0 && height > 0 &&
               DecompressETC(format, width, height, source, sourceBytes, destinationWidth, destinationHeight,
                             destination);
    default:
        break;
    }
    if (IsASTCTextureFormat(format))
        return width > 0 && height > 0 &&
               DecompressASTC(format, width, height, source, sourceBytes, destinationWidth, destination);
    return false;
}
