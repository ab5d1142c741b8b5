#pragma once
// The terrain component (class 218, a Behaviour), in the form the lighting and real-time GI reach
// through the terrain manager: its lightmap indices and scale-offsets, its world bounds, the unit
// quad the GI draws it with, and the base-map material it is drawn into GI with. It names its
// terrain data and holds the drawing settings, and keeps per camera the renderers of the height
// field, the trees and the detail objects, dropped when the camera stops asking or the data changes. While enabled on
// an active game object it is listed by the terrain manager, is a user of its data and owns its
// splat and base-map materials. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class DetailRenderer;
class Material;
class Mesh;
class Shader;
class TerrainData;
class TerrainMaterials;
class TerrainRenderer;
class TreeRenderer;

// What one camera draws of a terrain, kept while the camera keeps asking for it.
struct TerrainCameraRenderers
{
    TerrainCameraRenderers(Camera& camera, std::unique_ptr<TerrainRenderer> terrain, std::unique_ptr<TreeRenderer> trees,
                           std::unique_ptr<DetailRenderer> details);
    // The tree renderer goes first, then the height field's, then the details'.
    ~TerrainCameraRenderers();
    TerrainCameraRenderers(TerrainCameraRenderers&&) noexcept;
    TerrainCameraRenderers& operator=(TerrainCameraRenderers&&) noexcept;

    PPtr<Camera> camera;
    std::unique_ptr<TerrainRenderer> terrain;
    std::unique_ptr<TreeRenderer> trees;
    std::unique_ptr<DetailRenderer> details;
    int32_t lastUsedFrame = 0;
};

