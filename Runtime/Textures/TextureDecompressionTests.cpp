/*
 * Checks the software decoders for compressed textures, first against the OpenGL ES driver's own
 * decoding, then against hand-worked pixels, and last through a real device's uploads. Helpers
 * build block data, Decode runs it through DecompressNativeTextureFormat, and the results are
 * compared with driver texels or computed values. Destinations mostly start as 0xAB so that a
 * pixel left unwritten, or a byte written past the end, shows up. The device tests switch entries
 * of the global caps to choose between the native and the decoded path, so those entries have to
 * be put back afterwards. Random input comes from fixed seeds, which makes a failure repeatable.
 */
#include "Runtime/Textures/TextureDecompression.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadConversion.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using texturetest::DriverDecode;
using texturetest::RandomBytes;

// Square side shared by the driver comparisons. 64 is a multiple of the 4-pixel ETC block but not
// of 5, 6, 10 or 12, so those ASTC images end in partly covered blocks. It also keeps the
// gradients of CompressWithTool within a byte (63 * 4 = 252).
constexpr int32_t kSide = 64;

// The colour mode of an ETC2 RGB block word (bytes big-endian): 0 individual, 1 differential,
// 2 T, 3 H, 4 planar.
int32_t ColorMode(uint64_t word)
{
    // Bit 33 is the differential flag. While it is clear the block holds plain 4-bit colours
    // without deltas, so there is no sum that could overflow.
    if (((word >> 33) & 1) == 0)
        return 0;
    // Tells whether a 5-bit base plus the signed 3-bit delta stored just below it leaves the range
    // 0 to 31. Base 30 with delta 3 gives 33 and overflows; base 1 with delta bits 6 means 1 - 2 =
    // -1 and overflows too.
    const auto overflows = [word](int32_t base) {
        const int32_t value = int32_t((word >> base) & 31);
        const int32_t delta = int32_t((word >> (base - 3)) & 7);
        const int32_t sum = value + (delta >= 4 ? delta - 8 : delta);
        return sum < 0 || sum > 31;
    };
    // The order matters: red is tested first, then green, then blue, and the first overflow
    // decides. A word whose red and green both overflow is therefore T, not H.
    if (overflows(59))
        return 2;
    if (overflows(51))
        return 3;
    if (overflows(43))
        return 4;
    return 1;
}

// Puts the most significant byte first, so bits 63 to 56 of the word become the first byte of the
// block, matching the bit positions ColorMode reads.
void AppendBigEndian(std::vector<uint8_t>& bytes, uint64_t word)
{
    for (int32_t shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(word >> shift));
}

// Random blocks of a 64 x 64 image; colour words cycle through the modes allowed (ETC1 has only
// the first two), each drawn at random until it has the mode wanted.
std::vector<uint8_t> RandomETCImage(int32_t format, uint32_t seed)
{
    std::mt19937_64 random(seed);
    const int32_t modes = format == kTexFormatETC_RGB4 ? 2 : 5;
    std::vector<uint8_t> bytes;
    for (int32_t block = 0; block < (kSide / 4) * (kSide / 4); ++block)
    {
        // An ETC2_RGBA8 block is 16 bytes with the alpha half first. Any 64 bits form a valid
        // alpha half, so one unfiltered draw is enough.
        if (format == kTexFormatETC2_RGBA8)
            AppendBigEndian(bytes, random());
        uint64_t word = random();
        // In ETC2_RGBA1 blocks bit 33 marks an opaque block instead of separating individual from
        // differential, so ColorMode would misread the word and the draw is kept as it comes. For
        // the other formats block 7 must have mode 7 % 5 = 2, or 7 % 2 = 1 for ETC1.
        if (format != kTexFormatETC2_RGBA1)
            while (ColorMode(word) != block % modes)
                word = random();
        AppendBigEndian(bytes, word);
    }
    return bytes;
}

