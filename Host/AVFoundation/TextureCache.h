#pragma once
// Texture caches: GPU textures made from pixel buffers. On this host a texture cannot alias the
// buffer's memory, so the cache uploads the buffer into an OpenGL ES texture of its context when
// the texture is made; textures let go of are deleted at the next flush (as the platform
// recycles them). There is no Metal device here: a Metal cache cannot be made.
#include <cstdint>
#include <memory>
#include <vector>

#include "Host/AVFoundation/MediaBuffers.h"

class EAGLContext;

namespace av
{
constexpr int32_t kTextureCacheSuccess = 0;
constexpr int32_t kTextureCacheErrorInvalidArgument = -6661;
constexpr int32_t kTextureCacheErrorUnsupported = -6680;

// Failures the tests ask for: the next creations answer these codes (0: work normally).
struct TextureCacheFaults
{
    int32_t cacheCreation = 0;
    int32_t textureCreation = 0;
};
TextureCacheFaults& GetTextureCacheFaults();

class TextureCache;

class CacheTexture
{
public:
    ~CacheTexture();
    CacheTexture(const CacheTexture&) = delete;
    CacheTexture& operator=(const CacheTexture&) = delete;

    uint32_t GetName() const { return m_Name; }
    // Rows run bottom-up in the texture.
    bool IsFlipped() const { return false; }
    const std::shared_ptr<PixelBuffer>& GetImageBuffer() const { return m_Buffer; }

private:
    friend class TextureCache;
    struct Owner;
    CacheTexture(std::shared_ptr<Owner> owner, uint32_t name, std::shared_ptr<PixelBuffer> buffer)
        : m_Owner(std::move(owner)), m_Name(name), m_Buffer(std::move(buffer))
    {
    }

    std::shared_ptr<Owner> m_Owner;
    uint32_t m_Name;
    std::shared_ptr<PixelBuffer> m_Buffer;
};

class TextureCache
{
public:
    // A cache on the OpenGL ES context; error code out (0 on success).
    static std::shared_ptr<TextureCache> CreateGLES(EAGLContext* context, int32_t& error);
    // No Metal device exists on this host: always null with kTextureCacheErrorUnsupported.
    static std::shared_ptr<TextureCache> CreateMetal(void* device, int32_t& error);
    ~TextureCache();

    // A texture of the whole buffer (plane 0) in the given GL target, internal format, format and
    // type (GL_TEXTURE_2D, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE are what this cache supports).
    std::shared_ptr<CacheTexture> CreateTextureFromImage(const std::shared_ptr<PixelBuffer>& buffer, uint32_t target,
                                                         uint32_t internalFormat, int32_t width, int32_t height,
                                                         uint32_t format, uint32_t type, int32_t planeIndex,
                                                         int32_t& error);
    // Deletes the textures let go of since the last flush.
    void Flush(uint64_t options);

    // For tests: flushes so far, and textures waiting to be deleted.
    int32_t GetFlushCount() const { return m_FlushCount; }
    size_t GetReleasedTextureCount() const;

private:
    explicit TextureCache(std::shared_ptr<CacheTexture::Owner> owner) : m_Owner(std::move(owner)) {}

    std::shared_ptr<CacheTexture::Owner> m_Owner;
    int32_t m_FlushCount = 0;
};
} // namespace av
