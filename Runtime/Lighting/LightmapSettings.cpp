/*
 * Stores a scene's lightmaps, light probes and GI settings, and turns them into shader state for
 * drawing. Loading fills the lightmap references, and waking resolves them into a parallel list of
 * texture IDs, which must be rebuilt whenever the lightmaps change. BindRendererLightmaps reads
 * those IDs for each renderer and sets keywords and built-in textures, while
 * SetLightmapDecodeValues sets the decode vectors shared by all renderers. The free accessors work
 * on the settings in the manager slot, and the registered scene callbacks keep that state in step
 * with loaded scenes.
 */
#include "Runtime/Lighting/LightmapSettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightingTransfers.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Each of these is the last stored version that still needs the fix-up, so the checks below are
// inclusive: version 3 has its mode replaced, version 4 does not.
constexpr int32_t kLastVersionWithoutLightmapsMode = 3;
constexpr int32_t kLastVersionWithoutRealtimeLightmaps = 1;
constexpr int32_t kLastGISettingsVersionWithDynamicEnvironment = 1;

// Returned by reference for an index outside the lists, so callers need no null check.
const LightmapSettings::TexturePair kFallbackPair = {0, 0};
const LightmapSettings::TextureTriple kFallbackTriple = {0, 0, 0};

// Lets the version fix-ups compile only for the checked read; writers and other transfers never
// contain them.
template <class TransferFunction>
constexpr bool kIsCheckedRead = std::is_same_v<TransferFunction, CheckedReadTransfer>;

// The stored forms of the real-time GI scene mapping's records.
struct StoredRendererInformation
{
    // Refers to the caller's record, so values read through this temporary wrapper land in the
    // record itself.
    RealtimeGIRendererInformation& info;

    static const char* GetTypeString() { return "RealtimeGIRendererInformation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The record holds a plain instance ID, while the stored form is an object reference.
        // Going through a local PPtr and copying back serves both directions: a write sends the
        // ID, a read brings the new one back.
        PPtr<Object> renderer(info.renderer);
        transfer.Transfer(renderer, "renderer");
        info.renderer = renderer.GetInstanceID();
        float* st = info.dynamicLightmapSTInSystem;
        // The same round trip for the four floats, which are stored as one vector rather than an
        // array.
        Vector4f scaleOffset(st[0], st[1], st[2], st[3]);
        transfer.Transfer(scaleOffset, "dynamicLightmapSTInSystem");
        st[0] = scaleOffset.x, st[1] = scaleOffset.y, st[2] = scaleOffset.z, st[3] = scaleOffset.w;
        transfer.Transfer(info.systemId, "systemId");
        transfer.Transfer(info.instanceHash, "instanceHash");
    }
};
} // namespace

template <>
struct SerializeTraits<RealtimeGIRendererInformation>
{
    static const char* GetTypeString() { return StoredRendererInformation::GetTypeString(); }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RealtimeGIRendererInformation& info, TransferFunction& transfer)
    {
        StoredRendererInformation{info}.Transfer(transfer);
    }
};

