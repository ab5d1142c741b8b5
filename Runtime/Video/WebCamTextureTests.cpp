/*
 * Runs WebCamTexture against a fake shell camera and a GLES context. Tests choose the cameras,
 * call Play, deliver frames by hand and let BaseVideoTexture::UpdateVideoTextures pick them up,
 * then check the texture, the log and the fake's records of opens, starts and pauses. A delivered
 * frame is registered at once, but its size and update flag need the update call, so the order of
 * those two steps matters throughout.
 */
#include "Runtime/Video/WebCamTexture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Video/VideoTextureTestSupport.h"

namespace
{
using WebCamTextureTest = VideoTextureTest;

// Has to equal the text logged by FindWebCamDevice; the literals are split at other places but
// join to the same string.
constexpr const char* kNoWebcamError =
    "No available webcams are found. Either there is no webcam connected, or they are all in use by other "
    "applications (like Skype).";

// A camera frame of one colour, as the capture's texture cache makes it.
GLuint MakeFrameTexture(uint32_t colour, int32_t side)
{
    // Each pixel is the same word, so a drawn copy can be checked without regard to its
    // orientation.
    const std::vector<uint32_t> pixels(size_t(side) * size_t(side), colour);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}
} // namespace

TEST_F(WebCamTextureTest, RepeatedDeviceNamesAreMadeUnique)
{
    SetCameras({"Camera", "Camera", "Camera", "Front"});
    std::vector<std::string> names;
    for (const WebCamDevice& device : ListWebCamDevices())
        names.push_back(device.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Camera", "Camera 1", "Camera 1 2", "Front"}));
    // The lookup works on the names made unique, so the suffixed name finds the third camera at
    // index 2.
    EXPECT_EQ(FindWebCamDevice("Camera 1 2"), 2);
    EXPECT_EQ(FindWebCamDevice(""), 0);
}

TEST_F(WebCamTextureTest, AnUnknownNameOrNoCameraIsAnError)
{
    struct Case
    {
        std::vector<std::string> cameras;
        std::string name;
        std::string error;
    };
    // Without cameras the message depends on the name: an empty one reports that there are no
    // webcams, while a given one is reported as not found.
    for (const Case& c : {Case{{"Back Camera"}, "Side Camera", "Cannot find webcam device Side Camera."},
                          Case{{}, "", kNoWebcamError}, Case{{}, "Back Camera", "Cannot find webcam device Back Camera."}})
    {
        SetCameras(c.cameras);
        // Cleared for each case, so that the count of one belongs to this lookup alone.
        m_Log.Clear();
        EXPECT_EQ(FindWebCamDevice(c.name), -1) << c.name;
        EXPECT_EQ(m_Log.CountMessage(c.error), 1u) << c.name;
    }
}

TEST_F(WebCamTextureTest, PlayWithoutACameraPlaysOnWithoutACapture)
{
    SetCameras({});
    WebCamTexture& texture = MakeWebCam();
    texture.Play();
    EXPECT_EQ(m_Log.CountMessage(kNoWebcamError), 1u);
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(texture.IsPlaying());
    // The device search fails before KolviCameraCaptureOpen is reached.
    EXPECT_TRUE(FakeShellCamera::Get().opens.empty());

    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture.DidUpdateThisFrame());
    // Without a capture Update returns early and leaves the width as it was before Play.
    EXPECT_EQ(texture.GetDataWidth(), 16);
}

TEST_F(WebCamTextureTest, ACaptureTheShellCannotMakeLeavesNoCapture)
{
    auto device = std::make_shared<av::CaptureDevice>();
    device->localizedName = "Locked";
    // The camera is still listed, so the search succeeds and the failure comes from the open call.
    device->canMakeInput = false;
    av::SetCaptureDevicesForTests({device});
    WebCamTexture& texture = MakeWebCam();
    texture.Play();
    EXPECT_EQ(FakeShellCamera::Get().opens.size(), 1u);
    EXPECT_FALSE(texture.IsCreated());
    // The failed open runs Stop, which clears the playing flag, but Play sets it again at its end.
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_EQ(FakeShellCamera::Get().starts, 0);
}

