#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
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

// The index of the name among the sheet's properties of the kind; -1 when absent.
int32_t FindPropertyIndex(const ShaderPropertySheet& sheet, ShaderPropertyType kind, int32_t name)
{
    for (int32_t index = sheet.GetKindStart(kind); index < sheet.GetKindStart(kind + 1); ++index)
        if (sheet.GetNameAt(index) == name)
            return index;
    return -1;
}

struct StoredTexEnv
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

template <class Second>
using StoredMap = StoredPairList<StoredPair<StoredPropertyName, Second>>;
using StoredTagMap = StoredPairList<StoredPair<std::string, std::string>>;

template <class Value, class Stored>
void MapToStored(const std::map<int32_t, Value>& map, StoredMap<Stored>& stored)
{
    for (const auto& [name, value] : map)
    {
        StoredPair<StoredPropertyName, Stored> pair{{name}, {}};
        if constexpr (std::is_same_v<Stored, StoredTexEnv>)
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

template <class Value, class Stored>
void StoredToMap(const StoredMap<Stored>& stored, std::map<int32_t, Value>& map)
{
    map.clear();
    for (const auto& pair : stored.entries)
    {
        if constexpr (std::is_same_v<Stored, StoredTexEnv>)
            map.emplace(pair.first.id, pair.second.value);
        else
            map.emplace(pair.first.id, pair.second);
    }
}

struct StoredSavedProperties
{
    StoredMap<StoredTexEnv> texEnvs;
    StoredMap<float> floats;
    StoredMap<ColorRGBAf> colors;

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
} // namespace

SharedMaterialData::SharedMaterialData() : properties(KV_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial)) {}

SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject(), shader(other.shader),
      properties(KV_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial, *other.properties)), keywords(other.keywords),
      stateHash(other.stateHash), propertiesBuilt(other.propertiesBuilt), hashesStale(other.hashesStale)
{
}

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
        if ((!m_SharedData || !m_SharedData->propertiesBuilt) && shader && shader->GetRuntimeShader())
            AddMissingSavedProperties(shader->GetRuntimeShader()->GetDefaultProperties());
    }
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    StoredTagMap tags;
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const auto& [tag, value] : m_TagMap)
            tags.entries.push_back({ShaderLang::GetTagName(tag), ShaderLang::GetTagName(value)});
        std::sort(tags.entries.begin(), tags.entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    transfer.Transfer(tags, "stringTagMap");
    if constexpr (TransferFunction::kIsReading)
    {
        m_TagMap.clear();
        std::map<std::string, std::string> texts;
        for (auto& pair : tags.entries)
            texts.emplace(std::move(pair.first), std::move(pair.second));
        for (const auto& [tag, value] : texts)
            m_TagMap[ShaderLang::GetTagId(tag)] = ShaderLang::GetTagId(value);
    }

    StoredSavedProperties saved;
    if constexpr (!TransferFunction::kIsReading)
    {
        MapToStored(m_TexEnvs, saved.texEnvs);
        MapToStored(m_Floats, saved.floats);
        MapToStored(m_Colors, saved.colors);
    }
    transfer.Transfer(saved, "m_SavedProperties");
    if constexpr (TransferFunction::kIsReading)
    {
        StoredToMap(saved.texEnvs, m_TexEnvs);
        StoredToMap(saved.floats, m_Floats);
        StoredToMap(saved.colors, m_Colors);
    }
    else
    {
        // A remap's new texture references go back to their entries.
        for (const auto& pair : saved.texEnvs.entries)
            m_TexEnvs[pair.first.id].texture = pair.second.value.texture;
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Material)

Material::~Material()
{
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
}

void Material::Cleanup()
{
    if (m_SharedData)
        m_SharedData->Release(kMemMaterial);
    m_SharedData = nullptr;
}

SharedMaterialData& Material::GetSharedMaterialData()
{
    if (!m_SharedData)
        m_SharedData = KV_NEW(SharedMaterialData, kMemMaterial);
    return *m_SharedData;
}

void Material::UnshareMaterialData()
{
    if (!m_SharedData || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = KV_NEW(SharedMaterialData, kMemMaterial, *m_SharedData);
    m_SharedData->Release(kMemMaterial);
    m_SharedData = copy;
}

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildPropertiesIfNeeded();
    if (GetSharedMaterialData().hashesStale)
        UpdateHashes();
    m_SharedData->Retain();
    return m_SharedData;
}

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Dereference();
    return shader ? shader : Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    BuildProperties();
    m_CustomRenderQueue = -1;
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = CreateObject<Material>(kMemBaseObject);
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetHideFlags(hideFlags);
    if (shader)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    material->GetSharedMaterialData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::GetDefaultMaterial()
{
    if (s_DefaultMaterial)
        return s_DefaultMaterial;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Standard") : nullptr;
    s_DefaultMaterial = CreateMaterial(shader ? shader : Shader::GetDefault(), kHiddenNeverSaved);
    return s_DefaultMaterial;
}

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

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareMaterialData();
    ShaderKeywordSetFromString(m_ShaderKeywords, GetSharedMaterialData().keywords);
    ClearProperties();
    BuildProperties();
}

