#include "Runtime/Lighting/Light.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/LightCulling.h"

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Data(KV_NEW(SharedLightData, kMemRenderer))
{
}

Light::~Light()
{
    m_Data->ReleaseReference();
}

void Light::AddToManager()
{
    GetLightList().Add(*this);
}

void Light::RemoveFromManager()
{
    GetLightList().Remove(*this);
}

void Light::UnshareLightData()
{
    if (m_Data->GetRefCount() == 1)
        return;
    SharedLightData* own = KV_NEW(SharedLightData, kMemRenderer, *m_Data);
    m_Data->ReleaseReference();
    m_Data = own;
}

void Light::ShareLightData(Light& other)
{
    if (other.m_Data == m_Data)
        return;
    other.m_Data->Retain();
    m_Data->ReleaseReference();
    m_Data = other.m_Data;
}

void Light::Precalc()
{
    m_Data->Precalc();
}

ColorRGBAf Light::GetFinalColor() const
{
    const ColorRGBAf& color = m_Data->m_Color;
    const float intensity = m_Data->m_Intensity;
    return ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity, color.a);
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_Data->m_Color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_Data->m_Intensity = std::clamp(intensity, 0.0f, kMaxIntensity);
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_Data->m_Range = std::max(range, 0.0f);
    Precalc();
}

void Light::SetShadowStrength(float strength)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Strength = strength;
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Bias = bias;
}

void RegisterLightingClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Light>(registry);
}
