// A surface whose off-screen target is asked to be backed by the video texture cache: the target
// is the cache's texture over a pixel buffer of the render size, the engine can render into it,
// and a cache that cannot be made leaves a plain texture target.
#include <gtest/gtest.h>

#include <string>

#include "Classes/Kolvi/DisplayTestSupport.h"
#include "Classes/Kolvi/GlesHelper.h"
#include "Host/AVFoundation/TextureCache.h"

namespace
{
class GlesVideoCacheTargetTest : public DisplayTestFixture
{
protected:
    void TearDown() override
    {
        av::GetTextureCacheFaults() = {};
        DisplayTestFixture::TearDown();
    }

    // A display set up afresh for one case (the cache faults asked for stay), its surface built
    // with the parameters.
    KolviDisplaySurfaceGLES& FreshSurface(const RenderingSurfaceParams& params)
    {
        DisplayTestFixture::TearDown();
        SetUp();
        main->recreateSurface(params);
        return mainSurface();
    }

    // Clears the target where the engine renders and reads one pixel of it back.
    static uint32_t ClearAndReadTarget(KolviDisplaySurfaceGLES& surface)
    {
        EAGLContextScope scope(&surface);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, GLsizei(surface.renderWidth), GLsizei(surface.renderHeight));
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        uint32_t pixel = 0;
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }
};

constexpr uint32_t kOpaqueGreen = 0xFF00FF00u; // RGBA bytes 00 FF 00 FF read as one little-endian word

TEST_F(GlesVideoCacheTargetTest, TheTargetIsTheCachesTextureOverAPixelBufferOfTheRenderSize)
{
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"system size", {0, -1, -1, 0, 0, 1}, 64, 48},
        {"smaller render size", {0, 32, 24, 0, 0, 1}, 32, 24},
        {"multisampled", {4, 32, 24, 0, 0, 1}, 32, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KolviDisplaySurfaceGLES& surface = FreshSurface(c.params);
        ASSERT_NE(surface.videoTextureCache, nullptr);
        ASSERT_NE(surface.videoCacheTexture, nullptr);
        ASSERT_NE(surface.videoPixelBuffer, nullptr);
        EXPECT_EQ(surface.videoPixelBuffer->GetWidth(), c.width);
        EXPECT_EQ(surface.videoPixelBuffer->GetHeight(), c.height);
        EXPECT_EQ(surface.videoCacheTexture->GetImageBuffer(), surface.videoPixelBuffer);
        EXPECT_EQ(surface.targetColorRT, GetGLTextureFromCVTextureCache(surface.videoCacheTexture));
        EXPECT_EQ(ClearAndReadTarget(surface), kOpaqueGreen);
    }
}

TEST_F(GlesVideoCacheTargetTest, TurningTheCacheOffGivesItBackAndAPlainTargetTakesItsPlace)
{
    main->recreateSurface({0, 32, 24, 0, 0, 1});
    const std::weak_ptr<av::TextureCache> cache = mainSurface().videoTextureCache;
    ASSERT_FALSE(cache.expired());

    main->recreateSurface({0, 32, 24, 0, 0, 0});
    KolviDisplaySurfaceGLES& surface = mainSurface();
    EXPECT_TRUE(cache.expired()) << "the surface held the only reference";
    EXPECT_EQ(surface.videoCacheTexture, nullptr);
    EXPECT_EQ(surface.videoPixelBuffer, nullptr);
    ASSERT_NE(surface.targetColorRT, 0u);
    EXPECT_EQ(ClearAndReadTarget(surface), kOpaqueGreen);
}

TEST_F(GlesVideoCacheTargetTest, ACacheOrTextureThatCannotBeMadeLeavesAPlainTarget)
{
    struct Case
    {
        const char* name;
        av::TextureCacheFaults faults;
        std::string printed;
    };
    const Case cases[] = {
        {"no cache", {-6660, 0}, "Error at CVOpenGLESTextureCacheCreate: -6660"},
        {"no texture", {0, -6661}, "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        av::GetTextureCacheFaults() = c.faults;
        testing::internal::CaptureStdout();
        KolviDisplaySurfaceGLES& surface = FreshSurface({0, -1, -1, 0, 0, 1});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(surface.videoTextureCache, nullptr);
        EXPECT_EQ(surface.videoCacheTexture, nullptr);
        EXPECT_EQ(surface.videoPixelBuffer, nullptr);
        ASSERT_NE(surface.targetColorRT, 0u);
        EXPECT_EQ(ClearAndReadTarget(surface), kOpaqueGreen);
    }
}
} // namespace
