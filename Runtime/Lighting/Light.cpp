#include "Runtime/Lighting/Light.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"

SharedLightData::SharedLightData(const SharedLightData& other)
    : color(other.color), intensity(other.intensity), range(other.range), shadowStrength(other.shadowStrength),
      shadowBias(other.shadowBias), finalColor(other.finalColor)
{
}

void SharedLightData::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Data(new SharedLightData) {}

Light::~Light()
{
    m_Data->Release();
}

void Light::UnshareLightData()
{
    if (m_Data->GetReferenceCount() == 1)
        return;
    SharedLightData* own = new SharedLightData(*m_Data);
    m_Data->Release();
    m_Data = own;
}

void Light::ShareLightData(Light& other)
{
    if (other.m_Data == m_Data)
        return;
    other.m_Data->Retain();
    m_Data->Release();
    m_Data = other.m_Data;
}

void Light::Precalc()
{
    const ColorRGBAf& color = m_Data->color;
    const float intensity = m_Data->intensity;
    m_Data->finalColor = ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity, color.a);
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_Data->color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_Data->intensity = std::clamp(intensity, 0.0f, kMaxIntensity);
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_Data->range = std::max(range, 0.0f);
    Precalc();
}

void Light::SetShadowStrength(float strength)
{
    UnshareLightData();
    m_Data->shadowStrength = strength;
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_Data->shadowBias = bias;
}

void RegisterLightingClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Light>(registry);
}
