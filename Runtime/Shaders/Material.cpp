/*
 * Keeps a material's values twice: in saved maps, which are stored and read back, and in a live
 * property sheet inside a reference-counted shared record, which passes read. A build starts the
 * sheet from the shader's defaults and lays the saved values over them. Setters write the sheet,
 * update saved entries, and mark the record's hashes stale when the shadow pass or render state
 * depends on the name. Others may hold the record, so it is unshared before a change. SetPass
 * rebuilds and rehashes where needed, then applies the pass. Names read from storage become
 * identifiers on the main thread.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/StoredPairs.h"
#include "Runtime/Shaders/StoredPropertyName.h"

namespace
{
constexpr uint32_t kVector2MetaFlag = 0x200000;
constexpr uint32_t kHiddenNeverSaved = 61;
Material* s_DefaultMaterial = nullptr;
// Whether the default material has the "Standard" shader, not the error shader it started with.
bool s_DefaultMaterialIsStandard = false;
Material* s_EmptyMaterial = nullptr;

// A material made from code: reset and awake, with a new run-time instance identifier.
Material* NewMaterialObject()
{
    Material* material = CreateObject<Material>(kMemBaseObject);
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

// Hashes the object's raw bytes, padding included, so callers pass single numbers and take
// structures such as a color apart into their floats.
template <class Value>
uint32_t UpdateMaterialCRC(uint32_t crc, const Value& value)
{
    return UpdateCRC32(crc, &value, sizeof(value));
}

// The index of the name among the sheet's properties of the kind; -1 when absent.
int32_t FindPropertyIndex(const ShaderPropertySheet& sheet, ShaderPropertyType kind, int32_t name)
{
    for (int32_t index = sheet.GetKindStart(kind); index < sheet.GetKindStart(kind + 1); ++index)
        if (sheet.GetNameAt(index) == name)
            return index;
    return -1;
}

} // namespace

// The stored forms of the material's fields; a read keeps them until the main thread names them.
struct MaterialStoredTexEnv
{
    MaterialTexEnv value;

    static const char* GetTypeString() { return "KolviTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.texture, "m_Texture");
        transfer.Transfer(value.scale, "m_Scale", kVector2MetaFlag);
        transfer.Transfer(value.offset, "m_Offset", kVector2MetaFlag);
    }
};

// A list of pairs and not a map: until ResolveID has run, the names have no identifiers to serve
// as keys, and equal names may still occur.
template <class Second>
using MaterialStoredMap = StoredPairList<StoredPair<StoredPropertyName, Second>>;
using MaterialStoredTagMap = StoredPairList<StoredPair<std::string, std::string>>;

struct MaterialStoredProperties
{
    MaterialStoredMap<MaterialStoredTexEnv> texEnvs;
    MaterialStoredMap<float> floats;
    MaterialStoredMap<ColorRGBAf> colors;

    static const char* GetTypeString() { return "KolviPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(texEnvs, "m_TexEnvs");
        transfer.Transfer(floats, "m_Floats");
        transfer.Transfer(colors, "m_Colors");
    }
};

// Carries what a read found from Transfer to ResolveReadTexts, which empties it into the
// material's maps and then frees it.
struct MaterialReadTexts
{
    MaterialStoredTagMap tags;
    MaterialStoredProperties saved;
};

namespace
{
template <class Value, class Stored>
void MapToStored(const std::map<int32_t, Value>& map, MaterialStoredMap<Stored>& stored)
{
    for (const auto& [name, value] : map)
    {
        // The pair starts zeroed and gets only the identifier; the sort below turns it back into
        // text through NameOfProperty.
        StoredPair<StoredPropertyName, Stored> pair{};
        pair.first.id = name;
        if constexpr (std::is_same_v<Stored, MaterialStoredTexEnv>)
            pair.second.value = value;
        else
            pair.second = value;
        stored.entries.push_back(pair);
    }
    // Stored by name text, so the file does not depend on the run's identifiers.
    std::stable_sort(stored.entries.begin(), stored.entries.end(), [](const auto& a, const auto& b) {
        return std::strcmp(NameOfProperty(a.first.id), NameOfProperty(b.first.id)) < 0;
    });
}

// The map from the names read; of equal names the first stays.
template <class Value, class Stored>
void StoredToMap(MaterialStoredMap<Stored>& stored, std::map<int32_t, Value>& map)
{
    // What was read replaces the map, so entries from before the read do not survive it.
    map.clear();
    for (auto& pair : stored.entries)
    {
        pair.first.ResolveID();
        if constexpr (std::is_same_v<Stored, MaterialStoredTexEnv>)
            map.emplace(pair.first.id, pair.second.value);
        else
            map.emplace(pair.first.id, pair.second);
    }
}
} // namespace

SharedMaterialData::SharedMaterialData() : properties(KV_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial)) {}

// The copy gets its own property sheet, so later writes to one record do not show in the other.
// The base is constructed anew instead of copied, which keeps the source's reference count out of
// the copy.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject(), shader(other.shader),
      properties(KV_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial, *other.properties)), keywords(other.keywords),
      shadowCasterHash(other.shadowCasterHash), stateHash(other.stateHash), propertiesBuilt(other.propertiesBuilt),
      hashesStale(other.hashesStale)
{
}

// Each record holds one reference to its sheet, taken when the sheet was made in a constructor.
SharedMaterialData::~SharedMaterialData()
{
    properties->Release(kMemMaterial);
}

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if constexpr (!TransferFunction::kIsReading)
    {
        // A written material carries every property its shader declares.
        Shader* shader = m_Shader.Dereference();
        // When the properties are built, BuildProperties has already added the missing entries to
        // the maps, so this is needed only for a material that has not been built.
        if ((!m_SharedData || !m_SharedData->propertiesBuilt) && shader && shader->GetRuntimeShader())
            AddMissingSavedProperties(shader->GetRuntimeShader()->GetDefaultProperties());
    }
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    if constexpr (TransferFunction::kIsReading)
    {
        auto texts = std::make_unique<MaterialReadTexts>();
        transfer.Transfer(texts->tags, "stringTagMap");
        transfer.Transfer(texts->saved, "m_SavedProperties");
        // Replaces anything still waiting from an earlier read, so the last read wins.
        m_ReadTexts = std::move(texts);
        // Off the main thread the names wait for the material to wake there.
        if (CurrentThreadIsMainThread())
            ResolveReadTexts();
    }
    else
    {
        MaterialStoredTagMap tags;
        for (const auto& [tag, value] : m_TagMap)
            tags.entries.push_back({ShaderLang::GetTagName(tag), ShaderLang::GetTagName(value)});
        // Sorted by text because the map is ordered by tag identifiers, which would make the order
        // in the file depend on the run.
        std::sort(tags.entries.begin(), tags.entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        transfer.Transfer(tags, "stringTagMap");

        MaterialStoredProperties saved;
        MapToStored(m_TexEnvs, saved.texEnvs);
        MapToStored(m_Floats, saved.floats);
        MapToStored(m_Colors, saved.colors);
        transfer.Transfer(saved, "m_SavedProperties");
        // A remap's new texture references go back to their entries.
        for (const auto& pair : saved.texEnvs.entries)
            m_TexEnvs[pair.first.id].texture = pair.second.value.texture;
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Material)

Material::Material(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// The static pointers must not outlive their object. The "Standard" flag can stay as it is,
// because GetDefaultMaterial tests the pointer first and sets the flag again on its next lookup.
Material::~Material()
{
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
    if (s_EmptyMaterial == this)
        s_EmptyMaterial = nullptr;
}

// Gives up only this material's reference; a holder that got the record from
// AcquireSharedMaterialData keeps it alive.
void Material::Cleanup()
{
    if (m_SharedData)
        m_SharedData->Release(kMemMaterial);
    m_SharedData = nullptr;
}

// Creates the record on first use, so the result is always valid. UnshareMaterialData may replace
// the record, so take the reference after unsharing, not before.
SharedMaterialData& Material::GetSharedMaterialData()
{
    if (!m_SharedData)
        m_SharedData = KV_NEW(SharedMaterialData, kMemMaterial);
    return *m_SharedData;
}

// Copy on write: with a single reference the record is changed in place, otherwise this material
// moves to a copy and the other holders keep the old values. Call it before every change to the
// record.
void Material::UnshareMaterialData()
{
    if (!m_SharedData || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = KV_NEW(SharedMaterialData, kMemMaterial, *m_SharedData);
    m_SharedData->Release(kMemMaterial);
    m_SharedData = copy;
}

// Hands out the record with its properties and hashes up to date and one reference added, which
// the caller must release. While that reference is held, a later setter moves the material to a
// copy, so the caller's view does not change.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildPropertiesIfNeeded();
    if (GetSharedMaterialData().hashesStale)
        UpdateHashes();
    m_SharedData->Retain();
    return m_SharedData;
}

// Falls back to the default shader when the material's own is unset or not loaded. Code that must
// tell the two apart dereferences m_Shader itself, as UpdateHashes does.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Dereference();
    return shader ? shader : Shader::GetDefault();
}

// The saved maps are kept, so values whose names the new shader also has carry over. A custom
// render queue does not: it returns to -1, the shader's own queue.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    BuildProperties();
    m_CustomRenderQueue = -1;
}

// A null shader is allowed: the name is then left alone, and BuildProperties uses the default
// shader.
Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = NewMaterialObject();
    material->SetHideFlags(hideFlags);
    if (shader)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    material->GetSharedMaterialData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(Material& source, uint32_t hideFlags)
{
    Material* material = NewMaterialObject();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->GetSharedMaterialData().shader = source.m_Shader.Dereference();
    material->m_TexEnvs.insert(source.m_TexEnvs.begin(), source.m_TexEnvs.end());
    material->m_Floats.insert(source.m_Floats.begin(), source.m_Floats.end());
    material->m_Colors.insert(source.m_Colors.begin(), source.m_Colors.end());
    material->BuildProperties();
    // Comes after the build, whose hashes were computed with the new material's own keywords.
    // Copying the settings brings the source's keywords and marks those hashes stale.
    material->CopySettingsFrom(source);
    return material;
}

// Returns the material itself when this renderer already owns it, so passing the returned copy
// back in makes no second one. A copy owned by another renderer is copied again, and its name then
// ends in " (Instance) (Instance)". A null material stands for the default one.
Material* Material::GetInstantiatedMaterial(Material* material, const Object& renderer)
{
    if (!material)
        material = GetDefaultMaterial();
    if (material->m_OwnerRendererInstanceID == renderer.GetInstanceID())
        return material;
    Material* copy = NewMaterialObject();
    copy->TakeRendererInstanceOf(*material, renderer);
    return copy;
}

void Material::TakeRendererInstanceOf(Material& material, const Object& renderer)
{
    // Built before the record is copied, so the instance receives a filled sheet and need not
    // build its own.
    material.BuildPropertiesIfNeeded();
    SetName((std::string(material.GetName()) + " (Instance)").c_str());
    m_Shader = material.m_Shader;
    // This identifier is what GetInstantiatedMaterial compares to recognize the renderer's own
    // copy.
    m_OwnerRendererInstanceID = renderer.GetInstanceID();
    // The copy's own record: a copy of the material's, not the one it was made with.
    if (m_SharedData)
        m_SharedData->Release(kMemMaterial);
    m_SharedData = material.m_SharedData ? KV_NEW(SharedMaterialData, kMemMaterial, *material.m_SharedData) : nullptr;
    CopySettingsFrom(material);
    m_TexEnvs = material.m_TexEnvs;
    m_Floats = material.m_Floats;
    m_Colors = material.m_Colors;
}

Material* Material::GetDefaultMaterial()
{
    if (s_DefaultMaterial && s_DefaultMaterialIsStandard)
        return s_DefaultMaterial;
    // Asked before the shaders are known (no mapper yet, or one without "Standard"), the material
    // starts with the error shader and is looked up again on the next call, so it does not draw
    // magenta for good. It stays the same object: holders keep a valid material.
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* standard = mapper ? mapper->FindShader("Standard") : nullptr;
    s_DefaultMaterialIsStandard = standard != nullptr;
    if (!s_DefaultMaterial)
        s_DefaultMaterial = CreateMaterial(standard ? standard : Shader::GetDefault(), kHiddenNeverSaved);
    else if (standard)
    {
        // The material still has the name of the error shader it was created with, and SetShader
        // does not change names.
        s_DefaultMaterial->SetName(standard->GetName());
        s_DefaultMaterial->SetShader(standard);
    }
    return s_DefaultMaterial;
}

// Has no shader of its own, so GetShader answers with the default one. It is made on the first
// call and shared by later callers.
Material* Material::GetEmptyMaterial()
{
    if (!s_EmptyMaterial)
    {
        s_EmptyMaterial = NewMaterialObject();
        s_EmptyMaterial->SetHideFlags(kHiddenNeverSaved);
    }
    return s_EmptyMaterial;
}

int64_t Material::GetRuntimeMemorySize() const
{
    int64_t size = Super::GetRuntimeMemorySize();
    // Counts the sheet only once it is built. A shared record is counted in full by each material
    // that holds it.
    if (m_SharedData && m_SharedData->propertiesBuilt)
        size += int64_t(m_SharedData->properties->GetFlatSize() + sizeof(ShaderPropertySheet));
    return size;
}

// Empties the maps before building, so the new entries come from the shader's defaults alone. The
// keyword text is not cleared: the keyword set is parsed from it again. With neither an own nor a
// default shader there is nothing to build, and the sheet stays empty.
void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    ClearProperties();
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
    Shader* shader = m_Shader.Dereference();
    GetSharedMaterialData().shader = shader;
    if (!shader && !Shader::GetDefault())
        return;
    ShaderKeywordSetFromString(m_ShaderKeywords, m_SharedData->keywords);
    BuildProperties();
}

// Does nothing when no read is waiting, so AwakeFromLoad can call it even if Transfer has already
// done the work on the main thread.
void Material::ResolveReadTexts()
{
    if (!m_ReadTexts)
        return;
    m_TagMap.clear();
    // Goes through a map ordered by text, where emplace keeps the first of equal tags. The
    // identifiers are then requested in text order, whatever the order in the file.
    std::map<std::string, std::string> tags;
    for (auto& pair : m_ReadTexts->tags.entries)
        tags.emplace(std::move(pair.first), std::move(pair.second));
    for (const auto& [tag, value] : tags)
        m_TagMap[ShaderLang::GetTagId(tag)] = ShaderLang::GetTagId(value);
    StoredToMap(m_ReadTexts->saved.texEnvs, m_TexEnvs);
    StoredToMap(m_ReadTexts->saved.floats, m_Floats);
    StoredToMap(m_ReadTexts->saved.colors, m_Colors);
    m_ReadTexts.reset();
}

// The order matters: the names must be resolved before BuildProperties reads the maps, and the
// keywords must be set before it computes the shadow caster hash from them.
void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ResolveReadTexts();
    UnshareMaterialData();
    ShaderKeywordSetFromString(m_ShaderKeywords, GetSharedMaterialData().keywords);
    ClearProperties();
    BuildProperties();
}

// Empties only the live sheet. The saved maps stay, and the next build fills the sheet from them.
void Material::ClearProperties()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.properties->Clear(false);
    data.propertiesBuilt = false;
}

void Material::BuildPropertiesIfNeeded()
{
    // Properties built while the material's own shader was not loaded yet are the fallback's.
    const SharedMaterialData& data = GetSharedMaterialData();
    if (!data.propertiesBuilt || data.shader != GetShader())
        BuildProperties();
}

// Without a runtime shader it leaves the sheet and the built flag as they were. Otherwise the
// sheet starts from the defaults, the maps gain the names they lack, and the saved values are then
// applied. A value that only the live sheet held, such as a matrix, is not brought back.
void Material::BuildProperties()
{
    Shader* shader = GetShader();
    if (!shader || !shader->GetRuntimeShader())
        return;
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    const ShaderPropertySheet& defaults = shader->GetRuntimeShader()->GetDefaultProperties();
    data.properties->CopyFrom(defaults);
    AddMissingSavedProperties(defaults);
    ApplySavedProperties(*data.properties);
    // Records the shader really used, which may be the fallback. Once the material's own shader
    // loads, BuildPropertiesIfNeeded sees the difference and builds again.
    data.shader = shader;
    // Must be set before UpdateHashes, which leaves both hashes at 0 for properties that are not
    // built.
    data.propertiesBuilt = true;
    UpdateHashes();
}

// Fills gaps only: emplace, and the count check for textures, leave an existing entry untouched.
// Entries this shader does not declare are not removed either, so they are still there if the
// material returns to a shader that has them.
void Material::AddMissingSavedProperties(const ShaderPropertySheet& defaults)
{
    for (int32_t index = defaults.GetKindStart(kShaderPropFloat); index < defaults.GetKindStart(kShaderPropFloat + 1);
         ++index)
        m_Floats.emplace(defaults.GetNameAt(index), defaults.GetFloatAt(index));
    for (int32_t index = defaults.GetKindStart(kShaderPropVector);
         index < defaults.GetKindStart(kShaderPropVector + 1); ++index)
        if (!(defaults.GetFlagsAt(index) & kShaderPropFlagDerived))
        {
            const ShaderVector4 value = defaults.GetVectorAt(index);
            m_Colors.emplace(defaults.GetNameAt(index), ColorRGBAf(value.x, value.y, value.z, value.w));
        }
    for (int32_t index = defaults.GetKindStart(kShaderPropTexture);
         index < defaults.GetKindStart(kShaderPropTexture + 1); ++index)
    {
        const int32_t name = defaults.GetNameAt(index);
        if (m_TexEnvs.count(name))
            continue;
        MaterialTexEnv texEnv;
        const TexturePropertyValue& texture = defaults.GetTexture(defaults.GetOffsetAt(index));
        if (texture.stOffset >= 0)
        {
            // The vector holds the scale in x and y and the offset in z and w: (2, 2, 0.5, 0)
            // becomes scale (2, 2) and offset (0.5, 0).
            const ShaderVector4& st = defaults.GetVector(texture.stOffset);
            texEnv.scale = Vector2f(st.x, st.y);
            texEnv.offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(name, texEnv);
    }
}

// Writes only names the sheet already has. Saved values of another shader are passed over here but
// stay in the maps.
void Material::ApplySavedProperties(ShaderPropertySheet& sheet) const
{
    for (const auto& [name, value] : m_Floats)
        if (sheet.FindFloat(name) >= 0)
            sheet.SetFloat(name, value);
    for (const auto& [name, color] : m_Colors)
        if (sheet.FindVector(name) >= 0)
            sheet.SetVector(name, {color.r, color.g, color.b, color.a});
    for (const auto& [name, texEnv] : m_TexEnvs)
        if (sheet.FindProperty(name) >= 0)
            sheet.SetTextureWithScaleOffset(name, dynamic_cast<const ShaderTexture*>(texEnv.texture.Dereference()),
                                            texEnv.scale.x, texEnv.scale.y, texEnv.offset.x, texEnv.offset.y,
                                            TextureAssignMode::MainID);
}

// Both hashes are set to 0 first, so each early return leaves them at 0 and not stale. It asks for
// the material's own shader, not the fallback, so a material drawn with the default shader also
// gets 0.
void Material::UpdateHashes()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.hashesStale = false;
    data.shadowCasterHash = 0;
    data.stateHash = 0;
    Shader* shader = m_Shader.Dereference();
    if (!shader || !data.propertiesBuilt || !shader->GetRuntimeShader() || !IsGfxDevice())
        return;
    ShaderLang::RuntimeShader& runtime = *shader->GetRuntimeShader();
    const PassApplyContext* context = GetGlobalPassApplyContext();
    const ShaderPropertySheet* global = context ? &context->globalSheet : nullptr;
    if (ShaderLang::Pass* shadowCaster = shader->GetShadowCasterPass())
        data.shadowCasterHash =
            shadowCaster->ComputeProgramParametersHash(GetGfxDevice(), data.keywords, data.properties, global);
    const std::vector<int32_t>& stateProperties = runtime.GetStatePropertyIds();
    data.stateHash = ShaderLang::ComputeStateValuesHash(GetGfxDevice(), stateProperties.data(), stateProperties.size(),
                                                        data.properties, global);
    // Prepares the state objects under the same key that SetPassWithShader later hands to
    // ApplyPass.
    runtime.CreateStateObjectsForKey(GetGfxDevice(), data.stateHash, data.properties, global);
}

// Only marks the hashes; they are computed again when the record is next acquired or a pass is
// set, so many changes in a row cost one update. A name that neither the shadow caster pass nor
// the render state uses leaves them valid.
void Material::NoteChangedProperty(int32_t name)
{
    Shader* shader = m_Shader.Dereference();
    if (!shader || !GetSharedMaterialData().propertiesBuilt || !shader->GetRuntimeShader())
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    const ShaderLang::Pass* shadowCaster = shader->GetShadowCasterPass();
    const std::vector<int32_t>& stateProperties = shader->GetRuntimeShader()->GetStatePropertyIds();
    // The binary search relies on referencedProperties being sorted. The state properties are
    // searched one by one and need no order.
    if ((shadowCaster && std::binary_search(shadowCaster->referencedProperties.begin(),
                                            shadowCaster->referencedProperties.end(), name)) ||
        std::find(stateProperties.begin(), stateProperties.end(), name) != stateProperties.end())
        m_SharedData->hashesStale = true;
}

void Material::InvalidateHashes()
{
    if (!m_SharedData)
        return;
    UnshareMaterialData();
    m_SharedData->hashesStale = true;
}

// The shared path of the setters. It builds first, since a build after the write would start again
// from the defaults, and unshares next, so other holders of the record do not see the change.
template <class Write>
void Material::WriteLiveProperty(int32_t name, Write write)
{
    BuildPropertiesIfNeeded();
    UnshareMaterialData();
    write(*GetSharedMaterialData().properties);
    NoteChangedProperty(name);
}

// The saved entry changes before the live write, so if that write first has to rebuild the sheet,
// the rebuild already applies the new value.
void Material::SetFloat(int32_t name, float value)
{
    if (auto saved = m_Floats.find(name); saved != m_Floats.end())
        saved->second = value;
    WriteLiveProperty(name, [&](ShaderPropertySheet& sheet) { sheet.SetFloat(name, value); });
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    if (auto saved = m_Colors.find(name); saved != m_Colors.end())
        saved->second = color;
    WriteLiveProperty(name,
                      [&](ShaderPropertySheet& sheet) { sheet.SetVector(name, {color.r, color.g, color.b, color.a}); });
}

// Component 0 to 3 selects r, g, b or a. It indexes the array directly, so the caller must keep it
// in that range.
void Material::SetColorIndexed(int32_t name, int32_t component, float value)
{
    if (auto saved = m_Colors.find(name); saved != m_Colors.end())
    {
        float* channels[] = {&saved->second.r, &saved->second.g, &saved->second.b, &saved->second.a};
        *channels[component] = value;
    }
    WriteLiveProperty(name, [&](ShaderPropertySheet& sheet) {
        sheet.SetVectorComponent(name, component, {0.0f, 0.0f, 0.0f, 0.0f}, false, value);
    });
}

// There is no saved map for matrices: the value lives in the sheet only and is not written by
// Transfer.
void Material::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    WriteLiveProperty(name, [&](ShaderPropertySheet& sheet) { sheet.SetMatrix(name, value); });
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    if (auto saved = m_TexEnvs.find(name); saved != m_TexEnvs.end())
    {
        saved->second.scale = scale;
        saved->second.offset = offset;
    }
    WriteLiveProperty(name, [&](ShaderPropertySheet& sheet) {
        sheet.SetTextureScaleOffset(name, scale.x, scale.y, offset.x, offset.y);
    });
}

void Material::SetTextureScaleAndOffsetIndexed(int32_t name, int32_t component, float value)
{
    if (auto saved = m_TexEnvs.find(name); saved != m_TexEnvs.end())
    {
        // Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. Component 3 is not
        // below 2, so it picks the offset, and it is odd, so it picks y.
        Vector2f& pair = component < 2 ? saved->second.scale : saved->second.offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    WriteLiveProperty(name, [&](ShaderPropertySheet& sheet) {
        sheet.SetTextureScaleOffsetComponent(name, component, value);
    });
}

void Material::SetTexture(int32_t name, Object* texture)
{
    // Kept even when no shader names it yet (a material made before its shader is known, a font's
    // material holding its glyph texture): dropping it would lose the texture silently.
    m_TexEnvs[name].texture = PPtr<Object>(texture);
    // Without its own loaded shader the material keeps the texture in the map only;
    // ApplySavedProperties puts it in the sheet at a later build.
    const Shader* shader = m_Shader.Dereference();
    if (!shader || !shader->GetRuntimeShader())
        return;
    WriteLiveProperty(name, [&](ShaderPropertySheet& sheet) {
        sheet.SetTexture(name, dynamic_cast<const ShaderTexture*>(texture));
    });
}

// Reads the saved map, not the sheet, so it also finds a texture that no shader has named yet.
Object* Material::GetTexture(int32_t name) const
{
    const auto saved = m_TexEnvs.find(name);
    return saved == m_TexEnvs.end() ? nullptr : saved->second.texture.Dereference();
}

// Asks the live sheet first, then the saved map, and otherwise answers scale 1 and offset 0. A
// texture with a negative stOffset has no such vector in the sheet and gets the same answer.
Vector4f Material::GetTextureScaleAndOffset(int32_t name)
{
    BuildPropertiesIfNeeded();
    const ShaderPropertySheet& sheet = *GetSharedMaterialData().properties;
    if (const int32_t offset = sheet.FindProperty(name); offset >= 0)
    {
        const TexturePropertyValue& texture = sheet.GetTexture(offset);
        if (texture.stOffset < 0)
            return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        const ShaderVector4& st = sheet.GetVector(texture.stOffset);
        return Vector4f(st.x, st.y, st.z, st.w);
    }
    if (const auto saved = m_TexEnvs.find(name); saved != m_TexEnvs.end())
        return Vector4f(saved->second.scale.x, saved->second.scale.y, saved->second.offset.x, saved->second.offset.y);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

// A name that is absent, or present as another kind, gives 0.
float Material::GetFloat(int32_t name)
{
    BuildPropertiesIfNeeded();
    const ShaderPropertySheet& sheet = *GetSharedMaterialData().properties;
    const int32_t index = FindPropertyIndex(sheet, kShaderPropFloat, name);
    return index >= 0 ? sheet.GetFloatAt(index) : 0.0f;
}

ColorRGBAf Material::GetColor(int32_t name)
{
    BuildPropertiesIfNeeded();
    const ShaderPropertySheet& sheet = *GetSharedMaterialData().properties;
    const int32_t index = FindPropertyIndex(sheet, kShaderPropVector, name);
    if (index < 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ShaderVector4 value = sheet.GetVectorAt(index);
    return ColorRGBAf(value.x, value.y, value.z, value.w);
}

bool Material::HasProperty(int32_t name)
{
    BuildPropertiesIfNeeded();
    return GetSharedMaterialData().properties->HasProperty(name);
}

// Leaves early when the state is already as wanted, so repeated calls do not make the hashes
// stale.
void Material::SetKeywordState(const std::string& name, bool enabled)
{
    UnshareMaterialData();
    ShaderKeywordSet& keywords = GetSharedMaterialData().keywords;
    const int32_t index = ShaderKeywords::Create(name.c_str());
    if (keywords.IsEnabled(index) == enabled)
        return;
    if (enabled)
        keywords.Enable(index);
    else
        keywords.Disable(index);
    KeywordsChanged();
}

void Material::SetShaderKeywordSet(const ShaderKeywordSet& keywords)
{
    UnshareMaterialData();
    ShaderKeywordSet& current = GetSharedMaterialData().keywords;
    if (current == keywords)
        return;
    current = keywords;
    KeywordsChanged();
}

// The text is the form that is stored and that AwakeFromLoad parses, so it must follow every
// change to the set. Expects the record to exist, which both callers ensure.
void Material::KeywordsChanged()
{
    ShaderKeywordSetToString(m_SharedData->keywords, m_ShaderKeywords);
    InvalidateHashes();
}

void Material::EnableKeyword(const std::string& name)
{
    SetKeywordState(name, true);
}

void Material::DisableKeyword(const std::string& name)
{
    SetKeywordState(name, false);
}

void Material::CopySettingsFrom(const Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&source != this)
        m_TagMap = source.m_TagMap;
    m_LightmapFlags = source.m_LightmapFlags;
    // Copied by value before unsharing, which may release the record the keywords are read from
    // when the source is this material. A source without a record counts as having no keywords.
    const ShaderKeywordSet keywords = source.m_SharedData ? source.m_SharedData->keywords : ShaderKeywordSet{};
    UnshareMaterialData();
    GetSharedMaterialData().keywords = keywords;
    InvalidateHashes();
}

// Takes over the source's saved maps and its live sheet, so values with no saved entry, such as
// matrices, come along too. The shader stays the material's own.
void Material::CopyPropertiesFromMaterial(Material& source)
{
    if (&source != this)
    {
        m_TexEnvs = source.m_TexEnvs;
        m_Floats = source.m_Floats;
        m_Colors = source.m_Colors;
    }
    UnshareMaterialData();
    source.BuildPropertiesIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (&source != this)
        data.properties->CopyFrom(*source.GetSharedMaterialData().properties);
    data.propertiesBuilt = true;
    CopySettingsFrom(source);
    InvalidateHashes();
}

// Covers the shader, the keywords and the saved maps, but not the tags, the render queue or values
// held only by the live sheet. The maps are ordered by name identifier, so the order in which
// values were set does not matter. Those identifiers belong to the run, so compare results within
// one run only.
uint32_t Material::ComputeCRC()
{
    uint32_t crc = UpdateMaterialCRC(InitCRC32(), m_Shader.GetInstanceID());
    const ShaderKeywordSet& keywords = GetSharedMaterialData().keywords;
    crc = UpdateMaterialCRC(crc, keywords.words[0]);
    crc = UpdateMaterialCRC(crc, keywords.words[1]);
    for (const auto& [name, texEnv] : m_TexEnvs)
    {
        crc = UpdateMaterialCRC(crc, name);
        for (const float value : {texEnv.scale.x, texEnv.scale.y, texEnv.offset.x, texEnv.offset.y})
            crc = UpdateMaterialCRC(crc, value);
        crc = UpdateMaterialCRC(crc, texEnv.texture.GetInstanceID());
    }
    for (const auto& [name, value] : m_Floats)
    {
        crc = UpdateMaterialCRC(crc, name);
        crc = UpdateMaterialCRC(crc, value);
    }
    for (const auto& [name, color] : m_Colors)
    {
        crc = UpdateMaterialCRC(crc, name);
        for (const float value : {color.r, color.g, color.b, color.a})
            crc = UpdateMaterialCRC(crc, value);
    }
    return FinishCRC32(crc);
}

// A custom queue of 0 or more wins; -1 leaves the choice to the shader, and 2000 is the answer
// when there is no runtime shader to ask.
int32_t Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    return shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->GetQueue() : 2000;
}

// Returns the identifier of the tag's value, not its text, or -1 when the material does not set
// the tag.
int32_t Material::GetTag(int32_t tagId) const
{
    const auto found = m_TagMap.find(tagId);
    return found == m_TagMap.end() ? -1 : found->second;
}

// Counts the passes of the active subshader, while SetPass takes the subshader's index from its
// caller.
int32_t Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    const ShaderLang::SubShader* active = runtime ? runtime->GetActiveSubShader() : nullptr;
    return active ? active->GetPassCount() : 0;
}

const ChannelAssignments* Material::SetPass(int32_t pass, PassApplyContext& context, int32_t subShader)
{
    Shader* shader = GetShader();
    if (!shader || !shader->GetRuntimeShader())
        return nullptr;
    return SetPassWithShader(shader->GetRuntimeShader()->GetSubShader(subShader).GetPass(pass), context, *shader);
}

// Applies a pass with this material's sheet, keywords and state hash; the pass and the runtime
// shader come from the caller. Null comes back before the context is touched when there is no
// device or runtime shader.
const ChannelAssignments* Material::SetPassWithShader(ShaderLang::Pass& pass, PassApplyContext& context,
                                                      Shader& shader)
{
    if (!IsGfxDevice() || !shader.GetRuntimeShader())
        return nullptr;
    // The material's keywords join the context's for this pass only.
    const ShaderKeywordSet contextKeywords = context.keywords;
    BuildPropertiesIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    context.keywords |= data.keywords;
    // UpdateHashes may move the material to a new record, so the pass below reads m_SharedData
    // again and not the reference taken above.
    if (data.hashesStale)
        UpdateHashes();
    GfxDevice& device = GetGfxDevice();
    device.IncrementStatsCounter();
    const ChannelAssignments* channels =
        pass.ApplyPass(device, m_SharedData->stateHash, m_SharedData->properties, context, shader.GetRuntimeShader());
    // Put back so that this material's keywords do not carry over to the next one drawn with the
    // same context.
    context.keywords = contextKeywords;
    return channels;
}

void RegisterMaterialClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Material>(registry);
}
