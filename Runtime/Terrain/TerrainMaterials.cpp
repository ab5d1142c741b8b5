/*
 * Builds and refreshes a terrain's materials from the terrain data, an optional template material
 * and a row of shader names. The constructor, and both setters when they see a difference, end in
 * Update, which looks the shaders up again if the template's shader changed, then fills the splat
 * materials, then the base-map material. That order counts, because the base-map step and the
 * flags handed to the splat database ask the splat materials which properties they have. The
 * template's hash and shader id are remembered last, so an unchanged template is not copied again.
 * The slots are references that may resolve to null, so they are checked on use.
 */
#include "Runtime/Terrain/TerrainMaterials.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Switched separately for each pass: on when at least one of its own four layers has a normal map
// that resolves.
constexpr const char* kNormalMapKeyword = "_TERRAIN_NORMAL_MAP";

// Indexed by material type, with row 1 also the fallback. TerrainMaterials keeps a pointer to its
// row and compares rows by address, so the table has to outlive every set.
const TerrainShaderNames kShaderNames[] = {
    {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
    {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
     "Hidden/TerrainEngine/Splatmap/Specular-Base"},
};

// The property ids a splat material's four layers are set through.
struct LayerProperties
{
    int32_t splat, normal, specular, metallic, smoothness;
};

// The layer is the place within one pass, 0 to 3, not the splat's own index: splat 5 is layer 1 of
// pass 1 and goes through "_Splat1".
LayerProperties GetLayerProperties(int32_t layer)
{
    const std::string digit = std::to_string(layer);
    return {PropertyNameToId(("_Splat" + digit).c_str()), PropertyNameToId(("_Normal" + digit).c_str()),
            PropertyNameToId(("_Specular" + digit).c_str()), PropertyNameToId(("_Metallic" + digit).c_str()),
            PropertyNameToId(("_Smoothness" + digit).c_str())};
}

// A null texture is passed on and clears the entry; a property the material lacks is skipped.
void SetTextureIfPresent(Material& material, int32_t property, Object* texture)
{
    if (material.HasProperty(property))
        material.SetTexture(property, texture);
}

Shader* FindShaderByName(const char* name)
{
    // Without a mapper the answer is null, the same as for an unknown name, so callers go on to
    // their next choice.
    const ScriptMapper* mapper = GetScriptMapper();
    return mapper ? mapper->FindShader(name) : nullptr;
}

} // namespace

const TerrainShaderNames& GetTerrainShaderNames(int32_t materialType)
{
    // Negative types are caught here as well as those past the table, so -4 and 3 both give row 1.
    return materialType >= 0 && materialType < 3 ? kShaderNames[materialType] : kShaderNames[1];
}

TerrainMaterials::TerrainMaterials(TerrainData* terrainData, Material* materialTemplate,
                                   const TerrainShaderNames& shaderNames, const ColorRGBA32& legacySpecular,
                                   float legacyShininess)
    : m_TerrainData(terrainData),
      m_Template(materialTemplate),
      m_ShaderNames(&shaderNames),
      m_LegacySpecular(legacySpecular),
      m_LegacyShininess(legacyShininess)
{
    // The remembered shader id starts at -1, while a missing template counts as 0, so this first
    // update looks the shaders up with or without a template.
    Update();
}

TerrainMaterials::~TerrainMaterials()
{
    // The slots only refer to the materials, so they have to be destroyed explicitly.
    ReleaseMaterials();
}

void TerrainMaterials::SetTerrainData(TerrainData* terrainData)
{
    // Only the reference is compared. Changes inside the same data need a call to Update.
    if (PPtr<TerrainData>(terrainData) == m_TerrainData)
        return;
    m_TerrainData = PPtr<TerrainData>(terrainData);
    // The materials are kept across a change of data: the update gives them the new textures,
    // makes the passes that are lacking and destroys those beyond the new count.
    Update();
}

void TerrainMaterials::SetTemplate(Material* materialTemplate, const TerrainShaderNames& shaderNames)
{
    if (PPtr<Material>(materialTemplate) == m_Template && &shaderNames == m_ShaderNames)
        return;
    m_Template = PPtr<Material>(materialTemplate);
    m_ShaderNames = &shaderNames;
    // Puts the remembered shader id back to -1. Without it, a change of the names row alone would
    // leave the template's id equal and Update would keep the old shaders.
    ReleaseMaterials();
    Update();
}

