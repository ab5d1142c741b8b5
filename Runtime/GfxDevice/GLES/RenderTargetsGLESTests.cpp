// Render textures, resolves, mip maps and read-backs of the OpenGL ES device, checked by reading
// pixels back from the driver.
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/QuadDrawerTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::QuadDrawer;
using glestest::ReadPixel;

// CreateColor and CreateDepth pass these numbers to the device as they stand, so they have to
// agree with the format values the device expects.
constexpr int32_t kTargetRenderTextureARGB32 = 0;
constexpr int32_t kDepth24 = 2;
constexpr int32_t kTextureSize = 16;

using Colour = std::array<float, 4>;

// Scales a colour to bytes with rounding, so that it can be compared with what the driver reads
// back: 0.5 gives 127.5 + 0.5 = 128, 0.25 gives 64.25, cut to 64, and 0.75 gives 191.75, cut to
// 191. The channels must lie between 0 and 1, since a float outside the byte's range has no
// defined conversion.
Pixel PixelOf(const Colour& colour)
{
    Pixel pixel;
    for (size_t channel = 0; channel < 4; ++channel)
        pixel[channel] = uint8_t(colour[channel] * 255.0f + 0.5f);
    return pixel;
}

// Pixel (x, y) of level `level` of a two-dimensional texture, read through a framebuffer of its own.
Pixel ReadTexturePixel(uint32_t texture, int32_t level, int32_t x, int32_t y)
{
    // Only the read binding is touched and it is put back below, so the device's draw target and
    // any target switch still pending are the same after the call. Tests rely on this to look at a
    // texture between two device calls.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Attaching a single level makes coordinates count in that level's own size: level 1 of a 16 x
    // 16 texture has 8 x 8 pixels, and level 4 has just pixel (0, 0).
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    const Pixel pixel = ReadPixel(x, y);
    // Restored before the deletion, because deleting a framebuffer that is still bound would make
    // GL fall back to framebuffer 0.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}

// A device rendering headless on its own 64 x 64 back buffer.
class RenderTargetsGLESTests : public testing::Test
{
protected:
    // The platform settings are global, so they are reset before the device is built and can read
    // them. The log is emptied last, which keeps messages from start-up out of the tests that
    // count warnings or expect none.
    void SetUp() override
    {
        GetGfxDevicePlatform() = {};
        m_Device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->Initialize());
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The device goes first, while the platform settings it ran with are still in place; then
        // the settings are reset so that nothing leaks into the next test.
        m_Device.reset();
        GetGfxDevicePlatform() = {};
    }

    GfxDeviceGLES& Device() { return *m_Device; }
    // Asked of the device at each call instead of being kept, because the manager is the device's
    // current one. There must be one, as the pointer is dereferenced unchecked.
    FramebufferManagerGLES& Framebuffers() { return *m_Device->GetCurrentFramebufferManager(); }

    // Makes a 16 x 16 surface. With texture 0 there is no texture to read back, which the
    // multisampled surfaces and the NULL buffer case below use; with a fresh identifier GLTexture
    // finds the surface's GL name.
    RenderSurfaceBase* CreateColor(TextureID texture, int32_t samples = 1, uint32_t flags = 0)
    {
        return Device().CreateRenderColorSurface(texture, kTextureSize, kTextureSize, samples, 1,
                                                 kRenderSurfaceDimension2D, kTargetRenderTextureARGB32, flags);
    }
    RenderSurfaceBase* CreateDepth(int32_t samples = 1)
    {
        return Device().CreateRenderDepthSurface(0, kTextureSize, kTextureSize, samples, kRenderSurfaceDimension2D,
                                                 kDepth24, 0);
    }
    // Describes at most one colour surface and a depth surface; a null colour gives a colour count
    // of 0. The device only records the set, and GL is bound at the next Clear or ApplyPending, so
    // raw GL calls straight after this would still reach the old target.
    void SetTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t mipLevel = 0, uint32_t flags = 0)
    {
        RenderTargetSet set;
        set.color[0] = color;
        set.colorCount = color ? 1 : 0;
        set.depth = depth;
        set.mipLevel = mipLevel;
        set.flags = flags;
        Device().SetRenderTargets(set);
    }
    void SetBackBufferTarget() { SetTargets(Device().GetBackBufferColorSurface(), Device().GetBackBufferDepthSurface()); }
    // Goes through the framebuffer manager and not glClear, so a pending target switch is applied
    // first. Many tests call it as much for that effect as for the colour.
    void Clear(const Colour& colour, float depth = 1.0f)
    {
        Framebuffers().Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, colour, depth, 0);
    }
    // The current target (the back buffer's 64 x 64): the left half one colour, the right half another.
    void ClearHalves(const Colour& left, const Colour& right)
    {
        // This first clear applies any pending switch and covers the full target; the raw GL calls
        // after it can then count on the right framebuffer being bound.
        Clear(left);
        glEnable(GL_SCISSOR_TEST);
        // Limits the second clear to columns 32 to 63, so the border between the colours lies
        // between columns 31 and 32. The scissor test is switched off again afterwards, or later
        // clears would also miss the left half.
        glScissor(32, 0, 32, 64);
        glClearColor(right[0], right[1], right[2], right[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    uint32_t GLTexture(TextureID texture)
    {
        // The native pointer carries the GL name as a number and points at no memory. A null
        // pointer becomes 0, which is why tests compare the result with 0.
        return uint32_t(reinterpret_cast<uintptr_t>(Device().GetNativeTexturePointer(texture)));
    }

    // Declared before the device, so it is constructed before SetUp builds the device and is
    // destroyed after it.
    LogCapture m_Log;
    std::unique_ptr<GfxDeviceGLES> m_Device;
};

// Follows a picture through the device: depth-tested drawing into a 16 x 16 texture, a blit that
// stretches it over the 64 x 64 back buffer, and a screenshot that is checked on the processor's
// side.
TEST_F(RenderTargetsGLESTests, ARenderTextureWithDepthIsDrawnIntoThenBlittedToTheBackBuffer)
{
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceBase* color = CreateColor(texture);
    RenderSurfaceBase* depth = CreateDepth();
    // The GL texture has to exist as soon as the surface is created, before the surface is first
    // bound as a target.
    ASSERT_NE(GLTexture(texture), 0u);
    SetTargets(color, depth);

    const Colour red = {1.0f, 0.0f, 0.0f, 1.0f};
    const Colour blue = {0.0f, 0.0f, 1.0f, 1.0f};
    Clear(red, 0.5f);
    {
        // Depth 0.5 is in the texture's depth buffer: only the nearer quad (left half) passes.
        QuadDrawer quads(Device().GetGLWrapper());
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // With GL's default depth range, depth 0.8 becomes (0.8 + 1) / 2 = 0.9 and fails against
        // the cleared 0.5, while -0.8 becomes 0.1 and passes. The green quad covers the full
        // width, so a missing depth buffer would show as green on the right.
        quads.Draw(-1.0f, 1.0f, 0.8f, {0.0f, 1.0f, 0.0f, 1.0f});
        quads.Draw(-1.0f, 0.0f, -0.8f, blue);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Drawn behind the device's back: it puts GL back to its own state.
    Device().InvalidateState();

    SetBackBufferTarget();
    // Applies the switch to the back buffer and empties it, so any red or blue found there later
    // must have come from the blit.
    Clear({0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Framebuffers().GetBlitProgram().BlitFull(Device(), texture));
    std::vector<uint8_t> pixels(64 * 64 * 4);
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, 64, 64, pixels.data()));
    const auto at = [&](int32_t x, int32_t y) {
        // Rows are 64 pixels of 4 bytes with no padding: pixel (58, 61) starts at byte (61 * 64 +
        // 58) * 4 = 15848 of 16384.
        const uint8_t* pixel = &pixels[size_t(y * 64 + x) * 4];
        return Pixel{pixel[0], pixel[1], pixel[2], pixel[3]};
    };
    // One row near each horizontal edge shows that the blit covers the full height. Columns 5 and
    // 58 map to texels 1 and 14 of 16, well away from the border in the middle, so filtering
    // cannot mix the two colours.
    for (int32_t y : {2, 61})
    {
        EXPECT_EQ(at(5, y), PixelOf(blue));
        EXPECT_EQ(at(58, y), PixelOf(red));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The back buffer is the target by now, so neither surface is in use when it is destroyed.
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
    EXPECT_EQ(Device().GetNativeTexturePointer(texture), nullptr) << "the surface's texture goes with it";
}

// Checks when mip maps are made: rendering marks the texture as due, setting another target
// changes nothing yet, and the clear that applies the switch generates the levels. A texture that
// has mip levels but did not ask for automatic ones is never queued.
TEST_F(RenderTargetsGLESTests, MipMapsOfARenderTextureAreGeneratedAtTheNextTargetSwitchWhenAsked)
{
    struct Case
    {
        uint32_t flags;
        bool generated;
    };
    const Colour yellow = {1.0f, 1.0f, 0.0f, 1.0f};
    for (const Case& c : {Case{kRenderSurfaceAutoMipMaps, true}, Case{kRenderSurfaceMipMaps, false}})
    {
        SCOPED_TRACE(c.flags);
        const TextureID texture = Device().CreateTextureID();
        RenderSurfaceBase* color = CreateColor(texture, 1, c.flags);
        SetTargets(color, nullptr);
        Clear(yellow);
        // Level 1 is read while only level 0 has been cleared. Its content is not assumed to be
        // any given colour; it is kept to compare with after the switch is requested.
        const Pixel levelOneBefore = ReadTexturePixel(GLTexture(texture), 1, 3, 3);
        EXPECT_EQ(Device().GetPendingMipmapCount(), c.generated ? 1u : 0u);

        // Only records the new target, so the levels must still hold what they held before.
        SetBackBufferTarget();
        EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 1, 3, 3), levelOneBefore) << "not before the switch applies";
        // Applies the recorded switch. This is the point where the due mip maps are generated and
        // the pending count drops to 0.
        Clear({0.0f, 0.0f, 0.0f, 1.0f});
        EXPECT_EQ(Device().GetPendingMipmapCount(), 0u);
        const Pixel levelOne = ReadTexturePixel(GLTexture(texture), 1, 3, 3);
        // A 16 x 16 texture has levels of 16, 8, 4, 2 and 1 texels, so level 4 is the last one and
        // has only pixel (0, 0). Checking it as well as level 1 shows that the chain was filled to
        // its end.
        const Pixel lastLevel = ReadTexturePixel(GLTexture(texture), 4, 0, 0);
        if (c.generated)
        {
            EXPECT_EQ(levelOne, PixelOf(yellow));
            EXPECT_EQ(lastLevel, PixelOf(yellow));
        }
        else
        {
            EXPECT_NE(levelOne, PixelOf(yellow));
        }
        Device().DestroyRenderSurface(color);
    }
}

// Resolves the same surface in two ways, explicitly into a texture and implicitly through a
// screenshot, and expects the drawn colour from both.
TEST_F(RenderTargetsGLESTests, AMultisampledColourSurfaceResolvesIntoATextureWithTheDrawnColour)
{
    RenderSurfaceBase* multisampled = CreateColor(0, 4);
    // A surface that quietly ended up with another sample count would make the rest of the test
    // prove something else, so the test stops here in that case.
    ASSERT_EQ(multisampled->samples, 4);
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceBase* resolved = CreateColor(texture);
    SetTargets(multisampled, nullptr);
    const Colour background = {0.25f, 0.5f, 0.75f, 1.0f};
    const Colour drawn = {1.0f, 0.0f, 1.0f, 1.0f};
    Clear(background);
    {
        QuadDrawer quads(Device().GetGLWrapper());
        // Covers clip space from 0 to 1, the right half, which is columns 8 to 15 of the 16. The
        // left half keeps the background.
        quads.Draw(0.0f, 1.0f, 0.0f, drawn);
    }
    Device().InvalidateState();

    Device().ResolveColorSurface(multisampled, resolved);
    // The failed resolves in the next test are reported through the log, so an empty log shows
    // that the resolve took none of those paths.
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);
    // Compared with a tolerance, because averaging samples and storing 0.25 or 0.75 in eight bits
    // may round differently between drivers. Columns 2 and 13 lie well inside their halves, away
    // from the edge at column 8.
    ExpectPixelNear(ReadTexturePixel(GLTexture(texture), 0, 2, 8), PixelOf(background));
    ExpectPixelNear(ReadTexturePixel(GLTexture(texture), 0, 13, 8), PixelOf(drawn));

    // Read back while it is the target, the multisampled surface is resolved on the way.
    std::vector<uint8_t> pixels(kTextureSize * kTextureSize * 4);
    // The explicit resolve must have left the multisampled surface as the target, since the
    // screenshot reads whatever is current.
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kTextureSize, kTextureSize, pixels.data()));
    // Row 8, column 13 of a tightly packed image 16 pixels wide: (8 * 16 + 13) * 4 = byte 564.
    const uint8_t* right = &pixels[size_t(8 * kTextureSize + 13) * 4];
    ExpectPixelNear({right[0], right[1], right[2], right[3]}, PixelOf(drawn));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Device().DestroyRenderSurface(multisampled);
    Device().DestroyRenderSurface(resolved);
}

