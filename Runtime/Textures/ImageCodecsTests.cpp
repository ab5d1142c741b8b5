/*
 * Checks the decoders and encoders against picture files on disk, against files altered in memory
 * and against each other's output. Most tests drive a decoder by hand through Init, a buffer sized
 * for the picture, Decode and HasFailed; others go through textures, which also covers the loading
 * and saving code on top. The helpers take a good file and add chunks or scans, or read header
 * bytes directly, so a test can hit an exact limit or check a setting that decoding would not
 * show. Rows need attention throughout: textures keep the bottom row first, the files the top row
 * first.
 */
#include "Runtime/Textures/ImageCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so a missing fixture shows up
// in the checks that follow.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(KOLVI_IMAGE_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using ImageCodecsTest = TextureTest;

// The texture's top level as RGBA bytes with rows top first, as PIL writes its decodes.
std::vector<uint8_t> TopFirstRGBA(Texture2D& texture)
{
    ImageReference image;
    EXPECT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    std::vector<uint8_t> rgba;
    // Walks from the last memory row to the first, because the texture stores the picture's bottom
    // row first.
    for (int32_t y = image.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            ColorRGBA32 c;
            ReadPixelColor32(image.data + y * image.rowBytes + x * GetBytesFromTextureFormat(image.format), image.format,
                             c);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return rgba;
}

} // namespace