// Decodes into a destination exactly as large as the image and returns four bytes per pixel, row
// after row. It checks with EXPECT because gtest's ASSERT macros need a function returning void,
// so a caller goes on with the buffer even after a failed decode.
std::vector<uint8_t> Decode(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& blocks)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xAB);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, blocks.data(), blocks.size(), width, height,
                                              pixels.data()));
    return pixels;
}

// Gives the tests a current OpenGL ES context. The context is a member, so it exists before SetUp
// asks whether it is current, and a fatal failure there keeps the test body from running.
class DecodersAgainstTheDriver : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Context.IsCurrent()); }

    glestest::CurrentContext m_Context;
};

TEST_F(DecodersAgainstTheDriver, EveryETCFormatDecodesAsMesaDoes)
{
    // An ETC1 block without a differential overflow is an ETC2 block of the same colours.
    const struct
    {
        int32_t format;
        GLenum internalFormat;
    } cases[] = {
        {kTexFormatETC_RGB4, GL_COMPRESSED_RGB8_ETC2},
        {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2},
        {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2},
        {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> blocks = RandomETCImage(c.format, uint32_t(c.format));
        // 256 blocks make 2048 bytes, or 4096 for ETC2_RGBA8. A wrong length stops here, before
        // either decoder reads the data.
        ASSERT_EQ(blocks.size(), CalculateImageSize(kSide, kSide, c.format));
        const std::vector<uint8_t> ours = Decode(c.format, kSide, kSide, blocks);
        const std::vector<uint8_t> mesa = DriverDecode(c.internalFormat, kSide, kSide, blocks);
        // The bytes are counted first and only one pixel is printed afterwards, so a decoder that
        // is wrong everywhere does not report 4096 separate failures.
        size_t differing = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            differing += ours[i] != mesa[i];
        EXPECT_EQ(differing, 0u) << "format " << c.format;
        // Steps by whole pixels and turns the byte index back into a position: index 1028 is pixel
        // 257, which is x = 257 % 64 = 1 and y = 257 / 64 = 4.
        for (size_t i = 0; differing != 0 && i < ours.size(); i += 4)
            if (!std::equal(&ours[i], &ours[i] + 4, &mesa[i]))
            {
                ADD_FAILURE() << "first difference at (" << i / 4 % kSide << ", " << i / 4 / kSide << "): "
                              << int(ours[i]) << "," << int(ours[i + 1]) << "," << int(ours[i + 2]) << ","
                              << int(ours[i + 3]) << " vs " << int(mesa[i]) << "," << int(mesa[i + 1]) << ","
                              << int(mesa[i + 2]) << "," << int(mesa[i + 3]);
                break;
            }
    }
}

// A 64 x 64 image compressed by the astcenc tool (-cl: linear low dynamic range) at the footprint;
// the blocks follow the .astc file's 16-byte header.
std::vector<uint8_t> CompressWithTool(int32_t side, bool withAlpha)
{
    // Process number, footprint and alpha flag all go into the name, so test processes running
    // side by side do not overwrite each other's files.
    const std::string base = testing::TempDir() + "/kolvi_astc_" + std::to_string(getpid()) + "_" +
                             std::to_string(side) + (withAlpha ? "a" : "");
    // An uncompressed 32-bit TGA of noise and gradients.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide, 0, kSide, 0, 32, 8};
    // Seeded by the footprint alone, so the images with and without alpha share the same noise.
    std::mt19937 random{uint32_t(side)};
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            const uint8_t noise = uint8_t(random());
            // Alpha is a diagonal gradient with up to 15 of noise added. Near the far corner the
            // sum can pass 255, at most 126 * 2 + 15 = 267, and the cast then wraps it to 11.
            tga.insert(tga.end(), {uint8_t(x * 4), uint8_t(y * 4), noise,
                                   withAlpha ? uint8_t((x + y) * 2 + (noise & 15)) : uint8_t(255)});
        }
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file. A named stream still open below could leave the tool reading an incomplete image.
    std::ofstream(base + ".tga", std::ios::binary).write(reinterpret_cast<const char*>(tga.data()),
                                                         std::streamsize(tga.size()));
    const std::string command = std::string(KOLVI_ASTCENC) + " -cl " + base + ".tga " + base + ".astc " +
                                std::to_string(side) + "x" + std::to_string(side) + " -fast -silent";
    // A failing tool is recorded here but does not end the function: the files are still removed,
    // and the caller's size check then stops the test if the blocks are missing.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(base + ".astc", std::ios::binary);
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove((base + ".tga").c_str());
    std::remove((base + ".astc").c_str());
    // Without a complete header begin() + 16 would pass the end of the vector, so a missing or
    // truncated file yields no blocks.
    if (bytes.size() < 16)
        return {};
    return std::vector<uint8_t>(bytes.begin() + 16, bytes.end());
}