template <>
struct SerializeTraits<RealtimeGISystemInformation>
{
    static const char* GetTypeString() { return "RealtimeGISystemInformation"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RealtimeGISystemInformation& system, TransferFunction& transfer)
    {
        // Field names and their order make up the stored layout, so changing either changes the
        // data format.
        transfer.Transfer(system.rendererIndex, "rendererIndex");
        transfer.Transfer(system.rendererSize, "rendererSize");
        transfer.Transfer(system.atlasIndex, "atlasIndex");
        transfer.Transfer(system.atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(system.atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(system.inputSystemHash, "inputSystemHash");
        transfer.Transfer(system.radiositySystemHash, "radiositySystemHash");
    }
};

template <>
struct SerializeTraits<RealtimeGISystemAtlasInformation>
{
    static const char* GetTypeString() { return "RealtimeGISystemAtlasInformation"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RealtimeGISystemAtlasInformation& atlas, TransferFunction& transfer)
    {
        transfer.Transfer(atlas.atlasSize, "atlasSize");
        transfer.Transfer(atlas.atlasHash, "atlasHash");
        transfer.Transfer(atlas.firstSystemId, "firstSystemId");
    }
};

template <>
struct SerializeTraits<RealtimeGITerrainChunksInformation>
{
    static const char* GetTypeString() { return "RealtimeGITerrainChunksInformation"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RealtimeGITerrainChunksInformation& chunks, TransferFunction& transfer)
    {
        transfer.Transfer(chunks.firstSystemId, "firstSystemId");
        transfer.Transfer(chunks.numChunksInX, "numChunksInX");
        transfer.Transfer(chunks.numChunksInY, "numChunksInY");
    }
};

template <>
struct SerializeTraits<RealtimeGISceneMapping>
{
    static const char* GetTypeString() { return "RealtimeGISceneMapping"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RealtimeGISceneMapping& mapping, TransferFunction& transfer)
    {
        // The lookup built by RebuildRendererMap isn't part of the stored data;
        // LightmapSettings::Transfer rebuilds it right after this.
        transfer.Transfer(mapping.m_Renderers, "m_Renderers");
        transfer.Transfer(mapping.m_Systems, "m_Systems");
        transfer.Transfer(mapping.m_Probesets, "m_Probesets");
        transfer.Transfer(mapping.m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(mapping.m_TerrainChunks, "m_TerrainChunks");
    }
};

template <class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

// Reads the current fields first and then corrects the environment mode for old data, so the
// correction wins over whatever the first pass left there.
template <class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // The two flags before this don't fill a whole aligned unit, so the padding has to be
    // transferred as well.
    transfer.Align();
    if constexpr (kIsCheckedRead<TransferFunction>)
    {
        if (transfer.IsVersionAtMost(kLastGISettingsVersionWithDynamicEnvironment))
        {
            // StoredField also tells whether the data had the field at all, which a plain bool
            // could not.
            StoredField<bool> dynamicEnvironment;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            // Old data had a flag where there is now a mode. A flag that is true or absent gives
            // mode 0, and only a stored false gives mode 1.
            m_EnvironmentLightingMode = !dynamicEnvironment.present || dynamicEnvironment.value ? 0 : 1;
        }
    }
}

// Transfers the base class, then the fields in stored order. Version fix-ups come last because
// they overwrite fields that were just read.
template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_RealtimeGISceneMapping, "m_RealtimeGISceneMapping");
    // The map is derived from m_Renderers, so it must be rebuilt after the records may have
    // changed and before anyone looks a renderer up.
    m_RealtimeGISceneMapping.RebuildRendererMap();
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (kIsCheckedRead<TransferFunction>)
    {
        // The fix-ups add up: data of version 1 passes both checks and gets the combined mode as
        // well as baked lightmaps on and real-time ones off.
        if (transfer.IsVersionAtMost(kLastVersionWithoutLightmapsMode))
            m_LightmapsMode = kCombinedDirectional;
        if (transfer.IsVersionAtMost(kLastVersionWithoutRealtimeLightmaps))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(LightmapSettings)

LightmapSettings* GetLightmapSettings()
{
    // Null when the slot is empty or holds an object of another class.
    return dynamic_cast<LightmapSettings*>(GetManagerAt(kLightmapSettingsSlot));
}

// Needs settings in the slot, since it returns a reference and has no fallback. Callers that can
// run without them should test GetLightmapSettings first.
GISettings& GetGISettings()
{
    return GetLightmapSettings()->m_GISettings;
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings ? settings->GetLightProbes() : nullptr;
}

// A missing texture becomes the black one, so a lightmap without an indirect part adds no light
// from that slot.
TextureID GetTextureIDOrBlack(const Texture* texture)
{
    return texture ? texture->GetTextureID() : GetBlackTextureID();
}

// Connects the static scene handlers. They take only scene handles and look the settings up
// themselves, so the registration isn't tied to any one object.
void LightmapSettings::InitializeCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.afterSceneAwake.Register(&OnSceneLoaded);
    callbacks.sceneUnloaded.Register(&OnSceneUnloading);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
}

// Must mirror InitializeCallbacks entry for entry, or a handler stays registered after cleanup.
void LightmapSettings::CleanupCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.afterSceneAwake.Unregister(&OnSceneLoaded);
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloading);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Texture IDs aren't stored. They are built here, once the lightmap references have been read.
    RebuildLightmapTextureIDs();
}

