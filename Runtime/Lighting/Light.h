#pragma once
// Light (class 108): the light source component. Its settings live in light data that the render
// code and copies of the light share by reference count; every write first gives the light data
// of its own, so a reader on another thread keeps the record it holds. Every change that affects
// rendering recomputes the derived values and re-registers the light's halo and flare.
#include <cstdint>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/ColorRGBA.h"

class ClassRegistry;
struct MessageData;

class Light : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Light, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr float kMaxIntensity = 8.0f;
    static constexpr int32_t kStoredVersion = 6;
    // Layers 1 and 2: the rays that test a light's flare pass through them.
    static constexpr uint32_t kFlareIgnoreLayers = 6;

    Light(MemoryLabel label, ObjectCreationMode mode);

    // Class start-up: the old name of the bounce intensity, the transform-changed handler and,
    // with an animation module, the light's animation binding; the clean-up frees the binding.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Cleanup() override;

    const ColorRGBAf& GetColor() const { return m_Data->m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Data->m_Intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Data->m_Range; }
    // Negative ranges become 0.
    void SetRange(float range);
    float GetShadowStrength() const { return m_Data->m_Shadows.m_Strength; }
    // Stored as given; nothing is recomputed.
    void SetShadowStrength(float strength);
    float GetShadowBias() const { return m_Data->m_Shadows.m_Bias; }
    void SetShadowBias(float bias);
    // The colour times the intensity, alpha kept.
    ColorRGBAf GetFinalColor() const;
    float GetBounceIntensity() const { return m_BounceIntensity; }
    // What real-time GI bounces of the light; 0 leaves it out of GI.
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    // Makes this light use the other's data (as a copy of it does).
    void ShareLightData(Light& other);
    const SharedLightData& GetLightData() const { return *m_Data; }

    // Recomputes the derived values and re-registers the halo and the flare.
    void Precalc();
    // Keeps the halo record in step with the light and the render settings' halo strength, or
    // drops it when the light draws no halo or is not enabled on an active game object.
    void SetupHalo();
    // The same for the flare slot, with the render settings' flare strength and fade speed.
    void SetupFlare();

protected:
    ~Light() override;
    // Copies the transform, joins the light manager's ring that cameras cull and sets up
    // the halo and the flare.
    void AddToManager() override;
    // Leaves the ring and drops the halo and the flare.
    void RemoveFromManager() override;

private:
    friend class LightManager;
    friend class LightPropertyBinding;

    // Gives the light data of its own when others share it.
    void UnshareLightData();
    bool IsEnabledOnActiveGameObject() const;
    uint32_t GetLayerMask() const;
    void CopyTransform();
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);

    SharedLightData* m_Data;
    // The light's place in the light manager's ring.
    ListNode<Light> m_ManagerNode{this};
    // Set by Reset; a loaded light takes the stored value.
    float m_BounceIntensity = 1.0f;
    // 0 without a halo.
    int32_t m_HaloHandle = 0;
    // -1 without a flare.
    int32_t m_FlareHandle = -1;
};

// Light, the render settings and the other lighting components.
void RegisterLightingClasses(ClassRegistry& registry);