class Terrain : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Terrain, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Terrain(MemoryLabel label, ObjectCreationMode mode);

    // Records a camera has not asked for in more frames than this are dropped.
    static constexpr int32_t kUnusedRendererFrames = 100;
    enum RenderFlags : int32_t
    {
        kDrawHeightmap = 1,
        kDrawTrees = 2,
        kDrawDetails = 4,
        kDrawAll = 7,
    };
    enum Neighbour : int32_t
    {
        kLeft = 0,   // -x
        kRight = 1,  // +x
        kBottom = 2, // -z
        kTop = 3,    // +z
    };

    enum MaterialType : int32_t
    {
        kBuiltInStandard = 0,
        kBuiltInLegacyDiffuse = 1,
        kBuiltInLegacySpecular = 2,
        kCustom = 3,
    };

    // Destroys the quad mesh.
    void Cleanup() override;
    void Reset() override { ResetDefaults(); }
    void ResetHook() override { ResetDefaults(); }
    // Every setting to its default, then the quad mesh destroyed.
    void ResetDefaults();

    TerrainData* GetTerrainData() const;
    // Nothing when equal; otherwise, while listed, the user entry moves to the new data. Every
    // camera's renderers are dropped.
    void SetTerrainData(TerrainData* terrainData);
    bool IsRegistered() const { return m_Registered; }
    // Leaves the manager and joins it again (the user entry and the base-map material made anew).
    void RegisterAgain();

    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    void SetHeightmapPixelError(float pixels) { m_HeightmapPixelError = pixels; }
    int32_t GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    void SetHeightmapMaximumLOD(int32_t levels) { m_HeightmapMaximumLOD = levels; }
    float GetSplatMapDistance() const { return m_SplatMapDistance; }
    void SetSplatMapDistance(float distance) { m_SplatMapDistance = distance; }
    float GetTreeDistance() const { return m_TreeDistance; }
    void SetTreeDistance(float distance) { m_TreeDistance = distance; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    void SetTreeBillboardDistance(float distance) { m_TreeBillboardDistance = distance; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    void SetTreeCrossFadeLength(float length) { m_TreeCrossFadeLength = length; }
    int32_t GetTreeMaximumFullLODCount() const { return m_TreeMaximumFullLODCount; }
    void SetTreeMaximumFullLODCount(int32_t count) { m_TreeMaximumFullLODCount = count; }
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    void SetDetailObjectDistance(float distance) { m_DetailObjectDistance = distance; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    void SetDetailObjectDensity(float density) { m_DetailObjectDensity = density; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool GetDrawHeightmap() const { return m_DrawHeightmap; }
    void SetDrawHeightmap(bool draw) { m_DrawHeightmap = draw; }
    bool GetDrawTreesAndFoliage() const { return m_DrawTreesAndFoliage; }
    void SetDrawTreesAndFoliage(bool draw) { m_DrawTreesAndFoliage = draw; }
    bool GetDetailWindow() const { return m_DetailWindow; }
    void SetDetailWindow(bool window) { m_DetailWindow = window; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    void SetReflectionProbeUsage(int32_t usage) { m_ReflectionProbeUsage = usage; }
    bool GetBakeLightProbesForTrees() const { return m_BakeLightProbesForTrees; }
    void SetBakeLightProbesForTrees(bool bake) { m_BakeLightProbesForTrees = bake; }
    int32_t GetRenderFlags() const { return m_RenderFlags; }
    void SetRenderFlags(int32_t flags) { m_RenderFlags = flags; }
    Terrain* GetNeighbour(Neighbour side) const { return m_Neighbours[side]; }
    void SetNeighbours(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    // The position the terrain manager last culled at (it flushes the renderers when it moved).
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetLastPosition(const Vector3f& position) { m_LastPosition = position; }

    // The camera's record, its frame stamped. None when the camera's culling mask leaves out
    // the terrain's layer; a new one (when create is set) only while the data is loaded.
    TerrainCameraRenderers* GetCameraRenderers(Camera& camera, bool create);
    const std::vector<TerrainCameraRenderers>& GetRendererRecords() const { return m_Renderers; }
    // Drops the records of vanished cameras and of cameras not asking for over 100 frames.
    void CollectUnusedRenderers();
    // Drops every record.
    void FlushRenderers();
    // The collected change bits handed to the renderers, at each cull before they draw.
    void ApplyPendingChanges();

    int32_t GetMaterialType() const { return m_MaterialType; }
    // The built-in material set of the type (3: the template's); the materials are made again.
    void SetMaterialType(int32_t type);
    Material* GetMaterialTemplate() const;
    void SetMaterialTemplate(Material* material);
    void SetLegacySpecular(const ColorRGBA32& color) { m_LegacySpecular = color; }
    void SetLegacyShininess(float shininess) { m_LegacyShininess = shininess; }

    Vector3f GetPosition() const;
    // The height field's box moved to the position; without terrain data a box of zero size there.
    AABB GetWorldBounds() const;

    // The splat and base-map materials, made on joining the manager and freed on leaving it.
    TerrainMaterials* GetMaterials() const { return m_Materials.get(); }
    // The material the terrain's base map is drawn with; null while the terrain is not listed.
    Material* GetBaseMapMaterial() const;

    // which: 0 baked, 1 real-time.
    uint16_t GetLightmapIndex(int32_t which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    // -1 or a value below 65536 is kept as its low 16 bits; a larger one logs and stores 0xFFFF.
    void SetLightmapIndex(int32_t index, int32_t which);
    // Low 16 bits the baked index, high 16 bits the real-time one.
    uint32_t GetLightmapIndices() const { return uint32_t(m_LightmapIndex) | uint32_t(m_LightmapIndexDynamic) << 16; }
    void SetLightmapIndices(uint32_t packed);
    // which 0: the baked scale-offset; 1: the real-time one with the dynamic UV scale-offset on top.
    Vector4f GetLightmapST(int32_t which) const;
    void SetLightmapST(const Vector4f& scaleOffset, int32_t which);
    const Vector4f& GetDynamicUVST() const { return m_DynamicUVST; }
    void SetDynamicUVST(const Vector4f& scaleOffset) { m_DynamicUVST = scaleOffset; }

    // The terrain data's change bits: 8 (the data was loaded again) is acted on at once and
    // not kept; the other bits are collected until the next cull applies them.
    void OnTerrainDataChanged(int32_t flags);
    int32_t GetPendingTerrainChanges() const { return m_PendingTerrainChanges; }

    // The unit quad (x and z 0 .. 1) the lighting draws the terrain with, made on the first call.
    // Its lightmap coordinates (second set) equal its texture coordinates: the terrain covers its
    // whole lightmap rectangle.
    Mesh* GetQuadMesh();

protected:
    ~Terrain() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void SetTerrainDataReference(PPtr<TerrainData> terrainData);
    void SetMaterialTemplateReference(PPtr<Material> material);
    void ApplyLightmapsToRenderers();
    void ApplyLightmapsTo(TerrainCameraRenderers& record) const;
    // The template the materials copy: the custom type's only.
    Material* GetMaterialsTemplate() const;
    void ApplyMaterialTemplate();

    bool m_Registered = false;
    Vector3f m_LastPosition = Vector3f::zero;
    PPtr<TerrainData> m_TerrainData;
    float m_HeightmapPixelError = 5.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    float m_SplatMapDistance = 1000.0f;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int32_t m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawHeightmap = true;
    bool m_DrawTreesAndFoliage = true;
    bool m_DetailWindow = true;
    int32_t m_ReflectionProbeUsage = 1;
    int32_t m_MaterialType = kBuiltInStandard;
    ColorRGBA32 m_LegacySpecular{127, 127, 127, 255};
    float m_LegacyShininess = 0.078125f;
    PPtr<Material> m_MaterialTemplate;
    std::unique_ptr<TerrainMaterials> m_Materials;
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapTilingOffsetDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    Vector4f m_DynamicUVST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_ChunkDynamicUVST{1.0f, 1.0f, 0.0f, 0.0f};
    bool m_BakeLightProbesForTrees = true;
    PPtr<Mesh> m_QuadMesh;
    Terrain* m_Neighbours[4] = {};
    int32_t m_RenderFlags = kDrawAll;
    int32_t m_PendingTerrainChanges = 0;
    std::vector<TerrainCameraRenderers> m_Renderers;
};