// Resets the mode, the CPU usage and the GI settings; lightmaps, probes and the scene mapping keep
// their contents.
void LightmapSettings::Reset()
{
    Super::Reset();
    m_LightmapsMode = kCombinedDirectional;
    m_RuntimeCPUUsage = kDefaultRuntimeCPUUsage;
    m_GISettings.Reset();
}

// The index is unsigned, so one comparison covers every bad value, the no-lightmap markers
// included. The reference is good only until the list is next rebuilt.
const LightmapSettings::TexturePair& LightmapSettings::GetLightmapTextures(uint32_t staticIndex) const
{
    return staticIndex < m_LightmapTextureIDs.size() ? m_LightmapTextureIDs[staticIndex] : kFallbackPair;
}

// Works like GetLightmapTextures, on the list that SetRealtimeLightmapTextures fills.
const LightmapSettings::TextureTriple& LightmapSettings::GetRealtimeLightmapTextures(uint32_t realtimeIndex) const
{
    return realtimeIndex < m_RealtimeLightmapTextureIDs.size() ? m_RealtimeLightmapTextureIDs[realtimeIndex]
                                                               : kFallbackTriple;
}

// Entry i always belongs to lightmap i, so an entry is pushed even when both textures are missing.
// Call it after every change to m_Lightmaps.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    m_LightmapTextureIDs.clear();
    m_LightmapTextureIDs.reserve(m_Lightmaps.size());
    for (const LightmapData& lightmap : m_Lightmaps)
        m_LightmapTextureIDs.push_back({GetTextureIDOrBlack(lightmap.m_Lightmap.Dereference()),
                                        GetTextureIDOrBlack(lightmap.m_IndirectLightmap.Dereference())});
}

void LightmapSettings::SetRealtimeLightmapTextures(const TextureTriple* triples, size_t count)
{
    // Replaces the whole list with a copy. A null pointer counts as zero entries and clears it,
    // whatever count says.
    m_RealtimeLightmapTextureIDs.assign(triples, triples + (triples ? count : 0));
}

// The first lightmap speaks for all of them, as there is one decode vector and not one per
// lightmap. Without a first texture the values for usage mode 0 in gamma are returned.
Vector4Values LightmapSettings::GetLightmapDecodeValues() const
{
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : m_Lightmaps.front().m_Lightmap.Dereference();
    if (!first)
        return GetTextureDecodeValues(0, false);
    // Linear decoding needs both: the active colour space is linear and the texture's stored
    // colour space isn't 0.
    const bool linear = GetActiveColorSpace() == 1 && first->GetStoredColorSpace() != 0;
    return GetTextureDecodeValues(first->GetUsageMode(), linear);
}

Vector4Values LightmapSettings::GetDynamicLightmapDecodeValues()
{
    // Only the second component depends on the colour space; the scale of 5 is the same in both.
    return GetActiveColorSpace() == 0 ? Vector4Values{5.0f, 0.45454547f, 0.0f, 0.0f}
                                      : Vector4Values{5.0f, 1.0f, 0.0f, 0.0f};
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.IsNull() ? nullptr : m_LightProbes.Dereference();
}

// False without probes as well as with an empty set, so a caller needs no null check of its own.
bool LightmapSettings::HasLightProbePositions() const
{
    const LightProbes* probes = GetLightProbes();
    return probes && probes->m_Data.GetPositionCount() > 0;
}

