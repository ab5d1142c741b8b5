/*
 * Exercises Texture2D on the CPU side: making and sizing textures, reading and writing pixels,
 * JPEG and PNG coding, reading from a device, and the pixel packing beneath them. The tests build
 * small textures, change them through the public calls, and then compare bytes, colours or logged
 * messages with values worked out by hand. Encoded JPEGs are read back with libjpeg itself, and
 * PNG headers are assembled here, so those checks do not lean on the texture code's own reader or
 * writer. Some tests change the process-wide graphics caps, whose non-power-of-two setting has to
 * be put back afterwards because later textures take their GPU size from it.
 */
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace {

using Texture2DTest = TextureTest;

// Reads one pixel of the top level of image 0. The check is an EXPECT because a fatal gtest
// assertion can only return from a function without a result.
ColorRGBAf PixelOf(Texture2D& texture, int32_t x, int32_t y)
{
    ImageReference image;
    EXPECT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    return GetImagePixel(image, x, y, true);
}

// Width, height and first pixel of JPEG bytes, read back with libjpeg.
struct DecodedJpeg
{
    int width = 0;
    int height = 0;
    // All pixels, three bytes each, with the file's top row first and no gap between rows. A
    // texture's row 0 is therefore the last row here.
    std::vector<uint8_t> pixels;
};

// Decodes to RGB one scanline at a time. The bytes must be a whole, valid JPEG, since libjpeg's
// standard error handler ends the process on a fatal error.
DecodedJpeg DecodeWithLibjpeg(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct record{};
    jpeg_error_mgr errors{};
    // The error handler goes in before the create call, which may already report through it.
    record.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&record);
    jpeg_mem_src(&record, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&record, TRUE);
    // Set between reading the header, which picks a default colour space, and starting the
    // decompression, which fixes the output layout.
    record.out_color_space = JCS_RGB;
    jpeg_start_decompress(&record);
    // The output size is only read after the start call, which computes it.
    DecodedJpeg decoded{int(record.output_width), int(record.output_height), {}};
    decoded.pixels.resize(size_t(record.output_width) * record.output_height * 3);
    // Each read advances output_scanline, so the row pointer is worked out anew on every turn. All
    // rows must be read before jpeg_finish_decompress, which treats a shortfall as an error.
    while (record.output_scanline < record.output_height)
    {
        JSAMPROW row = decoded.pixels.data() + size_t(record.output_scanline) * record.output_width * 3;
        jpeg_read_scanlines(&record, &row, 1);
    }
    jpeg_finish_decompress(&record);
    jpeg_destroy_decompress(&record);
    return decoded;
}

} // namespace

// A failed InitTexture must leave the earlier 8 x 4 RGBA32 texture as it was. The refused width is
// one past the limit of 16384.
TEST_F(Texture2DTest, InitTextureChecksTheSizeAndFormatAndKeepsTheTextureOnFailure)
{
    LogCapture log;
    Texture2D& texture = MakeTexture(8, 4, kTexFormatRGBA32);
    EXPECT_FALSE(texture.InitTexture(16385, 4, kTexFormatRGBA32));
    EXPECT_EQ(log.CountMessage("Texture has out of range width / height"), 1u);
    EXPECT_FALSE(texture.InitTexture(4, 4, 24));
    EXPECT_EQ(log.CountMessage("TextureFormat is invalid!"), 1u);
    EXPECT_EQ(texture.GetDataWidth(), 8);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGBA32);
    // The limit itself is still allowed, and so is a side of 1.
    EXPECT_TRUE(texture.InitTexture(16384, 1, kTexFormatAlpha8, 0));
}

