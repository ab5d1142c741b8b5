// Volume textures: their size checks, buffers, stored form and uploads (sampled back on the
// software driver), and the sparse texture's stored record.
#include "Runtime/Textures/Texture3D.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Testing/LogCapture.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// A volume texture as a file stores it; version 1 has a mipmap flag in place of the count.
struct StoredTexture3D
{
    static constexpr const char* kClassName = "Texture3D";
    int32_t version = 2;
    std::string m_Name = "volume";
    int32_t width = 8;
    int32_t height = 8;
    int32_t depth = 8;
    int32_t format = kTexFormatAlpha8;
    int32_t mipCount = 1;
    bool mipMap = false;
    // Left at 0 even when there are pixels, since the reader takes the size from the image block.
    uint32_t dataSize = 0;
    GLTextureSettings settings;
    std::vector<uint8_t> pixels;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The calls mirror the order in Texture3D::Transfer; the bytes are read back in sequence,
        // so a field moved here would shift the ones after it.
        transfer.SetVersion(version);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(depth, "m_Depth");
        transfer.Transfer(format, "m_Format");
        // Only one of the two is ever written, as the reader expects for the version set above.
        if (version == 1)
            transfer.Transfer(mipMap, "m_MipMap");
        else
            transfer.Transfer(mipCount, "m_MipCount");
        transfer.Align();
        transfer.Transfer(dataSize, "m_DataSize");
        transfer.Transfer(settings, "m_TextureSettings");
        // The count comes from the vector, not from dataSize, so a test can make the two disagree.
        int32_t size = int32_t(pixels.size());
        transfer.TransferTypelessHeader(size, "image data");
        transfer.TransferTypelessBytes(size, pixels.data());
    }
};

// A sparse texture's fields as a file stores them.
struct StoredSparseTexture
{
    static constexpr const char* kClassName = "SparseTexture";
    std::string m_Name = "tiles";
    int32_t width = 512, height = 256, mipCount = 3, format = kTexFormatRGBA32, colorSpace = 1;
    GLTextureSettings settings{2, 4, 0.5f, 1};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Goes with the fields below as one record, which the sparse texture test reads and then
        // writes back byte for byte.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.Transfer(settings, "m_TextureSettings");
    }
};

class Texture3DTest : public TextureDeviceTest
{
protected:
    template <class T>
    T& Make()
    {
        T* texture = CreateObject<T>(kMemBaseObject);
        texture->Reset();
        return *texture;
    }
    // Expects every byte to be consumed, so a reader that skips a field or takes one too many
    // fails here. AwakeFromLoad is not called, so nothing is uploaded until a test asks for it.
    Texture3D& Read(const std::vector<uint8_t>& bytes)
    {
        Texture3D& texture = Make<Texture3D>();
        EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(texture, bytes), bytes.size());
        return texture;
    }
};

// The centre texel of every slice of a volume, sampled with texture() into a row of pixels.
std::vector<std::array<uint8_t, 4>> SampleSliceCentres(GLuint volume, int32_t slices)
{
    // Draws one pixel per slice. gl_FragCoord.x lies at the pixel's centre, so with 16 slices
    // pixel 3 samples at 3.5 / 16 = 0.21875, the exact middle of slice 3.
    const std::string shader = "#version 300 es\n"
                               "precision highp float;\n"
                               "uniform highp sampler3D image;\n"
                               "out vec4 colour;\n"
                               "void main() {\n"
                               "  colour = texture(image, vec3(0.5, 0.5, gl_FragCoord.x / " +
                               std::to_string(slices) + ".0));\n}\n";
    // The target is as wide as the volume has slices and one pixel high, giving four bytes per
    // slice, which the loop below regroups.
    const std::vector<uint8_t> bytes =
        texturetest::DrawTextureWithShader(GL_TEXTURE_3D, volume, shader.c_str(), slices, 1);
    std::vector<std::array<uint8_t, 4>> pixels(static_cast<size_t>(slices));
    for (size_t i = 0; i < pixels.size(); ++i)
        std::copy(bytes.begin() + std::ptrdiff_t(i * 4), bytes.begin() + std::ptrdiff_t(i * 4 + 4), pixels[i].begin());
    return pixels;
}