TEST_F(ImageCodecsTest, LoadedPicturesEqualTheIndependentDecodeAfterTheVerticalFlip)
{
    // The expected format also tells the kind of file: RGB24 means a .jpg, ARGB32 a .png.
    struct Case
    {
        const char* name;
        int32_t format;
        // The largest difference allowed for a byte. PNG is lossless and must match exactly; JPEG
        // decoders may round differently by one step.
        int tolerance;
    };
    const Case cases[] = {
        {"grey1", kTexFormatARGB32, 0},      {"grey2", kTexFormatARGB32, 0},       {"grey4", kTexFormatARGB32, 0},
        {"grey8", kTexFormatARGB32, 0},      {"greyalpha", kTexFormatARGB32, 0},   {"palette", kTexFormatARGB32, 0},
        {"palettetrns", kTexFormatARGB32, 0}, {"rgb", kTexFormatARGB32, 0},        {"rgba", kTexFormatARGB32, 0},
        {"rgb16", kTexFormatARGB32, 0},      {"rgba16", kTexFormatARGB32, 0},      {"adam7", kTexFormatARGB32, 0},
        {"brokencrc", kTexFormatARGB32, 0},  {"gamma", kTexFormatARGB32, 0},       {"baseline", kTexFormatRGB24, 1},
        {"progressive", kTexFormatRGB24, 1}, {"grey", kTexFormatRGB24, 1},         {"cut", kTexFormatRGB24, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool jpeg = c.format == kTexFormatRGB24;
        const std::vector<uint8_t> file = ReadFixture(std::string(c.name) + (jpeg ? ".jpg" : ".png"));
        const std::vector<uint8_t> reference = ReadFixture(std::string(c.name) + ".rgba");
        ASSERT_FALSE(file.empty());
        // Starts in a format that no case expects, so the format check proves that loading changed
        // it.
        Texture2D& texture = MakeTexture(2, 2, kTexFormatRGBA32);
        ASSERT_TRUE(LoadImageIntoTexture(texture, file.data(), file.size(), false, false));
        EXPECT_EQ(texture.GetTextureFormat(), c.format);
        const std::vector<uint8_t> loaded = TopFirstRGBA(texture);
        ASSERT_EQ(loaded.size(), reference.size());
        // Counted and checked once, so a wrong picture gives one failure with a number instead of
        // one for each byte.
        size_t differing = 0;
        for (size_t i = 0; i < loaded.size(); ++i)
            differing += std::abs(int(loaded[i]) - int(reference[i])) > c.tolerance;
        EXPECT_EQ(differing, 0u);
    }
}

// Uses the decoder directly, since loading through a texture would give only one of the three
// formats.
TEST_F(ImageCodecsTest, OpaquePngsGetFullAlphaWhereTheFormatKeepsIt)
{
    const std::vector<uint8_t> file = ReadFixture("rgb.png");
    const std::vector<uint8_t> reference = ReadFixture("rgb.rgba");
    struct Case
    {
        int32_t format;
        // Offsets within a four-byte pixel. For ARGB32, pixel 2 has its alpha at byte 8 and its
        // red at byte 9, while the reference, in RGBA order, has that red at byte 8.
        int alphaByte;
        int redByte;
    };
    for (const Case& c : {Case{kTexFormatARGB32, 0, 1}, Case{kTexFormatRGBA32, 3, 0}, Case{kTexFormatBGRA32, 3, 2}})
    {
        SCOPED_TRACE(c.format);
        PngDecoder decoder;
        decoder.Init(file.data(), file.size());
        ASSERT_FALSE(decoder.HasFailed());
        std::vector<uint8_t> pixels(size_t(decoder.GetWidth()) * decoder.GetHeight() * 4);
        // No flip, so the rows come out top first like those of the reference.
        decoder.Decode(pixels.data(), decoder.GetWidth() * 4, false, c.format);
        ASSERT_FALSE(decoder.HasFailed());
        for (size_t pixel = 0; pixel < pixels.size() / 4; ++pixel)
        {
            ASSERT_EQ(pixels[pixel * 4 + c.alphaByte], 255);
            ASSERT_EQ(pixels[pixel * 4 + c.redByte], reference[pixel * 4]);
        }
    }
}

TEST_F(ImageCodecsTest, JpegDecodesIntoEveryOrderOfItsFormatsAndBothDecodersRefuseAlpha8)
{
    const std::vector<uint8_t> jpeg = ReadFixture("baseline.jpg");
    const std::vector<uint8_t> png = ReadFixture("rgba.png");
    // The RGB24 decode serves as the yardstick: the other orders must hold the same values at
    // other offsets, so no tolerance is needed.
    std::vector<uint8_t> rgb;
    {
        JpegDecoder decoder;
        decoder.Init(jpeg.data(), jpeg.size());
        rgb.resize(size_t(decoder.GetWidth()) * decoder.GetHeight() * 3);
        decoder.Decode(rgb.data(), decoder.GetWidth() * 3, false, kTexFormatRGB24);
        ASSERT_FALSE(decoder.HasFailed());
    }
    struct Case
    {
        int32_t format;
        // Where each colour sits within a pixel. For BGR24 the red of pixel 1 is byte 1 * 3 + 2 =
        // 5 and is compared with rgb[3].
        int red, green, blue;
    };
    for (const Case& c : {Case{kTexFormatBGR24, 2, 1, 0}, Case{kTexFormatRGBA32, 0, 1, 2}, Case{kTexFormatARGB32, 1, 2, 3},
                          Case{kTexFormatBGRA32, 2, 1, 0}})
    {
        SCOPED_TRACE(c.format);
        JpegDecoder decoder;
        decoder.Init(jpeg.data(), jpeg.size());
        const int bytes = GetBytesFromTextureFormat(c.format);
        std::vector<uint8_t> pixels(size_t(decoder.GetWidth()) * decoder.GetHeight() * bytes);
        decoder.Decode(pixels.data(), decoder.GetWidth() * bytes, false, c.format);
        ASSERT_FALSE(decoder.HasFailed());
        for (size_t pixel = 0; pixel < rgb.size() / 3; ++pixel)
        {
            ASSERT_EQ(pixels[pixel * bytes + c.red], rgb[pixel * 3]);
            ASSERT_EQ(pixels[pixel * bytes + c.green], rgb[pixel * 3 + 1]);
            ASSERT_EQ(pixels[pixel * bytes + c.blue], rgb[pixel * 3 + 2]);
        }
    }
    // One byte a pixel, as Alpha8 would need. Both decoders refuse the format before they write,
    // and the failure resets their size to 0.
    uint8_t ignored[64 * 48] = {};
    JpegDecoder jpegAlpha;
    jpegAlpha.Init(jpeg.data(), jpeg.size());
    jpegAlpha.Decode(ignored, 64, false, kTexFormatAlpha8);
    EXPECT_TRUE(jpegAlpha.HasFailed());
    EXPECT_EQ(jpegAlpha.GetWidth(), 0);
    PngDecoder pngAlpha;
    pngAlpha.Init(png.data(), png.size());
    pngAlpha.Decode(ignored, 13, false, kTexFormatAlpha8);
    EXPECT_TRUE(pngAlpha.HasFailed());
    EXPECT_EQ(pngAlpha.GetHeight(), 0);
}

TEST_F(ImageCodecsTest, ABrokenCrcFailsOnlyWhenTheCrcIsVerified)
{
    const std::vector<uint8_t> file = ReadFixture("brokencrc.png");
    for (const bool verify : {false, true})
    {
        PngDecoder decoder;
        // Set before Init here, though it only has to come before Decode, where the flag is read.
        decoder.SetVerifyCRC(verify);
        decoder.Init(file.data(), file.size());
        // The header reads well in both runs, so a failure can only come from Decode.
        ASSERT_FALSE(decoder.HasFailed());
        std::vector<uint8_t> pixels(size_t(decoder.GetWidth()) * decoder.GetHeight() * 4);
        decoder.Decode(pixels.data(), decoder.GetWidth() * 4, true, kTexFormatRGBA32);
        EXPECT_EQ(decoder.HasFailed(), verify);
    }
}

namespace {

// The PNG with chunks put in after its header (the 8-byte signature and the 25-byte IHDR).
std::vector<uint8_t> PngWithChunksAfterHeader(std::vector<uint8_t> png, const std::string& type,
                                              const std::vector<uint8_t>& payload, int copies)
{
    std::vector<uint8_t> chunk;
    const uint32_t length = uint32_t(payload.size());
    // The length field is big-endian and counts the payload alone, without type or CRC.
    chunk.insert(chunk.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), payload.begin(), payload.end());
    // A chunk's CRC covers type and payload but not the length, hence the 4 bytes left out. With a
    // 3-byte payload the chunk is 11 bytes long at this point and the CRC runs over 7 of them. It
    // has to be right, or the library would complain about the CRC and not about the content.
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4)));
    chunk.insert(chunk.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    // 33 = 8 + 25, the first byte behind IHDR. Each copy goes in front of the one before, which
    // makes no difference as they are equal.
    for (int i = 0; i < copies; ++i)
        png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

} // namespace

