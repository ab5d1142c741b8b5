// Texture2D's uploads to the device, seen through the recording device.
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2DTestSupport.h"
#include "Runtime/Textures/TextureIdMap.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace {

// Creating and updating differ in bit 2, and the readable bit is added on top: a readable texture
// is created with 3 | 16 = 19 and updated with 1 | 16 = 17.
constexpr uint32_t kCreateFlags = 3;
constexpr uint32_t kUpdateFlags = 1;
constexpr uint32_t kReadableFlag = 16;

// Each test runs against a recording device, which keeps the arguments of uploads and the counts
// of calls instead of drawing. The tests make a texture, clear the recorded uploads where earlier
// ones would disturb the count, upload, and then read the records back. Caps and the master limit
// are global, so the fixture puts them back afterwards.
class Texture2DUpload : public ::testing::Test
{
protected:
    // The caps are copied before the body changes them. The device is installed here so that it
    // exists before a test makes its first texture.
    Texture2DUpload() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    // Order matters: live textures go first, while the device holding their copies still exists,
    // then the device, and last the global settings that the next test would otherwise inherit.
    ~Texture2DUpload() override
    {
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
        Texture::SetMasterTextureLimit(0, false);
    }
    // The cast holds because the constructor installed this type; a test that swaps in another
    // device must not use it.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // This is the device's live list, so a reference to one of its entries must not be used after
    // a clear or a further upload.
    const std::vector<RecordedTextureUpload>& Uploads() { return Device().GetTextureUploads(); }
    // The GPU size is decided when the pixels are made, so the support level comes first.
    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format, int32_t npotSupport, uint32_t flags = 0)
    {
        GetGraphicsCaps().npotSupport = npotSupport;
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        texture->SetName("uploaded");
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags));
        return *texture;
    }
    // Gives null when no parameters were recorded for the texture, so tests check the pointer
    // before reading from it where that is in question.
    const RecordedTextureParams* LastParams(TextureID texture)
    {
        return texturetest::LastTextureParams(Device(), texture);
    }

    // Declared first, so the object environment is up before the caps are saved and outlives the
    // destructor's body, which still destroys objects.
    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    GraphicsCaps m_SavedCaps;
};

} // namespace

TEST_F(Texture2DUpload, TheOwnBlockUploadsWhenTheDeviceSamplesTheDataSize)
{
    for (const int32_t npot : {1, 2})
    {
        Texture2D& texture = MakeTexture(100, 60, kTexFormatRGBA32, npot);
        // Empties the upload list between passes; the call counts are not reset by it.
        Device().ClearTextureUploads();
        texture.UploadTexture(false);
        ASSERT_EQ(Uploads().size(), 1u) << npot;
        const RecordedTextureUpload& upload = Uploads()[0];
        EXPECT_EQ(upload.texture, texture.GetTextureID());
        // Comparing addresses rather than contents proves that the texture's own block went to the
        // device.
        EXPECT_EQ(upload.data, texture.GetTextureData()->GetData().data()) << "no copy";
        EXPECT_EQ(upload.size, size_t(100 * 60 * 4));
        EXPECT_EQ(upload.width, 100);
        EXPECT_EQ(upload.height, 60);
        EXPECT_EQ(upload.mipCount, 1);
        EXPECT_EQ(upload.uploadFlags, kCreateFlags | kReadableFlag);
        EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 100.0f);
        EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID());
        EXPECT_EQ(GetTextureIdMapPtr()->QueryTexture(texture.GetTextureID()), &texture);
        const RecordedTextureParams* params = LastParams(texture.GetTextureID());
        ASSERT_NE(params, nullptr);
        EXPECT_FALSE(params->hasMipmaps);
        // A non-power-of-two texture clamps unless the device supports such sizes fully.
        EXPECT_EQ(params->wrapMode, npot == 1 ? 1 : 0) << npot;
        // The count runs on across the loop, one naming call for each texture, so npot also serves
        // as the number of passes so far: 1, then 2.
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetTextureName), size_t(npot));
    }
}

