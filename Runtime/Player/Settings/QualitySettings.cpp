/*
 * Keeps the list of quality levels and the index of the current one, and pushes the current
 * level's values to the rest of the engine through a shared table of callbacks. Loading takes the
 * index from the player preferences, and changing it writes it back there. Cheap values are pushed
 * on each change, while a new resolution request is made only when asked for and when
 * anti-aliasing or vertical sync differs. The list can be empty until the consistency check has
 * run, so access to the current level is guarded by an index test.
 */
#include "Runtime/Player/Settings/QualitySettings.h"

#include <algorithm>

#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// Callbacks may be null; each is tested before it is called, so an engine part that is not
// connected is skipped.
QualityTargets gTargets;

// 0, 2, 4 or 8 samples.
int32_t SupportedSampleCount(int32_t samples)
{
    // Counts are rounded down to a supported one: 3 gives 2, 5 gives 4, 16 gives 8, and 1 or less,
    // negatives included, gives 0.
    if (samples <= 1)
        return 0;
    if (samples <= 3)
        return 2;
    if (samples <= 7)
        return 4;
    return 8;
}

// 1, 2 or 4, the unsupported 3 taken as 2.
int32_t ClampToOneTwoOrFour(int32_t value)
{
    // A value of 0 becomes 1 and 9 becomes 4; the clamp leaves 3 as the one result that still
    // needs mapping.
    const int32_t clamped = std::clamp(value, 1, 4);
    return clamped == 3 ? 2 : clamped;
}

// Brings one level's values into the ranges that the rest of the code relies on, whatever a file
// or a setter put there. Running it again on a checked level changes nothing.
void CheckLevel(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
    level.antiAliasing = SupportedSampleCount(level.antiAliasing);
    level.shadowDistance = std::max(level.shadowDistance, 0.0f);
    level.shadowNearPlaneOffset = std::max(level.shadowNearPlaneOffset, 0.0f);
    level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 2);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // The negated comparison also catches a NaN, for which any comparison is false, and turns it
    // into 0.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}
} // namespace

void SetQualityTargets(const QualityTargets& targets)
{
    gTargets = targets;
}

const QualityTargets& GetQualityTargets()
{
    return gTargets;
}

