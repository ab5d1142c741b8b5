#pragma once
// What every drawable carries for culling and drawing, apart from its component: placement and
// bounds, lightmap and probe settings, shadow flags, sorting key and custom shader properties.
// Scene renderers and the renderers queued for one frame both derive from it. Main thread only,
// except that culling and render-node jobs read the placement while the renderer scene is locked.
//
// The parts: TransformInfo placement refreshed when a dirty flag is set, and while fresh readable
// from any thread that writes no renderer, 16-bit lightmap indices with "Lightmap index must be
// less than 65535", tiling offsets, shadow flags, sorting key, custom property sheet with one
// reference, probe settings, its scene handle. A renderer's light-probe query answers no values
// (the baked probes of Runtime/Lighting are not consulted here), so probe users take the ambient
// values, and nodes carry no probe anchor (-1). AddAsRenderNode appends a RenderNode
// (RenderNodes.h, the renderer itself as its renderer) with one material record per slot in the
// queue's frame data (a reference on the material's shared data and its tag value; the empty
// material and -1 for an empty slot) and sub-mesh indices; RenderNodeQueue::Cleanup runs the nodes'
// clean-up callbacks and gives every reference back, keeping the arrays' memory for the next frame.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class RenderNodeQueue;
struct BatchDescription;
struct ChannelAssignments;
class ShaderPropertySheet;

// The renderer's world-space placement, copied as one block.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB{};
    AABB localAABB{};
    // 0 identity or unit scale, 1 uniform scale, 2 non-uniform scale; +4 when mirrored.
    int32_t transformType = 0;
};

// The lightmap index stored for "none"; 0xFFFE also counts as not lightmapped.
constexpr uint16_t kNoLightmapIndex = 0xFFFF;
constexpr uint16_t kNoLightmapIndexAlternate = 0xFFFE;
constexpr int32_t kMaxLightmapIndex = 65535;
constexpr int32_t kSphericalHarmonicsValueCount = 27;

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType);
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;
    // Drops the custom properties' reference.
    virtual ~BaseRenderer();

    // Draws one subset with the pass's channel assignment.
    virtual void Render(int32_t subsetIndex, const ChannelAssignments& channels) = 0;
    // Appends the renderer's node to the queue and returns its index.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                    int32_t materialScheme);
    // True for renderers that draw several instances in one call.
    virtual bool CanRenderMultiple() const { return false; }
    // Draws a batch of the renderer's kind; a kind that merges nothing draws each instance
    // under its own world matrix through Render.
    virtual void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels);
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int32_t GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    // Orders renderers of equal sorting key, queue and distance (transparent ones draw lower first).
    virtual uint16_t GetDrawOrderAtEqualDistance() const { return 0; }
    virtual int32_t GetMaterialCount() const = 0;
    // The instance identifier of the material in the slot; 0 for none.
    virtual int32_t GetMaterialID(int32_t index) const = 0;
    virtual int32_t GetSubsetIndex(int32_t index) const { return index; }
    virtual int32_t GetStaticBatchKey() const { return 0; }
    // Refreshes m_TransformInfo.
    virtual void UpdateTransformInfo() = 0;

    // Refreshes the placement first when it is dirty.
    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    const TransformInfo& GetTransformInfo();
    // The placement as last refreshed, null while a dirty flag is set; never refreshes, so any
    // thread may read it while nothing writes the renderer.
    const TransformInfo* GetFreshTransformInfo() const
    {
        return m_TransformDirty || m_BoundsDirty ? nullptr : &m_TransformInfo;
    }

    // which: 0 baked, 1 real time. -1 stores none; above 65535 stores none with an error.
    void SetLightmapIndex(int32_t value, int32_t which);
    uint16_t GetLightmapIndex(int32_t which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    void SetLightmapTilingOffset(int32_t which, const Vector4f& tilingOffset);
    const Vector4f& GetLightmapTilingOffset(int32_t which) const
    {
        return which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    }

    // Probe usage 1 with lighting mode 1, or usage 2 with flag bit 0, on an object without lightmaps.
    bool UsesLightProbes(int32_t lightingMode, uint32_t flags) const;
    // The renderer's 27 probe values; false when it has none (it consults no baked probes yet).
    bool GetLightProbeCoefficients(const Vector3f& fallbackPosition, float out[kSphericalHarmonicsValueCount]);

    // Takes one reference on the sheet (null clears); the renderer's sheets live under the renderer label.
    void SetCustomProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }

    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }

    // The renderer's node in the renderer scene, -1 when it is not registered; the scene tells
    // the renderer each time its node moves.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }

    uint8_t GetRendererType() const { return m_RendererType; }
    // The order renderers were made in, from 1, across every thread that makes them.
    uint64_t GetCreationSerial() const { return m_CreationSerial; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapTilingOffsetDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = kNoLightmapIndex;
    uint16_t m_LightmapIndexDynamic = kNoLightmapIndex;
    uint8_t m_RendererType;
    // 0 off, 1 on, 2 two-sided, 3 shadows only.
    uint8_t m_CastShadows = 1;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    uint32_t m_ReflectionProbeUsage = 0;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    TransformInfo m_TransformInfo;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    // Sorting layer value + 0x8000 in the high half, order + 0x8000 in the low half.
    uint32_t m_SortingKey = 0x80008000u;
    // 0 off, 1 blend the scene's probes, 2 the probe data named by the tetrahedron index.
    uint32_t m_LightProbeUsage = 0;
    int32_t m_LastLightProbeTetIndex = -1;
    // Instance identifier of the probe anchor's transform; 0 for the object's own bounds centre.
    int32_t m_ProbeAnchor = 0;

protected:
    void RefreshTransformInfoIfDirty();

private:
    int32_t m_SceneHandle = -1;
    const uint64_t m_CreationSerial;
};

// The renderer's probe values at its bounds centre when asked and available, else the ambient ones.
void SelectLightProbeCoefficients(BaseRenderer& renderer, const float ambient[kSphericalHarmonicsValueCount],
                                  bool useProbes, float out[kSphericalHarmonicsValueCount]);
