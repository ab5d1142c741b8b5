#pragma once
// The player's graphics quality levels: an ordered list of named records of rendering limits
// and the index of the level in force. Readers take the current level at their moment of use;
// a few values are pushed out when a level is applied, through the targets the graphics modules
// install. The chosen level survives restarts in the preference "KolviGraphicsQuality".
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/Vector3.h"

// One quality level; a default record holds the "Fastest" values.
struct QualitySetting
{
    std::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15;
    float shadowNearPlaneOffset = 2;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f};
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Where an applied level's pushed values go; each is installed by the module that owns the
// value (null: the module is absent and nothing is pushed).
struct QualityTargets
{
    // Texture filtering mode 0 off, 1 per texture, 2 forced on; the texture module re-applies
    // its textures' sampling only when the mode changes.
    void (*setAnisotropicFilteringMode)(int32_t mode) = nullptr;
    // The texture module uploads its textures again only when the limit changes.
    void (*setGlobalTextureLimit)(int32_t limit) = nullptr;
    // Installed while the LOD group manager exists.
    void (*setLODBias)(float bias) = nullptr;
    void (*setMaximumLODLevel)(int32_t level) = nullptr;
    // The screen manager requests its pending resolution, or its current one, again.
    void (*requestCurrentResolution)() = nullptr;
    // Installed while a VR device is active.
    void (*notifyVRScreenChange)() = nullptr;
};
void SetQualityTargets(const QualityTargets& targets);
const QualityTargets& GetQualityTargets();

class QualitySettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr const char* kPreferenceKey = "KolviGraphicsQuality";
    static constexpr int32_t kLevelCount = 6;
    static constexpr int32_t kGoodLevel = 3;
    static constexpr int32_t kFantasticLevel = 5;

    QualitySettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The six built-in levels, "Fastest" to "Fantastic".
    static std::vector<QualitySetting> GetDefaultLevels();

    // Takes the saved level and applies it without expensive changes.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // At least one level, every value within its range, the current index within the list.
    void CheckConsistency() override;
    // The built-in levels with "Fantastic" current.
    void Reset() override;

    const QualitySetting& GetCurrent() const;
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamps the index into the list, saves it as the preference and applies the level.
    void SetCurrentIndex(int32_t index, bool applyExpensiveChanges);
    void ApplySettings(int32_t previousIndex, bool applyExpensiveChanges);
    std::vector<std::string> GetNames() const;
    // Negative distances become 0.
    void SetShadowDistance(float distance);
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // Rounds to a supported sample count and re-requests the screen when the value changed.
    void SetAntiAliasing(int32_t samples);

    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    void SetLevels(std::vector<QualitySetting> levels) { m_QualitySettings = std::move(levels); }
    // The list and its current level (clamped into it), with no preference saved and nothing
    // applied: a project's levels as its content writes them.
    void SetLevels(std::vector<QualitySetting> levels, int32_t current)
    {
        m_QualitySettings = std::move(levels);
        m_CurrentQuality = ClampIndex(current);
    }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

protected:
    ~QualitySettings() override = default;

private:
    void ApplyExpensiveChanges();
    // False only before loaded data was checked: an index outside the list names no level.
    bool HasCurrent() const;
    int32_t ClampIndex(int32_t index) const;

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The manager of slot 11: GetQualitySettings after the global managers are loaded,
// GetQualitySettingsPtr (null before) for callers that fall back to defaults without it.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
