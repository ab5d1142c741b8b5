// Texture2D's ReadPixels from the OpenGL ES device's own back buffer on the software driver.
#include "Runtime/Textures/Texture2D.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Core/Math/Half.h"
// The driver settings of the tests, with the software driver pinned for the program.
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Testing/LogCapture.h"

namespace
{
// With 128 columns every channel of the painted pattern stays within a byte: the last column, 127,
// has alpha 200 - 127 = 73.
constexpr int32_t kBackBufferWidth = 128;
constexpr int32_t kBackBufferHeight = 4;
// What the texture holds before a read.
constexpr uint8_t kUntouched = 7;
const char* const kOutsideFrame =
    "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.";

// The back buffer's column x is (x, 255 - x, 40 + row, 200 - x).
void PaintColumns()
{
    // glClear respects the scissor box, so a one-pixel box turns each clear into writing a single
    // pixel.
    glEnable(GL_SCISSOR_TEST);
    for (int32_t x = 0; x < kBackBufferWidth; ++x)
        for (int32_t y = 0; y < kBackBufferHeight; ++y)
        {
            glScissor(x, y, 1, 1);
            // Dividing by 255 makes a normalized eight-bit channel come back as the integer it was
            // made from. Column 5 of row 1 becomes (5, 250, 41, 195).
            glClearColor(float(x) / 255.0f, float(255 - x) / 255.0f, float(40 + y) / 255.0f,
                         float(200 - x) / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    // Left on, the scissor would confine later clears and draws to the last painted pixel.
    glDisable(GL_SCISSOR_TEST);
}

// Owns a real OpenGL ES device with a small painted back buffer and an open frame. The tests pass
// this device to ReadPixels directly and compare the texture's CPU bytes, with no upload or draw
// in between.
class Texture2DReadPixelsOnTheDevice : public TextureTest
{
protected:
    void SetUp() override
    {
        GetGfxDevicePlatform() = {};
        m_Device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x, kBackBufferWidth, kBackBufferHeight);
        ASSERT_TRUE(m_Device->Initialize());
        // The frame is opened before painting and stays open for the test body, because a back
        // buffer read outside a frame is reported on the console.
        m_Device->BeginFrame();
        PaintColumns();
    }
    void TearDown() override
    {
        // A test may have ended the frame itself, so EndFrame is called only while one is open.
        // The pointer is checked too, since TearDown also runs after a failed SetUp.
        if (m_Device && m_Device->IsInsideFrame())
            m_Device->EndFrame();
        m_Device.reset();
        GetGfxDevicePlatform() = {};
    }
    Texture2D& MakeFilled(int32_t width, int32_t height, int32_t format)
    {
        Texture2D& texture = MakeTexture(width, height, format);
        ImageReference image;
        EXPECT_TRUE(texture.GetWriteImageReference(image, 0, 0));
        // Fills whole rows, including any padding past the last pixel, so a pixel that ReadPixels
        // leaves alone still holds the marker.
        std::memset(image.data, kUntouched, size_t(image.rowBytes) * size_t(image.height));
        return texture;
    }
    static const uint8_t* PixelBytes(const Texture2D& texture, int32_t x, int32_t y)
    {
        const ImageReference image = texture.GetTextureData()->GetImageReference(0, 0);
        // Rows are stepped by rowBytes, which can exceed width times pixel size, and the pixel
        // size comes from the image's own format.
        return image.data + size_t(y) * size_t(image.rowBytes) +
               size_t(x) * size_t(GetBytesFromTextureFormat(image.format));
    }

    std::unique_ptr<GfxDeviceGLES> m_Device;
};

TEST_F(Texture2DReadPixelsOnTheDevice, ANegativeSourceXReadsTheColumnsLeftFromColumnZeroInPlace)
{
    // sx -10 with width 100: 90 columns, from the back buffer's column 0 to the texture's dx.
    struct Case
    {
        int32_t dx;
        int32_t firstUntouched;
    };
    // The source range -10 to 89 loses its ten columns left of the buffer. With dx 0 the texture's
    // columns 0 to 89 are written, with dx 20 columns 20 to 109, and the rest keep the marker.
    for (const Case& c : {Case{0, 90}, Case{20, 110}})
    {
        SCOPED_TRACE(c.dx);
        Texture2D& texture = MakeFilled(kBackBufferWidth, 2, kTexFormatRGB24);
        LogCapture log;
        texture.ReadPixels(*m_Device, 0, -10, 1, 100, 2, c.dx, 0, false, false);
        EXPECT_TRUE(log.GetConsoleLines().empty());
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < kBackBufferWidth; ++x)
            {
                const uint8_t* pixel = PixelBytes(texture, x, y);
                // The cut doesn't push the block to the right: the texture's column dx takes back
                // buffer column 0, not column dx + 10. For dx 20, texture column 25 holds source
                // column 5.
                const int32_t column = x - c.dx;
                if (x < c.dx || x >= c.firstUntouched)
                {
                    ASSERT_EQ(pixel[0], kUntouched) << x << ", " << y;
                    continue;
                }
                ASSERT_EQ(pixel[0], column) << x << ", " << y;
                ASSERT_EQ(pixel[1], 255 - column) << x << ", " << y;
                ASSERT_EQ(pixel[2], 41 + y) << "rows from sy 1, bottom first";
            }
    }
}

TEST_F(Texture2DReadPixelsOnTheDevice, FlipTurnsTheWrittenBlockOnly)
{
    Texture2D& texture = MakeFilled(8, 4, kTexFormatARGB32);
    // Reads a block 2 wide and 3 high from the origin to texture position (1, 0), flipped.
    texture.ReadPixels(*m_Device, 0, 0, 0, 2, 3, 1, 0, true, false);
    for (int32_t y = 0; y < 3; ++y)
    {
        const uint8_t* pixel = PixelBytes(texture, 1, y);
        EXPECT_EQ(pixel[0], 200) << "alpha first";
        EXPECT_EQ(pixel[1], 0);
        // Blue carries the source row: texture row 0 gets source row 2 (42) and row 2 gets source
        // row 0 (40).
        EXPECT_EQ(pixel[3], 40 + (2 - y)) << "the block's rows turned";
    }
    // Row 3 lies above the block and column 0 to its left. Flipping the whole 4-row texture
    // instead of the block would have disturbed row 3.
    EXPECT_EQ(PixelBytes(texture, 1, 3)[0], kUntouched);
    EXPECT_EQ(PixelBytes(texture, 0, 0)[0], kUntouched);
}

TEST_F(Texture2DReadPixelsOnTheDevice, Alpha8ReadsTheAlphaChannelOnThisDevice)
{
    Texture2D& texture = MakeFilled(4, 1, kTexFormatAlpha8);
    LogCapture log;
    texture.ReadPixels(*m_Device, 0, 5, 0, 4, 1, 0, 0, false, false);
    EXPECT_TRUE(log.GetConsoleLines().empty());
    // Source columns 5 to 8 have alpha 195 down to 192 and red 5 to 8, so taking the wrong channel
    // can't pass.
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(PixelBytes(texture, x, 0)[0], 200 - (5 + x));
}

TEST_F(Texture2DReadPixelsOnTheDevice, FloatAndHalfFormatsReadTheBackBufferAsChannelsOfZeroToOne)
{
    struct Case
    {
        int32_t format;
        // Where red, green, blue and alpha lie among the four channels.
        int32_t red, green, blue, alpha;
    };
    // ARGBFloat stores alpha first, so its red is at index 1 and its alpha at index 0. The indices
    // let one set of checks serve all three layouts.
    for (const Case& c : {Case{kTexFormatRGBAFloat, 0, 1, 2, 3}, Case{kTexFormatARGBFloat, 1, 2, 3, 0},
                          Case{kTexFormatRGBAHalf, 0, 1, 2, 3}})
    {
        SCOPED_TRACE(c.format);
        Texture2D& texture = MakeFilled(4, 1, c.format);
        LogCapture log;
        texture.ReadPixels(*m_Device, 0, 5, 0, 4, 1, 0, 0, false, false);
        EXPECT_TRUE(log.GetConsoleLines().empty());
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint8_t* pixel = PixelBytes(texture, x, 0);
            float channels[4];
            for (int32_t k = 0; k < 4; ++k)
            {
                if (c.format == kTexFormatRGBAHalf)
                {
                    uint16_t half;
                    // Channels are 2 bytes apart for half and 4 for float; copying them out avoids
                    // reading the byte storage through a pointer of another type.
                    std::memcpy(&half, pixel + 2 * k, 2);
                    channels[k] = HalfToFloat(half);
                }
                else
                    std::memcpy(&channels[k], pixel + 4 * k, 4);
            }
            const int32_t column = 5 + x;
            // The tolerance is below one eight-bit step (1 / 255 is about 0.0039), so a
            // neighbouring column fails, yet wide enough for the rounding of a half.
            EXPECT_NEAR(channels[c.red], float(column) / 255.0f, 1e-3f) << x;
            EXPECT_NEAR(channels[c.green], float(255 - column) / 255.0f, 1e-3f) << x;
            EXPECT_NEAR(channels[c.blue], 40.0f / 255.0f, 1e-3f) << x;
            EXPECT_NEAR(channels[c.alpha], float(200 - column) / 255.0f, 1e-3f) << x;
        }
    }
}

TEST_F(Texture2DReadPixelsOnTheDevice, OutsideAFrameTheBackBufferReadIsReportedAndStillMade)
{
    // Ends the frame opened in SetUp; TearDown sees that and doesn't end it again.
    m_Device->EndFrame();
    ASSERT_FALSE(m_Device->IsInsideFrame());
    // The back buffer made the active target again, its pixels kept.
    RenderTargetSet backBuffer;
    backBuffer.color[0] = m_Device->GetBackBufferColorSurface();
    backBuffer.colorCount = 1;
    backBuffer.depth = m_Device->GetBackBufferDepthSurface();
    m_Device->SetRenderTargets(backBuffer);
    // Confirms the read really targets the back buffer, which is the case the expected message is
    // about.
    ASSERT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());
    Texture2D& texture = MakeFilled(4, 1, kTexFormatRGB24);
    LogCapture log;
    texture.ReadPixels(*m_Device, 0, 3, 0, 4, 1, 0, 0, false, false);
    // The message is a report, not a refusal: the checks after it still expect red 3 to 6 from
    // source columns 3 to 6.
    EXPECT_EQ(log.CountMessage(kOutsideFrame), 1u);
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(PixelBytes(texture, x, 0)[0], 3 + x);
}
}  // namespace
