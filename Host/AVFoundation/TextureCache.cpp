/*
 * Copies BGRA pixel buffers into OpenGL ES textures and puts off deleting those textures until a
 * flush. A cache and the textures it made share one owner object, which holds the context strongly
 * along with a mutex-guarded list of released names. Destroying a texture only queues its name; a
 * flush, or the end of the owner, deletes the queued names. Creation and deletion both run with
 * the owner's context current and then put the caller's back.
 */
#include "Host/AVFoundation/TextureCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <mutex>
#include <string>

#include "Host/EAGL/EAGLContext.h"

namespace av
{
namespace
{
constexpr uint32_t kGLBGRA = 0x80E1;

// Makes the cache's context current for a scope, the previous one again after it.
class CacheContextScope
{
public:
    explicit CacheContextScope(const std::shared_ptr<EAGLContext>& context)
        : m_Previous(EAGLContext::CurrentContext()), m_Changed(m_Previous != context)
    {
        if (m_Changed)
            EAGLContext::SetCurrentContext(context);
    }
    ~CacheContextScope()
    {
        if (m_Changed)
            EAGLContext::SetCurrentContext(m_Previous);
    }
    CacheContextScope(const CacheContextScope&) = delete;
    CacheContextScope& operator=(const CacheContextScope&) = delete;

private:
    // Declared before m_Changed, whose initialiser reads it.
    std::shared_ptr<EAGLContext> m_Previous;
    bool m_Changed;
};

// Swaps blue and red of packed BGRA rows into tightly packed RGBA.
std::vector<uint8_t> PackedRGBAFromBGRA(const PixelBuffer& buffer, const uint8_t* base)
{
    const size_t width = size_t(buffer.GetWidth());
    std::vector<uint8_t> rgba(width * 4 * size_t(buffer.GetHeight()));
    for (int32_t row = 0; row < buffer.GetHeight(); ++row)
    {
        // Source rows may carry padding, packed rows do not: with width 3 and 16 bytes per row,
        // row 1 is read from byte 16 and written at byte 12.
        const uint8_t* source = base + size_t(row) * buffer.GetBytesPerRow();
        uint8_t* destination = rgba.data() + size_t(row) * width * 4;
        for (size_t x = 0; x < width; ++x)
        {
            // Bytes 10, 20, 30, 255 come out as 30, 20, 10, 255.
            destination[4 * x + 0] = source[4 * x + 2];
            destination[4 * x + 1] = source[4 * x + 1];
            destination[4 * x + 2] = source[4 * x + 0];
            destination[4 * x + 3] = source[4 * x + 3];
        }
    }
    return rgba;
}
} // namespace

// Held by the cache and by each of its textures, so a texture that outlives the cache still has a
// list to queue its name in. The last holder to go triggers the final deletion.
struct CacheTexture::Owner
{
    std::shared_ptr<EAGLContext> context;
    std::mutex mutex;
    std::vector<uint32_t> released;

    void DeleteReleased()
    {
        std::vector<uint32_t> names;
        {
            // Swapping the list out keeps the GL calls outside the lock; a name queued meanwhile
            // waits for the next call.
            std::lock_guard<std::mutex> lock(mutex);
            names.swap(released);
        }
        if (names.empty())
            return;
        CacheContextScope scope(context);
        glDeleteTextures(GLsizei(names.size()), names.data());
    }
    ~Owner() { DeleteReleased(); }
};

TextureCacheFaults& GetTextureCacheFaults()
{
    static TextureCacheFaults faults;
    return faults;
}

// Makes no GL call, so the last reference may be dropped whatever context is current on the
// thread.
CacheTexture::~CacheTexture()
{
    std::lock_guard<std::mutex> lock(m_Owner->mutex);
    m_Owner->released.push_back(m_Name);
}

std::shared_ptr<TextureCache> TextureCache::CreateGLES(EAGLContext* context, int32_t& error)
{
    // A requested fault is answered before the argument is looked at.
    error = GetTextureCacheFaults().cacheCreation;
    if (error == kTextureCacheSuccess && context == nullptr)
        error = kTextureCacheErrorInvalidArgument;
    if (error != kTextureCacheSuccess)
        return nullptr;
    auto owner = std::make_shared<CacheTexture::Owner>();
    // The context must already be owned by a shared_ptr for this call to work.
    owner->context = context->shared_from_this();
    return std::shared_ptr<TextureCache>(new TextureCache(std::move(owner)));
}

std::shared_ptr<TextureCache> TextureCache::CreateMetal(void*, int32_t& error)
{
    error = kTextureCacheErrorUnsupported;
    return nullptr;
}

TextureCache::~TextureCache() = default;

std::shared_ptr<CacheTexture> TextureCache::CreateTextureFromImage(const std::shared_ptr<PixelBuffer>& buffer,
                                                                   uint32_t target, uint32_t internalFormat,
                                                                   int32_t width, int32_t height, uint32_t format,
                                                                   uint32_t type, int32_t planeIndex, int32_t& error)
{
    error = GetTextureCacheFaults().textureCreation;
    if (error != kTextureCacheSuccess)
        return nullptr;
    // The size must equal the buffer's, because glTexImage2D reads width * height * 4 bytes from a
    // packed copy sized by the buffer.
    if (!buffer || target != GL_TEXTURE_2D || internalFormat != GL_RGBA || format != kGLBGRA ||
        type != GL_UNSIGNED_BYTE || planeIndex != 0 || width != buffer->GetWidth() || height != buffer->GetHeight())
    {
        error = kTextureCacheErrorInvalidArgument;
        return nullptr;
    }
    CacheContextScope scope(m_Owner->context);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    buffer->LockBaseAddress(true);
    const std::vector<uint8_t> rgba = PackedRGBAFromBGRA(*buffer, buffer->GetBaseAddress());
    buffer->UnlockBaseAddress(true);
    // Packed rows are a multiple of 4 bytes long, so GL skips nothing between them; at an
    // alignment of 8, a 12-byte row would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return std::shared_ptr<CacheTexture>(new CacheTexture(m_Owner, name, buffer));
}

void TextureCache::Flush(uint64_t)
{
    ++m_FlushCount;
    m_Owner->DeleteReleased();
}

size_t TextureCache::GetReleasedTextureCount() const
{
    std::lock_guard<std::mutex> lock(m_Owner->mutex);
    return m_Owner->released.size();
}
} // namespace av