TEST_F(ImageCodecsTest, PngWarningsGoToTheLogOnceAFileAndNotToTheErrorStream)
{
    Texture2D& source = MakeTexture(2, 2, kTexFormatRGBA32);
    std::vector<uint8_t> clean;
    ASSERT_TRUE(source.EncodeToPNG(clean));
    // A colour profile of 20 bytes, shorter than a profile's header: the library warns and
    // decodes without it, as it does for the known faulty sRGB profiles of real icons.
    const uint8_t shortProfile[20] = {};
    // The payload of an iCCP chunk: the profile name, its terminating zero, a zero for the
    // compression method, then the zlib data from byte 5 on.
    std::vector<uint8_t> iccp = {'i', 'c', 'c', 0, 0};
    // compressBound gives the worst case for the buffer; compress then stores the real size in
    // packedSize, and the vector is cut to it so that no stray bytes follow the stream.
    uLongf packedSize = compressBound(sizeof(shortProfile));
    iccp.resize(iccp.size() + packedSize);
    ASSERT_EQ(compress(iccp.data() + 5, &packedSize, shortProfile, sizeof(shortProfile)), Z_OK);
    iccp.resize(5 + packedSize);
    struct Case
    {
        const char* type;
        std::vector<uint8_t> payload;
        const char* warning;
    };
    const Case cases[] = {
        // A time chunk of 3 bytes instead of 7 is a warning to the library, not an error.
        {"tIME", {7, 0xE0, 1}, "libpng warning: tIME: invalid"},
        {"iCCP", iccp, "libpng warning: iCCP: too short"},
    };
    for (const Case& c : cases)
    {
        // Two copies of the chunk: libpng warns about each, the log holds one line a file.
        const std::vector<uint8_t> warned = PngWithChunksAfterHeader(clean, c.type, c.payload, 2);
        LogCapture log;
        // A second load with a new decoder shows that the limit counts per file and not per
        // process: the log holds one line after the first load and two after the second.
        for (int load = 1; load <= 2; ++load)
        {
            ::testing::internal::CaptureStderr();
            PngDecoder decoder;
            decoder.Init(warned.data(), warned.size());
            std::vector<uint8_t> pixels(2 * 2 * 4);
            if (!decoder.HasFailed())
                decoder.Decode(pixels.data(), 2 * 4, true, kTexFormatRGBA32);
            // Ends the capture begun in this round, so each load is checked on its own.
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.type;
            EXPECT_FALSE(decoder.HasFailed()) << c.type;
            EXPECT_EQ(log.CountMessage(c.warning), size_t(load)) << c.type << ": one line a file, load " << load;
        }
        // Two loads of two bad chunks each could have logged four lines; a total of 2 also rules
        // out messages of another kind.
        EXPECT_EQ(log.GetMessages().size(), 2u) << c.type;
    }
}

