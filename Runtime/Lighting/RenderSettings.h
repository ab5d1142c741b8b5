#pragma once
// RenderSettings (class 104): the active scene's fog, ambient light, skybox, halo and flare
// strengths, default spot cookie, default reflection and sun, in managers-table slot 24. It turns
// them into global rendering state: the device's fog and ambient vectors, the global attenuation
// and halo textures, the fog keywords, the ambient probe that renderers without light probes
// use, and the default reflection of the reflection probes manager. Main thread only.
#include <cstdint>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

class Light;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    KV_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 6;
    static constexpr float kDefaultHaloStrength = 0.5f;
    static constexpr float kDefaultFlareStrength = 1.0f;
    static constexpr float kDefaultFlareFadeSpeed = 3.0f;

    enum AmbientMode : int32_t
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };
    enum FogMode : int32_t
    {
        kFogLinear = 1,
        kFogExponential = 2,
        kFogExponentialSquared = 3,
    };

    RenderSettings(MemoryLabel label, ObjectCreationMode mode);

    // Class start-up: the field renames, the reflection probes manager and the active-scene
    // callback; clean-up frees the managers.
    static void InitializeClass();
    static void CleanupClass();

    // Applies the settings when woken without flags as the manager in slot 24.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Every field but the skybox material, the generated reflection, the sun and the stored probe.
    void Reset() override;

    // Every setting into the global rendering state, in order: attenuation texture, spot cookie,
    // ambient probe, fog, halo texture, the lights' halos and flares, default reflection.
    void ApplySettings();
    void UpdateAmbientProbe();
    void ApplyFog();
    void SetFogEnabled(bool enabled);
    // The ambient colours, scaled by the intensity, into the device built-ins; answers the sky's.
    ColorRGBAf SetupAmbient();
    ColorRGBAf GetAmbientSkyColorScaled() const;
    // 0 with fog off; otherwise exponential squared whatever the fog mode.
    float GetFogFactor(float distance) const;
    Texture2D* GetSpotCookie() const;
    // The sun reference, else the brightest directional light.
    Light* GetSunLight() const;
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }

    ColorRGBAf m_AmbientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    ColorRGBAf m_AmbientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    ColorRGBAf m_AmbientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    float m_HaloStrength = kDefaultHaloStrength;
    float m_FlareStrength = kDefaultFlareStrength;
    float m_FlareFadeSpeed = kDefaultFlareFadeSpeed;
    bool m_Fog = false;
    int32_t m_FogMode = kFogExponentialSquared;
    ColorRGBAf m_FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    // References by instance ID, 0 for none.
    int32_t m_SpotCookie = 0;
    int32_t m_HaloTexture = 0;
    int32_t m_SkyboxMaterial = 0;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    int32_t m_CustomReflection = 0;
    int32_t m_GeneratedSkyboxReflection = 0;
    int32_t m_Sun = 0;

protected:
    ~RenderSettings() override = default;

private:
    static void ApplyActiveSceneSettings(int32_t previousScene, int32_t newScene);

    SphericalHarmonicsL2 m_AmbientProbeInUse;
};

// The render settings of the active scene (slot 24); null before a scene is loaded.
RenderSettings* GetRenderSettings();