// A resolve that cannot be done must be refused with a message and not crash, even when the
// destination is null. A surface of the wrong kind and a surface lacking the storage needed have
// separate messages.
TEST_F(RenderTargetsGLESTests, ResolvingWhatIsNotAColourSurfaceWithStorageWarnsAndResolvesNothing)
{
    RenderSurfaceBase* multisampled = CreateColor(0, 4);
    RenderSurfaceBase* depth = CreateDepth();
    RenderSurfaceBase* withoutTexture = CreateColor(0);
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceBase* single = CreateColor(texture);
    struct Case
    {
        RenderSurfaceBase* source;
        RenderSurfaceBase* destination;
        const char* warning;
    };
    // The first two cases fail on the kind of surface: a depth source and a null destination. The
    // other two have colour surfaces at both ends, but one destination has no texture and one
    // source is a plain single-sample surface.
    for (const Case& c : {Case{depth, single, "RenderTexture: Resolving non-color surfaces."},
                          Case{multisampled, nullptr, "RenderTexture: Resolving non-color surfaces."},
                          Case{multisampled, withoutTexture, "RenderTexture: Resolving NULL buffers."},
                          Case{single, single, "RenderTexture: Resolving NULL buffers."}})
    {
        SCOPED_TRACE(c.warning);
        // Cases share their texts in pairs, so without emptying the log the second of a pair would
        // count 2.
        m_Log.Clear();
        Device().ResolveColorSurface(c.source, c.destination);
        EXPECT_EQ(m_Log.CountMessage(c.warning), 1u);
    }
    for (RenderSurfaceBase* surface : {multisampled, depth, withoutTexture, single})
        Device().DestroyRenderSurface(surface);
}

