#pragma once
// Light (class 108): a behaviour whose colour, intensity, range and shadow settings live in light
// data that several lights may share (copies made by instantiation share until one of them
// changes). Every write first gives the light data of its own. This is the light's least form:
// the values scripts set and read, with the derived final colour the renderer will take.
#include <cstdint>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"

class ClassRegistry;

class Light : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Light, Behaviour)
public:
    static constexpr float kMaxIntensity = 8.0f;

    Light(MemoryLabel label, ObjectCreationMode mode);

    const ColorRGBAf& GetColor() const { return m_Data->m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Data->m_Intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Data->m_Range; }
    // Negative ranges become 0.
    void SetRange(float range);
    float GetShadowStrength() const { return m_Data->m_Shadows.m_Strength; }
    // Stored as given.
    void SetShadowStrength(float strength);
    float GetShadowBias() const { return m_Data->m_Shadows.m_Bias; }
    void SetShadowBias(float bias);
    // The colour times the intensity, alpha kept.
    ColorRGBAf GetFinalColor() const;

    // Makes this light use the other's data (as a copy of it does).
    void ShareLightData(Light& other);
    const SharedLightData& GetLightData() const { return *m_Data; }

protected:
    ~Light() override;
    // An enabled light is in the light list (GetLightList) that cameras cull.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Gives the light data of its own when others share it.
    void UnshareLightData();
    // Recomputes the derived values of the light data.
    void Precalc();

    SharedLightData* m_Data;
};

void RegisterLightingClasses(ClassRegistry& registry);
