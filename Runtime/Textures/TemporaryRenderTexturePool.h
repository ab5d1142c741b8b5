#pragma once
// The pool that lends render textures for short use. Returned textures wait on a free list
// (oldest first) for a request with the same description; one the pool has not lent again within
// the frame limit is destroyed by the per-frame step. The pool knows its textures only by instance
// identifier and leaves them to the engine when it goes: destroying the pool destroys no texture.
// Free-list entries and lent-map nodes come from fixed-size block pools, one per node size.
// Main thread only; one process-wide pool lives from engine start to shutdown.
//
// It lends render textures by instance identifier for an eight-field TemporaryTextureDescription
// (the default formats 7 and 9 resolved to the device's, sRGB unless read-write mode 1 or HDR in a
// linear project, a size below 1 taken from the current camera, -k its k-th part; invalid
// antialiasing or cube sizes give none silently), keeps returned ones on a free list for an equal
// request and destroys those unused past the frame limit (ReleaseUnused: 15 each frame, 0 at each
// completed scene load); DestroyAll at shutdown. The engine is reached through
// RenderTextureProvider (Runtime/Camera/PooledRenderTextures makes the real render textures); list
// entries and map nodes come from one MemoryPool per node size, owned by the pool. The player makes
// the pool at engine start and destroys it after the modules' clean-up; destroying the pool frees
// its bookkeeping and no texture.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryPool.h"

// The settings a request must match to reuse a texture, compared field by field.
struct TemporaryTextureDescription
{
    // 0 none, 1 16-bit, 2 24-bit with stencil.
    int32_t depthFormat = 0;
    // A render-texture format with the two default formats resolved.
    int32_t colorFormat = 0;
    // 2 two-dimensional, 4 cube.
    int32_t dimension = 2;
    bool sRGB = false;
    int32_t antiAliasing = 1;
    bool randomWrite = false;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const TemporaryTextureDescription&) const = default;
};

// Flags of GetTemporary.
enum TemporaryTextureFlags : uint32_t
{
    kTemporaryCubeMap = 1u << 0,
    // The device surfaces are made on first use; a reused texture's contents are discarded.
    kTemporaryNoCreate = 1u << 1,
    kTemporaryRandomWrite = 1u << 2,
};

// The requested formats that stand for the device's own.
constexpr int32_t kRenderTextureFormatDefault = 7;
constexpr int32_t kRenderTextureFormatDefaultHDR = 9;

// What the pool needs of the engine: its render textures, the device's default formats, the
// colour space and the current camera's size.
class RenderTextureProvider
{
public:
    virtual ~RenderTextureProvider() = default;
    // The new texture's instance identifier, 0 when it could not be made.
    virtual int32_t CreateRenderTexture(const TemporaryTextureDescription& description, const std::string& name,
                                        uint32_t flags) = 0;
    // A free texture lent again: default sampling back, the flags stored, contents discarded
    // when kTemporaryNoCreate is set.
    virtual void PrepareForReuse(int32_t instanceID, uint32_t flags) = 0;
    virtual bool RenderTextureExists(int32_t instanceID) const = 0;
    // A texture that no longer exists is ignored.
    virtual void DestroyRenderTexture(int32_t instanceID) = 0;
    virtual int32_t GetDefaultFormat() const = 0;
    virtual int32_t GetDefaultHDRFormat() const = 0;
    virtual bool IsLinearColorSpace() const = 0;
    // The current camera's pixel size; false when there is no current camera.
    virtual bool GetCurrentCameraPixelSize(int32_t& width, int32_t& height) const = 0;
};

// Hands out blocks of one MemoryPool per requested size (label PoolAlloc).
class NodeBlockPools
{
public:
    void* Allocate(size_t size);
    void Deallocate(void* block, size_t size);
    size_t GetPoolCount() const { return m_Pools.size(); }

private:
    MemoryPool& PoolFor(size_t size);
    dynamic_array<std::unique_ptr<MemoryPool>> m_Pools{kMemPoolAlloc};
};

template <class T>
class NodeBlockAllocator
{
public:
    using value_type = T;
    explicit NodeBlockAllocator(NodeBlockPools& pools) noexcept : m_Pools(&pools) {}
    template <class U>
    NodeBlockAllocator(const NodeBlockAllocator<U>& other) noexcept : m_Pools(other.GetPools())
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(m_Pools->Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { m_Pools->Deallocate(block, count * sizeof(T)); }
    NodeBlockPools* GetPools() const noexcept { return m_Pools; }
    template <class U>
    bool operator==(const NodeBlockAllocator<U>& other) const noexcept
    {
        return m_Pools == other.GetPools();
    }

private:
    NodeBlockPools* m_Pools;
};

class TemporaryRenderTexturePool
{
public:
    explicit TemporaryRenderTexturePool(RenderTextureProvider& textures);
    TemporaryRenderTexturePool(const TemporaryRenderTexturePool&) = delete;
    TemporaryRenderTexturePool& operator=(const TemporaryRenderTexturePool&) = delete;

    // The first free texture of the same description that still exists, else a new one named
    // "TempBuffer <count> <width>x<height>"; 0 for an invalid request (antialiasing not 1, 2, 4 or
    // 8, a cube that is not square and a power of two, a relative size without a current camera)
    // or when none could be made. A width or height below 1 takes the camera's size, -k its k-th part.
    int32_t GetTemporary(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, uint32_t flags,
                         int32_t readWrite, int32_t antiAliasing);
    // Takes a lent texture back onto the free list, stamped with the frame count; anything else
    // is refused with an error.
    void ReleaseTemporary(int32_t instanceID);
    // Once a frame with 15, and with 0 when a scene load completes: advances the frame count,
    // then destroys every free texture whose age is above the limit (or negative, after the count
    // wrapped) and drops its entry.
    void ReleaseUnused(int32_t frameLimit);
    // Destroys every pooled texture, lent or free, and empties both lists (at shutdown).
    void DestroyAll();

    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetLentCount() const { return m_Lent.size(); }
    uint32_t GetCreatedCount() const { return m_CreatedCount; }
    uint32_t GetFrameCount() const { return m_FrameCount; }

private:
    struct FreeEntry
    {
        uint32_t returnedFrame;
        int32_t instanceID;
        TemporaryTextureDescription description;
    };
    using LentMap = std::map<int32_t, TemporaryTextureDescription, std::less<int32_t>,
                             NodeBlockAllocator<std::pair<const int32_t, TemporaryTextureDescription>>>;

    RenderTextureProvider& m_Textures;
    // Declared first so that the nodes go back before their pools do.
    NodeBlockPools m_NodePools;
    std::list<FreeEntry, NodeBlockAllocator<FreeEntry>> m_Free;
    LentMap m_Lent;
    uint32_t m_CreatedCount = 0;
    uint32_t m_FrameCount = 0;
};

void CreateTemporaryRenderTexturePool(RenderTextureProvider& textures);
// Frees the pool's bookkeeping (lent map, then free list, then the pool); the textures stay.
void DestroyTemporaryRenderTexturePool();
// Null before creation and after destruction.
TemporaryRenderTexturePool* GetTemporaryRenderTexturePool();