TEST_F(WebCamTextureTest, TheRequestReachesTheShellWithTheFrameRateTruncated)
{
    WebCamTexture& texture = MakeWebCam();
    texture.SetRequestedWidth(640);
    texture.SetRequestedHeight(480);
    texture.SetRequestedFPS(29.97f);
    texture.Play();
    ASSERT_EQ(FakeShellCamera::Get().opens.size(), 1u);
    const FakeShellCameraOpen open = FakeShellCamera::Get().opens[0];
    EXPECT_EQ(open.deviceIndex, 0);
    EXPECT_EQ(open.width, 640);
    EXPECT_EQ(open.height, 480);
    // The cast to int drops the fraction; rounding 29.97 would have given 30.
    EXPECT_EQ(open.fps, 29);
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(FakeShellCamera::Get().starts, 1);
}

TEST_F(WebCamTextureTest, PauseKeepsTheCaptureAndStopDropsIt)
{
    WebCamTexture& texture = MakeWebCam();
    texture.Play();
    texture.Pause();
    EXPECT_FALSE(texture.IsPlaying());
    // Pause leaves the record and m_IsCreated alone, and that lets the next Play skip the open.
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(FakeShellCamera::Get().pauses, 1);
    texture.Play();
    EXPECT_EQ(FakeShellCamera::Get().opens.size(), 1u) << "a paused capture starts again, not anew";
    EXPECT_EQ(FakeShellCamera::Get().starts, 2);
    texture.Stop();
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_FALSE(texture.IsCreated());
    // The fake counts captures still open, so zero shows that Stop closed the one opened by Play.
    EXPECT_EQ(FakeShellCamera::Get().openCaptures, 0);
}

TEST_F(WebCamTextureTest, AFrameTakesItsSizeAndAnEmptySideGivesTexelSizeOne)
{
    struct Case
    {
        int width, height;
        float texelX, texelY;
    };
    WebCamTexture& texture = MakeWebCam();
    texture.Play();
    // One empty side sets both texel sizes to 1: the 0 x 480 frame expects 1 for Y as well, not
    // 1/480. The cases share one texture, so each is also a change of size.
    for (const Case c : {Case{640, 480, 1.0f / 640, 1.0f / 480}, Case{0, 480, 1, 1}, Case{352, 288, 1.0f / 352, 1.0f / 288}})
    {
        FakeShellCamera::Get().DeliverFrame(0, c.width, c.height, {});
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_TRUE(texture.DidUpdateThisFrame()) << c.width;
        EXPECT_EQ(texture.GetDataWidth(), c.width);
        EXPECT_EQ(texture.GetDataHeight(), c.height);
        EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), c.texelX) << c.width;
        EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), c.texelY) << c.width;
    }
    // The previous update lowered newFrame and nothing was delivered since.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture.DidUpdateThisFrame()) << "no new frame";
}

TEST_F(WebCamTextureTest, QueriesBeforePlayLogTheirErrorsAndAnswerZero)
{
    WebCamTexture& texture = MakeWebCam();
    // There is no record before Play, so both queries take their fallback and log once each.
    EXPECT_EQ(texture.GetVideoRotationAngle(), 0);
    EXPECT_FALSE(texture.IsVideoVerticallyMirrored());
    EXPECT_EQ(m_Log.CountMessage("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0"), 1u);
    EXPECT_EQ(
        m_Log.CountMessage("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false"),
        1u);

    // Both values differ from the fallbacks, so matching answers must have come from the shell.
    FakeShellCamera::Get().rotationDegrees = 90;
    FakeShellCamera::Get().flipped = true;
    texture.Play();
    EXPECT_EQ(texture.GetVideoRotationAngle(), 90);
    EXPECT_TRUE(texture.IsVideoVerticallyMirrored());
}

