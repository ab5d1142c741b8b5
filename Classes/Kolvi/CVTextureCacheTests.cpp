/*
 * Checks the life of a sampling record on a real display context: open, take samples, close. The
 * cases follow ownership through shared pointer counts and the cache's own flush and release
 * counters, and force failures through the global fault settings. A failed cache or texture must
 * give handle 0 while the buffer and its size are still kept.
 */
#include "Classes/Kolvi/CVTextureCache.h"

#include <gtest/gtest.h>

#include "Classes/Kolvi/DisplayTestSupport.h"

namespace
{
class VideoSamplingTest : public DisplayTestFixture
{
protected:
    void TearDown() override
    {
        // The fault settings are global, so a failure forced by one test would otherwise reach the
        // next one.
        av::GetTextureCacheFaults() = {};
        DisplayTestFixture::TearDown();
    }

    static av::SampleBuffer Sample(int32_t width, int32_t height)
    {
        // The returned sample is the only owner of its buffer, which lets a test see by the use
        // count when the record has let go.
        return av::SampleBuffer{av::PixelBuffer::Create(width, height), av::MediaTime::Zero()};
    }
};
} // namespace

TEST_F(VideoSamplingTest, EachSampleReleasesThePreviousTextureAndFlushesBeforeTheNext)
{
    CMVideoSampling sampling;
    ASSERT_NE(VideoSamplingOpen(sampling), nullptr);
    const av::SampleBuffer first = Sample(8, 4);
    size_t width = 0, height = 0;
    const uintptr_t firstTexture = VideoSamplingTakeSample(sampling, first, width, height);
    EXPECT_NE(firstTexture, 0u);
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 4u);
    // The flush is tied to replacing a texture, so the count stays one behind the number of
    // samples: 0 after the first, 1 after the second.
    EXPECT_EQ(sampling.cvTextureCache->GetFlushCount(), 0) << "nothing to recycle yet";
    EXPECT_EQ(VideoSamplingCurrentTexture(sampling), firstTexture);

    const av::SampleBuffer second = Sample(16, 2);
    const uintptr_t secondTexture = VideoSamplingTakeSample(sampling, second, width, height);
    EXPECT_NE(secondTexture, 0u);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(sampling.cvTextureCache->GetFlushCount(), 1);
    EXPECT_EQ(sampling.cvTextureCache->GetReleasedTextureCount(), 0u) << "the flush recycled the first texture";
    EXPECT_EQ(sampling.cvImageBuffer, second.imageBuffer);
    // The one owner left is `first` itself; the record now points at the second buffer.
    EXPECT_EQ(first.imageBuffer.use_count(), 1) << "the first buffer is let go";

    // Sampling state set on the texture, and the binding the engine had is back.
    EAGLContextScope scope(ShellMainContextGLES());
    // The name bound now is kept, so that the test can bind the sample's texture to query its
    // parameters and then put the old one back.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(GLuint(bound), GLuint(secondTexture));
    glBindTexture(GL_TEXTURE_2D, GLuint(secondTexture));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));

    VideoSamplingClose(sampling);
    EXPECT_EQ(sampling.cvImageBuffer, nullptr);
    EXPECT_EQ(sampling.cvTextureCacheTexture, nullptr);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
}

TEST_F(VideoSamplingTest, ATextureThatCannotBeMadeGivesZeroAndKeepsTheBuffer)
{
    CMVideoSampling sampling;
    ASSERT_NE(VideoSamplingOpen(sampling), nullptr);
    // The forced code comes back unchanged at the end of the printed message.
    av::GetTextureCacheFaults().textureCreation = -6683;
    const av::SampleBuffer sample = Sample(4, 4);
    size_t width = 0, height = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VideoSamplingTakeSample(sampling, sample, width, height), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6683");
    EXPECT_EQ(sampling.cvImageBuffer, sample.imageBuffer);
    EXPECT_EQ(sampling.cvTextureCacheTexture, nullptr);
    // The size was read from the buffer before the texture failed.
    EXPECT_EQ(width, 4u);
    VideoSamplingClose(sampling);
}

TEST_F(VideoSamplingTest, ACacheThatCannotBeMadeGivesNoTextures)
{
    // Must be set before the open, because the cache is made there.
    av::GetTextureCacheFaults().cacheCreation = -6660;
    CMVideoSampling sampling;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VideoSamplingOpen(sampling), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6660");
    size_t width = 0, height = 0;
    // With a null cache the texture step returns early, so the record passes through sampling and
    // closing with just a buffer in it.
    EXPECT_EQ(VideoSamplingTakeSample(sampling, Sample(2, 2), width, height), 0u);
    EXPECT_EQ(width, 2u) << "the frame size is still kept";
    VideoSamplingClose(sampling);
}

TEST_F(VideoSamplingTest, ClosingARecordWithoutSamplesReleasesOnlyTheCache)
{
    CMVideoSampling sampling;
    const TextureCacheRef cache = VideoSamplingOpen(sampling);
    ASSERT_NE(cache, nullptr);
    // One owner is the local variable, the other the record; closing drops the record's share.
    EXPECT_EQ(cache.use_count(), 2);
    VideoSamplingClose(sampling);
    EXPECT_EQ(cache.use_count(), 1);
    // A second close finds three null pointers and changes nothing.
    VideoSamplingClose(sampling);
}

TEST_F(VideoSamplingTest, RenderTargetsAreReadableBuffersWithATextureOverThem)
{
    const TextureCacheRef cache = TextureCacheCreate();
    PixelBufferRef buffer;
    const CacheTextureRef texture = TextureCacheRenderTargetCreate(cache, 32, 16, buffer);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(buffer->GetWidth(), 32);
    EXPECT_EQ(buffer->GetPixelFormat(), av::kPixelFormat32BGRA);
    // Drawing into the texture and reading the buffer concern the same pixels, because the texture
    // refers to the very buffer handed to the caller.
    EXPECT_EQ(texture->GetImageBuffer(), buffer);
    EXPECT_NE(TextureCacheNativeTexture(texture), 0u);
}
