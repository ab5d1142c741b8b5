/*
 * Stores shadow map entries in an ordered map keyed by light instance identifier, and hands their
 * textures back to the temporary pool when cleared.
 */
#include "Runtime/Camera/Shadows/ShadowMapCache.h"

#include "Runtime/Textures/TemporaryRenderTexturePool.h"

ShadowMapCache::ShadowMapCache() : m_Entries(stl_allocator<std::pair<const int32_t, CachedShadowMap>>(kMemShadow)) {}

const CachedShadowMap* ShadowMapCache::Find(int32_t lightInstanceID) const
{
    const auto found = m_Entries.find(lightInstanceID);
    // The pointer aims into the map's own node, so later inserts leave it valid but Clear does
    // not.
    return found == m_Entries.end() ? nullptr : &found->second;
}

bool ShadowMapCache::Insert(const CachedShadowMap& entry, int32_t lightInstanceID)
{
    return m_Entries.emplace(lightInstanceID, entry).second;
}

void ShadowMapCache::Clear()
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (const auto& [lightInstanceID, entry] : m_Entries)
    {
        if (entry.shadowMap != 0 && pool != nullptr)
            pool->ReleaseTemporary(entry.shadowMap);
    }
    m_Entries.clear();
}