// Separate from the position check, because probe data may have positions without any tetrahedra.
bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes && !probes->m_Data.m_Tetrahedralization.m_Tetrahedra.empty();
}

// Needs light probes to be present; test GetLightProbes first. The hint is passed by reference, so
// a caller can keep it from one query to the next. The weights and the hull parameter are required
// by the call and dropped here.
void LightmapSettings::InterpolateLightProbe(const Vector3f& position, int32_t& hint,
                                             SphericalHarmonicsL2& coefficients) const
{
    float weights[4];
    float hullParameter;
    GetLightProbes()->GetInterpolatedProbe(position, hint, weights, hullParameter, coefficients,
                                           m_GISettings.m_IndirectOutputScale);
}

// Also needs light probes to be present, and applies the same indirect output scale as the
// interpolation.
bool LightmapSettings::GetLightProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& coefficients) const
{
    return GetLightProbes()->GetProbeCoefficients(probeIndex, coefficients, m_GISettings.m_IndirectOutputScale);
}

namespace
{
// Keyword and built-in texture indices are fixed for the run: they are looked up once, not for
// every renderer bound.
struct LightmapBindingIndices
{
    // Off, combined, separate.
    int32_t directional[3];
    // Off, on.
    int32_t lightmap[2];
    int32_t dynamicLightmap[2];
    // Built-in texture slots, -1 for a name the table lacks.
    int32_t lightmapTexture;
    int32_t indirectTexture;
    int32_t dynamicTexture;
    int32_t directionalityTexture;
    int32_t normalTexture;
};

// Turns a failed lookup into -1, which BindLightmapTexture skips, so a missing name costs a
// binding and not an invalid array access.
int32_t BuiltinTextureIndex(const char* name)
{
    int32_t index = -1;
    return FindBuiltinTexture(name, index) ? index : -1;
}

const LightmapBindingIndices& GetBindingIndices()
{
    // The static is filled on the first call. Its values are matched to the fields by position, so
    // a new field has to be added at the same place in both.
    static const LightmapBindingIndices indices = {
        {ShaderKeywords::Create("DIRLIGHTMAP_OFF"), ShaderKeywords::Create("DIRLIGHTMAP_COMBINED"),
         ShaderKeywords::Create("DIRLIGHTMAP_SEPARATE")},
        {ShaderKeywords::Create("LIGHTMAP_OFF"), ShaderKeywords::Create("LIGHTMAP_ON")},
        {ShaderKeywords::Create("DYNAMICLIGHTMAP_OFF"), ShaderKeywords::Create("DYNAMICLIGHTMAP_ON")},
        BuiltinTextureIndex("kolvi_Lightmap"),
        BuiltinTextureIndex("kolvi_LightmapInd"),
        BuiltinTextureIndex("kolvi_DynamicLightmap"),
        BuiltinTextureIndex("kolvi_DynamicDirectionality"),
        BuiltinTextureIndex("kolvi_DynamicNormal"),
    };
    return indices;
}

// Sets one keyword of its group and clears the others.
template <size_t N>
void SelectKeyword(ShaderKeywordSet& keywords, const int32_t (&group)[N], size_t selected)
{
    // Clearing the rest of the group matters because the keyword set is global and still holds the
    // choice of the renderer bound before.
    for (size_t k = 0; k < N; ++k)
    {
        if (k == selected)
            keywords.Enable(group[k]);
        else
            keywords.Disable(group[k]);
    }
}

void BindLightmapTexture(GfxDevice& device, int32_t slotIndex, TextureID texture)
{
    if (slotIndex < 0)
        return;
    BuiltinTextureSlot& slot = device.GetBuiltinValues().textures[slotIndex];
    slot.texture = texture;
    // The dimension is set along with the texture, since the slot may have held another kind of
    // texture before.
    slot.textureDimension = kTexDim2D;
}

// Positions within the keyword groups above; they must follow the order in LightmapBindingIndices.
constexpr size_t kOff = 0;
constexpr size_t kOn = 1;
constexpr size_t kDirectionalCombined = 1;
constexpr size_t kDirectionalSeparate = 2;
} // namespace

