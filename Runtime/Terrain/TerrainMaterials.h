#pragma once
// The materials a terrain is drawn with: one splat material per alpha map (at most 8, each
// blending four splats under its alpha map) and the base-map material for the distance, kept in
// step with the terrain data and the custom template material. Owned by a listed terrain. Main
// thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/PPtr.h"

class Material;
class Shader;
class TerrainData;

// The shaders of a terrain material type, looked up by name.
struct TerrainShaderNames
{
    const char* firstPass;
    const char* addPass;
    const char* baseMap;
};

// 0 standard, 1 legacy diffuse, 2 legacy specular; the custom type and any other value take the
// legacy diffuse names.
const TerrainShaderNames& GetTerrainShaderNames(int32_t materialType);

// "_SpecColor" and "_Shininess", where the material has them: the legacy settings of a terrain
// without a template.
void ApplyTerrainLegacySpecular(Material& material, const ColorRGBA32& specular, float shininess);

class TerrainMaterials
{
public:
    static constexpr int32_t kMaxSplatMaterials = 8;

    TerrainMaterials(TerrainData* terrainData, Material* materialTemplate, const TerrainShaderNames& shaderNames,
                     const ColorRGBA32& legacySpecular, float legacyShininess);
    ~TerrainMaterials();
    TerrainMaterials(const TerrainMaterials&) = delete;
    TerrainMaterials& operator=(const TerrainMaterials&) = delete;

    // Updated when the data differs.
    void SetTerrainData(TerrainData* terrainData);
    // Released, looked up and made again when either differs.
    void SetTemplate(Material* materialTemplate, const TerrainShaderNames& shaderNames);
    // A template whose shader changed makes the materials again; one whose properties changed is
    // copied into them again. Then the splats, alpha maps and base map are applied.
    void Update();

    // Appends the splat materials in order, up to the first one missing.
    void GetSplatMaterials(std::vector<Material*>& materials) const;
    // Exists whenever its shader does, with or without terrain data.
    Material* GetBaseMapMaterial() const;
    Shader* GetFirstPassShader() const;
    Shader* GetAddPassShader() const;
    Shader* GetBaseMapShader() const;

    // Destroys every material; the next update makes them again.
    void ReleaseMaterials();

private:
    void InitShaders();
    void SetupSplatMaterials(Material* copyFrom, bool noTemplate);
    void SetupBaseMapMaterial(Material* copyFrom, bool noTemplate);
    bool AnySplatMaterialHas(int32_t property) const;

    PPtr<TerrainData> m_TerrainData;
    PPtr<Material> m_Template;
    int32_t m_TemplateHash = -1;
    int32_t m_TemplateShader = -1;
    const TerrainShaderNames* m_ShaderNames;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    PPtr<Shader> m_BaseMapShader;
    PPtr<Shader> m_FirstPassShader;
    PPtr<Shader> m_AddPassShader;
    PPtr<Material> m_SplatMaterials[kMaxSplatMaterials];
    PPtr<Material> m_BaseMapMaterial;
};