TEST_F(WebCamTextureTest, TheImageBufferHoldsTheFrameBottomRowFirstReadOncePerFrame)
{
    WebCamTexture& texture = MakeWebCam();
    EXPECT_EQ(texture.GetImageBuffer(), nullptr) << "no capture, no buffer";
    texture.Play();
    // Two by three, top row first.
    const std::vector<uint32_t> frame = {1, 2, 3, 4, 5, 6};
    FakeShellCamera::Get().DeliverFrame(0, 2, 3, frame);
    // The capture reports 2 x 3 while the texture still has its earlier size, so nothing is
    // allocated or copied.
    EXPECT_EQ(texture.GetImageBuffer(), nullptr) << "the frame's size is not taken before the update";
    BaseVideoTexture::UpdateVideoTextures();
    const uint32_t* pixels = texture.GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    // The rows 1 2, 3 4 and 5 6 come out in reverse order, while the pixels within a row keep
    // theirs.
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 6), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(texture.GetBufferTextureFormat(), 14);

    // A second read within the frame answers the copy already made.
    FakeShellCamera::Get().DeliverFrame(0, 2, 3, {7, 7, 7, 7, 7, 7});
    // The size is unchanged, so the buffer survives the update; the new pixels arrive because the
    // delivery cleared readBack.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(texture.GetImageBuffer()[0], 7u);
    texture.Stop();
    // Stop frees the buffer, and without a capture the null pointer is returned as it is.
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
}

TEST_F(WebCamTextureTest, AFrameIsBoundUnderTheTextureIdentifierAndDrawsInItsColour)
{
    WebCamTexture& texture = MakeWebCam();
    texture.Play();
    // On a little-endian machine this word lies in memory as F0 A0 20 FF, the red, green, blue and
    // alpha bytes expected below.
    const GLuint frame = MakeFrameTexture(0xFF20A0F0u, 4);
    FakeShellCamera::Get().DeliverFrame(frame, 4, 4, {});
    BaseVideoTexture::UpdateVideoTextures();
    ASSERT_EQ(GLTexture(texture.GetTextureID()), frame);
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), frame) << "the update binds it";

    const std::vector<uint8_t> texels = texturetest::DrawTextureTexels(GLTexture(texture.GetTextureID()), 4, 4);
    // 4 x 4 pixels of four bytes; checked first so that the loop cannot run on an empty or short
    // read.
    ASSERT_EQ(texels.size(), 64u);
    for (size_t pixel = 0; pixel < texels.size(); pixel += 4)
        ASSERT_EQ(std::vector<uint8_t>(texels.begin() + long(pixel), texels.begin() + long(pixel) + 4),
                  (std::vector<uint8_t>{0xF0, 0xA0, 0x20, 0xFF}))
            << pixel / 4;

    // The frame stays the capture's: destroying the texture lets go of it without deleting it.
    Object::DestroySingle(&texture);
    EXPECT_TRUE(glIsTexture(frame));
    // The test made this GL name, so the test deletes it.
    glDeleteTextures(1, &frame);
}

TEST_F(WebCamTextureTest, AFrameReplacesTheUploadedBufferWhoseTextureGoes)
{
    WebCamTexture& texture = MakeWebCam();
    // Gives the identifier a texture of the device's own, so that the frame has something to
    // replace.
    texture.InitVideoMemory(2, 2);
    const GLuint uploaded = GLTexture(texture.GetTextureID());
    ASSERT_NE(uploaded, 0u);
    texture.Play();
    const GLuint frame = MakeFrameTexture(0xFF000000u, 2);
    FakeShellCamera::Get().DeliverFrame(frame, 2, 2, {});
    // No update has run yet: the delivery alone puts the frame under the identifier.
    EXPECT_EQ(GLTexture(texture.GetTextureID()), frame);
    EXPECT_FALSE(glIsTexture(uploaded)) << "the device's own texture under the identifier is deleted";
    Object::DestroySingle(&texture);
    EXPECT_TRUE(glIsTexture(frame));
    glDeleteTextures(1, &frame);
}