namespace {

// A progressive JPEG of `scans` scans: the fixture's scans, then its last scan repeated (a DC or
// AC refinement sent again is still a valid scan for the library).
std::vector<uint8_t> JpegWithScans(const std::vector<uint8_t>& progressive, int scans)
{
    // The offsets of the start-of-scan markers, FF DA. Inside the compressed data an FF byte is
    // followed by 00 or a restart marker, so the pair does not turn up there by chance. The search
    // starts at 2, behind the start-of-image marker.
    std::vector<size_t> starts;
    for (size_t i = 2; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA)
            starts.push_back(i);
    // Leaves out the end-of-image marker in the last two bytes; it is put back after the added
    // scans, as the decoder would stop at it.
    const size_t end = progressive.size() - 2;
    std::vector<uint8_t> out(progressive.begin(), progressive.begin() + std::ptrdiff_t(end));
    const std::vector<uint8_t> last(progressive.begin() + std::ptrdiff_t(starts.back()),
                                    progressive.begin() + std::ptrdiff_t(end));
    // A fixture of 10 scans gets 990 copies for a total of 1000. Asking for fewer scans than it
    // has removes none.
    for (int scan = int(starts.size()); scan < scans; ++scan)
        out.insert(out.end(), last.begin(), last.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace

TEST_F(ImageCodecsTest, AJpegOfMoreScansThanTheLimitFails)
{
    const std::vector<uint8_t> progressive = ReadFixture("progressive.jpg");
    // Both sides of the limit, 1000 and 1001 scans, so an error of one in the comparison would
    // show.
    for (const int scans : {kMaxJpegScans, kMaxJpegScans + 1})
    {
        SCOPED_TRACE(scans);
        const std::vector<uint8_t> file = JpegWithScans(progressive, scans);
        JpegDecoder decoder;
        decoder.Init(file.data(), file.size());
        // Reading the header stops at the first scan, so the limit cannot strike before Decode.
        ASSERT_FALSE(decoder.HasFailed());
        std::vector<uint8_t> pixels(64 * 48 * 3);
        decoder.Decode(pixels.data(), 64 * 3, true, kTexFormatRGB24);
        EXPECT_EQ(decoder.HasFailed(), scans > kMaxJpegScans);
    }
}

namespace {

// The zlib stream of the PNG's first IDAT chunk, and its header values.
struct PngSummary
{
    uint8_t bitDepth = 0;
    uint8_t colourType = 0;
    // Two bits from the zlib header, so a real value is 0 to 3; 0xFF stays when no IDAT chunk was
    // found.
    uint8_t compressionLevel = 0xFF;
};

uint32_t BigEndian(const uint8_t* bytes)
{
    // The bytes 0, 0, 0, 13 give 13.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

PngSummary SummarisePng(const std::vector<uint8_t>& png)
{
    PngSummary summary;
    // Byte 24 follows the signature (8), the length and type of IHDR (4 each) and the width and
    // height (4 each); the colour type comes right after. at() throws if the file is shorter.
    summary.bitDepth = png.at(24);
    summary.colourType = png.at(25);
    // Every chunk adds 12 bytes to its payload: length, type and CRC. From IHDR at 8 with its 13
    // bytes the next chunk is at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + BigEndian(&png[at]))
        if (std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)) == "IDAT")
        {
            // The payload starts at at + 8 with the zlib header, whose second byte holds the level
            // in its top two bits.
            summary.compressionLevel = png.at(at + 9) >> 6;
            break;
        }
    return summary;
}

} // namespace

TEST_F(ImageCodecsTest, PngEncodingWritesTheLastMemoryRowFirstAtTheFastestLevelAndRoundTrips)
{
    // Width and height differ and are odd, so swapped sizes or a wrong row length would not go
    // unnoticed.
    Texture2D& rgb = MakeTexture(13, 7, kTexFormatRGB24);
    ImageReference image;
    ASSERT_TRUE(rgb.GetWriteImageReference(image, 0, 0));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width * 3; ++x)
            image.data[y * image.rowBytes + x] = uint8_t(x * 19 + y * 41);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(rgb.EncodeToPNG(bytes));
    const PngSummary summary = SummarisePng(bytes);
    // Colour type 2 is RGB; the 6 checked at the end of the test is RGB with alpha.
    EXPECT_EQ(summary.colourType, 2);
    EXPECT_EQ(summary.bitDepth, 8);
    EXPECT_EQ(summary.compressionLevel, 0) << "zlib's fastest level";

    PngDecoder decoder;
    decoder.Init(bytes.data(), bytes.size());
    std::vector<uint8_t> stored(13 * 7 * 4);
    // Decoded without flip, so the rows keep the order they have in the file: stored row 0 must
    // equal memory row 6. The stored pixels have four bytes and the texture's three, so each side
    // has its own stride.
    decoder.Decode(stored.data(), 13 * 4, false, kTexFormatRGBA32);
    ASSERT_FALSE(decoder.HasFailed());
    for (int32_t storedRow = 0; storedRow < 7; ++storedRow)
        for (int32_t x = 0; x < 13; ++x)
            for (int32_t channel = 0; channel < 3; ++channel)
                ASSERT_EQ(stored[(storedRow * 13 + x) * 4 + channel],
                          image.data[(6 - storedRow) * image.rowBytes + x * 3 + channel]);

    Texture2D& rgba = MakeTexture(4, 4, kTexFormatRGBA32);
    std::vector<uint8_t> rgbaBytes;
    ASSERT_TRUE(rgba.EncodeToPNG(rgbaBytes));
    EXPECT_EQ(SummarisePng(rgbaBytes).colourType, 6);
}

namespace {

// The IJG example luminance table in natural order, and the order a DQT segment lists it in.
constexpr int kBaseLuminanceTable[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                         14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                         18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                         49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

} // namespace

TEST_F(ImageCodecsTest, JpegEncodingScalesTheBaseTableForItsQualityAndKeepsThePicture)
{
    Texture2D& texture = MakeTexture(64, 64, kTexFormatRGB24);
    ImageReference image;
    ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    // Smooth ramps and waves, which JPEG keeps well; noise would miss the quality bound at the end
    // for reasons unrelated to the encoder.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            uint8_t* pixel = image.data + y * image.rowBytes + x * 3;
            pixel[0] = uint8_t(x * 4);
            pixel[1] = uint8_t(y * 4);
            pixel[2] = uint8_t(128 + 60 * std::sin(x * 0.2) * std::cos(y * 0.15));
        }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(texture.EncodeToJPG(bytes, 75));