// Starts from a valid 2 x 2 x 2 texture and tries every refusal on it, so both the message and the
// untouched state can be checked after each one.
TEST_F(Texture3DTest, InitTextureRefusesBadSizesAndFormatsAndLeavesTheTextureAsItWas)
{
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(2, 2, 2, kTexFormatAlpha8, false));
    const uint8_t* data = texture.GetImageDataPointer();
    struct Case
    {
        int32_t width, height, depth, format;
        const char* message;
    };
    // Each row passes the checks that come before the one it aims at. 4096 is a power of two, so
    // only the range check stops it; 2048 cubed at 2 bytes a texel is 2^34 bytes, over the limit
    // though each side is allowed.
    const Case cases[] = {
        {16, 16, 3, kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {16, 16, 4, 10, "Invalid texture format for Texture3D"},
        {16, 16, 4, 0, "Invalid texture format for Texture3D"},
        {4096, 1, 1, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
        {2048, 2048, 2048, kTexFormatRGB565, "Texture3D is too large"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(texture.InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_EQ(m_Log.CountMessage(c.message), 1u) << c.message;
        // Together with the count above, this shows that a refusal logs its own message and no
        // second one.
        EXPECT_EQ(m_Log.GetMessages().size(), 1u) << c.message;
        m_Log.Clear();
        EXPECT_EQ(texture.GetDataWidth(), 2);
        EXPECT_EQ(texture.GetDepth(), 2);
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatAlpha8);
        // The same pointer as before proves the buffer was not replaced by an equal one.
        EXPECT_EQ(texture.GetImageDataPointer(), data);
        // 2 x 2 x 2 texels of one byte.
        EXPECT_EQ(texture.GetImageDataSize(), 8u);
    }
}

TEST_F(Texture3DTest, InitTextureSizesEveryLevelAndFillsTheBufferAndItsSpareTexel)
{
    struct Case
    {
        int32_t width, height, depth, format;
        bool mipChain;
        int32_t mipCount;
        uint32_t dataSize;
    };
    // The sizes follow from the levels: 64 + 8 + 1 texels of 4 bytes are 292. Sides of 0 still
    // count as one texel, hence 4 bytes. The 8 x 2 x 1 volume shrinks to 4 x 1 x 1, 2 x 1 x 1 and
    // 1 x 1 x 1, which gives 23 texels of 3 bytes.
    const Case cases[] = {
        {4, 4, 4, kTexFormatRGBA32, true, 3, 292},
        {1, 1, 1, kTexFormatAlpha8, false, 1, 1},
        {0, 0, 0, kTexFormatRGBA32, false, 1, 4},
        {8, 2, 1, kTexFormatRGB24, true, 4, (16 + 4 + 2 + 1) * 3},
    };
    for (const Case& c : cases)
    {
        Texture3D& texture = Make<Texture3D>();
        ASSERT_TRUE(texture.InitTexture(c.width, c.height, c.depth, c.format, c.mipChain));
        EXPECT_EQ(texture.CountMipmaps(), c.mipCount);
        EXPECT_EQ(texture.GetImageDataSize(), c.dataSize);
        EXPECT_EQ(texture.GetRuntimeMemorySize(), int64_t(c.dataSize));
        const uint8_t* data = texture.GetImageDataPointer();
        // Includes the spare texel, which GetImageDataSize leaves out but the fill must reach as
        // well.
        const size_t allocated = c.dataSize + size_t(GetBytesFromTextureFormat(c.format));
        EXPECT_EQ(std::vector<uint8_t>(data, data + allocated), std::vector<uint8_t>(allocated, 0xCD));
    }
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(Texture3DTest, TheStoredFormRoundTripsAndTheImageBytesGiveTheDataSize)
{
    Texture3D& written = Make<Texture3D>();
    // The chain is 4 x 2 x 2, 2 x 1 x 1 and 1 x 1 x 1, so 19 texels or 76 bytes.
    ASSERT_TRUE(written.InitTexture(4, 2, 2, kTexFormatRGBA32, true));
    // Multiplying by 7 and keeping the low byte gives 76 different values, so data shifted by even
    // one byte would be noticed.
    for (uint32_t i = 0; i < written.GetImageDataSize(); ++i)
        written.GetImageDataPointer()[i] = uint8_t(i * 7);
    written.SetWrapMode(1);
    const std::vector<uint8_t> bytes = WriteRootToBytes(written);
    Texture3D& read = Read(bytes);
    EXPECT_EQ(read.GetDataWidth(), 4);
    EXPECT_EQ(read.GetDataHeight(), 2);
    EXPECT_EQ(read.GetDepth(), 2);
    EXPECT_EQ(read.CountMipmaps(), 3);
    EXPECT_EQ(read.GetWrapMode(), 1);
    ASSERT_EQ(read.GetImageDataSize(), written.GetImageDataSize());
    EXPECT_EQ(std::vector<uint8_t>(read.GetImageDataPointer(), read.GetImageDataPointer() + read.GetImageDataSize()),
              std::vector<uint8_t>(written.GetImageDataPointer(),
                                   written.GetImageDataPointer() + written.GetImageDataSize()));
    // Texel sizes are not stored; the read derives this one from the width, 1 / 4.
    EXPECT_FLOAT_EQ(read.GetTexelSizeX(), 0.25f);

    // The block's own count wins over the stored data size.
    StoredTexture3D stored;
    // 4 x 5 x 5 one-byte texels match the 100 pixel bytes, while dataSize claims 7. Sides of 5 are
    // fine here because only InitTexture insists on powers of two.
    stored.width = 4;
    stored.height = 5;
    stored.depth = 5;
    stored.dataSize = 7;
    stored.pixels.assign(100, 9);
    Texture3D& counted = Read(WriteRootToBytes(stored));
    EXPECT_EQ(counted.GetImageDataSize(), 100u);
    EXPECT_EQ(counted.GetImageDataPointer()[99], 9);
}

// Covers both values of the old flag: set, it becomes 4 levels for a side of 8; clear, it becomes
// 1.
TEST_F(Texture3DTest, VersionOneTakesTheFullChainForItsMipmapFlag)
{
    for (const bool mipMap : {true, false})
    {
        StoredTexture3D stored;
        stored.version = 1;
        stored.mipMap = mipMap;
        // Sized for the level count the flag should produce, 585 bytes for the full chain and 512
        // for the top level alone.
        stored.pixels.assign(size_t(GetTexture3DDataSize(mipMap ? 4 : 1, 8, 8, 8, kTexFormatAlpha8)), 1);
        // The texture is made inside the callback, so its pointer is carried out here; the
        // assertion below fails if the callback never ran.
        Texture3D* texture = nullptr;
        ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) {
            texture = &Make<Texture3D>();
            transfer.TransferRoot(*texture);
        });
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->CountMipmaps(), mipMap ? 4 : 1);
        EXPECT_EQ(texture->GetImageDataSize(), stored.pixels.size());
    }
}

