/*
 * Turns a scene's stored fog, ambient, halo, cookie and reflection settings into global rendering
 * state. Values arrive through Transfer, which also upgrades older data, or through Reset, and
 * ApplySettings pushes them when the installed manager wakes from a default load or the active
 * scene changes. Assigning a public field pushes nothing by itself, so the matching apply method
 * has to follow. ApplySettings does not call SetupAmbient, so the ambient vectors need their own
 * call. Device, pass context, light manager and reflection probes are checked before use, and
 * whatever belongs to an absent one is skipped.
 */
#include "Runtime/Lighting/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr uint32_t kSceneEditorMetaFlags = 0x800;
// These limits are inclusive: Transfer runs an upgrade for data of that version or older, so
// version 1 data meets all three limits and version 5 data only the last.
constexpr int32_t kLastVersionWithOneAmbientColor = 1;
constexpr int32_t kLastVersionWithFlatFromEquator = 4;
constexpr int32_t kLastVersionWithLinearIntensities = 5;
constexpr const char* kDefaultSpotCookie = "Soft.psd";
// Fog that never reaches anything the camera sees.
constexpr float kNoFogStart = 10000.0f;
constexpr float kNoFogEnd = 20000.0f;
// ln 2 based factors the fog shaders expect of the density.
constexpr float kExponentialFogFactor = 1.2011224f;
constexpr float kExponentialSquaredFogFactor = 1.442695f;

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// Scales before converting, because the curve is not linear: 0.5 at intensity 0.8 becomes
// GammaToLinearSpace(0.4), not 0.8 times the converted 0.5. Alpha is scaled but never converted.
ColorRGBAf ScaledLinear(const ColorRGBAf& color, float intensity)
{
    return ColorRGBAf(GammaToLinearSpace(color.r * intensity), GammaToLinearSpace(color.g * intensity),
                      GammaToLinearSpace(color.b * intensity), color.a * intensity);
}

