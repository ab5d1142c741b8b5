/*
 * Lends render textures and takes them back, moving each between two containers: the lent map,
 * keyed by instance identifier, and the free list, in order of return. GetTemporary first turns a
 * request into a full description, then searches the free list and creates a texture only when
 * nothing matches. ReleaseUnused advances the frame count that ReleaseTemporary stamps on entries,
 * so ages are counted in calls to it. List and map nodes are drawn from NodeBlockPools.
 */
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// Small node pools: one page per chunk.
constexpr int32_t kNodePoolChunkSize = 4096;

TemporaryRenderTexturePool* g_TemporaryRenderTexturePool = nullptr;
} // namespace

MemoryPool& NodeBlockPools::PoolFor(size_t size)
{
    // Sizes match exactly, so Deallocate must be given the size used in Allocate to reach the same
    // pool.
    for (const std::unique_ptr<MemoryPool>& pool : m_Pools)
        if (size_t(pool->GetBlockSize()) == size)
            return *pool;
    // Each pool sits behind a unique_ptr, so the returned reference stays valid when the array
    // grows.
    m_Pools.push_back(std::make_unique<MemoryPool>(false, "TemporaryRenderTexturePool", int32_t(size),
                                                   kNodePoolChunkSize, kMemPoolAlloc));
    return *m_Pools.back();
}

void* NodeBlockPools::Allocate(size_t size)
{
    return PoolFor(size).Allocate(uint32_t(size));
}

void NodeBlockPools::Deallocate(void* block, size_t size)
{
    PoolFor(size).Deallocate(block);
}

TemporaryRenderTexturePool::TemporaryRenderTexturePool(RenderTextureProvider& textures)
    : m_Textures(textures), m_Free(NodeBlockAllocator<FreeEntry>(m_NodePools)),
      m_Lent(LentMap::allocator_type(m_NodePools))
{
}

static bool IsPowerOfTwo(int32_t value)
{
    // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4.
    return value > 0 && (value & (value - 1)) == 0;
}

int32_t TemporaryRenderTexturePool::GetTemporary(int32_t width, int32_t height, int32_t depthFormat,
                                                 int32_t colorFormat, uint32_t flags, int32_t readWrite,
                                                 int32_t antiAliasing)
{
    // Resolved before the description is built, so a request for the default format and one naming
    // the same format outright can share a texture.
    if (colorFormat == kRenderTextureFormatDefaultHDR)
        colorFormat = m_Textures.GetDefaultHDRFormat();
    else if (colorFormat == kRenderTextureFormatDefault)
        colorFormat = m_Textures.GetDefaultFormat();
    const bool cube = (flags & kTemporaryCubeMap) != 0;
    if (width < 1 || height < 1)
    {
        int32_t cameraWidth = 0;
        int32_t cameraHeight = 0;
        if (cube || !m_Textures.GetCurrentCameraPixelSize(cameraWidth, cameraHeight))
            return 0;
        // -k asks for the k-th part of the camera's size; 0 (or a positive size beside a relative one) the whole.
        width = width < 0 ? cameraWidth / -width : cameraWidth;
        height = height < 0 ? cameraHeight / -height : cameraHeight;
    }
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwo(antiAliasing))
        return 0;
    if (cube && (width != height || !IsPowerOfTwo(width)))
        return 0;

    TemporaryTextureDescription description;
    description.depthFormat = depthFormat;
    description.colorFormat = colorFormat;
    description.dimension = cube ? 4 : 2;
    // The flag can be true only in a linear project; elsewhere requests that differ just in
    // readWrite get equal descriptions.
    description.sRGB = readWrite != 1 && m_Textures.IsLinearColorSpace() && colorFormat != m_Textures.GetDefaultHDRFormat();
    description.antiAliasing = antiAliasing;
    description.randomWrite = (flags & kTemporaryRandomWrite) != 0;
    description.width = width;
    description.height = height;

    for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
    {
        // An entry whose texture has vanished is passed over but stays listed until ReleaseUnused
        // or DestroyAll removes it.
        if (entry->description == description && m_Textures.RenderTextureExists(entry->instanceID))
        {
            // Copied out first, because erasing the entry ends its life while the identifier is
            // still needed.
            const int32_t instanceID = entry->instanceID;
            m_Lent.emplace(instanceID, description);
            m_Free.erase(entry);
            m_Textures.PrepareForReuse(instanceID, flags);
            return instanceID;
        }
    }
    // Counts attempts: the number goes up even when the creation below gives 0.
    ++m_CreatedCount;
    const std::string name = FormatString("TempBuffer %d %ix%i", int(m_CreatedCount), width, height);
    const int32_t instanceID = m_Textures.CreateRenderTexture(description, name, flags);
    if (instanceID != 0)
        m_Lent.emplace(instanceID, description);
    return instanceID;
}

void TemporaryRenderTexturePool::ReleaseTemporary(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    // Only lent textures are found here, so a second release of the same one ends in the error and
    // cannot put it on the free list twice.
    auto lent = m_Lent.find(instanceID);
    if (lent == m_Lent.end())
    {
        KV_LOG_ERROR_OBJECT("Attempting to release RenderTexture that were not gotten as a temp buffer", instanceID);
        return;
    }
    // The description is copied from the map node before that node is erased. Appending keeps the
    // list ordered from oldest to newest.
    m_Free.push_back(FreeEntry{m_FrameCount, instanceID, lent->second});
    m_Lent.erase(lent);
}

void TemporaryRenderTexturePool::ReleaseUnused(int32_t frameLimit)
{
    ++m_FrameCount;
    for (auto entry = m_Free.begin(); entry != m_Free.end();)
    {
        // The unsigned difference stays right when the counter wraps: returned at 4294967295 and
        // checked at 2, the age is 3. A difference of 2^31 or more turns negative and counts as
        // expired.
        const int32_t age = int32_t(m_FrameCount - entry->returnedFrame);
        if (age > frameLimit || age < 0)
        {
            m_Textures.DestroyRenderTexture(entry->instanceID);
            entry = m_Free.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

void TemporaryRenderTexturePool::DestroyAll()
{
    // Destroys lent textures too, so identifiers still held by callers stop being usable.
    for (const auto& [instanceID, description] : m_Lent)
        m_Textures.DestroyRenderTexture(instanceID);
    for (const FreeEntry& entry : m_Free)
        m_Textures.DestroyRenderTexture(entry.instanceID);
    m_Lent.clear();
    m_Free.clear();
}

void CreateTemporaryRenderTexturePool(RenderTextureProvider& textures)
{
    // An existing pool is kept, together with the provider it was made with.
    if (!g_TemporaryRenderTexturePool)
        g_TemporaryRenderTexturePool = KV_NEW(TemporaryRenderTexturePool, kMemNewDelete, textures);
}

void DestroyTemporaryRenderTexturePool()
{
    KV_DELETE(g_TemporaryRenderTexturePool, kMemNewDelete);
    // Cleared so that the getter reports no pool and a later create call makes a new one.
    g_TemporaryRenderTexturePool = nullptr;
}

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool()
{
    return g_TemporaryRenderTexturePool;
}
