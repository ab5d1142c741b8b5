/*
 * Lets animation curves read and write a light's numeric settings and its halo flag.
 * GenerateBinding turns a property path into a CRC32 hash, BindValue checks that hash and reports
 * the value type, and GetFloatValue and SetFloatValue look the property up from it again on each
 * call. Writes go to a private light record, followed by the light's own update methods where the
 * halo or flare depends on the value. One shared binding object serves all lights between
 * CreateLightPropertyBinding and DestroyLightPropertyBinding; the target comes with each bound
 * curve.
 */
#include "Runtime/Lighting/LightAnimationBinding.h"

#include <cstring>

#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"

namespace
{
// The order must match kPropertyNames, because FindProperty returns a position in that table and
// callers use it as a LightProperty. The four colour channels must also stay next to each other
// for SetFloatValue.
enum LightProperty : int32_t
{
    kColorR,
    kColorG,
    kColorB,
    kColorA,
    kCookieSize,
    kDrawHalo,
    kIntensity,
    kRange,
    kShadowStrength,
    kShadowBias,
    kShadowNormalBias,
    kSpotAngle,
};

LightPropertyBinding* s_Binding = nullptr;

uint32_t HashOf(const char* name, size_t length)
{
    return ComputeCRC32(name, length);
}

// The animated light; null for a target of another class.
Light* LightOf(const BoundCurve& bound)
{
    Object* target = bound.targetObject;
    return target && IsDerivedFrom(target->GetClassID(), kClassID_Light) ? static_cast<Light*>(target) : nullptr;
}
} // namespace

const char* const LightPropertyBinding::kPropertyNames[kPropertyCount] = {
    "m_Color.r",     "m_Color.g", "m_Color.b",           "m_Color.a",      "m_CookieSize",           "m_DrawHalo",
    "m_Intensity",   "m_Range",   "m_Shadows.m_Strength", "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_SpotAngle",
};

LightPropertyBinding::LightPropertyBinding()
{
    // Hashed once here, so that a lookup compares integers and not strings.
    for (int32_t i = 0; i < kPropertyCount; ++i)
        m_Hashes[i] = HashOf(kPropertyNames[i], std::strlen(kPropertyNames[i]));
}

int32_t LightPropertyBinding::FindProperty(uint32_t hash) const
{
    for (int32_t i = 0; i < kPropertyCount; ++i)
        if (m_Hashes[i] == hash)
            return i;
    return -1;
}

float LightPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const Light* light = LightOf(bound);
    // 0 is returned for a target that is not a light and for an unknown property alike, so it
    // cannot be told from a real 0.
    if (!light)
        return 0.0f;
    const SharedLightData& data = light->GetLightData();
    switch (FindProperty(bound.attribute))
    {
        case kColorR: return data.m_Color.r;
        case kColorG: return data.m_Color.g;
        case kColorB: return data.m_Color.b;
        case kColorA: return data.m_Color.a;
        case kCookieSize: return data.m_CookieSize;
        case kDrawHalo: return data.m_DrawHalo ? 1.0f : 0.0f;
        case kIntensity: return data.m_Intensity;
        case kRange: return data.m_Range;
        case kShadowStrength: return data.m_Shadows.m_Strength;
        case kShadowBias: return data.m_Shadows.m_Bias;
        case kShadowNormalBias: return data.m_Shadows.m_NormalBias;
        case kSpotAngle: return data.m_SpotAngle;
        default: return 0.0f;
    }
}

void LightPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Light* light = LightOf(bound);
    const int32_t property = FindProperty(bound.attribute);
    if (!light || property < 0)
        return;
    // Must come before the reference is taken. The setters called below unshare again, but find
    // the record already private, so the reference stays valid.
    light->UnshareLightData();
    SharedLightData& data = *light->m_Data;
    switch (property)
    {
        case kColorR:
        case kColorG:
        case kColorB:
        case kColorA:
        {
            // One channel changes in a copy, and the whole colour then goes through SetColor. For
            // m_Color.b the index is 2 - 0 = 2, which picks the blue component.
            ColorRGBAf color = data.m_Color;
            float* components[4] = {&color.r, &color.g, &color.b, &color.a};
            *components[property - kColorR] = value;
            light->SetColor(color);
            break;
        }
        // The raw value is written first; CheckConsistency then validates the record before
        // Precalc works from it.
        case kCookieSize:
        case kSpotAngle:
            (property == kCookieSize ? data.m_CookieSize : data.m_SpotAngle) = value;
            light->CheckConsistency();
            light->Precalc();
            break;
        // Any value other than 0 turns the halo on, so an interpolated 0.5 counts as on. The flare
        // does not read this flag and is left alone.
        case kDrawHalo:
            data.m_DrawHalo = value != 0.0f;
            light->SetupHalo();
            break;
        case kIntensity: light->SetIntensity(value); break;
        // SetRange is not used here, because its std::max(range, 0.0f) would pass a NaN through.
        case kRange:
            // Written so that a NaN also gives 0.
            data.m_Range = value > 0.0f ? value : 0.0f;
            light->Precalc();
            break;
        // Shadow values are stored without a Precalc, as in Light::SetShadowStrength.
        case kShadowStrength: data.m_Shadows.m_Strength = value; break;
        case kShadowBias: data.m_Shadows.m_Bias = value; break;
        case kShadowNormalBias: data.m_Shadows.m_NormalBias = value; break;
        default: break;
    }
}

bool LightPropertyBinding::GenerateBinding(const std::string& attribute, bool, GenericBinding& binding) const
{
    // The hash is filled in even when the result is false.
    binding.attribute = HashOf(attribute.data(), attribute.size());
    return FindProperty(binding.attribute) >= 0;
}

int32_t LightPropertyBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    // Object reference curves are turned down before bound is touched. An unknown hash is still
    // copied into it, and the return value reports the refusal.
    if (binding.isPPtrCurve)
        return kNoValueType;
    bound.attribute = binding.attribute;
    switch (FindProperty(binding.attribute))
    {
        case -1: return kNoValueType;
        case kDrawHalo: return kBoolValueType;
        default: return kFloatValueType;
    }
}

void CreateLightPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module there is nothing to register with, and a second call keeps the
    // existing binding.
    if (!animation || s_Binding)
        return;
    s_Binding = KV_NEW(LightPropertyBinding, kMemDefault);
    animation->RegisterBinding(kClassID_Light, LightPropertyBinding::kBindingKind, s_Binding);
}

void DestroyLightPropertyBinding()
{
    KV_DELETE(s_Binding, kMemDefault);
    // Cleared so that a later CreateLightPropertyBinding makes a new one.
    s_Binding = nullptr;
}

LightPropertyBinding* GetLightPropertyBinding()
{
    return s_Binding;
}