    // Looks for a quantization table segment, FF DB. Two length bytes follow, then a byte whose
    // low half is the table's number, then the 64 entries, so table 0 starts at i + 5. A result of
    // 0 therefore always means not found.
    size_t table = 0;
    for (size_t i = 0; i + 4 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB && (bytes[i + 4] & 0x0F) == 0)
        {
            table = i + 5;
            break;
        }
    ASSERT_NE(table, 0u);
    for (int i = 0; i < 64; ++i)
    {
        // Quality 75 scales the base table to 200 - 2 * 75 = 50 percent, rounded. Entry 0 is (16 *
        // 50 + 50) / 100 = 8; entry 2 takes kZigZag[2] = 8, whose base value 12 gives 6.
        const int expected = std::clamp((kBaseLuminanceTable[kZigZag[i]] * 50 + 50) / 100, 1, 255);
        ASSERT_EQ(bytes[table + size_t(i)], expected) << i;
    }

    JpegDecoder decoder;
    decoder.Init(bytes.data(), bytes.size());
    std::vector<uint8_t> decoded(64 * 64 * 3);
    // The flip undoes the encoder's order from last row to first, so decoded rows line up with the
    // texture's memory rows.
    decoder.Decode(decoded.data(), 64 * 3, true, kTexFormatRGB24);
    ASSERT_FALSE(decoder.HasFailed());
    double squaredError = 0.0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64 * 3; ++x)
        {
            const double difference = double(decoded[size_t(y * 64 * 3 + x)]) - image.data[y * image.rowBytes + x];
            squaredError += difference * difference;
        }
    // The 35 dB asked for below allow a mean squared error of about 20.6, which is roughly 4.5 of
    // 255 steps for a typical byte.
    const double psnr = 10.0 * std::log10(255.0 * 255.0 / (squaredError / (64.0 * 64.0 * 3.0)));
    EXPECT_GE(psnr, 35.0);
}