ColorRGBAf Difference(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

Vector4Values Splat(float value)
{
    return {value, value, value, value};
}

Vector4Values ToVector(const ColorRGBAf& color)
{
    return {color.r, color.g, color.b, color.a};
}

Texture2D* GetDefaultSpotCookie()
{
    const BuiltinResources* resources = GetBuiltinResources();
    return resources ? dynamic_cast<Texture2D*>(resources->GetResource(kClassID_Texture2D, kDefaultSpotCookie))
                     : nullptr;
}

int32_t InstanceIDOf(const Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

void SetGlobalTexture(const char* name, Texture* texture)
{
    if (PassApplyContext* context = GetGlobalPassApplyContext())
        context->globalSheet.SetTexture(PropertyNameToId(name), texture);
}
} // namespace

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

// Looks in the managers table at each call, so the answer follows the active scene; the cast gives
// null for an empty slot or an object of another class.
RenderSettings* GetRenderSettings()
{
    return dynamic_cast<RenderSettings*>(GetManagerAt(kRenderSettingsSlot));
}

void RenderSettings::InitializeClass()
{
    // Data holding an old name is matched to the new one. The first target, m_AmbientLight, is not
    // a member but the name under which the version 1 upgrade in Transfer asks for the single
    // colour.
    RenameRegistry& renames = GetRenameRegistry();
    renames.RegisterFieldRename(kClassName, "m_Ambient", "m_AmbientLight");
    renames.RegisterFieldRename(kClassName, "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    InitializeLightManager();
    InitializeReflectionProbes();
    GlobalCallbacks::Get().activeSceneChanged.Register(&ApplyActiveSceneSettings);
}

void RenderSettings::CleanupClass()
{
    GlobalCallbacks::Get().activeSceneChanged.Unregister(&ApplyActiveSceneSettings);
    CleanupReflectionProbes();
    CleanupFlareManager();
    CleanupLightManager();
}

// Ignores both scene arguments and takes whatever manager is in the slot, so the new scene's
// settings must be installed before the callback fires.
void RenderSettings::ApplyActiveSceneSettings(int32_t, int32_t)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplySettings();
}

// One body serves every transfer kind, and the order of its calls is the stored layout. A plain
// read has no field names to go by, so moving, adding or removing a call changes which bytes each
// later field receives.
template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    transfer.Transfer(m_Fog, "m_Fog", kSceneEditorMetaFlags);
    // Pads after the one-byte flag; dropping this would shift the fields behind it for a plain
    // read.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kSceneEditorMetaFlags);
    transfer.Transfer(m_FogMode, "m_FogMode", kSceneEditorMetaFlags);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kSceneEditorMetaFlags);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kSceneEditorMetaFlags);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kSceneEditorMetaFlags);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    // References live in the object as plain instance IDs but are stored as typed pointers, so
    // each passes through a local PPtr that also gives the type tree its type name.
    PPtr<Material> skybox(m_SkyboxMaterial);
    transfer.Transfer(skybox, "m_SkyboxMaterial", kSceneEditorMetaFlags);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    PPtr<Texture2D> haloTexture(m_HaloTexture);
    transfer.Transfer(haloTexture, "m_HaloTexture");
    PPtr<Texture2D> spotCookie(m_SpotCookie);
    transfer.Transfer(spotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    PPtr<Cubemap> customReflection(m_CustomReflection);
    transfer.Transfer(customReflection, "m_CustomReflection", kSceneEditorMetaFlags);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    PPtr<Cubemap> generatedReflection(m_GeneratedSkyboxReflection);
    transfer.Transfer(generatedReflection, "m_GeneratedSkyboxReflection", kSceneEditorMetaFlags);
    PPtr<Light> sun(m_Sun);
    transfer.Transfer(sun, "m_Sun");
    // Reads fill only the locals above, so a reference whose ID is not copied back here would be
    // lost.
    m_SkyboxMaterial = skybox.GetInstanceID();
    m_HaloTexture = haloTexture.GetInstanceID();
    m_SpotCookie = spotCookie.GetInstanceID();
    m_CustomReflection = customReflection.GetInstanceID();
    m_GeneratedSkyboxReflection = generatedReflection.GetInstanceID();
    m_Sun = sun.GetInstanceID();

    if constexpr (kChecked)
    {
        // The upgrades run from oldest to newest, each on the result of the one before. Version 1
        // data leaves this step flat with three equal colours, so the equator copy that follows
        // changes nothing.
        if (transfer.IsVersionAtMost(kLastVersionWithOneAmbientColor))
        {
            StoredField<ColorRGBAf> ambientLight;
            transfer.Transfer(ambientLight, "m_AmbientLight");
            if (ambientLight.present)
                m_AmbientSkyColor = ambientLight.value;
            m_AmbientEquatorColor = m_AmbientSkyColor;
            m_AmbientGroundColor = m_AmbientSkyColor;
            m_AmbientMode = kAmbientFlat;
        }
        // Up to version 4 the flat colour is the one in the equator field, while
        // UpdateAmbientProbe reads flat from the sky field: equator (0.2, 0.3, 0.4) therefore
        // replaces sky (0.9, 0.9, 0.9).
        if (transfer.IsVersionAtMost(kLastVersionWithFlatFromEquator) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsVersionAtMost(kLastVersionWithLinearIntensities))
        {
            // ScaledLinear applies the intensity before the conversion to linear, so an older
            // factor meant for linear values has to be turned into its gamma equivalent. The
            // active colour space is read during the load and must be settled by then. Trilight
            // keeps its stored number, and the reflection intensity is converted in both colour
            // spaces.
            if (m_AmbientMode != kAmbientTrilight && IsLinearColorSpace())
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(RenderSettings)

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Settings of a scene that is not the active one must not overwrite the state in effect; they
    // are applied by the callback when their scene becomes active.
    if (mode == kDefaultAwakeFromLoad && GetRenderSettings() == this)
        ApplySettings();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the fog span positive for the division in ApplyFog: start 50 with end 20 gives end
    // 50.01. The start is taken as given.
    m_LinearFogEnd = std::max(m_LinearFogEnd, m_LinearFogStart + 0.01f);
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

// Apart from the spot cookie these values repeat the in-class initial values, so a changed default
// belongs in both places.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = kDefaultHaloStrength;
    m_FlareStrength = kDefaultFlareStrength;
    m_FlareFadeSpeed = kDefaultFlareFadeSpeed;
    m_SpotCookie = InstanceIDOf(GetDefaultSpotCookie());
    m_HaloTexture = 0;
    m_CustomReflection = 0;
    m_DefaultReflectionMode = 0;
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
}

void RenderSettings::ApplySettings()
{
    SetGlobalTexture("_LightTextureB0", GetAttenuationTexture());
    // Resolving the ID, not comparing it with 0, also replaces a cookie whose texture is gone. The
    // replacement is kept in the field and so becomes part of what Transfer writes, unlike the
    // halo fallback below.
    if (!PPtr<Texture2D>(m_SpotCookie).Dereference())
        m_SpotCookie = InstanceIDOf(GetDefaultSpotCookie());
    UpdateAmbientProbe();
    ApplyFog();
    Texture2D* halo = PPtr<Texture2D>(m_HaloTexture).Dereference();
    SetGlobalTexture("_HaloFalloff", halo ? halo : GetHaloTexture());
    // Halo sizes depend on the settings' strength, so existing lights are set up again: range 10
    // has size 5 at strength 0.5 and size 10 at 1.
    if (const LightManager* lights = GetLightManagerPtr())
        lights->ForEachLight([](Light& light) {
            light.SetupHalo();
            light.SetupFlare();
        });
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->SetDefaultReflection(m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection,
                                     m_ReflectionIntensity);
}

void RenderSettings::UpdateAmbientProbe()
{
    const bool hasSkybox = PPtr<Material>(m_SkyboxMaterial).Dereference() != nullptr;
    if ((m_AmbientMode == kAmbientSkybox && hasSkybox) || m_AmbientMode == kAmbientCustom)
    {
        // The stored probe is taken as it is; the colours and the intensity do not enter.
        m_AmbientProbeInUse = m_AmbientProbe;
        return;
    }
    // The probe holds linear values in either colour space, whereas SetupAmbient converts only in
    // linear space.
    const ColorRGBAf sky = ScaledLinear(m_AmbientSkyColor, m_AmbientIntensity);
    ColorRGBAf equator = ScaledLinear(m_AmbientEquatorColor, m_AmbientIntensity);
    ColorRGBAf ground = ScaledLinear(m_AmbientGroundColor, m_AmbientIntensity);
    // With three equal colours both differences below are zero, which leaves a constant probe.
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
    {
        equator = sky;
        ground = sky;
    }
    // The Add calls accumulate, so the last result must be cleared. The equator colour is the base
    // from all sides; the lights from above and below then add what sky and ground differ from it.
    m_AmbientProbeInUse.SetZero();
    m_AmbientProbeInUse.AddAmbient(equator);
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), Difference(sky, equator));
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), Difference(ground, equator));
}