// Selects one keyword in each of the three groups on every call, so nothing carries over from the
// last renderer. Textures are bound only for the parts in use; unused slots keep their old
// contents while the keywords say off.
void BindRendererLightmaps(const LightmapSettings& settings, uint32_t lightmapIndices)
{
    // The two indices are packed into one value, static in the low half: 0x00010002 means static
    // lightmap 2 and real-time lightmap 1.
    const uint16_t staticIndex = uint16_t(lightmapIndices & 0xFFFF);
    const uint16_t realtimeIndex = uint16_t(lightmapIndices >> 16);
    const LightmapBindingIndices& indices = GetBindingIndices();
    ShaderKeywordSet& keywords = GetGlobalPassApplyContext()->keywords;
    GfxDevice& device = GetGfxDevice();
    const int32_t mode = settings.m_LightmapsMode;

    // Either kind of lightmap is enough to choose a directional variant. A renderer with neither
    // gets the off keyword whatever the mode, and so does a mode that is neither separate nor
    // combined.
    size_t directional = kOff;
    if (staticIndex < kNoLightmapIndexAlternate || realtimeIndex != kNoLightmapIndex)
        directional = mode == LightmapSettings::kSeparateDirectional     ? kDirectionalSeparate
                      : mode == LightmapSettings::kCombinedDirectional ? kDirectionalCombined
                                                                         : kOff;
    SelectKeyword(keywords, indices.directional, directional);

    if (staticIndex >= kNoLightmapIndexAlternate)
        SelectKeyword(keywords, indices.lightmap, kOff);
    else
    {
        SelectKeyword(keywords, indices.lightmap, kOn);
        // An index past the end of the list still leaves the keyword on and binds the fallback
        // pair.
        const LightmapSettings::TexturePair& pair = settings.GetLightmapTextures(staticIndex);
        BindLightmapTexture(device, indices.lightmapTexture, pair[0]);
        BindLightmapTexture(device, indices.indirectTexture, pair[1]);
    }

    // Here only kNoLightmapIndex itself means none, unlike the static test, which also accepts the
    // alternate marker.
    if (realtimeIndex == kNoLightmapIndex)
        SelectKeyword(keywords, indices.dynamicLightmap, kOff);
    else
    {
        SelectKeyword(keywords, indices.dynamicLightmap, kOn);
        const LightmapSettings::TextureTriple& triple = settings.GetRealtimeLightmapTextures(realtimeIndex);
        BindLightmapTexture(device, indices.dynamicTexture, triple[0]);
        // The directionality texture is bound for both directional modes, the normal texture for
        // the separate mode only.
        if (mode != LightmapSettings::kNonDirectional)
            BindLightmapTexture(device, indices.directionalityTexture, triple[1]);
        if (mode == LightmapSettings::kSeparateDirectional)
            BindLightmapTexture(device, indices.normalTexture, triple[2]);
    }
}

// Writes to the global sheet, so the values hold for all renderers and must be set again when the
// first lightmap or the colour space changes.
void SetLightmapDecodeValues(const LightmapSettings& settings)
{
    ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
    sheet.SetVector(PropertyNameToId("kolvi_Lightmap_HDR"), settings.GetLightmapDecodeValues());
    sheet.SetVector(PropertyNameToId("kolvi_DynamicLightmap_HDR"), LightmapSettings::GetDynamicLightmapDecodeValues());
}

void RegisterLightmapSettingsClasses(ClassRegistry& registry)
{
    RegisterLightProbesClass(registry);
    // Hands the callback functions to the registry, which is what ties the scene handlers to the
    // class's registration.
    RegisterClassCallbacksOf<LightmapSettings>(registry, &LightmapSettings::InitializeCallbacks, nullptr,
                                               &LightmapSettings::CleanupCallbacks);
}
