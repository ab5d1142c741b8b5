#pragma once
// Textures from video image buffers (camera frames, decoded movie frames) through one texture
// cache per user, made for the rendering interface the shell selected: an OpenGL ES cache on the
// main display's context, or a Metal cache on the shell's device. `CMVideoSampling` turns one
// sample at a time into the current texture and keeps the buffers alive until the next sample.
// Main thread only.
#include <cstdint>
#include <memory>

#include "Host/AVFoundation/MediaBuffers.h"
#include "Host/AVFoundation/TextureCache.h"

using TextureCacheRef = std::shared_ptr<av::TextureCache>;
using CacheTextureRef = std::shared_ptr<av::CacheTexture>;
using PixelBufferRef = std::shared_ptr<av::PixelBuffer>;

// Null on failure, after printing "Error at CVOpenGLESTextureCacheCreate: <code>".
TextureCacheRef TextureCacheCreate();
void TextureCacheFlush(const TextureCacheRef& cache);
// A BGRA texture over the whole buffer; null on failure, after printing
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: <code>".
CacheTextureRef TextureCacheTextureFromImage(const TextureCacheRef& cache, const PixelBufferRef& image, int32_t width,
                                             int32_t height);
// Interface-specific: asking for the other interface's texture is a programming error.
uint32_t GetGLTextureFromCVTextureCache(const CacheTextureRef& texture);
void* GetMetalTextureFromCVTextureCache(const CacheTextureRef& texture);
// The interface-neutral handle the engine is given (the GL name widened); 0 without a texture.
uintptr_t TextureCacheNativeTexture(const CacheTextureRef& texture);
bool TextureCacheTextureIsFlipped(const CacheTextureRef& texture);
// A CPU-visible BGRA buffer shareable with the GPU.
PixelBufferRef TextureCachePixelBufferCreate(int32_t width, int32_t height);
// A buffer of that size (into `pixelBuffer`, owned by the caller) and a texture over it.
CacheTextureRef TextureCacheRenderTargetCreate(const TextureCacheRef& cache, int32_t width, int32_t height,
                                               PixelBufferRef& pixelBuffer);

struct CMVideoSampling
{
    TextureCacheRef cvTextureCache;
    CacheTextureRef cvTextureCacheTexture;
    PixelBufferRef cvImageBuffer;
};

TextureCacheRef VideoSamplingOpen(CMVideoSampling& sampling);
// Releases the image buffer, the texture and the cache, in this order.
void VideoSamplingClose(CMVideoSampling& sampling);
// The new current texture's handle, or 0; the sample's image buffer is kept either way.
uintptr_t VideoSamplingTakeSample(CMVideoSampling& sampling, const av::SampleBuffer& sample, size_t& width,
                                  size_t& height);
uintptr_t VideoSamplingCurrentTexture(const CMVideoSampling& sampling);