// The fill check runs over the whole block, the spare pixel after the image included. The chain
// halves each side down to 1 and stops when both are 1: 16 x 4, 8 x 2, 4 x 1, 2 x 1, 1 x 1, which
// makes five levels.
TEST_F(Texture2DTest, NewPixelsReadAsTheFillUntilWrittenAndMipmapsMakeTheFullChain)
{
    Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32);
    for (uint8_t byte : texture.GetTextureData()->GetData())
        EXPECT_EQ(byte, 0xCD);
    Texture2D& mipmapped = MakeTexture(16, 4, kTexFormatRGBA32, Texture2D::kMipmapMask);
    EXPECT_EQ(mipmapped.CountMipmaps(), 5);
}

TEST_F(Texture2DTest, SetPixelWritesAPrivateCopyWhenTheDataIsShared)
{
    Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32);
    SharedTextureData* other = const_cast<SharedTextureData*>(texture.GetTextureData());
    // The second reference is what makes the data shared. It also keeps the old block alive after
    // the texture has moved to its own copy, so the block can still be inspected below.
    other->Retain();
    texture.SetPixel(0, 1, 2, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(texture.GetTextureData(), other);
    EXPECT_EQ(PixelOf(texture, 1, 2), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ImageReference old = other->GetImageReference(0, 0);
    // Row 2, then 4 bytes for one RGBA32 pixel: the red byte of pixel (1, 2), the one that
    // SetPixel wrote in the copy. In the old block it still holds the fill.
    EXPECT_EQ(old.data[2 * old.rowBytes + 4], 0xCD);
    // Gives back the reference taken above; the texture no longer holds this block.
    other->Release(kMemTexture);
}

TEST_F(Texture2DTest, PixelCallsReportUndefinedImagesAndMissingData)
{
    LogCapture log;
    Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32);
    texture.SetPixel(1, 0, 0, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(log.CountMessage("SetPixel called on an undefined image (valid values are 0 - 0"), 1u);
    // The level is 3 while the texture has only level 0. The null colour pointer shows that the
    // level is checked before any colour is read.
    texture.SetPixels(0, 0, 2, 2, 4, nullptr, 3, 0);
    EXPECT_EQ(log.CountMessage("Invalid mip level"), 1u);

    // Created without InitTexture, so it has no pixel block at all. Sampling it logs the texture's
    // name and answers opaque white.
    Texture2D* empty = CreateObject<Texture2D>(kMemBaseObject);
    m_Made.push_back(empty);
    empty->SetName("empty");
    EXPECT_EQ(empty->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(log.CountMessage("Texture 'empty' has no data"), 1u);
}

// Samples lie at u x width with no half-pixel shift, so u = 0 gives the first pixel exactly. With
// a width of 2, u = 0.25 lands at 0.5, halfway between black and white, and gives 0.5.
TEST_F(Texture2DTest, BilinearSamplesBlendTheNeighboursAndRepeatWraps)
{
    Texture2D& texture = MakeTexture(2, 1, kTexFormatRGBA32);
    const ColorRGBAf colors[] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    texture.SetPixels(0, 0, 2, 1, 2, colors, 0, 0);
    EXPECT_EQ(texture.GetPixelBilinear(0, 0.0f, 0.0f), colors[0]);
    const ColorRGBAf mean = texture.GetPixelBilinear(0, 0.25f, 0.0f);
    EXPECT_NEAR(mean.r, 0.5f, 1e-6f);
    texture.SetPixel(0, -1, 0, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(PixelOf(texture, 1, 0), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)) << "repeat: column -1 is column 1";
}

// The columns are black and white, so the 1 x 1 level averages two 0s and two 255s to 127.5,
// stored as 128. The second Apply leaves the mipmaps alone and drops the CPU pixels, after which
// GetTextureData is null.
TEST_F(Texture2DTest, ApplyRebuildsMipmapsAndMakingItUnreadableGivesTheCpuCopyUp)
{
    Texture2D& texture = MakeTexture(2, 2, kTexFormatRGBA32, Texture2D::kMipmapMask);
    const ColorRGBAf colors[] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                 {1.0f, 1.0f, 1.0f, 1.0f}};
    texture.SetPixels(0, 0, 2, 2, 4, colors, 0, 0);
    texture.Apply(true, false);
    ImageReference level1;
    // The arguments are image 0, then level 1. The check is fatal because the next line reads
    // through the pointer.
    ASSERT_TRUE(texture.GetWriteImageReference(level1, 0, 1));
    EXPECT_EQ(level1.data[0], 128);
    texture.Apply(false, true);
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsGPUOnly());
    EXPECT_EQ(texture.GetTextureData(), nullptr);
}

