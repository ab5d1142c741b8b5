#pragma once
// The shadow maps one camera render has produced, by light. A render loop about to draw a light's
// shadow map looks here first and reuses what it finds; the camera clears the cache at the end of
// its render (after the last eye in stereo), handing the maps back to the temporary pool. Main
// thread only.
//
// One camera render's shadow maps by light (first insert wins; Clear returns the maps to the
// temporary pool). Each camera owns one (Camera::GetShadowCache), hands it to its render loop and
// clears it at the end of each render that is not stereo; the deferred light pass fills it and the
// forward loop reads a cached map (or directional mask) instead of drawing the light's map again.
// Shadows/SharedLightData.h: the light's settings as render code reads them, reference counted
// across threads (the settings start a cache line after the count, so taking and dropping
// references on one thread does not evict them from the cull jobs' caches): Reset, Validate
// (clamps; cookies of the wrong kind dropped, a non-square spot cookie with its error), Precalc
// (linear colour, spot cotangent and inverse cosine), SetTransform (matrices without scale). The
// four light events' command buffer lists live in the shared data: a copy takes new copies of the
// buffers, ReleaseLightCommandBuffers (and the last reference) drops them.
#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/STLAllocator.h"

struct CachedShadowMap
{
    // Instance identifier of the pool's render texture; 0 when none.
    int32_t shadowMap = 0;
    Matrix4x4f shadowMatrices[4];
    float splitDistances[5] = {};
    Vector4f cascadeSpheres[4] = {};
    int32_t cascadeCount = 1;
};

class ShadowMapCache
{
public:
    ShadowMapCache();
    // Frees the entries without touching their textures (the cache is empty between renders).
    ~ShadowMapCache() = default;
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    // The stored entry of the light; null when there is none.
    const CachedShadowMap* Find(int32_t lightInstanceID) const;
    // Stores a copy; an entry already stored for the light stays, and the caller keeps (and must
    // release) the texture of the one refused. True when the copy was stored.
    bool Insert(const CachedShadowMap& entry, int32_t lightInstanceID);
    // Returns every stored map to the temporary pool, in light order, and empties the cache.
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }

private:
    using Entries = std::map<int32_t, CachedShadowMap, std::less<int32_t>,
                             stl_allocator<std::pair<const int32_t, CachedShadowMap>>>;
    Entries m_Entries;
};