// Reads the same 8 x 3 rectangle in several formats, at several offsets and with several row
// lengths, and checks the bytes around the rectangle as strictly as those inside it.
TEST_F(RenderTargetsGLESTests, AReadBackFillsTheImageRowByRowInItsFormat)
{
    // No target is set first: a freshly initialized device already renders to its back buffer.
    // Alpha 0.5 is used because it differs from both 0 and 255, so an alpha byte in the wrong
    // place is noticed.
    ClearHalves({1.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 0.5f});
    const Pixel red = {255, 0, 0, 128};
    const Pixel green = {0, 255, 0, 128};

    struct Case
    {
        int32_t format;
        int32_t pixelBytes;
        // Extra bytes at the end of an image row, after its last pixel.
        int32_t padding;
        int32_t destinationX;
        // Which bytes of an RGBA pixel the format keeps, in its order.
        std::vector<int32_t> channels;
    };
    const int32_t width = 8;
    const int32_t height = 3;
    for (const Case& c : {Case{kTexFormatRGBA32, 4, 0, 0, {0, 1, 2, 3}}, Case{kTexFormatRGBA32, 4, 12, 2, {0, 1, 2, 3}},
                          Case{kTexFormatARGB32, 4, 4, 1, {3, 0, 1, 2}}, Case{kTexFormatRGB24, 3, 5, 0, {0, 1, 2}},
                          Case{kTexFormatAlpha8, 1, 3, 3, {3}}})
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " padding " << c.padding);
        // The image is just wide enough for the offset plus the rectangle. In the second RGBA32
        // case that is 2 + 8 = 10 pixels, and a row takes 10 * 4 + 12 = 52 bytes.
        const int32_t imageWidth = width + c.destinationX;
        const int32_t rowBytes = imageWidth * c.pixelBytes + c.padding;
        // One row more than is read, so that row 0 must stay untouched. The filler 0xEE is 238,
        // which occurs in neither expected colour, so a stray write cannot hide.
        std::vector<uint8_t> bytes(size_t(rowBytes * (height + 1)), 0xEE);
        const ImageReference image{c.format, imageWidth, height + 1, rowBytes, bytes.data()};
        // Four pixels each side of the halves' border, into image row 1 onwards.
        ASSERT_TRUE(Device().ReadbackImage(image, 28, 10, width, height, c.destinationX, 1));
        for (int32_t y = 0; y < height + 1; ++y)
            for (int32_t x = 0; x < imageWidth; ++x)
            {
                const uint8_t* pixel = &bytes[size_t(y * rowBytes + x * c.pixelBytes)];
                const bool written = y >= 1 && x >= c.destinationX;
                for (size_t channel = 0; channel < c.channels.size(); ++channel)
                {
                    // The read starts at column 28, so its first four pixels come from columns 28
                    // to 31, which are red, and the last four from 32 to 35, which are green. Left
                    // of the offset the choice does not matter, because the filler is expected
                    // there.
                    const Pixel& expected = x - c.destinationX < 4 ? red : green;
                    // Picks the source channel for each stored byte. In ARGB32 the order is 3, 0,
                    // 1, 2, so the red pixel must be stored as 128, 255, 0, 0.
                    const uint8_t want = written ? expected[size_t(c.channels[channel])] : 0xEE;
                    ASSERT_EQ(pixel[channel], want) << "pixel " << x << ", " << y << " channel " << channel;
                }
            }
        // The loop above stops at the last pixel of each row, so the padding behind it is checked
        // separately.
        for (int32_t y = 0; y < height + 1; ++y)
            for (int32_t b = imageWidth * c.pixelBytes; b < rowBytes; ++b)
                ASSERT_EQ(bytes[size_t(y * rowBytes + b)], 0xEE) << "row padding is left alone";
    }
}