// Only texture row 0 is white, so finding the bright row last in the file shows that the encoder
// turns the image over.
TEST_F(Texture2DTest, JpegEncodingDecodesToTheTextureSizeWithRowZeroAtTheBottom)
{
    Texture2D& texture = MakeTexture(16, 8, kTexFormatARGB32);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            texture.SetPixel(0, x, y, y == 0 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(texture.EncodeToJPG(bytes, 90));
    const DecodedJpeg decoded = DecodeWithLibjpeg(bytes);
    EXPECT_EQ(decoded.width, 16);
    EXPECT_EQ(decoded.height, 8);
    // Byte 336 is the red of the first pixel in the last of eight rows. The bounds are wide
    // because JPEG is lossy, and the white row shares its 8 x 8 blocks with black ones.
    EXPECT_GT(decoded.pixels[size_t(7 * 16 * 3)], 200) << "texture row 0 is the file's last row";
    EXPECT_LT(decoded.pixels[0], 60);
}

// Two marked pixels in opposite corners, red at (0, 0) and blue at (2, 1), would show a swap of
// rows, columns or channels.
TEST_F(Texture2DTest, PngRoundTripsThroughTheDecoderAndOpaqueImagesGetFullAlpha)
{
    Texture2D& texture = MakeTexture(3, 2, kTexFormatRGB24);
    texture.SetPixel(0, 2, 1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    texture.SetPixel(0, 0, 0, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(texture.EncodeToPNG(bytes));
    // Guards the index below. Byte 25 follows the 8-byte signature, the chunk's length and type
    // (8), width and height (8) and the bit depth (1).
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[25], 2) << "colour type RGB for an RGB24 texture";

    // The two formats put alpha at opposite ends of the pixel. The file has no alpha, so comparing
    // whole colours also checks that the decoder fills in 1.
    for (const int32_t format : {kTexFormatARGB32, kTexFormatRGBA32})
    {
        PngDecoder decoder;
        decoder.Init(bytes.data(), bytes.size());
        ASSERT_FALSE(decoder.HasFailed());
        ASSERT_EQ(decoder.GetWidth(), 3);
        ASSERT_EQ(decoder.GetHeight(), 2);
        std::vector<uint8_t> pixels(3 * 2 * 4);
        // 12 is the row size in bytes: 3 pixels of 4 bytes.
        decoder.Decode(pixels.data(), 12, true, format);
        ASSERT_FALSE(decoder.HasFailed());
        const ImageReference image{format, 3, 2, 12, pixels.data()};
        EXPECT_EQ(GetImagePixel(image, 0, 0, true), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(GetImagePixel(image, 2, 1, true), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    }
}

// Init must fail cleanly on no bytes, on a PNG signature that goes wrong after four bytes and on a
// JPEG that breaks off after its first marker. A failed PNG decoder reports a width of 0.
TEST_F(Texture2DTest, DecodersFailOnNoBytesGarbageAndUnsupportedFormats)
{
    PngDecoder empty;
    empty.Init(nullptr, 0);
    EXPECT_TRUE(empty.HasFailed());
    const uint8_t garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    PngDecoder png;
    png.Init(garbage, sizeof(garbage));
    EXPECT_TRUE(png.HasFailed());
    EXPECT_EQ(png.GetWidth(), 0);
    const uint8_t notJpeg[] = {0xFF, 0xD8, 0x00, 0x01};
    JpegDecoder jpeg;
    jpeg.Init(notJpeg, sizeof(notJpeg));
    EXPECT_TRUE(jpeg.HasFailed());

    // This JPEG is valid and comes from the texture's own encoder, so the failure below can only
    // come from the target format. The buffer would hold 2 x 2 one-byte pixels.
    Texture2D& texture = MakeTexture(2, 2, kTexFormatRGBA32);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(texture.EncodeToJPG(bytes, 75));
    JpegDecoder alpha;
    alpha.Init(bytes.data(), bytes.size());
    uint8_t pixels[4] = {};
    alpha.Decode(pixels, 2, false, kTexFormatAlpha8);
    EXPECT_TRUE(alpha.HasFailed());
}

namespace
{
// A PNG of only its signature, a header chunk declaring the size, an empty data chunk and the end
// chunk: a few dozen bytes that claim any size.
std::vector<uint8_t> PngDeclaring(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Most significant byte first, as PNG stores its numbers: 16384 becomes 00 00 40 00. The
    // target is a parameter because both the header data and the whole file are built with it.
    const auto appendNumber = [](std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    };
    // The length counts the data alone, while the checksum covers type and data together; hence
    // the joined copy. A chunk takes 12 bytes beyond its data, so the file comes to 8 + 25 + 20 +
    // 12 = 65 bytes whatever size it declares.
    const auto appendChunk = [&](const char* type, const std::vector<uint8_t>& data) {
        appendNumber(png, uint32_t(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        appendNumber(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
    };
    std::vector<uint8_t> header;
    appendNumber(header, width);
    appendNumber(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    appendChunk("IHDR", header);
    // The header is read up to the first data chunk: an empty deflate stream.
    appendChunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendChunk("IEND", {});
    return png;
}
} // namespace

// The size limit has to act on the declared header, before memory is taken for the pixels.
TEST_F(Texture2DTest, LoadImageRefusesAHeaderThatDeclaresMoreThanItMayAllocateBeforeDecoding)
{
    struct Case
    {
        uint32_t width;
        uint32_t height;
        // Also the expected result of the load: a refusal still succeeds by putting the marker in,
        // while an accepted size fails on its empty data.
        bool refusedBySize;
    };
    // 9000 x 8192 has both sides within the 16384 that InitTexture takes, so its refusal must come
    // from the product, 73,728,000 pixels. 16384 x 1 shows that a long side alone is no reason to
    // refuse.
    const Case cases[] = {{16384, 16384, true}, {9000, 8192, true}, {16384, 1, false}, {64, 64, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Texture2D& texture = MakeTexture(2, 2, kTexFormatRGBA32);
        const std::vector<uint8_t> png = PngDeclaring(c.width, c.height);
        // A new capture for each case, so that the expected count is 1 or 0 and not a running
        // total.
        LogCapture log;
        // A refused header loads as the 8 x 8 marker; an accepted one sizes the texture, and the
        // empty data then fails the load.
        EXPECT_EQ(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), false, false), c.refusedBySize);
        EXPECT_EQ(texture.GetDataWidth(), c.refusedBySize ? 8 : int32_t(c.width));
        EXPECT_EQ(texture.GetDataHeight(), c.refusedBySize ? 8 : int32_t(c.height));
        EXPECT_EQ(log.CountMessage(FormatString("Image of %u x %u pixels is larger than a loaded image may be", c.width,
                                                c.height)),
                  c.refusedBySize ? 1u : 0u);
    }
}

// Apart from its one bad value, each case in the first table is a valid read, so the message names
// the check that stopped it. The second table holds the rectangle still and varies format and
// renderer.
TEST_F(Texture2DTest, ReadPixelsChecksTheRectangleImageAndFormatBeforeReading)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    // RGB24 is a format that can be read, which leaves the rectangle and image checks to fail by
    // themselves; RGBA32 is the one refused for its format.
    Texture2D& rgb = MakeTexture(4, 4, kTexFormatRGB24);
    Texture2D& rgba = MakeTexture(4, 4, kTexFormatRGBA32);
    const struct
    {
        Texture2D* texture;
        // dx is the target column. With a width of 2 in a texture 4 wide, dx = 4 would end at
        // column 6 and dx = -1 starts before column 0.
        int32_t image, width, dx;
        const char* message;
    } cases[] = {
        {&rgb, 0, 2, 4, "Trying to read pixels out of bounds"},
        {&rgb, 0, 2, -1, "Trying to read pixels out of bounds"},
        {&rgb, 0, -2, 0, "Negative read pixels rectangle width|height"},
        {&rgb, 1, 2, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
        {&rgba, 0, 2, 0,
         "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        c.texture->ReadPixels(device, c.image, 0, 0, c.width, 2, c.dx, 0, false, false);
        EXPECT_EQ(log.CountMessage(c.message), 1u);
    }
    // ARGBFloat is read everywhere, Alpha8 only by the OpenGL ES and Metal devices.
    const char* const unsupported =
        "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf";
    Texture2D& argbFloat = MakeTexture(4, 4, kTexFormatARGBFloat);
    Texture2D& alpha = MakeTexture(4, 4, kTexFormatAlpha8);
    const struct
    {
        Texture2D* texture;
        GfxDeviceRenderer renderer;
        // How often the format message is expected: 0 where the renderer can read the format, 1
        // where it cannot.
        size_t messages;
    } formats[] = {
        {&argbFloat, kGfxRendererOpenGLES3x, 0},  {&argbFloat, kGfxRendererNull, 0},
        {&alpha, kGfxRendererOpenGLES20, 0},      {&alpha, kGfxRendererOpenGLES3x, 0},
        {&alpha, kGfxRendererMetal, 0},           {&alpha, kGfxRendererOpenGLCore, 1},
        {&alpha, kGfxRendererNull, 1},
    };
    for (const auto& c : formats)
    {
        SCOPED_TRACE(c.renderer);
        // The format check depends on the renderer, so each row gets a device of its own kind.
        RecordingGfxDevice kind(c.renderer);
        ASSERT_TRUE(kind.Initialize());
        LogCapture log;
        c.texture->ReadPixels(kind, 0, 0, 0, 2, 2, 0, 0, false, false);
        EXPECT_EQ(log.CountMessage(unsupported), c.messages);
    }
    LogCapture log;
    // The source starts at -10 and is 100 wide, far more than the texture holds, and the call
    // still gets as far as the drawing-frame check.
    rgb.ReadPixels(device, 0, -10, 0, 100, 2, 0, 0, false, false);
    EXPECT_EQ(log.CountMessage("ReadPixels was called to read pixels from system frame buffer, while not inside "
                               "drawing frame."),
              1u)
        << "reported, and the read still goes to the device";
    // The red byte keeps the fill 0xCD, 205 / 255 or about 0.8, so nothing was written to the
    // texture.
    EXPECT_EQ(PixelOf(rgb, 0, 0).r, float(0xCD) / 255.0f) << "this device reads nothing";
}

// The second call must give the same object, and a call after its destruction must make another
// rather than return the dead pointer. The new pointer is not compared with the old one, as an
// allocator may hand out the same address again.
TEST_F(Texture2DTest, TheWhiteTextureIsMadeOnceAndAgainAfterItIsDestroyed)
{
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_STREQ(white->GetName(), "KolviWhite");
    EXPECT_EQ(white->GetDataWidth(), 4);
    EXPECT_EQ(PixelOf(*white, 3, 3), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(GetWhiteTexture(), white);
    Object::DestroySingle(white);
    Texture2D* again = GetWhiteTexture();
    ASSERT_NE(again, nullptr);
    // Destroyed again so that the test leaves no white texture behind.
    Object::DestroySingle(again);
}

// Packing clamps to 0 to 1 and rounds for integer formats, while float formats keep values outside
// that range.
TEST(PixelAccess, PackingFollowsEachFormatsFields)
{
    uint8_t pixel[16] = {};
    WritePixelColor(pixel, kTexFormatRGB565, ColorRGBAf(1.2f, 0.5f, -3.0f, 0.5f));
    // The 16-bit word is stored low byte first, red in the top 5 bits, green in the middle 6, blue
    // in the low 5. Red 1.2 clamps to 31, green 0.5 x 63 = 31.5 rounds to 32, and blue -3 clamps
    // to 0.
    const uint16_t word = uint16_t(pixel[0] | (pixel[1] << 8));
    EXPECT_EQ(word >> 11, 31);
    EXPECT_EQ((word >> 5) & 0x3F, 32);
    EXPECT_EQ(word & 0x1F, 0);
    // Low byte first this is 0xF00F: alpha 15, red 0, green 0, blue 15, which reads as opaque
    // blue.
    const uint8_t argb4444[] = {0x0F, 0xF0};
    const ColorRGBAf read = ReadPixelColor(argb4444, kTexFormatARGB4444);
    EXPECT_EQ(read, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    WritePixelColor(pixel, kTexFormatRGBAFloat, ColorRGBAf(0.25f, -2.0f, 3.5f, 1.0f));
    EXPECT_EQ(ReadPixelColor(pixel, kTexFormatRGBAFloat), ColorRGBAf(0.25f, -2.0f, 3.5f, 1.0f));
    // Alpha8 stores no colour, so red, green and blue read as 1 even where alpha is 0.
    const uint8_t alpha8[] = {0};
    EXPECT_EQ(ReadPixelColor(alpha8, kTexFormatAlpha8), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f));
}

// Each call breaks one rule: 15 colours for a 4 x 4 block, columns 1 to 4 in an image whose last
// column is 3, and a width of 0. A refused block returns false and logs its reason.
TEST(PixelAccess, SetImagePixelsChecksTheBlock)
{
    LogCapture log;
    std::vector<uint8_t> pixels(4 * 4 * 4);
    const ImageReference image{kTexFormatRGBA32, 4, 4, 16, pixels.data()};
    std::vector<ColorRGBAf> colors(16);
    EXPECT_FALSE(SetImagePixels(image, 0, 0, 4, 4, 15, colors.data()));
    EXPECT_EQ(log.CountMessage("Array size must be at least width*height"), 1u);
    EXPECT_FALSE(SetImagePixels(image, 1, 0, 4, 4, 16, colors.data()));
    EXPECT_EQ(log.CountMessage("Texture rectangle is out of bounds"), 1u);
    EXPECT_FALSE(SetImagePixels(image, 0, 0, 0, 4, 16, colors.data()));
    EXPECT_EQ(log.CountMessage("Width and height must be positive"), 1u);
}

// Uses no fixture, so the environment that registers the texture classes is made here. It has to
// exist before CreateObject and outlive the texture, which is destroyed by hand.
TEST(RenderTextureClass, StartsAt256SquareAndClamps)
{
    ObjectModelEnvironment environment{&RegisterTextureClasses};
    RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), 256);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    Object::DestroySingle(texture);
}

namespace {

// The device's non-power-of-two support for one test.
class ScopedNPOTSupport
{
public:
    // The old value is saved in the initialiser list, before the body overwrites it.
    explicit ScopedNPOTSupport(int32_t support) : m_Saved(GetGraphicsCaps().npotSupport)
    {
        GetGraphicsCaps().npotSupport = support;
    }
    // Restores the caps on every way out of the scope, including the early return of a failed
    // ASSERT. It also undoes later direct writes to npotSupport within the scope.
    ~ScopedNPOTSupport() { GetGraphicsCaps().npotSupport = m_Saved; }
    // A copy would restore the value a second time, at a moment of its own.
    ScopedNPOTSupport(const ScopedNPOTSupport&) = delete;
    ScopedNPOTSupport& operator=(const ScopedNPOTSupport&) = delete;

private:
    int32_t m_Saved;
};

} // namespace

// Runs a 100 x 60 texture through the support levels. Where its size cannot be used as it is, the
// GPU size goes up to the next powers of two, 128 x 64, while the stored pixels keep 100 x 60.
TEST_F(Texture2DTest, TheGPUSizeFollowsTheNonPowerOfTwoSupport)
{
    struct Case
    {
        int32_t support;
        uint32_t flags;
        // mipCount follows the GPU size: 128 halves to 1 in 8 levels, 100 (50, 25, 12, 6, 3, 1) in
        // 7.
        int32_t glWidth, glHeight, wrap, mipCount;
    };
    const Case cases[] = {
        {1, 0, 100, 60, 1, 1},
        {0, 0, 128, 64, 0, 1},
        {2, 0, 100, 60, 0, 1},
        // Restricted support takes no mipmapped non-power-of-two textures; the chain is the GL size's.
        {1, Texture2D::kMipmapMask, 128, 64, 0, 8},
        {2, Texture2D::kMipmapMask, 100, 60, 0, 7},
    };
    for (const Case& c : cases)
    {
        // Must be set before MakeTexture, since the GPU size is worked out when the texture is
        // initialised.
        ScopedNPOTSupport support(c.support);
        Texture2D& texture = MakeTexture(100, 60, kTexFormatRGBA32, c.flags);
        EXPECT_EQ(texture.GetGLWidth(), c.glWidth) << "support " << c.support;
        EXPECT_EQ(texture.GetGLHeight(), c.glHeight) << "support " << c.support;
        EXPECT_EQ(texture.GetWrapMode(), c.wrap) << "support " << c.support;
        EXPECT_EQ(texture.CountMipmaps(), c.mipCount) << "support " << c.support;
        // Judged on the data size, so it is false even in the rows whose GPU size is 128 x 64.
        EXPECT_FALSE(texture.IsPowerOfTwo());
        // The texel size is that of the GPU texture, for example 1 / 128 for data 100 wide.
        EXPECT_EQ(texture.GetTexelSizeX(), 1.0f / float(c.glWidth));
        EXPECT_EQ(texture.GetTexelSizeY(), 1.0f / float(c.glHeight));
        // The block holds every level the texture describes, one spare pixel after them.
        EXPECT_EQ(texture.GetTextureData()->GetData().size(),
                  size_t(CalculateImageMipMapSize(100, 60, kTexFormatRGBA32, std::max(c.mipCount, c.flags ? 7 : 1))) +
                      4u);
    }
}

// DXT1 takes 8 bytes for each 4 x 4 block. Level 0 of 8 x 8 has four blocks, 32 bytes; the 4 x 4,
// 2 x 2 and 1 x 1 levels each still take a whole block, for 56 in all.
TEST_F(Texture2DTest, CompressedFormatsAreMadeInWholeBlocks)
{
    ScopedNPOTSupport support(2);
    Texture2D& texture = MakeTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask);
    EXPECT_EQ(texture.CountMipmaps(), 4);
    EXPECT_EQ(texture.GetTextureData()->GetImageSize(), 32 + 8 + 8 + 8);
    EXPECT_EQ(texture.GetTextureData()->GetData().size(), 56u) << "compressed formats get no padding";
    Texture2D& odd = MakeTexture(5, 3, kTexFormatETC_RGB4, 0);
    EXPECT_EQ(odd.GetGLWidth(), 8) << "rounded up to the block size";
    EXPECT_EQ(odd.GetGLHeight(), 4);
    // Written directly while the guard is in scope; its destructor still puts the first value
    // back.
    GetGraphicsCaps().npotSupport = 1;
    GetGraphicsCaps().npotCompressedNeedsPowerOfTwo = true;
    // Twelve is a whole number of blocks but no power of two, so this flag alone sends the width
    // to 16.
    Texture2D& restricted = MakeTexture(12, 4, kTexFormatDXT5, 0);
    EXPECT_EQ(restricted.GetGLWidth(), 16);
    EXPECT_FALSE(restricted.IsNonPowerOfTwoUsable());
    // The guard covers npotSupport only, so this flag is cleared by hand. The answer changes
    // without a new InitTexture, so it is taken from the caps at the time of the call.
    GetGraphicsCaps().npotCompressedNeedsPowerOfTwo = false;
    EXPECT_TRUE(restricted.IsNonPowerOfTwoUsable());
}

// The last two InitTexture arguments are the image count and the level count. A 16 x 16 chain has
// 5 levels: a request for 3 is kept, one for 9 falls back to a single level rather than to 5.
TEST_F(Texture2DTest, AGivenMipCountIsKeptWithinTheGPUChain)
{
    ScopedNPOTSupport support(2);
    Texture2D& texture = MakeTexture(16, 16, kTexFormatRGBA32);
    EXPECT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 3));
    EXPECT_EQ(texture.CountMipmaps(), 3);
    EXPECT_EQ(texture.GetTextureData()->GetImageSize(), int32_t(CalculateImageSizeWithMipMaps(16, 16, 4)));
    EXPECT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 9));
    EXPECT_EQ(texture.CountMipmaps(), 1) << "more levels than the chain has";
    EXPECT_EQ(texture.CountDataMipmaps(), 1);
    // With no level count given, each of the six images gets the full chain of 5.
    EXPECT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask, 6));
    EXPECT_EQ(texture.CountDataMipmaps(), 5);
    EXPECT_EQ(texture.GetImageCount(), 6);
}