std::vector<QualitySetting> QualitySettings::GetDefaultLevels()
{
    // The rows below are filled by position, so the order of these members must match the order of
    // the values in the table. In "Good", for example, the 40 is the shadow distance and the 256
    // the raycast budget.
    struct Column
    {
        const char* name;
        int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int32_t blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool softParticles, richerLevel;
        float lodBias;
        int32_t particleRaycastBudget;
    };
    // softVegetation, realtimeReflectionProbes and billboardsFaceCameraPosition go together.
    static constexpr Column kColumns[kLevelCount] = {
        {"Fastest", 0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {"Fast", 0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {"Simple", 1, 1, 0, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
        {"Good", 2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {"Beautiful", 3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {"Fantastic", 4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    // Settings without a column, such as shadowProjection and maximumLODLevel, keep the values a
    // new QualitySetting starts with.
    std::vector<QualitySetting> levels(kLevelCount);
    for (int32_t index = 0; index < kLevelCount; ++index)
    {
        const Column& column = kColumns[index];
        QualitySetting& level = levels[size_t(index)];
        level.name = column.name;
        level.pixelLightCount = column.pixelLightCount;
        level.shadows = column.shadows;
        level.shadowResolution = column.shadowResolution;
        level.shadowCascades = column.shadowCascades;
        level.shadowDistance = column.shadowDistance;
        level.blendWeights = column.blendWeights;
        level.textureQuality = column.textureQuality;
        level.anisotropicTextures = column.anisotropicTextures;
        level.antiAliasing = column.antiAliasing;
        level.vSyncCount = column.vSyncCount;
        level.softParticles = column.softParticles;
        // One column feeds three switches, true from "Good" upwards.
        level.softVegetation = column.richerLevel;
        level.realtimeReflectionProbes = column.richerLevel;
        level.billboardsFaceCameraPosition = column.richerLevel;
        level.lodBias = column.lodBias;
        level.particleRaycastBudget = column.particleRaycastBudget;
    }
    return levels;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = GetDefaultLevels();
    m_CurrentQuality = kFantasticLevel;
}

void QualitySettings::CheckConsistency()
{
    // After this the list has at least one level and the index points into it. The order matters:
    // the list is filled before the index is clamped, since clamping against an empty list could
    // give -1.
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevels()[kGoodLevel]);
    for (QualitySetting& level : m_QualitySettings)
        CheckLevel(level);
    m_CurrentQuality = ClampIndex(m_CurrentQuality);
}

int32_t QualitySettings::ClampIndex(int32_t index) const
{
    // With six levels an index of 9 gives 5 and -3 gives 0. On an empty list a non-negative index
    // gives -1, which HasCurrent rejects.
    return index < 0 ? 0 : std::min(index, int32_t(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The saved preference wins over the index in the file, which serves only as the fallback. It
    // is clamped because the saved number need not fit the loaded list.
    m_CurrentQuality = ClampIndex(PlayerPrefsGetInt(kPreferenceKey, m_CurrentQuality));
    // There is no previous level to compare with on load, so -1 is passed and no resolution
    // request is made.
    ApplySettings(-1, false);
}

const QualitySetting& QualitySettings::GetCurrent() const
{
    // Before the data is loaded and checked there is no level: readers get the defaults.
    static const QualitySetting kNoLevelLoaded;
    return HasCurrent() ? m_QualitySettings[size_t(m_CurrentQuality)] : kNoLevelLoaded;
}

bool QualitySettings::HasCurrent() const
{
    // The sign is tested first because a negative index would turn into a huge number in the
    // unsigned comparison.
    return m_CurrentQuality >= 0 && size_t(m_CurrentQuality) < m_QualitySettings.size();
}

void QualitySettings::SetCurrentIndex(int32_t index, bool applyExpensiveChanges)
{
    // The old index must be taken before the assignment, since ApplySettings compares the two
    // levels.
    const int32_t previous = m_CurrentQuality;
    m_CurrentQuality = ClampIndex(index);
    // The clamped index is saved, not the one asked for.
    PlayerPrefsSetInt(kPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int32_t previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& level = GetCurrent();
    if (gTargets.setAnisotropicFilteringMode)
        gTargets.setAnisotropicFilteringMode(level.anisotropicTextures);
    if (gTargets.setGlobalTextureLimit)
        gTargets.setGlobalTextureLimit(level.textureQuality);
    if (gTargets.setLODBias)
        gTargets.setLODBias(level.lodBias);
    // The player always runs in play mode, where the stripped levels are never used.
    if (gTargets.setMaximumLODLevel)
        gTargets.setMaximumLODLevel(std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel));

    // The cheap values above have been pushed by now; what follows needs a valid previous level.
    if (!applyExpensiveChanges || previousIndex < 0 || size_t(previousIndex) >= m_QualitySettings.size())
        return;
    const QualitySetting& previous = m_QualitySettings[size_t(previousIndex)];
    // Going from the default "Good" to "Beautiful" changes anti-aliasing from 0 to 2 and requests
    // the resolution; "Beautiful" to "Fantastic" has 2 samples and one sync in both, so nothing
    // more happens.
    if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
        ApplyExpensiveChanges();
}

void QualitySettings::ApplyExpensiveChanges()
{
    if (gTargets.requestCurrentResolution)
        gTargets.requestCurrentResolution();
    // The player settings may not be loaded yet, so the pointer form is used and null means no VR
    // notice.
    const PlayerSettings* player = GetPlayerSettingsPtr();
    if (gTargets.notifyVRScreenChange && player && player->virtualRealitySupported)
        gTargets.notifyVRScreenChange();
}

std::vector<std::string> QualitySettings::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_QualitySettings.size());
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetShadowDistance(float distance)
{
    // Without a current level the call does nothing; writing through GetCurrent is not possible,
    // because it may return the shared constant fallback.
    if (HasCurrent())
        m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = std::max(distance, 0.0f);
}

void QualitySettings::SetAntiAliasing(int32_t samples)
{
    if (!HasCurrent() || GetCurrent().antiAliasing == samples)
        return;
    m_QualitySettings[size_t(m_CurrentQuality)].antiAliasing = samples;
    // The count was stored as given, and this check rounds it, so 5 ends up as 4 before the new
    // resolution request is made.
    CheckConsistency();
    ApplyExpensiveChanges();
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerAt(kQualitySettingsSlot));
}

QualitySettings& GetQualitySettings()
{
    // Needs the quality settings to be loaded; use the pointer form where they may be absent.
    return *GetQualitySettingsPtr();
}