TEST_F(DecodersAgainstTheDriver, ASTCFromTheToolDecodesAsMesaDoesWithinOne)
{
    // The two arrays run in parallel and share the index `footprint`; an entry added to one needs
    // its partner in the other at the same place.
    constexpr int32_t kSides[] = {4, 5, 6, 8, 10, 12};
    constexpr GLenum kInternalFormats[] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                           GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                           GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    for (int32_t footprint = 0; footprint < 6; ++footprint)
        for (const bool withAlpha : {false, true})
        {
            // Relies on the six footprints of each ASTC family having consecutive format numbers
            // in the order of kSides, so index 2 selects 6x6.
            const int32_t format = (withAlpha ? kTexFormatASTC_RGBA_4x4 : kTexFormatASTC_RGB_4x4) + footprint;
            const std::vector<uint8_t> blocks = CompressWithTool(kSides[footprint], withAlpha);
            // Each ASTC block is 16 bytes and partial blocks count in full: at 5x5 the image takes
            // 13 x 13 blocks, 2704 bytes, and at 12x12 it takes 6 x 6, 576 bytes.
            ASSERT_EQ(blocks.size(), CalculateImageSize(kSide, kSide, format)) << "format " << format;
            const std::vector<uint8_t> ours = Decode(format, kSide, kSide, blocks);
            const std::vector<uint8_t> mesa = DriverDecode(kInternalFormats[footprint], kSide, kSide, blocks);
            // Keeps the largest difference over all four channels, so a single report covers the
            // image and one byte off by 2 is enough to fail.
            int32_t largest = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                largest = std::max(largest, std::abs(int32_t(ours[i]) - int32_t(mesa[i])));
            EXPECT_LE(largest, 1) << "format " << format;
        }
}

TEST(TextureDecompression, ASmallETCImageWritesOnlyItsBlockInsideTheDestination)
{
    // One ETC2_RGBA8 block: alpha base 200 with multiplier 0, an individual colour block.
    std::vector<uint8_t> block;
    // The alpha half goes in first, with 200 in its top byte. Because the multiplier is 0, the
    // alpha indices have no effect and the whole block gets 200.
    AppendBigEndian(block, uint64_t(200) << 56);
    AppendBigEndian(block, 0x8844220000000000ull);
    ASSERT_EQ(block.size(), CalculateImageSize(1, 1, kTexFormatETC2_RGBA8));
    // The image is 1 x 1 but its block covers 4 x 4 pixels, 64 bytes. The further 64 bytes are
    // there to catch a write past that block.
    std::vector<uint8_t> destination(4 * 4 * 4 + 64, 0xAB);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 1, 1, block.data(), block.size(), 4, 4,
                                              destination.data()));
    // 0x8 -> 136, 0x4 -> 68, 0x2 -> 34, every index 0 adds the first modifier (2).
    for (size_t pixel = 0; pixel < 16; ++pixel)
        EXPECT_EQ((std::array<uint8_t, 4>{destination[pixel * 4], destination[pixel * 4 + 1],
                                          destination[pixel * 4 + 2], destination[pixel * 4 + 3]}),
                  (std::array<uint8_t, 4>{138, 70, 36, 200}))
            << pixel;
    for (size_t i = 64; i < destination.size(); ++i)
        ASSERT_EQ(destination[i], 0xAB) << "byte " << i << " lies past the destination";
}