// Each case breaks one argument of an otherwise acceptable read, so a refusal can be put down to
// that argument.
TEST_F(RenderTargetsGLESTests, AReadBackItCannotDoReturnsFalseAndWritesNothing)
{
    std::vector<uint8_t> bytes(16 * 16 * 4, 0xEE);
    struct Case
    {
        ImageReference image;
        int32_t width;
        int32_t height;
        int32_t destinationX;
        int32_t destinationY;
    };
    // In order: another format number, a column offset where 13 + 4 = 17 exceeds the width of 16,
    // a negative row offset, rows of 32 bytes where 16 pixels need 64, no memory to write to, and
    // a width of 0.
    for (const Case& c : {Case{{7, 16, 16, 64, bytes.data()}, 4, 4, 0, 0}, Case{{4, 16, 16, 64, bytes.data()}, 4, 4, 13, 0},
                          Case{{4, 16, 16, 64, bytes.data()}, 4, 4, 0, -1}, Case{{4, 16, 16, 32, bytes.data()}, 4, 4, 0, 0},
                          Case{{4, 16, 16, 64, nullptr}, 4, 4, 0, 0}, Case{{4, 16, 16, 64, bytes.data()}, 0, 4, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.image.format << " " << c.image.rowBytes << " " << c.destinationX);
        EXPECT_FALSE(Device().ReadbackImage(c.image, 0, 0, c.width, c.height, c.destinationX, c.destinationY));
    }
    // The cases share one buffer, so a single count at the end covers them: a write by any of them
    // would lower it. The case with a null pointer has no bytes to inspect.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xEE), std::ptrdiff_t(bytes.size()));
}

// Separates the two things a target change does: the statistics count it when it is set, while GL
// is bound only when the target is used.
TEST_F(RenderTargetsGLESTests, TargetsAreBoundLazilyAndOnlyChangesCount)
{
    RenderSurfaceBase* first = CreateColor(Device().CreateTextureID());
    RenderSurfaceBase* second = CreateColor(Device().CreateTextureID());
    // Starts the count from zero, so changes made during start-up are left out.
    Device().GetFrameStatsForUpdate().renderTargetChanges = 0;
    SetTargets(first, nullptr);
    SetTargets(second, nullptr);
    EXPECT_TRUE(Framebuffers().IsPending());
    const Colour cyan = {0.0f, 1.0f, 1.0f, 1.0f};
    Clear(cyan);
    EXPECT_EQ(ReadTexturePixel(GLTexture(second->textureID), 0, 1, 1), PixelOf(cyan)) << "only the second was bound";
    // The first texture was replaced before anything was drawn, so the cyan clear must not have
    // reached it.
    EXPECT_NE(ReadTexturePixel(GLTexture(first->textureID), 0, 1, 1), PixelOf(cyan));
    // Both calls count, although the first target was never bound.
    EXPECT_EQ(Device().GetFrameStats().renderTargetChanges, 2);

    struct Case
    {
        uint32_t flags;
        int32_t counted;
    };
    // Setting the surface that is already the target is ignored when nothing differs. With another
    // flag value the same surface counts as a change and becomes pending again.
    for (const Case& c : {Case{0, 0}, Case{1u << 4, 1}})
    {
        Device().GetFrameStatsForUpdate().renderTargetChanges = 0;
        SetTargets(second, nullptr, 0, c.flags);
        EXPECT_EQ(Device().GetFrameStats().renderTargetChanges, c.counted);
        EXPECT_EQ(Framebuffers().IsPending(), c.counted != 0);
        // Applies what the case may have left pending, so that the next case starts from a settled
        // target.
        Framebuffers().ApplyPending();
    }
    Device().DestroyRenderSurface(first);
    Device().DestroyRenderSurface(second);
}

// Destroying a surface that is still in use must not leave the device pointing at it: it warns,
// moves to the back buffer and drops the framebuffer made for the surface.
TEST_F(RenderTargetsGLESTests, DestroyingTheActiveRenderTextureWarnsOnceAndFallsBackToTheBackBuffer)
{
    RenderSurfaceBase* color = CreateColor(Device().CreateTextureID());
    RenderSurfaceBase* depth = CreateDepth();
    SetTargets(color, depth);
    // The framebuffer for the pair is made only when the target is applied, so this clear has to
    // come before the framebuffers are counted.
    Clear({1.0f, 0.0f, 0.0f, 1.0f});
    const size_t framebuffers = Framebuffers().GetFramebufferCount();
    Device().DestroyRenderSurface(color);
    EXPECT_EQ(m_Log.CountMessage("RenderTexture warning: Destroying active render texture. Switching to main context."),
              1u);
    EXPECT_EQ(Framebuffers().GetFramebufferCount(), framebuffers - 1) << "its framebuffer went with it";
    // The depth surface belonged to the same target, but the device has already moved to the back
    // buffer, so destroying it is no longer a case for the warning and the total stays at 1.
    Device().DestroyRenderSurface(depth);
    EXPECT_EQ(m_Log.CountMessage("RenderTexture warning: Destroying active render texture. Switching to main context."),
              1u);

    const Colour green = {0.0f, 1.0f, 0.0f, 1.0f};
    Clear(green);
    EXPECT_EQ(Framebuffers().GetCurrentFramebuffer(), Device().GetBackBufferFramebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Device().GetBackBufferFramebuffer());
    // Pixel (40, 40) lies outside the 16 x 16 of the destroyed texture, so only a clear of the
    // full back buffer can have coloured it.
    EXPECT_EQ(ReadPixel(40, 40), PixelOf(green));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Runs through the life of textures: upload for three dimensions, partial update, binding to
// units, sampling and deletion. It compares the device's cached state with what GL reports.
TEST_F(RenderTargetsGLESTests, TexturesUploadEveryLevelAndBindWithTheirSampling)
{
    // Two levels of 2 x 2 and 1 x 1, ARGB32 (converted for GL), then a level of another colour.
    const uint8_t argb[] = {255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 128, 40, 50, 60};
    const TextureID texture = Device().CreateTextureID();
    // The 20 bytes are 4 texels of 4 bytes for level 0, followed by 1 texel for level 1. Alpha
    // comes first in each texel, so 255, 10, 20, 30 must read back from GL as 10, 20, 30, 255.
    ASSERT_TRUE(Device().UploadTexture2D(texture, kRenderSurfaceDimension2D, argb, sizeof(argb), 2, 2,
                                         kTexFormatARGB32, 2, 0, 0, 0));
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 0, 1, 1), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 1, 0, 0), (Pixel{40, 50, 60, 128}));
    // With 19 bytes the last level would be read past the end of the data, so the upload has to be
    // refused as a whole.
    EXPECT_FALSE(Device().UploadTexture2D(texture, kRenderSurfaceDimension2D, argb, sizeof(argb) - 1, 2, 2,
                                          kTexFormatARGB32, 2, 0, 0, 0))
        << "too few bytes";

    const uint8_t patch[] = {1, 2, 3, 4};
    // Replaces the single texel at column 1, row 0 of level 0. The bytes are RGBA here although
    // the texture was uploaded as ARGB, so they must arrive in the order given.
    ASSERT_TRUE(Device().UploadTextureSubData2D(texture, patch, sizeof(patch), 0, 1, 0, 1, 1, kTexFormatRGBA32));
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 0, 1, 0), (Pixel{1, 2, 3, 4}));

    // A cube: six faces of one level, each its own colour.
    std::vector<uint8_t> faces;
    // The faces follow one another in the array, 4 bytes each and 24 in total, with red values
    // from 0 to 200 in steps of 40.
    for (uint8_t face = 0; face < 6; ++face)
        faces.insert(faces.end(), {uint8_t(face * 40), 0, 0, 255});
    const TextureID cube = Device().CreateTextureID();
    ASSERT_TRUE(Device().UploadTextureCube(cube, faces.data(), faces.size(), 1, kTexFormatRGBA32, 1, 0));
    // A volume of 2 x 1 x 2 and its 1 x 1 x 1 level.
    const uint8_t volume[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 9, 9, 9, 9};
    const TextureID volumeTexture = Device().CreateTextureID();
    // Level 0 has 2 * 1 * 2 = 4 texels and level 1 has one, which makes 5 * 4 = 20 bytes.
    ASSERT_TRUE(Device().UploadTexture3D(volumeTexture, volume, sizeof(volume), 2, 1, 2, kTexFormatRGBA32, 2, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The units are not consecutive and one identifier was never registered, so each entry has to
    // be placed by its own unit number and not by its position in the array.
    const GfxTextureBinding bindings[] = {{0, -1, texture}, {3, 1, cube}, {5, 0, volumeTexture}, {6, 0, 987654}};
    Device().SetTextures(0, 4, bindings);
    // Held by reference: it shows the live state, and the check after the deletion further down
    // depends on that.
    const DeviceStateGLES& state = Device().GetDeviceState();
    EXPECT_EQ(state.GetTextureUnit(0).texture, int32_t(GLTexture(texture)));
    EXPECT_EQ(state.GetTextureUnit(3).texture, int32_t(GLTexture(cube)));
    EXPECT_EQ(state.GetTextureUnit(3).dimension, kTexDimCube);
    EXPECT_EQ(state.GetTextureUnit(5).dimension, kTexDim3D);
    // 0 means the unit is known to hold no texture. That differs from the -1 seen after a
    // deletion, which no real name matches.
    EXPECT_EQ(state.GetTextureUnit(6).texture, 0) << "an unknown texture binds none";
    GLint boundCube = 0;
    // Asks GL itself, since the cached state could be right while the bind never reached the
    // driver.
    glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &boundCube);
    EXPECT_EQ(GLuint(boundCube), GLTexture(cube));

    // Trilinear without mip maps samples bilinearly.
    struct Case
    {
        int32_t filter;
        bool mipmaps;
        GLint minFilter;
    };
    for (const Case& c : {Case{2, false, GL_LINEAR}, Case{2, true, GL_LINEAR_MIPMAP_LINEAR}, Case{0, false, GL_NEAREST}})
    {
        TextureParamsGLES params;
        params.filter = c.filter;
        params.hasMipmaps = c.mipmaps;
        Device().SetTextureSampling(texture, kTexDim2D, params);
        GLint minFilter = 0;
        // The two-dimensional texture was bound to unit 0 above, so querying that unit reads the
        // texture whose sampling was just set.
        glActiveTexture(GL_TEXTURE0);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, c.minFilter);
    }
    // A texture never uploaded gets an empty GL texture with the parameters; dimension 5 nothing.
    const TextureID fresh = Device().CreateTextureID();
    // The native pointer must stay null after this call: a dimension the device cannot map to a GL
    // target must not create a texture as a side effect.
    Device().SetTextureSampling(fresh, 5, TextureParamsGLES{});
    EXPECT_EQ(Device().GetNativeTexturePointer(fresh), nullptr);
    Device().SetTextureSampling(fresh, kTexDim2D, TextureParamsGLES{});
    EXPECT_NE(Device().GetNativeTexturePointer(fresh), nullptr);

    // Deleting a bound texture leaves its units empty, so the next bind there reaches GL.
    Device().DeleteTexture(cube);
    EXPECT_EQ(Device().GetNativeTexturePointer(cube), nullptr);
    EXPECT_EQ(state.GetTextureUnit(3).texture, -1);
    for (TextureID id : {texture, volumeTexture, fresh})
        Device().DeleteTexture(id);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A floating-point RGBA texture one texel high, registered under a new identifier.
