/*
 * Turns one image buffer at a time into a texture of the selected rendering interface and lends
 * out its handle as a plain integer. A sample passes from its buffer through the cache to a
 * texture and then to the native handle; under OpenGL ES the texture also gets its filter and wrap
 * state. The sampling record carries what the calls share: the cache, the current texture and the
 * current buffer. It has to be opened before samples are taken, and a handle holds only until the
 * next sample or the close, which let go of the texture behind it.
 */
#include "Classes/Kolvi/CVTextureCache.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "Classes/Kolvi/GlesHelper.h"
#include "Classes/ShellAssert.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Describes the byte order of the source pixels; the texture itself is still asked for as GL_RGBA.
constexpr uint32_t kGLFormatBGRA = 0x80E1;

bool MetalSelected()
{
    return KolviSelectedRenderingAPI() == kKolviRenderingAPIMetal;
}

bool GLESSelected()
{
    const int32_t api = KolviSelectedRenderingAPI();
    return api == kKolviRenderingAPIOpenGLES2 || api == kKolviRenderingAPIOpenGLES3;
}
} // namespace

TextureCacheRef TextureCacheCreate()
{
    int32_t error = 0;
    // This host has no Metal device (nothing selects Metal here), so a Metal cache is asked of none.
    TextureCacheRef cache = MetalSelected() ? av::TextureCache::CreateMetal(nullptr, error)
                                            : av::TextureCache::CreateGLES(ShellMainContextGLES(), error);
    // The message has no line end, and the tests compare the printed text exactly.
    if (!cache)
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", error);
    return cache;
}

void TextureCacheFlush(const TextureCacheRef& cache)
{
    if (cache)
        cache->Flush(0);
}

CacheTextureRef TextureCacheTextureFromImage(const TextureCacheRef& cache, const PixelBufferRef& image, int32_t width,
                                             int32_t height)
{
    // Without a cache the answer is null and nothing is printed here; the failed creation has
    // already printed its own error.
    if (!cache)
        return nullptr;
    int32_t error = 0;
    CacheTextureRef texture = cache->CreateTextureFromImage(image, GL_TEXTURE_2D, GL_RGBA, width, height,
                                                            kGLFormatBGRA, GL_UNSIGNED_BYTE, 0, error);
    if (!texture)
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", error);
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(const CacheTextureRef& texture)
{
    SHELL_ASSERT(!MetalSelected(), "GetGLTextureFromCVTextureCache", "KolviSelectedRenderingAPI() != apiMetal");
    // A missing texture gives 0, a name glGenTextures never hands out.
    return texture ? texture->GetName() : 0;
}

void* GetMetalTextureFromCVTextureCache(const CacheTextureRef&)
{
    SHELL_ASSERT(MetalSelected(), "GetMetalTextureFromCVTextureCache", "KolviSelectedRenderingAPI() == apiMetal");
    // No Metal cache can be made on this host, so there is never a Metal texture.
    return nullptr;
}

uintptr_t TextureCacheNativeTexture(const CacheTextureRef& texture)
{
    if (!texture)
        return 0;
    // The branch asks the same question the two getters assert, so the assertion of the chosen
    // getter holds.
    return MetalSelected() ? reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture))
                           : uintptr_t(GetGLTextureFromCVTextureCache(texture));
}

bool TextureCacheTextureIsFlipped(const CacheTextureRef& texture)
{
    return texture && texture->IsFlipped();
}

PixelBufferRef TextureCachePixelBufferCreate(int32_t width, int32_t height)
{
    return av::PixelBuffer::Create(width, height, av::kPixelFormat32BGRA);
}

CacheTextureRef TextureCacheRenderTargetCreate(const TextureCacheRef& cache, int32_t width, int32_t height,
                                               PixelBufferRef& pixelBuffer)
{
    // Whatever the caller's reference held before is replaced. If the texture then fails, the
    // caller still has the new buffer.
    pixelBuffer = TextureCachePixelBufferCreate(width, height);
    return pixelBuffer ? TextureCacheTextureFromImage(cache, pixelBuffer, width, height) : nullptr;
}

TextureCacheRef VideoSamplingOpen(CMVideoSampling& sampling)
{
    // A reused record starts blank, so no texture or buffer of an earlier session stays beside the
    // new cache.
    sampling = CMVideoSampling{};
    sampling.cvTextureCache = TextureCacheCreate();
    return sampling.cvTextureCache;
}

void VideoSamplingClose(CMVideoSampling& sampling)
{
    sampling.cvImageBuffer.reset();
    sampling.cvTextureCacheTexture.reset();
    sampling.cvTextureCache.reset();
}

uintptr_t VideoSamplingTakeSample(CMVideoSampling& sampling, const av::SampleBuffer& sample, size_t& width,
                                  size_t& height)
{
    // The record's own reference keeps the pixels alive after the caller's sample is gone. The
    // size is read from the buffer, not the texture, so it is reported even when no texture can be
    // made; without a buffer it is 0 by 0.
    sampling.cvImageBuffer = sample.imageBuffer;
    width = sampling.cvImageBuffer ? size_t(sampling.cvImageBuffer->GetWidth()) : 0;
    height = sampling.cvImageBuffer ? size_t(sampling.cvImageBuffer->GetHeight()) : 0;
    // The first sample has no texture to give back, so it skips the flush.
    if (sampling.cvTextureCacheTexture)
    {
        // The old texture goes first, so the flush lets the cache recycle it.
        sampling.cvTextureCacheTexture.reset();
        TextureCacheFlush(sampling.cvTextureCache);
    }
    sampling.cvTextureCacheTexture =
        TextureCacheTextureFromImage(sampling.cvTextureCache, sampling.cvImageBuffer, int32_t(width), int32_t(height));
    const uintptr_t native = TextureCacheNativeTexture(sampling.cvTextureCacheTexture);
    if (native != 0 && GLESSelected())
    {
        // Linear, clamped sampling set once per texture; the engine's cached binding stays valid.
        EAGLContextScope scope(ShellMainContextGLES());
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        CheckGLError(__FILE__, __LINE__);
        glBindTexture(GL_TEXTURE_2D, GLuint(native));
        CheckGLError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CheckGLError(__FILE__, __LINE__);
        // The default minifying filter expects mipmaps, which are not made here; without this line
        // the texture would be incomplete and sample as black. OpenGL ES 2 also needs the clamped
        // edges below for sizes that are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CheckGLError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        CheckGLError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CheckGLError(__FILE__, __LINE__);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        CheckGLError(__FILE__, __LINE__);
    }
    return native;
}

uintptr_t VideoSamplingCurrentTexture(const CMVideoSampling& sampling)
{
    return TextureCacheNativeTexture(sampling.cvTextureCacheTexture);
}