TEST(TextureDecompression, FormatsWithoutADecoderAndShortDataWriteNothing)
{
    // At least as long as any length claimed below, so a decoder that wrongly accepts a case still
    // reads inside the vector.
    const std::vector<uint8_t> source(4096, 0x5A);
    // The first five rows have no decoder. Others are one byte short: ETC2_RGBA8 needs 4 blocks of
    // 16 = 64, PVRTC_RGB4 at 8 x 8 needs 32, and 13 x 13 in 6x6 blocks needs 3 x 3 x 16 = 144. The
    // 12 x 8 PVRTC row has data to spare, so it is the width, not a power of two, that gets it
    // refused.
    const struct
    {
        int32_t format;
        int32_t width, height;
        size_t bytes;
    } cases[] = {
        {kTexFormatDXT5, 8, 8, 64},
        {kTexFormatATC_RGB4, 8, 8, 32},
        {kTexFormatEAC_R, 8, 8, 32},
        {kTexFormatCrunchA, 8, 8, 64},
        {kTexFormatCrunchB, 8, 8, 64},
        // 18 bytes by the format's size rule; its four blocks take 32.
        {kTexFormatETC_RGB4, 6, 6, CalculateImageSize(6, 6, kTexFormatETC_RGB4)},
        {kTexFormatETC2_RGBA8, 8, 8, 63},
        {kTexFormatPVRTC_RGB4, 12, 8, 4096},
        {kTexFormatPVRTC_RGB4, 8, 8, 31},
        {kTexFormatASTC_RGBA_6x6, 13, 13, 143},
    };
    EXPECT_EQ(CalculateImageSize(6, 6, kTexFormatETC_RGB4), 18u);
    for (const auto& c : cases)
    {
        // 16 x 16 is larger than every image in the table, so a refusal cannot come from a
        // destination that is too small.
        std::vector<uint8_t> destination(16 * 16 * 4, 0xAB);
        EXPECT_FALSE(DecompressNativeTextureFormat(c.format, c.width, c.height, source.data(), c.bytes, 16, 16,
                                                   destination.data()))
            << c.format;
        // Compares the whole buffer, which also rules out a decoder that writes some blocks before
        // it notices the data is short.
        EXPECT_EQ(destination, std::vector<uint8_t>(16 * 16 * 4, 0xAB)) << c.format;
    }
}

TEST(TextureDecompression, UnsupportedByTheDeviceFollowsTheCaps)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so a full copy is kept and put back at the end. The checks between use
    // EXPECT, which does not return early and so cannot skip the restore.
    const GraphicsCaps saved = caps;
    caps.textureFormatSupported[kTexFormatETC2_RGB] = false;
    caps.textureFormatSupported[kTexFormatASTC_RGBA_12x12] = true;
    caps.textureFormatSupported[kTexFormatRGBA32] = false;
    EXPECT_TRUE(IsCompressedFormatUnsupportedByDevice(kTexFormatETC2_RGB));
    EXPECT_FALSE(IsCompressedFormatUnsupportedByDevice(kTexFormatASTC_RGBA_12x12));
    EXPECT_FALSE(IsCompressedFormatUnsupportedByDevice(kTexFormatRGBA32)) << "uncompressed formats never are";
    caps = saved;
}