TextureID MakeFloatTexture(GfxDeviceGLES& device, int32_t width, const std::vector<float>& texels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Stored as 32-bit floats so that 0.002 survives. In eight bits it would become 1 / 255, about
    // 0.0039, and the sRGB test would measure the wrong input.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, 1, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The default minification filter needs mip maps, and without them the texture would be
    // incomplete and sample as black. Nearest also avoids linear filtering, which OpenGL ES does
    // not promise for 32-bit float textures.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const TextureID texture = device.CreateTextureID();
    // Enters the name directly into the device's map, as an upload would do, so that the blit can
    // find it by its identifier.
    device.GetNativeTextureMap().Set(texture, {name, GL_TEXTURE_2D});
    // Bound behind the device's back.
    device.InvalidateState();
    return texture;
}

TEST_F(RenderTargetsGLESTests, TheBlitKeepsOrDropsAlphaAndConvertsLinearColourToSRGBWhenAsked)
{
    // 0.5 is written as about 0.7354 in sRGB; below 0.00313 values are scaled by 12.92.
    const TextureID texture = MakeFloatTexture(Device(), 1, {0.5f, 0.002f, 0.5f, 0.25f});
    struct Case
    {
        int32_t output;
        bool toSRGB;
        Pixel expected;
    };
    // The bytes work out as 128 for 0.5 and 188 for its sRGB value, 1 for 0.002 and 7 for its sRGB
    // value, and 64 for the alpha.
    const uint8_t half = uint8_t(0.5f * 255.0f + 0.5f);
    const uint8_t halfInSRGB = uint8_t(0.7354f * 255.0f + 0.5f);
    const uint8_t small = uint8_t(0.002f * 255.0f + 0.5f);
    const uint8_t smallInSRGB = uint8_t(0.002f * 12.92f * 255.0f + 0.5f);
    const uint8_t quarter = uint8_t(0.25f * 255.0f + 0.5f);
    // Opaque output replaces alpha with 255. When alpha is kept, it stays 64 in the sRGB case too,
    // because only the colour channels are converted.
    for (const Case& c : {Case{kBlitOutputOpaque, false, {half, small, half, 255}},
                          Case{kBlitOutputWithAlpha, false, {half, small, half, quarter}},
                          Case{kBlitOutputOpaque, true, {halfInSRGB, smallInSRGB, halfInSRGB, 255}},
                          Case{kBlitOutputWithAlpha, true, {halfInSRGB, smallInSRGB, halfInSRGB, quarter}}})
    {
        SCOPED_TRACE(testing::Message() << "output " << c.output << " sRGB " << c.toSRGB);
        BlitProgramGLES program;
        ASSERT_TRUE(program.Create(Device().GetGLWrapper(), c.output, c.toSRGB));
        SetBackBufferTarget();
        // Clears alpha to 0 as well, so the 255 of an opaque blit must have been written by the
        // blit.
        Clear({0.0f, 0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(program.BlitFull(Device(), texture));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Device().GetBackBufferFramebuffer());
        ExpectPixelNear(ReadPixel(31, 31), c.expected);
        // Destroyed through the GL wrapper while the context is still current, before the object
        // goes out of scope at the end of the case.
        program.Destroy(Device().GetGLWrapper());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The blit changes viewport and scissor for its own drawing, so a caller in the middle of
// rendering must find both as it left them.
TEST_F(RenderTargetsGLESTests, ARectangleBlitCopiesPartOfTheSourceAndPutsTheViewportAndScissorBack)
{
    // Two texels: red, green; the green one is drawn over the left half of the back buffer.
    const TextureID texture = MakeFloatTexture(Device(), 2, {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
    SetBackBufferTarget();
    const Colour blue = {0.0f, 0.0f, 1.0f, 1.0f};
    Clear(blue);
    // Enabled through the wrapper and not by raw GL, because the check after the blit asks the
    // wrapper for the state.
    Device().GetGLWrapper().Enable(kCapScissorTest);
    const TargetRectGLES viewport = Framebuffers().GetViewport();
    BlitProgramGLES& program = Framebuffers().GetBlitProgram();
    // The source is 2 x 1 texels and the part taken is the one texel at column 1. It is stretched
    // over columns 0 to 31 and the full height of the target.
    ASSERT_TRUE(program.BlitRect(Device(), 2, 1, texture, {1, 0, 1, 1}, {0, 0, 32, 64}));
    EXPECT_EQ(Framebuffers().GetViewport(), viewport);
    EXPECT_TRUE(Device().GetGLWrapper().IsEnabled(kCapScissorTest));
    // The manager's viewport is its own record; GL is asked as well, so that a record restored
    // without the matching GL call is noticed.
    GLint glViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, glViewport);
    EXPECT_EQ(glViewport[2], viewport.width);
    Device().GetGLWrapper().Disable(kCapScissorTest);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, Device().GetBackBufferFramebuffer());
    for (int32_t y : {1, 62})
    {
        // Columns 1 and 30 lie just inside the rectangle and 33 just outside, near the bottom and
        // the top, so a wrong scale or offset shows up in one of the points.
        EXPECT_EQ(ReadPixel(1, y), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(ReadPixel(30, y), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(ReadPixel(33, y), PixelOf(blue));
    }
    EXPECT_EQ(&Framebuffers().GetBlitProgram(), &program) << "one per context";
}

// Something outside the device may bind its own framebuffer. When the device is told of this, it
// must treat its target as no longer bound and bind it again before drawing.
TEST_F(RenderTargetsGLESTests, AFramebufferBoundByThePlatformIsReplacedByTheTargetAtItsNextUse)
{
    glestest::ShellFramebuffer shell(8, 8);
    Device().InvalidateState();
    SetBackBufferTarget();
    // Settles the target first, so that the pending state checked below can only have been caused
    // by the bind that follows.
    Framebuffers().ApplyPending();
    Device().BindFramebuffer(kFramebufferTargetDraw, shell.framebuffer);
    EXPECT_TRUE(Framebuffers().IsPending());
    const Colour magenta = {1.0f, 0.0f, 1.0f, 1.0f};
    Clear(magenta);
    GLint drawn = 0;
    // Reads the draw binding from GL, since the clear must really have gone to the back buffer and
    // not just been recorded there.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    EXPECT_EQ(GLuint(drawn), Device().GetBackBufferFramebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Device().GetBackBufferFramebuffer());
    EXPECT_EQ(ReadPixel(50, 50), PixelOf(magenta)) << "the device's target again";
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shell.framebuffer);
    EXPECT_NE(ReadPixel(1, 1), PixelOf(magenta));
}

// A grab copies from the current target into the texture of the given surface, with the
// rectangle's corner placed at texel (0, 0), and leaves the target as it was.
TEST_F(RenderTargetsGLESTests, AGrabCopiesARectangleOfTheTargetIntoARenderTexture)
{
    SetBackBufferTarget();
    ClearHalves({1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceBase* color = CreateColor(texture);
    // Neither the back buffer's own surface nor a null surface can receive a grab. Both calls must
    // do nothing, and the error check at the end covers them too.
    Device().GrabIntoRenderTexture(Device().GetBackBufferColorSurface(), nullptr, 0, 0, 8, 8);
    Device().GrabIntoRenderTexture(nullptr, nullptr, 0, 0, 8, 8);
    // Columns 28 to 31 are red and land in texels 0 to 3; columns 32 to 35 are green and land in 4
    // to 7. That is why texels 3 and 4 are the ones checked.
    Device().GrabIntoRenderTexture(color, nullptr, 28, 10, 8, 4);
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 0, 3, 3), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 0, 4, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 0, 9, 9), (Pixel{0, 0, 0, 0})) << "outside the rectangle";
    EXPECT_EQ(Framebuffers().GetCurrentFramebuffer(), Device().GetBackBufferFramebuffer());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Device().DestroyRenderSurface(color);
}

// Mip maps still due must not be lost when the device moves to another context. The test also
// checks that the special master key leads back to the first context without adding a third entry.
TEST_F(RenderTargetsGLESTests, ActivatingAContextGeneratesDueMipMapsAndKeyOneReturnsToTheMaster)
{
    const SharedEGLDisplay display = SharedEGLDisplay::Acquire();
    // The device's context is current at this point, so these handles are its own. They are needed
    // to share textures with the second context and to return later.
    const EGLContextHandles master = {eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW)};
    EGLContextHandles other = CreateEGLContext(display, 3, master.context);
    ASSERT_NE(other.context, nullptr);
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceBase* color = CreateColor(texture, 1, kRenderSurfaceAutoMipMaps);
    SetTargets(color, nullptr);
    const Colour yellow = {1.0f, 1.0f, 0.0f, 1.0f};
    Clear(yellow);
    ASSERT_EQ(Device().GetPendingMipmapCount(), 1u);

    // EGL switches first and the device is told afterwards, because the device issues GL calls
    // when it activates a context and those go to whatever context is current.
    ASSERT_TRUE(MakeEGLContextCurrent(display, other));
    Device().SetActiveContext(other.context);
    EXPECT_EQ(Device().GetPendingMipmapCount(), 0u);
    EXPECT_EQ(Device().GetContextMap().GetContextCount(), 2u);
    // Textures are shared between the contexts but framebuffers are not. The read works here
    // because ReadTexturePixel makes its own framebuffer in the current context.
    EXPECT_EQ(ReadTexturePixel(GLTexture(texture), 1, 2, 2), PixelOf(yellow)) << "the texture is shared";

    ASSERT_TRUE(MakeEGLContextCurrent(display, master));
    Device().SetActiveContext(reinterpret_cast<void*>(GLContextMapGLES::kMasterContextKey));
    // The stored key is the real handle of the first context and not the special number passed in.
    EXPECT_EQ(Device().GetContextMap().GetCurrentKey(), reinterpret_cast<uintptr_t>(master.context));
    EXPECT_EQ(Device().GetContextMap().GetContextCount(), 2u);
    Device().DestroyRenderSurface(color);
    // Destroyed only once the first context is current again.
    DestroyEGLContext(display, other);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The surfaces wrap storage owned outside the device. Once their records are released, the back
// buffer, active and current target sets must not keep pointers to them.
TEST_F(RenderTargetsGLESTests, ADeallocatedShellSurfaceLeavesNoTargetPointingAtIt)
{
    glestest::ShellFramebuffer shell(8, 8);
    Device().InvalidateState();
    RenderSurfaceBase* color = Device().WrapSurface(nullptr, true, 0, shell.renderbuffer, GL_RGBA8, {8, 8, 1});
    RenderSurfaceBase* depth = Device().CreatePlaceholderSurface(nullptr, false, {8, 8, 1});
    Device().RegisterSurfaceFramebuffer(color, depth, shell.framebuffer);
    ASSERT_TRUE(Device().SetBackBufferSurfaces(color, depth));
    // Confirms that the set really held the surface, or the empty sets checked below would prove
    // nothing.
    ASSERT_EQ(Framebuffers().GetBackBufferSet().colors[0], color);
    Device().DeallocRenderSurface(color);
    Device().DeallocRenderSurface(depth);
    for (const RenderTargetSetGLES* set :
         {&Framebuffers().GetBackBufferSet(), &Framebuffers().GetActiveSet(), &Framebuffers().GetCurrentSet()})
    {
        EXPECT_EQ(set->colorCount, 0u);
        EXPECT_EQ(set->depth, nullptr);
    }
    // Falling back from a destroyed render texture touches no freed record.
    RenderSurfaceBase* texture = CreateColor(Device().CreateTextureID());
    SetTargets(texture, nullptr);
    Clear({1.0f, 1.0f, 1.0f, 1.0f});
    // The fallback goes to the back buffer, whose set is empty by now, so the active set must end
    // up empty too.
    Device().DestroyRenderSurface(texture);
    EXPECT_EQ(Framebuffers().GetActiveSet().colorCount, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace

// An alpha texture is stored in the red channel: without the swizzle it would sample alpha 1.
TEST_F(RenderTargetsGLESTests, AnAlphaTextureSamplesItsAlphaFromTheRedItIsStoredIn)
{
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> texels;
        // For each of red, green, blue and alpha as a shader sees them, the stored channel it is
        // taken from.
        GLint sources[4];
    };
    // Alpha8 yields zero for the colours and takes alpha from red. BGRA32 swaps red and blue at
    // sampling time, so its bytes can be stored in their given order.
    const Case cases[] = {
        {kTexFormatAlpha8, {0, 255}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
        {kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8}, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
        {kTexFormatBGRA32, {1, 2, 3, 4, 5, 6, 7, 8}, {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}},
    };
    const GLenum parameters[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                  GL_TEXTURE_SWIZZLE_A};
    for (const Case& c : cases)
    {
        const TextureID texture = Device().CreateTextureID();
        ASSERT_TRUE(Device().UploadTexture2D(texture, kRenderSurfaceDimension2D, c.texels.data(), c.texels.size(), 2,
                                             1, c.format, 1, 0, 0, 0));
        glActiveTexture(GL_TEXTURE0);
        // Bound by raw GL so that the parameters can be queried. The device does not know of this
        // bind, hence the InvalidateState before the texture is deleted.
        glBindTexture(GL_TEXTURE_2D, GLTexture(texture));
        for (size_t i = 0; i < 4; ++i)
        {
            GLint source = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &source);
            EXPECT_EQ(source, c.sources[i]) << "format " << c.format << " channel " << i;
        }
        Device().InvalidateState();
        Device().DeleteTexture(texture);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A camera frame's GL texture is its owner's, who deletes it unseen; GL may give the name out again.
TEST_F(RenderTargetsGLESTests, AnAdoptedTextureLeavesNoUnitCachedAsHoldingItOnceReplacedOrUnregistered)
{
    GLuint frames[2] = {};
    glGenTextures(2, frames);
    const uint8_t texel[4] = {1, 2, 3, 4};
    for (GLuint frame : frames)
    {
        glBindTexture(GL_TEXTURE_2D, frame);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    // The textures were made by raw GL, so the binding is cleared and the device is told to drop
    // what it remembered.
    glBindTexture(GL_TEXTURE_2D, 0);
    Device().InvalidateState();
    const auto native = [](GLuint name) { return reinterpret_cast<void*>(uintptr_t(name)); };
    const TextureID texture = Device().CreateTextureID();
    const GfxTextureBinding binding{0, -1, texture};
    const DeviceStateGLES& state = Device().GetDeviceState();

    Device().RegisterNativeTexture(texture, native(frames[0]), kTexDim2D);
    Device().SetTextures(0, 1, &binding);
    EXPECT_EQ(state.GetTextureUnit(0).texture, int32_t(frames[0]));
    // Nothing differs in the arguments, yet the unit must be forgotten: a skipped bind here could
    // leave a deleted texture in use.
    Device().RegisterNativeTexture(texture, native(frames[0]), kTexDim2D);
    EXPECT_EQ(state.GetTextureUnit(0).texture, -1) << "the same name again may be a new GL texture";
    Device().SetTextures(0, 1, &binding);
    EXPECT_EQ(state.GetTextureUnit(0).texture, int32_t(frames[0]));

    Device().RegisterNativeTexture(texture, native(frames[1]), kTexDim2D);
    EXPECT_EQ(state.GetTextureUnit(0).texture, -1) << "the replaced frame";
    Device().SetTextures(0, 1, &binding);
    // The cached value alone could agree with itself, so GL is asked which frame is really bound.
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), frames[1]);

    Device().UnregisterNativeTexture(texture);
    EXPECT_EQ(state.GetTextureUnit(0).texture, -1) << "the unregistered frame";
    EXPECT_EQ(Device().GetNativeTexturePointer(texture), nullptr);
    // An adopted texture stays its owner's property, so the test deletes both names itself.
    EXPECT_TRUE(glIsTexture(frames[0]) && glIsTexture(frames[1])) << "neither is deleted by the device";
    glDeleteTextures(2, frames);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetsGLESTests, TextureParamsReachTheGLTextureAsItsSampling)
{
    // Never uploaded: the first SetTextureParams call has to create the GL texture.
    const TextureID texture = Device().CreateTextureID();
    struct Case
    {
        int32_t filter, wrap;
        bool mipmaps;
        GLint minFilter, magFilter, glWrap;
    };
    const Case cases[] = {
        {0, 1, false, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
        {2, 0, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
        {2, 1, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    // The cases share one texture, so each has to override the sampling left by the one before.
    for (const Case& c : cases)
    {
        Device().SetTextureParams(texture, kTexDim2D, c.filter, c.wrap, 4, c.mipmaps, 1, 2, 0.0f);
        GLint minFilter = 0;
        GLint magFilter = 0;
        GLint wrap = 0;
        // The queries read whatever unit 0 holds. They depend on SetTextureParams leaving the
        // texture bound there, as the test does not bind it itself.
        glActiveTexture(GL_TEXTURE0);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
        EXPECT_EQ(minFilter, c.minFilter) << "filter " << c.filter;
        EXPECT_EQ(magFilter, c.magFilter) << "filter " << c.filter;
        EXPECT_EQ(wrap, c.glWrap) << "wrap " << c.wrap;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Device().DeleteTexture(texture);
}

// Draws one pixel sampling unit 0 at a fixed coordinate into a renderbuffer of its own and reads
// it back. Textures are bound through the device only, so its binding cache stays true.
class SamplePixelDrawer
{
public:
    // Builds the program and a 1 x 1 target with raw GL. Failures are recorded without stopping
    // the test, and the drawer's own framebuffer stays bound afterwards.
    SamplePixelDrawer()
    {
        const GLuint vertex = Compile(GL_VERTEX_SHADER, "attribute vec2 position;\n"
                                                        "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, "precision mediump float;\nuniform sampler2D image;\n"
                                                            "uniform vec2 uv;\n"
                                                            "void main() { gl_FragColor = texture2D(image, uv); }\n");
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vertex);
        glAttachShader(m_Program, fragment);
        // Takes effect only when the program is linked, so it has to come before glLinkProgram.
        // Draw relies on the position being attribute 0.
        glBindAttribLocation(m_Program, 0, "position");
        glLinkProgram(m_Program);
        GLint linked = GL_FALSE;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        // The shaders are only marked for deletion while they are attached; they go when the
        // program is deleted.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glGenRenderbuffers(1, &m_Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    // Needs a current context. The drawers are local to their tests, so they are gone before
    // TearDown destroys the device.
    ~SamplePixelDrawer()
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Renderbuffer);
        glDeleteProgram(m_Program);
    }

    Pixel Draw(GfxDeviceGLES& device, TextureID texture, float u)
    {
        constexpr int32_t kFragmentStage = 2;
        const GfxTextureBinding binding{0, -1, texture};
        // Binding through the device is the point of the class: if its cache wrongly believes the
        // texture is already on unit 0, no bind reaches GL and the pixel shows the wrong content.
        device.SetTextures(kFragmentStage, 1, &binding);
        // Binds the draw and the read side together, so ReadPixel below reads the pixel just
        // drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glViewport(0, 0, 1, 1);
        // Switches off the state that could discard or blend the fragment, as earlier device calls
        // may have left any of it on.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(m_Program);
        glUniform1i(glGetUniformLocation(m_Program, "image"), 0);
        glUniform2f(glGetUniformLocation(m_Program, "uv"), u, 0.5f);
        // The vertices come from client memory, which OpenGL ES 3 accepts only with vertex array 0
        // and no array buffer bound.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // One oversized triangle covers the clip square from -1 to 1, so the pixel is filled
        // without a diagonal edge through it.
        const float triangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisableVertexAttribArray(0);
        return ReadPixel(0, 0);
    }

private:
    // Returns the shader even when compilation failed; the failed expectation marks the test and
    // the link check then fails as well.
    static GLuint Compile(GLenum stage, const char* text)
    {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE);
        return shader;
    }

    GLuint m_Program = 0;
    GLuint m_Renderbuffer = 0;
    GLuint m_Framebuffer = 0;
};

constexpr Pixel kRedTexel = {255, 0, 0, 255};
constexpr Pixel kBlueTexel = {0, 0, 255, 255};

// A 2 x 1 GL texture, red then blue, with GL's default sampling; under the given unused name
// (OpenGL ES makes the texture on its first bind), else a new one.
GLuint MakeRedBlueTexture(GLuint name = 0)
{
    const uint8_t texels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    if (name == 0)
        glGenTextures(1, &name);
    // The binding of the active unit is saved and restored, so the texture is made without
    // upsetting the device's cache of what that unit holds.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return name;
}

// GL answers only for a bound texture, so the name is bound for the query and the previous one put
// back.
GLint MagFilterOf(GLuint name)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return filter;
}

TEST_F(RenderTargetsGLESTests, ATextureDrawsWithItsNewestSamplingAndARepeatedSamplingIsNotSetAgain)
{
    const GLuint name = MakeRedBlueTexture();
    const TextureID texture = Device().CreateTextureID();
    Device().RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), kTexDim2D);
    SamplePixelDrawer drawer;
    // u 1.25 repeats onto the red texel or clamps onto the blue one; u 0.5 lies between the two.
    struct Case
    {
        int32_t filter, wrap;
        float u;
        Pixel expected;
    };
    // With two texels, 1.25 repeats to 0.25, the red texel, or clamps to the blue one. Linear
    // filtering at 0.5 lies midway between the centres 0.25 and 0.75 and gives half of each;
    // nearest picks texel 1, blue. The last case equals the first, so a setting used earlier must
    // still be applied again after others.
    const Case cases[] = {
        {0, 1, 1.25f, kBlueTexel},
        {0, 0, 1.25f, kRedTexel},
        {1, 0, 0.5f, {128, 0, 128, 255}},
        {0, 0, 0.5f, kBlueTexel},
        {0, 1, 1.25f, kBlueTexel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << ", wrap " << c.wrap);
        Device().SetTextureParams(texture, kTexDim2D, c.filter, c.wrap, 0, false, 0, 2, 0.0f);
        ExpectPixelNear(drawer.Draw(Device(), texture, c.u), c.expected, 2);
    }

    // The same sampling again leaves the GL texture as it is: a filter changed behind the
    // device's back stays.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The same values as in the last case above, so the device should recognise them and make no
    // GL call. The linear filter set by hand survives only if it does.
    Device().SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0, 2, 0.0f);
    EXPECT_EQ(MagFilterOf(name), GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Device().UnregisterNativeTexture(texture);
    glDeleteTextures(1, &name);
}

// The device skips a sampling it has already set. That memory belongs to one GL texture, so it
// must be dropped when the texture behind the identifier is replaced, even if the new one has the
// same number.
TEST_F(RenderTargetsGLESTests, ARemadeGLTextureOfTheSameNameGetsItsSamplingSetAgain)
{
    const auto NativeNameOf = [this](TextureID texture) {
        return GLuint(reinterpret_cast<uintptr_t>(Device().GetNativeTexturePointer(texture)));
    };
    SamplePixelDrawer drawer;
    // A texture adopted from its owner, deleted and made again under the same number, then
    // adopted again; and one the device makes, deletes and makes again (under whatever number GL
    // gives).
    for (const bool adopted : {true, false})
    {
        SCOPED_TRACE(adopted ? "adopted" : "the device's");
        const TextureID texture = Device().CreateTextureID();
        GLuint name = 0;
        if (adopted)
        {
            name = MakeRedBlueTexture();
            Device().RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), kTexDim2D);
        }
        // For the texture that is not adopted, this call also creates the GL texture, so its name
        // can be read only afterwards.
        Device().SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0, 2, 0.0f);
        if (!adopted)
            name = NativeNameOf(texture);
        ASSERT_NE(name, 0u);
        EXPECT_EQ(MagFilterOf(name), GL_NEAREST);

        GLuint remade = 0;
        if (adopted)
        {
            glDeleteTextures(1, &name);
            remade = MakeRedBlueTexture(name);
            // The case means something only if the number really is the same.
            ASSERT_EQ(remade, name);
            Device().RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(remade)), kTexDim2D);
        }
        else
        {
            Device().DeleteTexture(texture);
            // The same values as before the deletion: they must not be taken for already set on
            // the new GL texture.
            Device().SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0, 2, 0.0f);
            remade = NativeNameOf(texture);
            ASSERT_NE(remade, 0u);
        }
        if (adopted)
        {
            EXPECT_EQ(MagFilterOf(remade), GL_LINEAR) << "a new GL texture starts with the default sampling";
            // Exactly the sampling requested before. If the device still remembered it for this
            // name, the filter would stay linear.
            Device().SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0, 2, 0.0f);
            // Only the adopted texture has an image to sample; the one the device made through its
            // parameters is empty, so only its parameters are checked.
            ExpectPixelNear(drawer.Draw(Device(), texture, 1.25f), kBlueTexel, 2);
        }
        EXPECT_EQ(MagFilterOf(remade), GL_NEAREST);
        GLint wrap = 0;
        glBindTexture(GL_TEXTURE_2D, remade);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        if (adopted)
        {
            Device().UnregisterNativeTexture(texture);
            glDeleteTextures(1, &remade);
        }
        else
            Device().DeleteTexture(texture);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The owner of an adopted texture deletes it unseen (GL unbinds it from every unit) and GL hands
