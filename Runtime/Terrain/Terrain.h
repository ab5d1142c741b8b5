#pragma once
// The terrain component (class 218, a Behaviour), in the form the lighting and real-time GI reach
// through the terrain manager: its lightmap indices and scale-offsets, its world bounds, the unit
// quad the GI draws it with, and the base-map material it is drawn into GI with. While enabled on
// an active game object it is listed by the terrain manager and owns that material. The terrain
// data (height field, splats, trees) and its drawing are not built yet: a terrain has no data, so
// its bounds are a box of zero size at its position. Main thread only.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/PPtr.h"

class Material;
class Mesh;
class Shader;

class Terrain : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Terrain, Behaviour)
public:
    Terrain(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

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

    int32_t GetMaterialType() const { return m_MaterialType; }
    // The built-in material set of the type (3: the template's); the base-map material is made again.
    void SetMaterialType(int32_t type);
    Material* GetMaterialTemplate() const;
    void SetMaterialTemplate(Material* material);
    void SetLegacySpecular(const ColorRGBA32& color) { m_LegacySpecular = color; }
    void SetLegacyShininess(float shininess) { m_LegacyShininess = shininess; }

    Vector3f GetPosition() const;
    // The height field's box moved to the position; without terrain data a box of zero size there.
    AABB GetWorldBounds() const;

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
    ~Terrain() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void CreateBaseMapMaterial();
    void DestroyBaseMapMaterial();
    Shader* FindBaseMapShader() const;

    int32_t m_MaterialType = kBuiltInStandard;
    ColorRGBA32 m_LegacySpecular{127, 127, 127, 255};
    float m_LegacyShininess = 0.078125f;
    PPtr<Material> m_MaterialTemplate;
    PPtr<Material> m_BaseMapMaterial;
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapTilingOffsetDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    Vector4f m_DynamicUVST{1.0f, 1.0f, 0.0f, 0.0f};
    PPtr<Mesh> m_QuadMesh;
    int32_t m_PendingTerrainChanges = 0;
};
