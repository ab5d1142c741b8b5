#pragma once
// Light (class 108): a behaviour whose colour, intensity, range and shadow settings live in light
// data that several lights may share (copies made by instantiation share until one of them
// changes). Every write first gives the light data of its own. This is the light's least form:
// the values scripts set and read, with the derived final colour the renderer will take.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"

class ClassRegistry;

// Reference counted: the light that made it holds the first reference.
struct SharedLightData
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    // The colour times the intensity, alpha kept.
    ColorRGBAf finalColor{1.0f, 1.0f, 1.0f, 1.0f};

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    SharedLightData() = default;
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData&) = delete;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
};

class Light : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Light, Behaviour)
public:
    static constexpr float kMaxIntensity = 8.0f;

    Light(MemoryLabel label, ObjectCreationMode mode);

    const ColorRGBAf& GetColor() const { return m_Data->color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Data->intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Data->range; }
    // Negative ranges become 0.
    void SetRange(float range);
    float GetShadowStrength() const { return m_Data->shadowStrength; }
    // Stored as given.
    void SetShadowStrength(float strength);
    float GetShadowBias() const { return m_Data->shadowBias; }
    void SetShadowBias(float bias);
    const ColorRGBAf& GetFinalColor() const { return m_Data->finalColor; }

    // Makes this light use the other's data (as a copy of it does).
    void ShareLightData(Light& other);
    const SharedLightData& GetLightData() const { return *m_Data; }

protected:
    ~Light() override;
    // A light takes part in no per-frame update.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    // Gives the light data of its own when others share it.
    void UnshareLightData();
    // Recomputes the derived values.
    void Precalc();

    SharedLightData* m_Data;
};

void RegisterLightingClasses(ClassRegistry& registry);