TEST_F(Texture2DUpload, UploadFlagsCreateOnceUpdateAfterAndPassTheCreationFlagThrough)
{
    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32, 2, Texture2D::kMipmapMask);
    texture.UploadTexture(false);
    texture.UploadTexture(false);
    texture.UploadTexture(true);
    // The fourth upload still finds the CPU data, sends it without the readable bit and then drops
    // it, which is why the flags are 1 and the data is null afterwards.
    texture.SetIsReadable(false);
    texture.UploadTexture(false);
    ASSERT_EQ(Uploads().size(), 4u);
    EXPECT_EQ(Uploads()[0].uploadFlags, kCreateFlags | kReadableFlag);
    EXPECT_EQ(Uploads()[1].uploadFlags, kUpdateFlags | kReadableFlag);
    EXPECT_EQ(Uploads()[2].uploadFlags, kCreateFlags | kReadableFlag);
    EXPECT_EQ(Uploads()[3].uploadFlags, kUpdateFlags);
    // A side of 8 gives the levels 8, 4, 2 and 1.
    EXPECT_EQ(Uploads()[0].mipCount, 4);
    EXPECT_TRUE(LastParams(texture.GetTextureID())->hasMipmaps);
    EXPECT_EQ(texture.GetTextureData(), nullptr) << "an unreadable texture gives its CPU copy up";

    Texture2D& passed = MakeTexture(8, 8, kTexFormatRGBA32, 2, Texture2D::kUploadFlagPassThrough);
    Device().ClearTextureUploads();
    passed.UploadTexture(false);
    ASSERT_EQ(Uploads().size(), 1u);
    // The texture's creation flag arrives as bit 4, so the whole value is 3 | 4 | 16 = 23.
    EXPECT_EQ(Uploads()[0].uploadFlags, kCreateFlags | 4 | kReadableFlag);
}

TEST_F(Texture2DUpload, DevicesWithoutNonPowerOfTwoSupportGetAScaledAndAPaddedCopy)
{
    struct Case
    {
        // The main copy is rescaled, which needs plain pixels, so ETC data arrives there as
        // RGBA32. The padded copy keeps the texture's own format in both cases.
        int32_t format, mainFormat;
    };
    for (const Case c : {Case{kTexFormatRGBA32, kTexFormatRGBA32}, Case{kTexFormatETC_RGB4, kTexFormatRGBA32}})
    {
        Texture2D& texture = MakeTexture(100, 60, c.format, 0, Texture2D::kUploadFlagPassThrough);
        Device().ClearTextureUploads();
        texture.UploadTexture(false);
        // 100 by 60 rounds up to 128 by 64. The main copy is uploaded first and the padded one
        // second, and the indexes below depend on that order.
        ASSERT_EQ(Uploads().size(), 2u) << c.format;
        const RecordedTextureUpload& main = Uploads()[0];
        const RecordedTextureUpload& padded = Uploads()[1];
        EXPECT_EQ(main.texture, texture.GetTextureID());
        EXPECT_EQ(main.width, 128);
        EXPECT_EQ(main.height, 64);
        EXPECT_EQ(main.format, c.mainFormat);
        EXPECT_EQ(main.uploadFlags, kCreateFlags | 4 | kReadableFlag);
        EXPECT_NE(padded.texture, texture.GetTextureID());
        EXPECT_EQ(padded.width, 128);
        EXPECT_EQ(padded.height, 64);
        EXPECT_EQ(padded.format, c.format);
        EXPECT_EQ(padded.uploadFlags, kCreateFlags | 4) << "never the readable flag";
        EXPECT_EQ(texture.GetUnscaledTextureID(), padded.texture);
        // Both IDs must lead back to the one texture object.
        EXPECT_EQ(GetTextureIdMapPtr()->QueryTexture(padded.texture), &texture);
        ASSERT_NE(LastParams(padded.texture), nullptr);
        // The scaled copy spans the full coordinate range, so a texel step is still one hundredth
        // of it, not 1/128.
        EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 100.0f);

        // A later upload updates both copies.
        Device().ClearTextureUploads();
        texture.UploadTexture(false);
        ASSERT_EQ(Uploads().size(), 2u);
        // The creation flag goes along with updates too: 1 | 4 = 5.
        EXPECT_EQ(Uploads()[1].uploadFlags, kUpdateFlags | 4);
    }
}

