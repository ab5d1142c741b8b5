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
    for (const std::unique_ptr<MemoryPool>& pool : m_Pools)
        if (size_t(pool->GetBlockSize()) == size)
            return *pool;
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

int32_t TemporaryRenderTexturePool::GetTemporary(const RenderTextureDescription& description)
{
    for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
    {
        if (entry->description == description && m_Textures.RenderTextureExists(entry->instanceID))
        {
            const int32_t instanceID = entry->instanceID;
            m_Lent.emplace(instanceID, description);
            m_Free.erase(entry);
            return instanceID;
        }
    }
    ++m_CreatedCount;
    const std::string name = FormatString("TempBuffer %d %ix%i", int(m_CreatedCount), description.width,
                                          description.height);
    const int32_t instanceID = m_Textures.CreateRenderTexture(description, name);
    if (instanceID != 0)
        m_Lent.emplace(instanceID, description);
    return instanceID;
}

void TemporaryRenderTexturePool::ReleaseTemporary(int32_t instanceID)
{
    auto lent = m_Lent.find(instanceID);
    if (lent == m_Lent.end())
    {
        KV_LOG_ERROR("Attempting to release RenderTexture that were not gotten as a temp buffer");
        return;
    }
    m_Free.push_back(FreeEntry{m_FrameCount, instanceID, lent->second});
    m_Lent.erase(lent);
}

void TemporaryRenderTexturePool::CollectUnused(int32_t frameLimit)
{
    ++m_FrameCount;
    for (auto entry = m_Free.begin(); entry != m_Free.end();)
    {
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

void CreateTemporaryRenderTexturePool(RenderTextureProvider& textures)
{
    if (!g_TemporaryRenderTexturePool)
        g_TemporaryRenderTexturePool = KV_NEW(TemporaryRenderTexturePool, kMemNewDelete, textures);
}

void DestroyTemporaryRenderTexturePool()
{
    KV_DELETE(g_TemporaryRenderTexturePool, kMemNewDelete);
    g_TemporaryRenderTexturePool = nullptr;
}

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool()
{
    return g_TemporaryRenderTexturePool;
}