void RenderSettings::ApplyFog()
{
    const int32_t mode = m_Fog ? m_FogMode : 0;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (mode == 0)
        {
            SetBuiltinVector(device, "kolvi_FogStart", Splat(kNoFogStart));
            SetBuiltinVector(device, "kolvi_FogEnd", Splat(kNoFogEnd));
            SetBuiltinVector(device, "kolvi_FogDensity", Splat(0.0f));
            SetBuiltinVector(device, "kolvi_FogParams", Splat(0.0f));
        }
        else
        {
            const float density = m_FogDensity;
            const float start = m_LinearFogStart;
            const float end = m_LinearFogEnd;
            float linearScale = 0.0f;
            float linearOffset = 0.0f;
            // A span of 0.0001 or less would divide by (almost) zero.
            if (mode == kFogLinear && std::fabs(end - start) > 0.0001f)
            {
                // Distance * scale + offset falls from 1 at the start to 0 at the end: 10 and 30
                // give -0.05 and 1.5, so distance 10 yields 1 and distance 30 yields 0.
                linearScale = -1.0f / (end - start);
                linearOffset = end / (end - start);
            }
            SetBuiltinVector(device, "kolvi_FogStart", Splat(start));
            SetBuiltinVector(device, "kolvi_FogEnd", Splat(end));
            SetBuiltinVector(device, "kolvi_FogDensity", Splat(density));
            SetBuiltinVector(device, "kolvi_FogParams",
                             {density * kExponentialFogFactor, density * kExponentialSquaredFogFactor, linearScale,
                              linearOffset});
        }
        ColorRGBAf color = m_FogColor;
        if (IsLinearColorSpace())
            color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                               color.a);
        SetBuiltinVector(device, "kolvi_FogColor", ToVector(color));
    }
    if (PassApplyContext* context = GetGlobalPassApplyContext())
    {
        const int32_t linear = ShaderKeywords::Create("FOG_LINEAR");
        const int32_t exponential = ShaderKeywords::Create("FOG_EXP");
        const int32_t exponentialSquared = ShaderKeywords::Create("FOG_EXP2");
        // Clearing all three first leaves at most one enabled, and none for fog off or an unknown
        // mode.
        context->keywords.Disable(linear);
        context->keywords.Disable(exponential);
        context->keywords.Disable(exponentialSquared);
        if (mode == kFogLinear)
            context->keywords.Enable(linear);
        else if (mode == kFogExponential)
            context->keywords.Enable(exponential);
        else if (mode == kFogExponentialSquared)
            context->keywords.Enable(exponentialSquared);
    }
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