TEST_F(ImageCodecsTest, CompressedTexturesAreNotEncodedAndAnUnwritablePathIsNotSaved)
{
    Texture2D& compressed = MakeTexture(4, 4, kTexFormatDXT5);
    std::vector<uint8_t> bytes;
    LogCapture log;
    EXPECT_FALSE(compressed.EncodeToPNG(bytes));
    EXPECT_FALSE(compressed.EncodeToJPG(bytes, 75));
    // One message from each of the two refused encoders, and neither wrote a byte to the output.
    EXPECT_EQ(log.CountMessage(kUnsupportedWriteFormatMessage), 2u);
    EXPECT_TRUE(bytes.empty());

    // Saving writes through the engine's file system.
    CreateFileSystem();
    Texture2D& texture = MakeTexture(4, 4, kTexFormatARGB32);
    ImageReference image;
    ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    EXPECT_FALSE(SaveImageAsPNG(image, "/nonexistent-folder/picture.png"));
    // The process id keeps test runs on the same machine from sharing the file.
    const std::string path = "/tmp/kolvi-saved-picture-" + std::to_string(getpid()) + ".png";
    // An empty image must fail before a file is created, which the next check confirms.
    EXPECT_FALSE(SaveImageAsPNG(ImageReference(), path.c_str()));
    EXPECT_FALSE(FileExists(path.c_str()));
    ASSERT_TRUE(SaveImageAsPNG(image, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the remaining checks, so a failing one leaves no file behind.
    std::remove(path.c_str());
    DestroyFileSystem();
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(EncodeImageToPNG(image, encoded));
    // Saving must write the same bytes as encoding to memory, with nothing added or lost on the
    // way through the file system.
    EXPECT_EQ(saved, encoded);
    EXPECT_EQ(SummarisePng(saved).colourType, 6) << "ARGB32 has alpha";
}
