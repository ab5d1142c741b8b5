/*
 * Exercises the shared video texture behaviour through WebCamTexture, since the base class is
 * abstract. The fixture supplies a device, one fake camera and webcam textures that are already
 * awake and so already in the live list. Buffer contents are checked in main memory, as drawn by
 * the device and as extracted; failures are checked through the recorded log together with the
 * buffer pointer.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Video/VideoTextureTestSupport.h"

namespace
{
// The webcam texture before it captures keeps its frames in the image buffer, as every video
// texture does.
using BaseVideoTextureTest = VideoTextureTest;
} // namespace

TEST_F(BaseVideoTextureTest, ANewTextureIsSixteenSquareAndStopped)
{
    WebCamTexture& texture = MakeWebCam();
    EXPECT_EQ(texture.GetDataWidth(), 16);
    EXPECT_EQ(texture.GetDataHeight(), 16);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 16);
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 16 * 16 * 4);
}

TEST_F(BaseVideoTextureTest, VideoMemoryIsOpaqueValueTwoFiftyFiveUploadedToTheDevice)
{
    WebCamTexture& texture = MakeWebCam();
    texture.InitVideoMemory(4, 2);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 0.25f);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 0.5f);
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    const uint32_t* pixels = texture.GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    // Eight pixels are the 4 x 2 image; the spare row lies before this pointer and is not seen
    // here.
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8), std::vector<uint32_t>(8, 255u));

    // 255 in the buffer's blue, green, red, alpha order.
    const std::vector<uint8_t> texels = texturetest::DrawTextureTexels(GLTexture(texture.GetTextureID()), 4, 2);
    // Four bytes make one texel, so the 32 bytes give eight checks, and the message prints the
    // texel's index.
    for (size_t pixel = 0; pixel < texels.size(); pixel += 4)
        ASSERT_EQ(std::vector<uint8_t>(texels.begin() + long(pixel), texels.begin() + long(pixel) + 4),
                  (std::vector<uint8_t>{0, 0, 255, 0}))
            << pixel / 4;

    std::vector<uint8_t> extracted(4 * 2 * 4);
    // The row length is 16 bytes, 4 pixels of 4 bytes. The blit reorders the channels, so the
    // result matches the drawn texels.
    ASSERT_TRUE(texture.ExtractImage(ImageReference(kTexFormatRGBA32, 4, 2, 16, extracted.data()), 0));
    EXPECT_EQ(std::vector<uint8_t>(extracted.begin(), extracted.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 0}));

    texture.ReleaseVideoMemory();
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    EXPECT_FALSE(texture.ExtractImage(ImageReference(kTexFormatRGBA32, 4, 2, 16, extracted.data()), 0));
}

TEST_F(BaseVideoTextureTest, SizesThatOverflowGetNoBuffer)
{
    struct Case
    {
        int32_t width, height;
        const char* error;
    };
    const int32_t largest = std::numeric_limits<int32_t>::max();
    // In order: height + 1 would overflow; 65536 x 65537 is far too large; -4 gives a small
    // negative product that only the sign check catches; 46341 x 46340 fits by itself and fails
    // only because of the spare row.
    for (const Case c : {Case{1, largest, "integer overflow in addition"},
                         Case{65536, 65536, "integer overflow in multiplication"},
                         Case{-4, 4, "integer overflow in multiplication"},
                         Case{46341, 46340, "integer overflow in multiplication"}})
    {
        WebCamTexture& texture = MakeWebCam();
        // Cleared for each case, so the count of one belongs to this InitVideoMemory call alone.
        m_Log.Clear();
        texture.InitVideoMemory(c.width, c.height);
        EXPECT_EQ(m_Log.CountMessage(c.error), 1u) << c.width << " x " << c.height;
        EXPECT_EQ(texture.GetImageBuffer(), nullptr) << c.width << " x " << c.height;
        Object::DestroySingle(&texture);
    }
}

TEST_F(BaseVideoTextureTest, ANonPowerOfTwoSizeWarnsOnADeviceWithoutSupportAndGoesOn)
{
    const std::string warning = "Warning! Video texture requires non-power-of-two-textures support in hardware.";
    struct Case
    {
        int32_t npotSupport, width, height;
        size_t warnings;
    };
    // Without support, 100 x 50 warns and 64 x 32, both powers of two, does not; with support, 100
    // x 50 is silent as well.
    for (const Case c : {Case{0, 100, 50, 1}, Case{0, 64, 32, 0}, Case{1, 100, 50, 0}})
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        WebCamTexture& texture = MakeWebCam();
        m_Log.Clear();
        texture.InitVideoMemory(c.width, c.height);
        EXPECT_EQ(m_Log.CountMessage(warning), c.warnings) << c.npotSupport << " " << c.width;
        // The warning does not end the call: the buffer is still allocated at the requested size.
        EXPECT_NE(texture.GetImageBuffer(), nullptr);
        EXPECT_EQ(texture.GetDataWidth(), c.width);
        Object::DestroySingle(&texture);
    }
}

TEST_F(BaseVideoTextureTest, TheLiveListKeepsJoiningOrderAndDrivesEveryTexture)
{
    WebCamTexture& first = MakeWebCam();
    WebCamTexture& second = MakeWebCam();
    // MakeWebCam has already awakened this texture, so the second call must leave the list at two
    // entries.
    first.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(BaseVideoTexture::GetLiveVideoTextures(), (std::vector<BaseVideoTexture*>{&first, &second}));

    first.Play();
    second.Play();
    // Delivered after Play and before the update, so the playing texture has a new image to fetch.
    FakeShellCamera::Get().DeliverFrame(0, 8, 8, {});
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(first.DidUpdateThisFrame());
    BaseVideoTexture::PauseVideoTextures();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_TRUE(first.IsCreated()) << "a pause keeps the capture";
    // Neither texture is playing, so Update is skipped, yet the flag set by the earlier pass must
    // still drop.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(first.DidUpdateThisFrame()) << "the flag clears every frame";

    // Only the second plays again, so the stop meets one playing and one paused texture and has to
    // close the captures of both.
    second.Play();
    BaseVideoTexture::StopVideoTextures();
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_FALSE(first.IsCreated());
    EXPECT_FALSE(second.IsCreated());
    EXPECT_EQ(FakeShellCamera::Get().openCaptures, 0);

    // Destruction takes the texture out of the list, and the remaining one keeps its place.
    Object::DestroySingle(&first);
    EXPECT_EQ(BaseVideoTexture::GetLiveVideoTextures(), (std::vector<BaseVideoTexture*>{&second}));
}