void TerrainMaterials::GetSplatMaterials(std::vector<Material*>& materials) const
{
    // Stopping at the first gap keeps positions meaningful: the nth material appended is pass n.
    // The caller's vector is not cleared first.
    for (const PPtr<Material>& slot : m_SplatMaterials)
    {
        Material* material = slot.Dereference();
        if (!material)
            return;
        materials.push_back(material);
    }
}

Material* TerrainMaterials::GetBaseMapMaterial() const
{
    return m_BaseMapMaterial.Dereference();
}

Shader* TerrainMaterials::GetFirstPassShader() const
{
    return m_FirstPassShader.Dereference();
}

Shader* TerrainMaterials::GetAddPassShader() const
{
    return m_AddPassShader.Dereference();
}

Shader* TerrainMaterials::GetBaseMapShader() const
{
    return m_BaseMapShader.Dereference();
}

void TerrainMaterials::ReleaseMaterials()
{
    for (PPtr<Material>& slot : m_SplatMaterials)
        DestroyIfAlive(slot);
    DestroyIfAlive(m_BaseMapMaterial);
    m_TemplateHash = -1;
    // No shader id is -1, so the next update looks the shaders up again, once.
    m_TemplateShader = -1;
}

// Each shader has a chain of choices. The first pass comes from the template, then the names row;
// the other two come from the first pass's dependencies, then the names row. Whatever is still
// missing becomes "Diffuse".
void TerrainMaterials::InitShaders()
{
    const Material* materialTemplate = m_Template.Dereference();
    Shader* firstPass = materialTemplate ? materialTemplate->GetShader() : nullptr;
    if (!firstPass)
        firstPass = FindShaderByName(m_ShaderNames->firstPass);
    Shader* addPass = firstPass ? firstPass->GetDependency("AddPassShader") : nullptr;
    Shader* baseMap = firstPass ? firstPass->GetDependency("BaseMapShader") : nullptr;
    if (!addPass)
        addPass = FindShaderByName(m_ShaderNames->addPass);
    if (!baseMap)
        baseMap = FindShaderByName(m_ShaderNames->baseMap);
    // One flag for all three shaders, so a set that lacks every one of them logs a single error. A
    // base map that the names row itself calls "Diffuse" is no substitution when it is found.
    bool substituted = false;
    for (Shader** shader : {&firstPass, &addPass, &baseMap})
    {
        if (*shader)
            continue;
        *shader = FindShaderByName("Diffuse");
        substituted = true;
    }
    if (substituted)
        KV_LOG_ERROR_OBJECT("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                            "shader in Graphics settings.",
                            m_TerrainData.GetInstanceID());
    // These can still be null if "Diffuse" is missing too; the two setup methods check for that.
    m_FirstPassShader = PPtr<Shader>(firstPass);
    m_AddPassShader = PPtr<Shader>(addPass);
    m_BaseMapShader = PPtr<Shader>(baseMap);
}

void TerrainMaterials::Update()
{
    Material* materialTemplate = m_Template.Dereference();
    // No template gives 0 for both values, which differs from the initial -1 once and then
    // compares equal on later updates.
    const int32_t hash = materialTemplate ? int32_t(materialTemplate->ComputeCRC()) : 0;
    const int32_t shader = materialTemplate ? materialTemplate->GetShaderInstanceID() : 0;
    bool copy = hash != m_TemplateHash;
    if (shader != m_TemplateShader)
    {
        ReleaseMaterials();
        InitShaders();
        // New materials carry none of the template's properties, so they need the copy even if the
        // hash had matched.
        copy = true;
    }
    // Tests the reference, not the resolved pointer: a template that is set but does not resolve
    // still counts as one, and the legacy settings stay off.
    const bool noTemplate = m_Template.GetInstanceID() == 0;
    // Has to run before the base-map setup, which picks its texture property from what these
    // materials declare.
    SetupSplatMaterials(copy ? materialTemplate : nullptr, noTemplate);
    SetupBaseMapMaterial(copy ? materialTemplate : nullptr, noTemplate);
    if (TerrainData* terrainData = m_TerrainData.Dereference())
    {
        SplatDatabase& splats = terrainData->GetSplatDatabase();
        // Layer 0 speaks for all four layers, and one material with the property is enough.
        splats.SetMaterialRequiresSmoothness(AnySplatMaterialHas(PropertyNameToId("_Smoothness0")));
        splats.SetMaterialRequiresMetallic(AnySplatMaterialHas(PropertyNameToId("_Metallic0")));
    }
    // Stored at the end because ReleaseMaterials, when it ran above, set both to -1.
    m_TemplateHash = hash;
    m_TemplateShader = shader;
}

