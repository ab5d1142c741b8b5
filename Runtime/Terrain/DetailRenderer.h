#pragma once
// One terrain's detail objects (grass and small meshes) for one camera: the patches around the
// camera are asked of the detail database one mesh per patch and render mode, kept while wanted,
// culled by distance and frustum, and queued as one mesh renderer each with the waving-grass
// parameters of their mode. Main thread only.
#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <new>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

// One patch of one render mode as the renderer last asked for it.
struct DetailPatchRecord
{
    // Owned; none when the database had nothing of this mode there. Held by identifier, so a
    // mesh destroyed with every other object first is not destroyed twice.
    PPtr<Mesh> mesh;
    bool visible = false;
    bool empty = false;
    bool built = false;
    int32_t lastRenderCount = 0;
    int32_t x = 0;
    int32_t z = 0;
};

// The patch maps' nodes come out of one pool of 64-byte blocks, so a camera moving over the
// terrain does not go to the memory manager for every patch entering its window.
template <class T>
class DetailPatchNodeAllocator
{
public:
    static constexpr uint32_t kBlockSize = 64;
    using value_type = T;

    explicit DetailPatchNodeAllocator(MemoryPool& pool) : m_Pool(&pool) {}
    template <class U>
    DetailPatchNodeAllocator(const DetailPatchNodeAllocator<U>& other) : m_Pool(other.m_Pool)
    {
    }
    T* allocate(size_t count)
    {
        static_assert(sizeof(T) <= kBlockSize, "a patch map node must fit one pool block");
        void* block = count == 1 ? m_Pool->Allocate(uint32_t(sizeof(T))) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { m_Pool->Deallocate(block); }
    template <class U>
    bool operator==(const DetailPatchNodeAllocator<U>& other) const
    {
        return m_Pool == other.m_Pool;
    }

private:
    template <class U>
    friend class DetailPatchNodeAllocator;
    MemoryPool* m_Pool;
};

class DetailRenderer
{
public:
    static constexpr int32_t kRenderModeCount = 3;
    using PatchMap = std::map<int32_t, DetailPatchRecord, std::less<int32_t>,
                              DetailPatchNodeAllocator<std::pair<const int32_t, DetailPatchRecord>>>;

    // One material per render mode, from its shader or "Diffuse" (the terrain engine's error
    // logged once when any is missing).
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // The patches within the detail distance of the camera (every patch when the window flag is
    // clear, drawn only inside the window) queued for the camera on the layer.
    void Render(Camera& camera, int32_t layer, bool window, float distance, float density);
    // Every patch mesh dropped (the heights changed).
    void ReleaseAllPatches();
    // The patches the detail database marks dirty dropped.
    void ReleaseDirtyPatches();
    // Finds or makes the patch's record; the first request builds its mesh.
    DetailPatchRecord& GetPatch(int32_t x, int32_t z, int32_t renderMode, float density);

    // which: 0 baked, 1 real-time.
    void SetLightmap(int32_t which, uint16_t index, const Vector4f& scaleOffset);
    uint16_t GetLightmapIndex(int32_t which) const { return m_LightmapIndices[which]; }
    const Vector4f& GetLightmapScaleOffset(int32_t which) const { return m_LightmapScaleOffsets[which]; }

    Material* GetMaterial(int32_t renderMode) const { return m_Materials[renderMode].Dereference(); }
    const PatchMap& GetPatches(int32_t renderMode) const { return m_Patches[renderMode]; }
    const ShaderPropertySheet& GetProperties(int32_t renderMode) const { return m_Properties[renderMode]; }
    const Vector3f& GetTerrainSize() const { return m_TerrainSize; }
    int32_t GetRenderCount() const { return m_RenderCount; }
    float GetWaveTime() const { return m_WaveTime; }

private:
    struct PropertyNames
    {
        int32_t cutoff, mainTexture, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;
    };
    // The patch's records of the modes drawn; visible inside the window when near and in view.
    void RequestPatch(int32_t x, int32_t z, bool inWindow, const bool (&modes)[kRenderModeCount], float density,
                      const Vector3f& relativeCamera, float squaredDistance);
    void SetShaderParameters(Camera& camera, const Vector3f& relativeCamera, float distance);
    void QueueVisiblePatches(Camera& camera, int32_t layer);

    PPtr<Material> m_Materials[kRenderModeCount];
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f::zero;
    uint16_t m_LightmapIndices[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapScaleOffsets[2] = {{1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    std::unique_ptr<MemoryPool> m_NodePool;
    PatchMap m_Patches[kRenderModeCount];
    Vector3f m_Position;
    int32_t m_RenderCount = 0;
    float m_WaveTime = 0.0f;
    PropertyNames m_Names{};
    // The frustum of the camera being drawn.
    Plane m_Frustum[6];
    ShaderPropertySheet m_Properties[kRenderModeCount] = {ShaderPropertySheet(kMemTerrain),
                                                          ShaderPropertySheet(kMemTerrain),
                                                          ShaderPropertySheet(kMemTerrain)};
};