TEST_F(Texture2DUpload, UsageModeSixUploadsThePaddedCopyAlone)
{
    Texture2D& texture = MakeTexture(100, 60, kTexFormatRGBA32, 0);
    // The mode is set before the first upload, which then puts the padded pixels under the main ID
    // and makes no second texture.
    texture.SetUsageMode(Texture::kUsageModeAlwaysPadded);
    Device().ClearTextureUploads();
    texture.UploadTexture(false);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].texture, texture.GetTextureID());
    EXPECT_EQ(Uploads()[0].width, 128);
    EXPECT_EQ(Uploads()[0].height, 64);
    EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID());
    // Here the pixels sit unscaled in the larger image, so a step is measured on the padded size,
    // unlike with the scaled copy.
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 1.0f / 64.0f);
}

TEST_F(Texture2DUpload, TheMasterLimitAndTheMaximumSizeMoveThePixelPointer)
{
    struct Case
    {
        // The level is the number of levels skipped, and the width is the side shifted down by it.
        int32_t side, limit, maxSize, level, width;
    };
    // The limit stops at a side of 8, so 16 loses one level instead of two. The device's maximum
    // can demand more than the limit: in the last row the limit asks for one level, but 256 needs
    // three to reach 32.
    const Case cases[] = {
        {256, 2, 4096, 2, 64}, {16, 2, 4096, 1, 8}, {8, 2, 4096, 0, 8}, {256, 0, 64, 2, 64}, {256, 1, 32, 3, 32},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().maxTextureSize = c.maxSize;
        const int32_t chain = CalculateMipMapCount(c.side, c.side, 1);
        std::vector<uint8_t> pixels(CalculateImageMipMapSize64(c.side, c.side, kTexFormatRGBA32, chain));
        Device().ClearTextureUploads();
        // Called directly with a made-up ID and a plain buffer, so the pointer arithmetic is
        // tested without a texture object.
        EXPECT_TRUE(UploadTexture2DLevels(5, pixels.data(), pixels.size(), c.side, c.side, chain, kTexFormatRGBA32,
                                          3, 0, 0, c.limit, Device()));
        ASSERT_EQ(Uploads().size(), 1u);
        const RecordedTextureUpload& upload = Uploads()[0];
        size_t skipped = 0;
        // For 256 with two levels skipped this is 262144 + 65536 = 327680 bytes, and 7 of the 9
        // levels remain.
        for (int32_t level = 0; level < c.level; ++level)
            skipped += CalculateImageSize(c.side >> level, c.side >> level, kTexFormatRGBA32);
        EXPECT_EQ(upload.data, pixels.data() + skipped) << c.side << " limit " << c.limit;
        EXPECT_EQ(upload.size, pixels.size() - skipped);
        EXPECT_EQ(upload.width, c.width);
        EXPECT_EQ(upload.height, c.width);
        EXPECT_EQ(upload.mipCount, chain - c.level);
        EXPECT_EQ(upload.uploadFlags, 3u);
    }
}