// Four levels of an 8 x 8 x 8 volume need 585 bytes and only 100 are stored. Four calls that want
// the texels are then made, and each has to turn back.
TEST_F(Texture3DTest, StoredDataShorterThanItsDescriptionIsKeptButNeverUploadedOrRebuilt)
{
    // Volume textures are switched on so that the missing upload can only come from the short
    // data.
    GetGraphicsCaps().has3DTextures = true;
    StoredTexture3D stored;
    stored.mipCount = 4;
    stored.pixels.assign(100, 3);
    Texture3D& texture = Read(WriteRootToBytes(stored));
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    texture.RebuildMipMap();
    texture.UploadToGfxDevice();
    uint8_t slice[8 * 8] = {};
    EXPECT_FALSE(texture.ExtractImage(ImageReference(kTexFormatAlpha8, 8, 8, 8, slice), 0, 0));
    // One line for all four calls, because the texture remembers that it has reported this data.
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(GLTexture(texture.GetTextureID()), 0u);
    EXPECT_EQ(texture.GetImageDataSize(), 100u);
    EXPECT_EQ(std::vector<uint8_t>(texture.GetImageDataPointer(), texture.GetImageDataPointer() + 100),
              std::vector<uint8_t>(100, 3));
}

TEST_F(Texture3DTest, AVolumeOfSliceColoursSamplesEachSliceAtItsCentre)
{
    GetGraphicsCaps().has3DTextures = true;
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(16, 16, 16, kTexFormatRGBA32, false));
    texture.SetFilterMode(0);
    std::vector<std::array<uint8_t, 4>> colours;
    // Each slice gets a colour of its own, for example {48, 231, 15, 255} for slice 3. The largest
    // factor, 15 * 16 = 240, still fits a byte.
    for (int32_t slice = 0; slice < 16; ++slice)
        colours.push_back({uint8_t(slice * 16), uint8_t(255 - slice * 8), uint8_t(slice * 5), 255});
    // The slice is the slowest index in the buffer: 256 texels of slice 0, then those of slice 1,
    // and so on.
    uint8_t* texel = texture.GetImageDataPointer();
    for (int32_t slice = 0; slice < 16; ++slice)
        for (int32_t i = 0; i < 16 * 16; ++i, texel += 4)
            std::copy(colours[size_t(slice)].begin(), colours[size_t(slice)].end(), texel);
    texture.UpdateImageData(false);
    ASSERT_TRUE(texture.IsUploaded());
    // Compares what the device samples with the colours written, so a wrong slice order or a wrong
    // depth would show.
    EXPECT_EQ(SampleSliceCentres(GLTexture(texture.GetTextureID()), 16), colours);
    EXPECT_TRUE(m_Log.GetMessages().empty());
    // The CPU copy stays.
    EXPECT_NE(texture.GetImageDataPointer(), nullptr);
}

