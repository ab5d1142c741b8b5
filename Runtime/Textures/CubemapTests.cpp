// Cubemaps: the face rules, the uploads as the device is asked for them, the mipmap rebuild, the
// streamed upload sizes and the stored source list; then six faces sampled on the software driver.
#include "Runtime/Textures/Cubemap.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace {

// Each test runs against a recording device, so an upload is checked as the request it made
// (flags, size, data pointer) rather than by its pixels. The constructor swaps in the device and a
// changed limit, and the destructor undoes both.
class CubemapTest : public testing::Test
{
protected:
    CubemapTest() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
        // Drops messages logged during setup, because several tests expect an empty log or an
        // exact count.
        m_Log.Clear();
    }
    ~CubemapTest() override
    {
        // The objects go first, while the device their textures were uploaded to still exists. The
        // caps are restored last, so the limit of 4096 does not leak into later tests.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // Creates and resets an object that the caller does not delete; DestroyAllLiveObjects in the
    // destructor does.
    template <class T>
    T& Make()
    {
        T* texture = CreateObject<T>(kMemBaseObject);
        texture->Reset();
        return *texture;
    }
    Cubemap& MakeCube(int32_t side, int32_t format, uint32_t flags)
    {
        Cubemap& cube = Make<Cubemap>();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method returns a
        // reference. A refused shape is therefore recorded as a failure and the test goes on.
        EXPECT_TRUE(cube.InitTexture(side, side, format, flags));
        return cube;
    }

    GraphicsCaps m_SavedCaps;
    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    LogCapture m_Log;
};

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwoAndThereAreAlwaysSix)
{
    struct Case
    {
        int32_t width, height;
        const char* message;
    };
    // 256 x 128 passes the power-of-two check and fails on squareness. 64 x 48 breaks both rules
    // but expects the size message alone, which pins the order of the two checks.
    for (const Case& c : {Case{256, 128, "Cubemap faces must be square"},
                          Case{100, 100, "Texture has non-power of two size"},
                          Case{64, 48, "Texture has non-power of two size"}})
    {
        Cubemap& cube = Make<Cubemap>();
        EXPECT_FALSE(cube.InitTexture(c.width, c.height, kTexFormatRGBA32, 0));
        EXPECT_EQ(m_Log.CountMessage(c.message), 1u) << c.width << " x " << c.height;
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
        EXPECT_EQ(cube.GetTextureData(), nullptr);
        m_Log.Clear();
    }
    Cubemap& cube = Make<Cubemap>();
    // One image is asked for and six are made. The image size is that of a single face: 64 * 64 *
    // 4 = 16384 bytes without mipmaps.
    ASSERT_TRUE(cube.InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(cube.GetImageCount(), 6);
    EXPECT_EQ(cube.GetTextureData()->GetImageSize(), 64 * 64 * 4);
    EXPECT_EQ(cube.GetDimension(), 4);
    EXPECT_EQ(cube.GetSourceTextures(), std::vector<PPtr<Texture2D>>(6));
}

TEST_F(CubemapTest, UploadsCreateFirstThenReplaceUnlessForcedAndAlwaysClamp)
{
    Cubemap& cube = MakeCube(16, kTexFormatRGBA32, 0);
    // Starts from a mode other than 1, so the 1 read back below must come from the upload.
    cube.SetWrapMode(0);
    Device().ClearTextureUploads();
    // The first upload creates the texture (flags 3), the second replaces its contents (1), and
    // UploadToGfxDevice forces a new creation (3). Six faces of 16 x 16 RGBA32 make 6144 bytes.
    cube.UploadTexture(false);
    cube.UploadTexture(false);
    cube.UploadToGfxDevice();
    const std::vector<RecordedTextureUpload>& uploads = Device().GetTextureUploads();
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].uploadFlags, 3u);
    EXPECT_EQ(uploads[1].uploadFlags, 1u);
    EXPECT_EQ(uploads[2].uploadFlags, 3u);
    EXPECT_EQ(uploads[0].size, 6u * 16 * 16 * 4);
    EXPECT_EQ(uploads[0].width, 16);
    // Compares addresses: the device is handed the texture's own buffer, not a copy.
    EXPECT_EQ(uploads[0].data, cube.GetTextureData()->GetData().data());
    EXPECT_EQ(cube.GetWrapMode(), 1);
    EXPECT_EQ(Device().GetTextureParams().back().wrapMode, 1);
    EXPECT_EQ(Device().GetTextureParams().back().dimension, 4);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(CubemapTest, AStoredClampOfZeroBecomesOneOnLoad)
{
    Cubemap& stored = MakeCube(8, kTexFormatRGB24, 0);
    stored.SetWrapMode(0);
    const std::vector<uint8_t> bytes = WriteRootToBytes(stored);
    Cubemap& loaded = Make<Cubemap>();
    ASSERT_EQ(ReadRootFromBytes<ReadTransfer>(loaded, bytes), bytes.size());
    // Reading leaves the stored 0 alone; the change to 1 comes with the upload that AwakeFromLoad
    // makes. Checking here and again after the load tells the two apart.
    EXPECT_EQ(loaded.GetWrapMode(), 0);
    Device().ClearTextureUploads();
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(Device().GetTextureUploads().size(), 1u);
    EXPECT_EQ(Device().GetTextureUploads()[0].uploadFlags, 3u);
    EXPECT_EQ(loaded.GetWrapMode(), 1);
    EXPECT_EQ(loaded.GetImageCount(), 6);
}