void Material::ClearProperties()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.properties->Clear(false);
    data.propertiesBuilt = false;
}

void Material::BuildPropertiesIfNeeded()
{
    if (!GetSharedMaterialData().propertiesBuilt)
        BuildProperties();
}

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
    data.shader = shader;
    data.propertiesBuilt = true;
    UpdateHashes();
}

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
            const ShaderVector4& st = defaults.GetVector(texture.stOffset);
            texEnv.scale = Vector2f(st.x, st.y);
            texEnv.offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(name, texEnv);
    }
}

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

void Material::UpdateHashes()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.hashesStale = false;
    data.stateHash = 0;
    Shader* shader = m_Shader.Dereference();
    if (!shader || !data.propertiesBuilt || !shader->GetRuntimeShader() || !IsGfxDevice())
        return;
    ShaderLang::RuntimeShader& runtime = *shader->GetRuntimeShader();
    const PassApplyContext* context = GetGlobalPassApplyContext();
    const ShaderPropertySheet* global = context ? &context->globalSheet : nullptr;
    const std::vector<int32_t>& stateProperties = runtime.GetStatePropertyIds();
    data.stateHash = ShaderLang::ComputeStateValuesHash(GetGfxDevice(), stateProperties.data(), stateProperties.size(),
                                                        data.properties, global);
    runtime.CreateStateObjectsForKey(GetGfxDevice(), data.stateHash, data.properties, global);
}

void Material::NoteChangedProperty(int32_t name)
{
    Shader* shader = m_Shader.Dereference();
    if (!shader || !GetSharedMaterialData().propertiesBuilt || !shader->GetRuntimeShader())
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    const std::vector<int32_t>& stateProperties = shader->GetRuntimeShader()->GetStatePropertyIds();
    if (std::find(stateProperties.begin(), stateProperties.end(), name) != stateProperties.end())
        m_SharedData->hashesStale = true;
}

void Material::InvalidateHashes()
{
    if (!m_SharedData)
        return;
    UnshareMaterialData();
    m_SharedData->hashesStale = true;
}

void Material::SetFloat(int32_t name, float value)
{
    if (auto saved = m_Floats.find(name); saved != m_Floats.end())
        saved->second = value;
    BuildPropertiesIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties->SetFloat(name, value);
    NoteChangedProperty(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    if (auto saved = m_Colors.find(name); saved != m_Colors.end())
        saved->second = color;
    BuildPropertiesIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties->SetVector(name, {color.r, color.g, color.b, color.a});
    NoteChangedProperty(name);
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    if (auto saved = m_TexEnvs.find(name); saved != m_TexEnvs.end())
    {
        saved->second.scale = scale;
        saved->second.offset = offset;
    }
    BuildPropertiesIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties->SetTextureScaleOffset(name, scale.x, scale.y, offset.x, offset.y);
    NoteChangedProperty(name);
}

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
    ShaderKeywordSetToString(keywords, m_ShaderKeywords);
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

int32_t Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    return shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->GetQueue() : 2000;
}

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
    if (!shader || !shader->GetRuntimeShader() || !IsGfxDevice())
        return nullptr;
    BuildPropertiesIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.hashesStale)
        UpdateHashes();
    ShaderLang::RuntimeShader* runtime = shader->GetRuntimeShader();
    // The material's keywords join the context's for this pass only.
    const ShaderKeywordSet contextKeywords = context.keywords;
    context.keywords |= data.keywords;
    const ChannelAssignments* channels =
        runtime->GetSubShader(subShader).GetPass(pass).ApplyPass(GetGfxDevice(), data.stateHash, data.properties,
                                                                 context, runtime);
    context.keywords = contextKeywords;
    return channels;
}

void RegisterMaterialClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Material>(registry);
}