ColorRGBAf RenderSettings::SetupAmbient()
{
    if (!IsGfxDevice())
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const float intensity = m_AmbientIntensity;
    const bool linear = IsLinearColorSpace();
    const auto scaled = [intensity, linear](const ColorRGBAf& color) {
        return linear ? ScaledLinear(color, intensity)
                      : ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
    };
    const ColorRGBAf sky = scaled(m_AmbientSkyColor);
    GfxDevice& device = GetGfxDevice();
    // This built-in takes half the scaled sky colour: in gamma space, 0.5 at intensity 2 gives 1.0
    // in kolvi_AmbientSky and 0.5 here.
    SetBuiltinVector(device, "glstate_lightmodel_ambient", {0.5f * sky.r, 0.5f * sky.g, 0.5f * sky.b, 0.5f * sky.a});
    SetBuiltinVector(device, "kolvi_AmbientSky", ToVector(sky));
    SetBuiltinVector(device, "kolvi_AmbientEquator", ToVector(scaled(m_AmbientEquatorColor)));
    SetBuiltinVector(device, "kolvi_AmbientGround", ToVector(scaled(m_AmbientGroundColor)));
    return sky;
}

ColorRGBAf RenderSettings::GetAmbientSkyColorScaled() const
{
    const float intensity = m_AmbientIntensity;
    return ColorRGBAf(m_AmbientSkyColor.r * intensity, m_AmbientSkyColor.g * intensity,
                      m_AmbientSkyColor.b * intensity, m_AmbientSkyColor.a * intensity);
}

// Rises from 0 towards 1 with distance: density 0.5 at distance 2 gives 1 - exp(-1), about 0.63.
// The linear start and end play no part.
float RenderSettings::GetFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return PPtr<Texture2D>(m_SpotCookie).Dereference();
}

Light* RenderSettings::GetSunLight() const
{
    if (Light* sun = PPtr<Light>(m_Sun).Dereference())
        return sun;
    return FindBrightestDirectionalLight(false);
}