// The rebuild works on the CPU buffer and needs no device support; only the upload steps stop at
// the capability.
TEST_F(Texture3DTest, WithoutVolumeTexturesNothingUploadsAndThePixelsStay)
{
    GetGraphicsCaps().has3DTextures = false;
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    texture.UpdateImageData(true);
    // This path forces the upload, and the capability check still comes first.
    texture.UploadToGfxDevice();
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(GLTexture(texture.GetTextureID()), 0u);
    EXPECT_NE(texture.GetImageDataPointer(), nullptr);
}

TEST_F(Texture3DTest, MipmapsAverageTheLevelAbove)
{
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(2, 2, 2, kTexFormatAlpha8, true));
    // The eight values add up to 280, so their average is 35.
    const uint8_t top[8] = {0, 10, 20, 30, 40, 50, 60, 70};
    std::copy(std::begin(top), std::end(top), texture.GetImageDataPointer());
    texture.RebuildMipMap();
    // Index 8 is the first byte after the eight top-level texels, which is where the 1 x 1 x 1
    // level lies.
    EXPECT_EQ(texture.GetImageDataPointer()[8], 35);
}

TEST_F(Texture3DTest, ARebuildWritesOnlyTheStoredLevels)
{
    // A side of 16 has 5 possible levels, so both counts leave the chain unfinished and a rebuild
    // that ignored the stored count would run on past it.
    for (const int32_t levels : {4, 2})
    {
        StoredTexture3D stored;
        stored.width = stored.height = stored.depth = 16;
        stored.format = kTexFormatRGBA32;
        stored.mipCount = levels;
        // 18720 bytes for 4 levels and 18432 for 2. The level after that would take 4 or 256
        // bytes, so it would land inside the 512 marker bytes added below.
        const size_t chain = size_t(GetTexture3DDataSize(levels, 16, 16, 16, kTexFormatRGBA32));
        // Bytes past the stored levels stand for whatever follows them.
        stored.pixels.assign(chain + 512, 0xA5);
        // A constant top level averages to itself, so every stored level must end up as 40
        // throughout.
        std::fill(stored.pixels.begin(), stored.pixels.begin() + 16 * 16 * 16 * 4, uint8_t(40));
        Texture3D& texture = Read(WriteRootToBytes(stored));
        texture.RebuildMipMap();
        const uint8_t* data = texture.GetImageDataPointer();
        EXPECT_EQ(std::vector<uint8_t>(data, data + chain), std::vector<uint8_t>(chain, 40)) << levels;
        EXPECT_EQ(std::vector<uint8_t>(data + chain, data + chain + 512), std::vector<uint8_t>(512, 0xA5)) << levels;
    }
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(Texture3DTest, FormatsWhoseVolumeLevelsCannotBeBuiltAreRefusedWithOneLine)
{
    for (const int32_t format : {kTexFormatR16, kTexFormatARGBFloat, kTexFormatRGB565, kTexFormatARGB4444})
    {
        StoredTexture3D stored;
        stored.width = stored.height = stored.depth = 4;
        stored.format = format;
        stored.mipCount = 3;
        // The data is complete for 3 levels, so a refusal can only be due to the format.
        stored.pixels.assign(size_t(GetTexture3DDataSize(3, 4, 4, 4, format)), 0x11);
        Texture3D& texture = Read(WriteRootToBytes(stored));
        // Leaves only what the rebuild itself logs to be counted.
        m_Log.Clear();
        texture.RebuildMipMap();
        EXPECT_EQ(m_Log.CountMessage("Rebuilding mipmaps of Texture3D format " + std::to_string(format) +
                                     " is not supported"),
                  1u);
        EXPECT_EQ(m_Log.GetMessages().size(), 1u) << format;
        // A refused rebuild must not have written any level before giving up.
        EXPECT_EQ(std::vector<uint8_t>(texture.GetImageDataPointer(),
                                       texture.GetImageDataPointer() + stored.pixels.size()),
                  stored.pixels)
            << format;
    }
}

TEST_F(Texture3DTest, TheFirstSliceIsExtractedInTheTexturesFormat)
{
    Texture3D& texture = Make<Texture3D>();
    uint8_t pixels[4 * 4] = {};
    const ImageReference destination(kTexFormatRGBA32, 2, 2, 8, pixels);
    // Reset has run but InitTexture has not, so there is no buffer to take a slice from.
    EXPECT_FALSE(texture.ExtractImage(destination, 0, 0));
    ASSERT_TRUE(texture.InitTexture(2, 2, 2, kTexFormatAlpha8, false));
    // The first four values form the slice that is extracted; 50 to 80 belong to the second and
    // must not appear.
    const uint8_t volume[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::copy(std::begin(volume), std::end(volume), texture.GetImageDataPointer());
    ASSERT_TRUE(texture.ExtractImage(destination, 0, 0));
    // One-byte alpha texels land in the fourth byte of each RGBA pixel, so texel 0 shows at index
    // 3 and texel 3 at index 15.
    EXPECT_EQ(pixels[3], 10);
    EXPECT_EQ(pixels[15], 40);
}

TEST_F(Texture3DTest, ASparseTextureRoundTripsItsRecordAndNeverUploads)
{
    StoredSparseTexture stored;
    const std::vector<uint8_t> bytes = WriteRootToBytes(stored);
    SparseTexture& read = Make<SparseTexture>();
    ASSERT_EQ(ReadRootFromBytes<ReadTransfer>(read, bytes), bytes.size());
    EXPECT_STREQ(read.GetName(), "tiles");
    EXPECT_EQ(read.GetDataWidth(), 512);
    EXPECT_EQ(read.GetDataHeight(), 256);
    EXPECT_EQ(read.CountMipmaps(), 3);
    EXPECT_EQ(read.GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(read.GetStoredColorSpace(), 1);
    EXPECT_EQ(read.GetSettings(), stored.settings);
    // Writing the texture back must give the very same bytes, so a field that is dropped or
    // altered on reading is caught even if no line above names it.
    EXPECT_EQ(WriteRootToBytes(read), bytes);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Neither waking nor an explicit upload may give the sparse texture a GL texture.
    read.UploadToGfxDevice();
    EXPECT_FALSE(read.IsCreated());
    EXPECT_EQ(GLTexture(read.GetTextureID()), 0u);
}

} // namespace