void TerrainMaterials::SetupSplatMaterials(Material* copyFrom, bool noTemplate)
{
    TerrainData* terrainData = m_TerrainData.Dereference();
    // One pass per alpha texture and at least one, so five splats on two alpha maps give 2 and
    // missing data gives 1. The loop's bound caps it at 8.
    const int32_t passes =
        terrainData ? std::max<int32_t>(1, int32_t(terrainData->GetSplatDatabase().GetAlphaTextures().size())) : 1;
    const int32_t mainTex = PropertyNameToId("_MainTex");
    const int32_t control = PropertyNameToId("_Control");
    for (int32_t i = 0; i < kMaxSplatMaterials; ++i)
    {
        if (i >= passes)
        {
            // A slot may still hold a pass from earlier data that had more alpha maps.
            DestroyIfAlive(m_SplatMaterials[i]);
            continue;
        }
        Material* material = m_SplatMaterials[i].Dereference();
        if (!material)
        {
            Shader* shader = (i == 0 ? m_FirstPassShader : m_AddPassShader).Dereference();
            // The slot stays empty, and GetSplatMaterials ends its list there.
            if (!shader)
                continue;
            material = Material::CreateMaterial(shader, kTerrainHideFlags);
            // Each pass draws after the one before it.
            material->SetCustomRenderQueue(material->GetActualRenderQueue() + i);
            m_SplatMaterials[i] = PPtr<Material>(material);
        }
        if (copyFrom)
        {
            // The queue is read before the copy and put back after it, so the pass keeps its place
            // in the order and the offset i is not added twice. The copy comes before the textures
            // below, which would otherwise be overwritten by the template's.
            const int32_t queue = material->GetActualRenderQueue();
            material->CopyPropertiesFromMaterial(*copyFrom);
            material->SetCustomRenderQueue(queue);
        }
        if (terrainData)
        {
            SplatDatabase& splats = terrainData->GetSplatDatabase();
            const dynamic_array<SplatPrototype>& prototypes = splats.GetSplatPrototypes();
            const Vector3f size = terrainData->GetHeightmap().GetSize();
            SetTextureIfPresent(*material, mainTex, splats.GetBaseMap());
            SetTextureIfPresent(*material, control, splats.GetAlphaTexture(i));
            bool normalMaps = false;
            for (int32_t layer = 0; layer < 4; ++layer)
            {
                const LayerProperties names = GetLayerProperties(layer);
                // Pass 1, layer 2 is splat 6.
                const size_t splat = size_t(4 * i + layer);
                if (splat < prototypes.size())
                {
                    const SplatPrototype& prototype = prototypes[splat];
                    Texture2D* texture = prototype.texture.Dereference();
                    Texture2D* normalMap = prototype.normalMap.Dereference();
                    normalMaps = normalMaps || normalMap;
                    if (material->HasProperty(names.splat))
                    {
                        material->SetTexture(names.splat, texture);
                        const Vector2f& tile = prototype.tileSize;
                        // The scale is how many tiles fit across the terrain: 160 wide with tiles
                        // of 20 gives 8. The offset is in tiles too, so 5 over 20 gives 0.25. The
                        // tile's y runs along the terrain's z.
                        material->SetTextureScaleAndOffset(
                            names.splat, Vector2f(size.x / tile.x, size.z / tile.y),
                            Vector2f(prototype.tileOffset.x / tile.x, prototype.tileOffset.y / tile.y));
                    }
                    SetTextureIfPresent(*material, names.normal, normalMap);
                    // Specular colour in x, y and z, metallic in w.
                    const Vector4f& sm = prototype.specularMetallic;
                    if (material->HasProperty(names.specular))
                        material->SetColor(names.specular, ColorRGBAf(sm.x, sm.y, sm.z, 0.0f));
                    if (material->HasProperty(names.metallic))
                        material->SetFloat(names.metallic, sm.w);
                    // A splat texture's own alpha is its smoothness.
                    if (material->HasProperty(names.smoothness))
                        material->SetFloat(names.smoothness,
                                           texture && HasAlphaTextureFormat(texture->GetTextureFormat())
                                               ? 1.0f
                                               : prototype.smoothness);
                }
                else
                {
                    // Layers past the last splat are cleared, since a reused material may still
                    // hold a layer from earlier data.
                    SetTextureIfPresent(*material, names.splat, nullptr);
                    SetTextureIfPresent(*material, names.normal, nullptr);
                    if (material->HasProperty(names.specular))
                        material->SetColor(names.specular, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
                    if (material->HasProperty(names.metallic))
                        material->SetFloat(names.metallic, 0.0f);
                }
            }
            // Set both ways because the material is reused: a normal map that went away has to
            // turn the keyword off.
            if (normalMaps)
                material->EnableKeyword(kNormalMapKeyword);
            else
                material->DisableKeyword(kNormalMapKeyword);
        }
        else
        {
            // Clears the references to maps and splat textures, so a pass kept after its data is
            // gone does not go on using them.
            SetTextureIfPresent(*material, mainTex, nullptr);
            SetTextureIfPresent(*material, control, nullptr);
            for (int32_t layer = 0; layer < 4; ++layer)
            {
                const LayerProperties names = GetLayerProperties(layer);
                SetTextureIfPresent(*material, names.splat, nullptr);
                SetTextureIfPresent(*material, names.normal, nullptr);
            }
        }
        // Comes after the other properties and only without a template, whose own values would be
        // replaced otherwise.
        if (noTemplate)
            ApplyTerrainLegacySpecular(*material, m_LegacySpecular, m_LegacyShininess);
    }
}

void TerrainMaterials::SetupBaseMapMaterial(Material* copyFrom, bool noTemplate)
{
    // Made without data too: the GI draws a terrain with it before its data is loaded.
    TerrainData* terrainData = m_TerrainData.Dereference();
    Shader* shader = m_BaseMapShader.Dereference();
    if (!shader)
    {
        // Without a shader, a material made earlier with another one must not stay in use.
        DestroyIfAlive(m_BaseMapMaterial);
        return;
    }
    Material* material = m_BaseMapMaterial.Dereference();
    if (!material)
    {
        material = Material::CreateMaterial(shader, kTerrainHideFlags);
        m_BaseMapMaterial = PPtr<Material>(material);
    }
    // Unlike the splat passes, this material was given no queue of its own, so there is none to
    // save across the copy.
    if (copyFrom)
        material->CopyPropertiesFromMaterial(*copyFrom);
    if (terrainData)
    {
        SplatDatabase& splats = terrainData->GetSplatDatabase();
        // The saved entries are written whether or not the shader declares them, so a template's
        // base-map shader finds them.
        material->SetTexture(PropertyNameToId("_MainTex"), splats.GetBaseMap());
        // The same map goes under one of two names, chosen by the splat materials and not by the
        // base-map shader: "_MetallicTex" if one of them has "_Metallic0", otherwise
        // "_SpecularTex".
        const int32_t metallic =
            PropertyNameToId(AnySplatMaterialHas(PropertyNameToId("_Metallic0")) ? "_MetallicTex" : "_SpecularTex");
        material->SetTexture(metallic, splats.GetMetallicMap());
    }
    if (noTemplate)
        ApplyTerrainLegacySpecular(*material, m_LegacySpecular, m_LegacyShininess);
}

void ApplyTerrainLegacySpecular(Material& material, const ColorRGBA32& specularColor, float shininess)
{
    const int32_t specular = PropertyNameToId("_SpecColor");
    // Bytes become fractions of 255, so 51 gives 0.2 and 255 gives 1.
    if (material.HasProperty(specular))
        material.SetColor(specular, ColorRGBAf(specularColor.r / 255.0f, specularColor.g / 255.0f,
                                               specularColor.b / 255.0f, specularColor.a / 255.0f));
    const int32_t shininessProperty = PropertyNameToId("_Shininess");
    if (material.HasProperty(shininessProperty))
        material.SetFloat(shininessProperty, shininess);
}

bool TerrainMaterials::AnySplatMaterialHas(int32_t property) const
{
    // An empty slot is passed over here, where GetSplatMaterials would stop.
    for (const PPtr<Material>& slot : m_SplatMaterials)
        if (Material* material = slot.Dereference(); material && material->HasProperty(property))
            return true;
    return false;
}