TEST_F(Texture2DUpload, ATextureNoLevelOfWhichFitsBecomesThePlaceholderPixel)
{
    GetGraphicsCaps().maxTextureSize = 64;
    Texture2D& texture = MakeTexture(128, 128, kTexFormatRGBA32, 2);
    texture.UploadTexture(false);
    ASSERT_EQ(Uploads().size(), 1u);
    const RecordedTextureUpload& upload = Uploads()[0];
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.height, 1);
    EXPECT_EQ(upload.mipCount, 1);
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    // Has to hold before four bytes are read through the pointer below.
    ASSERT_EQ(upload.size, 4u);
    // In ARGB order alpha comes first, so these bytes are red 128, green 128, blue 255 and full
    // alpha.
    EXPECT_EQ(std::vector<uint8_t>(upload.data, upload.data + 4), (std::vector<uint8_t>{255, 128, 128, 255}));

    // Bytes that end before a level to skip upload nothing.
    std::vector<uint8_t> shortPixels(100);
    Device().ClearTextureUploads();
    // The maximum of 64 still applies, so level 0 would be skipped; it takes 128 * 128 * 4 = 65536
    // bytes, far more than the 100 given. The call reports failure instead of stepping past the
    // end.
    EXPECT_FALSE(UploadTexture2DLevels(5, shortPixels.data(), shortPixels.size(), 128, 128, 8, kTexFormatRGBA32, 3, 0,
                                       0, 0, Device()));
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(Texture2DUpload, WithoutDataNothingUploadsAndAGPUOnlyTextureStaysAsItIs)
{
    // The texture has a size and format but no pixel block, so the upload logs one message and
    // leaves the device alone.
    Texture2D& empty = MakeTexture(8, 8, kTexFormatRGBA32, 2, Texture2D::kNoPixelData);
    {
        LogCapture capture;
        empty.UploadTexture(false);
        EXPECT_EQ(capture.CountMessage("No texture data available to upload"), 1u);
    }
    EXPECT_TRUE(Uploads().empty());

    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32, 2);
    // The second argument gives the CPU copy up after the upload, which leaves the device's copy
    // as the sole one.
    texture.Apply(true, true);
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsGPUOnly());
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].uploadFlags, kCreateFlags) << "not readable any more";

    // Neither call may touch a GPU-only texture, since its pixels could not be restored from the
    // CPU. Passing true to the unload deletes it regardless.
    texture.UploadToGfxDevice();
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteTexture), 0u);
    texture.UnloadFromGfxDevice(true);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteTexture), 1u);
}

TEST_F(Texture2DUpload, UploadingToTheDeviceAgainRecreatesTheCopiesFromTheCPUData)
{
    Texture2D& texture = MakeTexture(100, 60, kTexFormatRGBA32, 0);
    texture.UploadTexture(false);
    // The CPU data is still there, so both device copies can go, and the unscaled ID falls back to
    // the main one.
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteTexture), 2u) << "both copies";
    EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID());
    Device().ClearTextureUploads();
    texture.UploadToGfxDevice();
    ASSERT_EQ(Uploads().size(), 2u);
    // The storage was deleted, so both uploads must create it anew; plain update flags would have
    // nothing to write into.
    EXPECT_EQ(Uploads()[0].uploadFlags, kCreateFlags | kReadableFlag);
    EXPECT_EQ(Uploads()[1].uploadFlags, kCreateFlags);

    // A texture made at run time has no file to come back from.
    texture.SetIsReadable(false);
    // This upload drops the CPU data, which sets up the last check: uploading again with nothing
    // to read from must leave the record empty.
    texture.UploadTexture(false);
    ASSERT_EQ(texture.GetTextureData(), nullptr);
    Device().ClearTextureUploads();
    texture.UploadToGfxDevice();
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(Texture2DUpload, TheDeviceGetsTheUsageModeAndTheColourSpaceOnlyInALinearProject)
{
    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32, 2);
    // The usage mode reaches the device unchanged, while the stored colour space of 1 is reported
    // as 0 here.
    texture.SetUsageMode(2);
    texture.SetStoredColorSpace(1);
    Device().ClearTextureUploads();
    texture.UploadTexture(false);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].usageMode, 2);
    EXPECT_EQ(Uploads()[0].colorSpace, 0) << "no player settings: not a linear project";
}