TEST_F(CubemapTest, AnUnreadableCubemapDropsItsPixelsAfterTheUploadAndAReadableOneKeepsThem)
{
    for (const bool readable : {false, true})
    {
        Cubemap& cube = MakeCube(8, kTexFormatRGBA32, 0);
        cube.SetIsReadable(readable);
        cube.UploadTexture(false);
        EXPECT_EQ(cube.GetTextureData() != nullptr, readable);
    }
    // Without data the device still gets the call, with nothing in it, and the fault is reported.
    Cubemap& empty = Make<Cubemap>();
    Device().ClearTextureUploads();
    empty.UploadTexture(false);
    ASSERT_EQ(Device().GetTextureUploads().size(), 1u);
    EXPECT_EQ(Device().GetTextureUploads()[0].data, nullptr);
    EXPECT_EQ(Device().GetTextureUploads()[0].size, 0u);
    EXPECT_EQ(m_Log.CountMessage("GetGLWidth() != GetGLHeight() || GetImageCount() != 6"), 1u);
}

TEST_F(CubemapTest, MipmapsAreRebuiltPerFaceButNotForCompressedFormats)
{
    // The refusal is checked on a cube that has mipmaps, so the format is the reason for it.
    Cubemap& compressed = MakeCube(16, kTexFormatDXT5, Texture2D::kMipmapMask);
    compressed.RebuildMipMap();
    EXPECT_EQ(m_Log.CountMessage("Rebuilding mipmaps of compressed textures is not supported"), 1u);
    m_Log.Clear();
    Cubemap& plain = MakeCube(16, kTexFormatRGBA32, 0);
    plain.RebuildMipMap();
    EXPECT_TRUE(m_Log.GetMessages().empty());

    // A 2 x 2 Alpha8 face takes 4 bytes for its top level and 1 for the next, so byte 4 of each
    // face is its averaged texel. Face 2 holds 8, 16, 24 and 32, which average to 20 = 2 * 4 + 12.
    Cubemap& cube = MakeCube(2, kTexFormatAlpha8, Texture2D::kMipmapMask);
    for (int32_t face = 0; face < 6; ++face)
    {
        ImageReference top;
        ASSERT_TRUE(cube.GetWriteImageReference(top, face, 0));
        const uint8_t texels[4] = {uint8_t(face * 4), uint8_t(face * 4 + 8), uint8_t(face * 4 + 16),
                                   uint8_t(face * 4 + 24)};
        std::memcpy(top.data, texels, 4);
    }
    cube.RebuildMipMap();
    const SharedTextureData& data = *cube.GetTextureData();
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(data.GetData()[size_t(face) * size_t(data.GetImageSize()) + 4], face * 4 + 12) << face;
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(CubemapTest, ARebuildWritesOnlyTheStoredLevelsOfEachFace)
{
    // A full chain for 64 x 64 has seven levels, so both counts stop short of it. Two levels take
    // 16384 + 4096 = 20480 bytes per face; a rebuild that went on to a third would write into the
    // next face.
    for (const int32_t levels : {6, 2})
    {
        Cubemap& cube = Make<Cubemap>();
        ASSERT_TRUE(cube.InitTexture(64, 64, kTexFormatRGBA32, 0, 6, levels));
        const SharedTextureData& data = *cube.GetTextureData();
        ASSERT_EQ(uint32_t(data.GetImageSize()), CalculateImageMipMapSize(64, 64, kTexFormatRGBA32, levels));
        for (int32_t face = 0; face < 6; ++face)
        {
            ImageReference top;
            ASSERT_TRUE(cube.GetWriteImageReference(top, face, 0));
            // The faces get different values, 10 to 110, so bytes spilled from one face show up in
            // its neighbour. Averaging equal bytes returns the same byte, so a whole face, smaller
            // levels included, must hold a single value.
            std::memset(top.data, 10 + 20 * face, 64 * 64 * 4);
        }
        cube.RebuildMipMap();
        for (int32_t face = 0; face < 6; ++face)
        {
            const uint8_t* image = data.GetData().data() + size_t(face) * size_t(data.GetImageSize());
            const std::vector<uint8_t> expected(size_t(data.GetImageSize()), uint8_t(10 + 20 * face));
            EXPECT_EQ(std::vector<uint8_t>(image, image + data.GetImageSize()), expected)
                << levels << " levels, face " << face;
        }
    }
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(CubemapTest, StreamedUploadSizesTakeTheSixFacesAsOneClampedImage)
{
    Cubemap& cube = MakeCube(32, kTexFormatRGBA32, 0);
    AsyncUploadCommand command;
    // The command starts with values the call has to replace: six images, wrap mode 3 and both
    // flags set. The low bits hold a mip count of 7, which has to come through unchanged.
    command.imageCount = 6;
    command.flags = 0x3u << kAsyncUploadWrapModeShift | kAsyncUploadConvertIntoImages |
                    kAsyncUploadSharesSecondTexture | 0x7u;
    cube.FillAsyncUploadSizes(command);
    // The size covers the six faces, 6 * 4096 = 24576 bytes, so the image count drops to 1;
    // keeping 6 would count the faces twice.
    EXPECT_EQ(command.imageSize, 6u * 32 * 32 * 4);
    EXPECT_EQ(command.imageCount, 1u);
    EXPECT_EQ(command.width, 32);
    EXPECT_EQ(command.height, 32);
    EXPECT_EQ(command.WrapMode(), 1);
    EXPECT_FALSE(command.ConvertsIntoImages());
    EXPECT_FALSE(command.SharesSecondTexture());
    EXPECT_EQ(command.MipCount(), 7);
    EXPECT_EQ(cube.GetWrapMode(), 1);
}

TEST_F(CubemapTest, TheStoredSourceListTakesTheStoredCount)
{
    // A cubemap's stored form is a Texture2D's followed by the list: its tail is the count and
    // six null references.
    const std::vector<uint8_t> cubeBytes = WriteRootToBytes(Make<Cubemap>());
    const std::vector<uint8_t> textureBytes = WriteRootToBytes(Make<Texture2D>());
    // Guards the unsigned subtraction below, which would wrap if the cube's bytes were not longer
    // than the texture's plus the count.
    ASSERT_GT(cubeBytes.size(), textureBytes.size() + 4);
    // What follows the texture's fields is a 4-byte count and six references of equal size, so the
    // rest divided by six is one reference.
    const size_t referenceBytes = (cubeBytes.size() - textureBytes.size() - 4) / 6;
    std::vector<uint8_t> bytes(cubeBytes.begin(), cubeBytes.begin() + std::ptrdiff_t(textureBytes.size()));
    const int32_t count = 3;
    const auto* countBytes = reinterpret_cast<const uint8_t*>(&count);
    bytes.insert(bytes.end(), countBytes, countBytes + 4);
    bytes.insert(bytes.end(), cubeBytes.end() - std::ptrdiff_t(3 * referenceBytes), cubeBytes.end());
    Cubemap& read = Make<Cubemap>();
    // Consuming exactly the shortened stream shows that the reader followed the stored count;
    // expecting six references would run past the end.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, bytes), bytes.size());
    EXPECT_EQ(read.GetSourceTextures().size(), 3u);
}

TEST_F(CubemapTest, StoredDataOtherThanSixSquareFacesKeepsNoPixels)
{
    struct Case
    {
        int32_t width, height, imageCount;
    };
    for (const Case& c : {Case{8, 8, 1}, Case{8, 4, 6}, Case{8, 8, 7}})
    {
        // Written by a Texture2D because Cubemap::InitTexture refuses the second shape and always
        // makes six images.
        Texture2D& stored = Make<Texture2D>();
        ASSERT_TRUE(stored.InitTexture(c.width, c.height, kTexFormatRGBA32, 0, c.imageCount));
        // A cubemap's stored form: the texture's, then an empty source list.
        std::vector<uint8_t> bytes = WriteRootToBytes(stored);
        bytes.insert(bytes.end(), 4, 0);
        Cubemap& read = Make<Cubemap>();
        EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, bytes), bytes.size());
        EXPECT_EQ(read.GetTextureData(), nullptr) << c.width << " x " << c.height << " x " << c.imageCount;
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
        m_Log.Clear();
        // Nothing reads past the faces afterwards.
        read.RebuildMipMap();
        read.UploadTexture(false);
        EXPECT_EQ(Device().GetTextureUploads().back().data, nullptr);
        m_Log.Clear();
    }
    // The counterpart: a stored cube of six square faces keeps its pixels and logs nothing.
    Cubemap& cube = MakeCube(8, kTexFormatRGBA32, 0);
    Cubemap& read = Make<Cubemap>();
    const std::vector<uint8_t> bytes = WriteRootToBytes(cube);
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, bytes), bytes.size());
    ASSERT_NE(read.GetTextureData(), nullptr);
    EXPECT_EQ(read.GetImageCount(), 6);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// The OpenGL ES device on the software driver.