TEST_F(Texture2DTest, NewPixelsAreFilledUnlessAskedNotTo)
{
    Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32);
    const dynamic_array<uint8_t>& bytes = texture.GetTextureData()->GetData();
    // 4 x 4 pixels of 4 bytes make 64, plus the spare pixel's 4.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0xCD; }));
    // Only the size is checked here; without the fill the contents are not defined.
    Texture2D& unfilled = MakeTexture(4, 4, kTexFormatRGBA32, Texture2D::kNoInitializeData);
    EXPECT_EQ(unfilled.GetTextureData()->GetData().size(), 68u);
    Texture2D& noPixels = MakeTexture(4, 4, kTexFormatRGBA32, Texture2D::kNoPixelData);
    EXPECT_EQ(noPixels.GetTextureData(), nullptr);
}

// 16384 x 16384 pixels of 16 bytes are exactly 2^32, one more than 32 bits hold. In the second
// call one image is 2^30 bytes and fits, and only the count of 64 takes the total over. Unlike a
// bad side or format, this failure logs nothing.
TEST_F(Texture2DTest, AByteCountBeyond32BitsFailsSilentlyAndKeepsTheTexture)
{
    Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32);
    LogCapture log;
    EXPECT_FALSE(texture.InitTexture(16384, 16384, kTexFormatRGBAFloat, 0));
    EXPECT_FALSE(texture.InitTexture(16384, 16384, kTexFormatRGBA32, 0, 64));
    EXPECT_TRUE(log.GetMessages().empty());
    EXPECT_EQ(texture.GetDataWidth(), 4);
    EXPECT_EQ(texture.GetTextureData()->GetData().size(), 68u);
}

// Before any InitTexture the format reads as -1, and callers that need a real one get ARGB32 from
// GetTextureFormatOrDefault. The texture ID exists already.
TEST_F(Texture2DTest, ResetAndTheFormatStandIn)
{
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    m_Made.push_back(texture);
    EXPECT_EQ(texture->GetTextureFormat(), -1);
    EXPECT_EQ(texture->GetTextureFormatOrDefault(), kTexFormatARGB32);
    EXPECT_EQ(texture->GetDimension(), 0);
    EXPECT_NE(texture->GetTextureID(), 0);
    texture->SetWrapMode(1);
    texture->SetUsageMode(6);
    texture->Reset();
    EXPECT_EQ(texture->GetWrapMode(), 0);
    EXPECT_EQ(texture->GetUsageMode(), 0);
    // With no pixels the object itself is all the memory it counts.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), int64_t(sizeof(Texture2D)));
}