// the name out again for a new texture: however the device let go of the old one, the next draw
// binds the new one instead of sampling what the unit holds now.
TEST_F(RenderTargetsGLESTests, ANameReAdoptedForANewTextureIsBoundAgainAndSampled)
{
    // How the device parts with the old texture before its owner remakes it. With Nothing, the new
    // one is registered over the old registration.
    enum class LetGo
    {
        Nothing,
        Unregister,
        Delete
    };
    SamplePixelDrawer drawer;
    for (const LetGo letGo : {LetGo::Nothing, LetGo::Unregister, LetGo::Delete})
    {
        SCOPED_TRACE(testing::Message() << "let go " << int(letGo));
        const TextureID texture = Device().CreateTextureID();
        const GLuint name = MakeRedBlueTexture();
        Device().RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), kTexDim2D);
        Device().SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0, 2, 0.0f);
        // This draw leaves the name in the device's cache for unit 0, which is the stale entry the
        // rest of the case is about.
        ExpectPixelNear(drawer.Draw(Device(), texture, 0.25f), kRedTexel, 2);

        if (letGo == LetGo::Unregister)
            Device().UnregisterNativeTexture(texture);
        else if (letGo == LetGo::Delete)
            Device().DeleteTexture(texture);
        GLuint deleted = name;
        // GL ignores names that no longer exist, so this call does no harm in a case where the
        // texture is already gone.
        glDeleteTextures(1, &deleted);
        const GLuint remade = MakeRedBlueTexture(name);
        ASSERT_EQ(remade, name);
        Device().RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(remade)), kTexDim2D);
        Device().SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0, 2, 0.0f);
        // 0.25 falls on texel 0 and 0.75 on texel 1. Seeing both colours rules out an empty unit,
        // which would give the same black for both.
        ExpectPixelNear(drawer.Draw(Device(), texture, 0.25f), kRedTexel, 2);
        ExpectPixelNear(drawer.Draw(Device(), texture, 0.75f), kBlueTexel, 2);

        Device().UnregisterNativeTexture(texture);
        glDeleteTextures(1, &remade);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