using CubemapOnTheDevice = TextureDeviceTest;

TEST_F(CubemapOnTheDevice, SixSolidFacesAreSampledAlongTheSixAxesInOrder)
{
    Cubemap* cube = CreateObject<Cubemap>(kMemBaseObject);
    cube->Reset();
    ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, 0));
    cube->SetFilterMode(0);
    const std::array<std::array<uint8_t, 4>, 6> colours = {{{255, 0, 0, 255},
                                                            {0, 255, 0, 255},
                                                            {0, 0, 255, 255},
                                                            {255, 255, 0, 255},
                                                            {0, 255, 255, 255},
                                                            {255, 0, 255, 255}}};
    for (int32_t face = 0; face < 6; ++face)
    {
        ImageReference top;
        ASSERT_TRUE(cube->GetWriteImageReference(top, face, 0));
        for (int32_t i = 0; i < 64 * 64; ++i)
            std::memcpy(top.data + size_t(i) * 4, colours[size_t(face)].data(), 4);
    }
    cube->UploadTexture(false);
    const GLuint name = GLTexture(cube->GetTextureID());
    ASSERT_NE(name, 0u);
    // Draws a strip of six pixels. gl_FragCoord.x is 0.5, 1.5 and so on up to 5.5, so the cast
    // picks axis 0 to 5. The axes follow OpenGL's face order (+X, -X, +Y, -Y, +Z, -Z), so pixel n
    // must have the colour of stored face n.
    const std::vector<uint8_t> pixels =
        texturetest::DrawTextureWithShader(GL_TEXTURE_CUBE_MAP, name,
                                           "#version 300 es\n"
                                           "precision highp float;\n"
                                           "uniform highp samplerCube image;\n"
                                           "out vec4 colour;\n"
                                           "const vec3 axes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0),\n"
                                           "  vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1));\n"
                                           "void main() {\n"
                                           "  colour = texture(image, axes[int(gl_FragCoord.x)]);\n"
                                           "}\n",
                                           6, 1);
    for (size_t face = 0; face < 6; ++face)
        EXPECT_EQ((std::array<uint8_t, 4>{pixels[face * 4], pixels[face * 4 + 1], pixels[face * 4 + 2],
                                          pixels[face * 4 + 3]}),
                  colours[face])
            << "face " << face;
}

} // namespace