TEST(TextureDecompression, TheWarningNamesTheFamilyOrTheNumber)
{
    const struct
    {
        int32_t format;
        const char* line;
    } cases[] = {
        {kTexFormatDXT1, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {kTexFormatPVRTC_RGBA4, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {kTexFormatATC_RGBA8, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {kTexFormatEAC_RG, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {kTexFormatETC2_RGBA1, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {kTexFormatASTC_RGBA_12x12, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {kTexFormatCrunchB, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {37, "WARNING: Compressed texture format (37) is not supported, decompressing texture\n"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each format, so the single line expected below belongs to this call
        // alone.
        LogCapture capture;
        PrintDecompressionWarning(c.format);
        const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
        ASSERT_EQ(lines.size(), 1u) << c.format;
        EXPECT_EQ(lines[0].text, c.line);
    }
}

// --- PVRTC golden blocks. ---

// A half-word of an opaque colour from 5-bit red and green and blue of `blueBits` bits.
uint32_t OpaqueHalf(uint32_t red, uint32_t green, uint32_t blue, bool reduced)
{
    // Bit 15 marks the colour opaque. A reduced blue has 4 bits and is shifted up by one, which
    // leaves bit 0 free for the mode flag: (20, 10, 15, reduced) gives 0x8000 + 0x5000 + 0x140 +
    // 0x1E = 0xD15E.
    return 0x8000u | (red << 10) | (green << 5) | (reduced ? blue << 1 : blue);
}

// A PVRTC image of `blocks` equal blocks: modulation word, then the colour word (the colour that
// modulation 0 selects in the low half, with the mode flag in bit 0).
std::vector<uint8_t> UniformPvrtc(size_t blocks, uint32_t modulation, uint32_t first, uint32_t second, bool flag)
{
    // The flag is or-ed into bit 0, so `first` must come in with that bit clear, as OpaqueHalf
    // gives it when `reduced` is true. An odd `first` would switch the mode on even with `flag`
    // false.
    const uint32_t colour = (second << 16) | first | (flag ? 1u : 0u);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < blocks; ++i)
        for (const uint32_t word : {modulation, colour})
            for (int32_t shift = 0; shift < 32; shift += 8)
                bytes.push_back(uint8_t(word >> shift));
    return bytes;
}

// Decodes a square image and groups the bytes by pixel; pixel (x, y) is element y * side + x.
std::vector<std::array<uint8_t, 4>> DecodePvrtc(int32_t format, int32_t side, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4, 0xAB);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, side, side, bytes.data(), bytes.size(), side, side,
                                              pixels.data()));
    std::vector<std::array<uint8_t, 4>> result;
    for (size_t i = 0; i < pixels.size(); i += 4)
        result.push_back({pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]});
    return result;
}

TEST(PvrtcDecoding, EqualColoursGiveAConstantImageWhateverTheModulation)
{
    // Blue 15 of 4 bits and 31 of 5 bits both widen to 255.
    const uint32_t colour = OpaqueHalf(20, 10, 15, true);
    const uint32_t same = OpaqueHalf(20, 10, 31, false);
    // Block counts follow the block shapes: 8 x 8 at four bits uses 4 x 4 pixel blocks, so 2 x 2 =
    // 4, while 16 x 16 at two bits uses 8 x 4 pixel blocks, so 2 x 4 = 8.
    const struct
    {
        int32_t format;
        int32_t side;
        size_t blocks;
        bool flag;
    } cases[] = {
        {kTexFormatPVRTC_RGB4, 8, 4, false},
        {kTexFormatPVRTC_RGB2, 16, 8, false},
        {kTexFormatPVRTC_RGB2, 16, 8, true},  // interpolated modulation
    };
    std::mt19937 random(7);
    // The range expression is evaluated once per case, so one random modulation word serves all
    // blocks of the image. With both colours equal each weight gives the same pixel: 5-bit 20
    // widens to 160 + 5 = 165 and 10 to 80 + 2 = 82.
    for (const auto& c : cases)
        for (const auto& pixel : DecodePvrtc(c.format, c.side, UniformPvrtc(c.blocks, random(), colour, same, c.flag)))
            EXPECT_EQ(pixel, (std::array<uint8_t, 4>{165, 82, 255, 255})) << c.format << " " << c.flag;
}

TEST(PvrtcDecoding, ModulationWeightsAndPunchThrough)
{
    const uint32_t white = OpaqueHalf(31, 31, 15, true);
    const uint32_t black = OpaqueHalf(0, 0, 0, false);
    // Each modulation word repeats one 2-bit value, so all pixels share a weight. Results are cut,
    // not rounded: 255 * 5 / 8 = 159 for value 1 and 255 / 2 = 127 half way. Both colours are
    // opaque, so the alpha of 0 in the last row can only come from the punch-through value.
    const struct
    {
        uint32_t modulation;
        bool flag;
        std::array<uint8_t, 4> expected;
    } cases[] = {
        {0x00000000u, false, {255, 255, 255, 255}},  // every value 0: the first colour
        {0xFFFFFFFFu, false, {0, 0, 0, 255}},        // every value 3: eight eighths of the second
        {0x55555555u, false, {159, 159, 159, 255}},  // value 1: 3/8 of black
        {0xAAAAAAAAu, true, {127, 127, 127, 0}},     // punch-through value 2: half way, alpha 0
    };
    for (const auto& c : cases)
        for (const auto& pixel : DecodePvrtc(kTexFormatPVRTC_RGBA4, 8, UniformPvrtc(4, c.modulation, white, black,
                                                                                    c.flag)))
            EXPECT_EQ(pixel, c.expected) << std::hex << c.modulation;
}

TEST(PvrtcDecoding, ATwoBitImageOfEightSquareDecodesWithATwoByTwoGrid)
{
    // Four blocks (32 bytes) serve 8 x 8; the left grid column is white, the right black, all
    // modulation 0, so the colour follows the blocks' bilinear blend across the image.
    const uint32_t white = OpaqueHalf(31, 31, 15, true);
    const uint32_t black = OpaqueHalf(0, 0, 0, true);
    ASSERT_EQ(CalculateImageSize(8, 8, kTexFormatPVRTC_RGB2), 32u);
    std::vector<uint8_t> bytes;
    // Twiddled order of a 2 x 2 grid: (0,0), (0,1), (1,0), (1,1) as (x, y).
    for (const uint32_t first : {white, white, black, black})
    {
        // Modulation 0 selects the first colour alone, so the second, 0x8000, never shows; it is
        // just an opaque black filling the field.
        const std::vector<uint8_t> block = UniformPvrtc(1, 0, first, 0x8000u, false);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    const std::vector<std::array<uint8_t, 4>> pixels = DecodePvrtc(kTexFormatPVRTC_RGB2, 8, bytes);
    // Pixel x blends the blocks around x - 4 of the 16-pixel-wide grid, wrapping round it.
    for (int32_t x = 0; x < 8; ++x)
    {
        // Block centres lie at x = 4 and x = 12, so x - 4 is the distance from the white centre.
        // Adding 16 before the remainder keeps it from going negative: x = 0 becomes 12, half way
        // from the black centre round to the white one.
        const int32_t along = (x - 4 + 16) % 16;
        // Distance past the nearest centre to the left, which is the white one while `along` is
        // below 8 and the black one from 8 on. White's weight therefore falls from 8 in the first
        // half and climbs back in the second.
        const int32_t fromWhite = along % 8;
        const int32_t leftIsWhite = along < 8 ? 1 : 0;
        const int32_t weightOfWhite = leftIsWhite ? 8 - fromWhite : fromWhite;
        // The full blend has 8 horizontal times 4 vertical steps, 32 in all. Both grid rows are
        // equal, so the vertical weights add up to 4. x = 0 gives 255 * 4 * 4 / 32 = 127, x = 4
        // gives 255 and x = 7 gives 255 * 5 * 4 / 32 = 159.
        const uint8_t expected = uint8_t(255 * weightOfWhite * 4 / 32);
        for (int32_t y = 0; y < 8; ++y)
            EXPECT_EQ(pixels[size_t(y * 8 + x)][0], expected) << x << "," << y;
    }
}
} // namespace

namespace
{
// The OpenGL ES device on llvmpipe (ETC2, EAC, ASTC and S3TC, no PVRTC), with the texture
// classes' start-up having installed the decoders; tests play other devices by clearing caps.
class CompressedUploadsOnTheDevice : public testing::Test
{
protected:
    void SetUp() override
    {
        // Platform state is global, so it is reset here as well as in TearDown, and the device
        // does not start with what another test left.
        GetGfxDevicePlatform() = {};
        m_Device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->Initialize());
        // Copied after Initialize, so TearDown restores the caps as they stood once the device was
        // up, undoing the changes made through SetSupported.
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // The device goes first, while the platform state it was initialised with is still in
        // place.
        m_Device.reset();
        GetGfxDevicePlatform() = {};
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Uploads one texture and returns its texels as the driver samples them.
    bool Upload(TextureID texture, int32_t side, int32_t format, int32_t mipCount, const std::vector<uint8_t>& data)
    {
        return m_Device->UploadTexture2D(texture, kRenderSurfaceDimension2D, data.data(), data.size(), side, side,
                                         format, mipCount, 0, 0, 0);
    }
    std::vector<uint8_t> Texels(TextureID texture, int32_t side)
    {
        // The native pointer carries the GL texture name itself rather than an address, hence the
        // cast through an integer.
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(texture)));
        EXPECT_NE(name, 0u);
        return texturetest::DrawTextureTexels(name, side, side);
    }
    // Changes the global caps, not the device. An upload reads the caps when it runs, so a call
    // between two uploads sends them down different paths.
    void SetSupported(int32_t format, bool supported) { GetGraphicsCaps().textureFormatSupported[format] = supported; }

    // Declared first, so it is built before the other members and destroyed after them; the
    // decoders stay installed for as long as the device exists.
    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    LogCapture m_DeviceLines;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(CompressedUploadsOnTheDevice, AnETC2TextureDrawsTheSameUploadedNativelyOrDecoded)
{
    // Two levels, 16 x 16 and 8 x 8, of random blocks.
    std::vector<uint8_t> data = RandomETCImage(kTexFormatETC2_RGB, 45);
    // Keeps the first 20 blocks: 16 for the 16 x 16 level and 4 for the 8 x 8 one, 160 bytes. As
    // modes cycle by block number, the first level alone holds all five.
    data.resize(CalculateImageMipMapSize(16, 16, kTexFormatETC2_RGB, 2));
    const TextureID native = m_Device->CreateTextureID();
    const TextureID decoded = m_Device->CreateTextureID();
    SetSupported(kTexFormatETC2_RGB, true);
    // One capture spans both uploads. It must still be empty after the native one, so the single
    // line found later comes from the decoded upload.
    LogCapture capture;
    ASSERT_TRUE(Upload(native, 16, kTexFormatETC2_RGB, 2, data));
    EXPECT_TRUE(capture.GetConsoleLines().empty());
    SetSupported(kTexFormatETC2_RGB, false);
    ASSERT_TRUE(Upload(decoded, 16, kTexFormatETC2_RGB, 2, data));
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    ASSERT_EQ(lines.size(), 1u) << "once per upload, not per level";
    EXPECT_EQ(lines[0].text, "WARNING: ETC2 texture format is not supported, decompressing texture\n");
    const std::vector<uint8_t> nativeTexels = Texels(native, 16);
    EXPECT_EQ(nativeTexels, Texels(decoded, 16));
    // Ties both drawings to the decoder's direct output, since two equal but wrong pictures would
    // pass the line above. The data also holds the second level here, and Decode reads just the
    // first 128 bytes.
    EXPECT_EQ(nativeTexels, Decode(kTexFormatETC2_RGB, 16, 16, data));
}

TEST_F(CompressedUploadsOnTheDevice, LevelsTheCapsLackDrawTheirDecodedColours)
{
    const struct
    {
        int32_t format;
        int32_t side;
    } cases[] = {
        {kTexFormatPVRTC_RGBA4, 16},
        // Decoded into a 16 x 16 buffer (the format's minimum), uploaded as 8 x 8.
        {kTexFormatPVRTC_RGB2, 8},
        // 3 x 3 blocks, the last ones partly outside.
        {kTexFormatASTC_RGBA_6x6, 13},
    };
    for (const auto& c : cases)
    {
        // Forces the decoding path even for ASTC, which the driver could take as it is.
        SetSupported(c.format, false);
        const std::vector<uint8_t> data =
            RandomBytes(CalculateImageSize(c.side, c.side, c.format), uint32_t(c.format));
        const TextureID texture = m_Device->CreateTextureID();
        LogCapture capture;
        ASSERT_TRUE(Upload(texture, c.side, c.format, 1, data)) << c.format;
        EXPECT_EQ(capture.GetConsoleLines().size(), 1u);
        // Decode works at the exact image size, so padding left over from a larger intermediate
        // buffer would show up as a difference here.
        EXPECT_EQ(Texels(texture, c.side), Decode(c.format, c.side, c.side, data)) << c.format;
    }
}

TEST(TextureDecompressionServices, TheTextureClassesInstallTheDecodersForTheDevices)
{
    // Must hold before any environment exists, which is why the test stands outside the device
    // fixture: that one already keeps the texture classes alive.
    EXPECT_EQ(GetAsyncUploadImageServices(), nullptr);
    {
        ObjectModelEnvironment environment{&RegisterTextureClasses};
        const AsyncUploadImageServices* services = GetAsyncUploadImageServices();
        ASSERT_NE(services, nullptr);
        ASSERT_TRUE(services->decompress && services->decompressToSize && services->printDecompressionWarning);
        // The conversion job's decode: destination sides rounded up to 4.
        const std::vector<uint8_t> data = RandomBytes(CalculateImageSize(6, 6, kTexFormatASTC_RGBA_6x6), 3);
        // 6 rounds up to 8, so rows are 8 * 4 = 32 bytes apart here but 6 * 4 = 24 in the exact
        // decode. The loop below compares 24 bytes of each row and ignores the padding columns and
        // rows.
        std::vector<uint8_t> rounded(8 * 8 * 4, 0);
        services->decompress(kTexFormatASTC_RGBA_6x6, 6, 6, data.data(), rounded.data());
        const std::vector<uint8_t> exact = Decode(kTexFormatASTC_RGBA_6x6, 6, 6, data);
        for (int32_t row = 0; row < 6; ++row)
            EXPECT_TRUE(std::equal(exact.begin() + row * 24, exact.begin() + row * 24 + 24, rounded.begin() + row * 32))
                << row;
    }
    EXPECT_EQ(GetAsyncUploadImageServices(), nullptr) << "the clean-up takes them back";
}

TEST_F(CompressedUploadsOnTheDevice, AFormatWithoutDecoderOrDataFailsTheUpload)
{
    SetSupported(kTexFormatDXT5, false);
    // Full length for 8 x 8, so the upload gets past the length check and fails for want of a
    // decoder.
    const std::vector<uint8_t> dxt(CalculateImageSize(8, 8, kTexFormatDXT5), 0);
    LogCapture capture;
    EXPECT_FALSE(Upload(m_Device->CreateTextureID(), 8, kTexFormatDXT5, 1, dxt));
    EXPECT_EQ(capture.CountMessage("OpenGL ES device: compressed texture level could not be decoded"), 1u);
    // One byte less than the 32 that 8 x 8 needs. This format has a decoder, so the failure comes
    // from the length and carries the other message.
    const std::vector<uint8_t> shortData(CalculateImageSize(8, 8, kTexFormatETC2_RGB) - 1, 0);
    EXPECT_FALSE(Upload(m_Device->CreateTextureID(), 8, kTexFormatETC2_RGB, 1, shortData));
    EXPECT_EQ(capture.CountMessage("OpenGL ES device: texture data shorter than its levels"), 1u);
}
} // namespace
