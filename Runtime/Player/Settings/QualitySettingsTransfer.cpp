// The quality settings' stored form, version 5: the current index, the levels (each a
// "QualitySetting" of version 2) and the stripped maximum LOD level. The checked read upgrades
// older data: up to version 4 the current level was the mobile default, up to version 3 the
// levels were six fields named after the built-in levels, up to version 2 they had no shadow
// projection, and a version-1 level kept vertical sync as the switch "syncToVBL".
#include <type_traits>

#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"

namespace
{
// Both flag values are passed along with the fields they describe, so changing one changes the
// description of every field that names it.
constexpr uint32_t kProjectSettingMetaFlags = 0x800;
// Soft vegetation is also a setting the editor shows only in some configurations.
constexpr uint32_t kSoftVegetationMetaFlags = 0x801;
constexpr int32_t kQualitySettingsVersion = 5;
constexpr int32_t kLevelVersion = 2;
// Each of these limits is the last version that still needs its upgrade step, tested with
// IsVersionAtMost, so the steps stack: version 4 data gets the mobile default alone, version 3
// also the named level fields, version 2 also the shadow projection fill-in. The tests are nested,
// so the limits must keep this descending order.
constexpr int32_t kLastMobileDefaultVersion = 4;
constexpr int32_t kLastNamedLevelFieldsVersion = 3;
constexpr int32_t kLastWithoutShadowProjectionVersion = 2;
constexpr int32_t kSyncToVBLLevelVersion = 1;
// Becomes the current level index when old data carries no mobile default.
constexpr int32_t kMobileDefaultWhenAbsent = 2;

// Used with if constexpr, so instantiations for other transfer kinds leave out the version tests
// and the lookups of retired fields.
template <class TransferFunction>
constexpr bool kIsCheckedRead = std::is_same_v<TransferFunction, CheckedReadTransfer>;
} // namespace

// One field list serves the different transfer kinds, so the order of the calls is also the order
// of the stored fields, and moving, adding or removing one changes a level's layout.
template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kLevelVersion);
    transfer.Transfer(name, "name", kProjectSettingMetaFlags);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kProjectSettingMetaFlags);
    transfer.Transfer(shadows, "shadows", kProjectSettingMetaFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kProjectSettingMetaFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kProjectSettingMetaFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kProjectSettingMetaFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kProjectSettingMetaFlags);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", kProjectSettingMetaFlags);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kProjectSettingMetaFlags);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kProjectSettingMetaFlags);
    transfer.Transfer(blendWeights, "blendWeights", kProjectSettingMetaFlags);
    transfer.Transfer(textureQuality, "textureQuality", kProjectSettingMetaFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kProjectSettingMetaFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kProjectSettingMetaFlags);
    transfer.Transfer(softParticles, "softParticles", kProjectSettingMetaFlags);
    transfer.Transfer(softVegetation, "softVegetation", kSoftVegetationMetaFlags);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kProjectSettingMetaFlags);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kProjectSettingMetaFlags);
    // The fields after this call start at an aligned position; moving it shifts what is stored
    // behind it.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kProjectSettingMetaFlags);
    transfer.Transfer(lodBias, "lodBias", kProjectSettingMetaFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kProjectSettingMetaFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kProjectSettingMetaFlags);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", kProjectSettingMetaFlags);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", kProjectSettingMetaFlags);
    transfer.Align();

    if constexpr (kIsCheckedRead<TransferFunction>)
    {
        // This has to follow the transfer of vSyncCount, so that the old switch has the last word:
        // true becomes a count of 1, false a count of 0. The version tested is the level's own,
        // numbered separately from that of the settings object.
        if (transfer.IsVersion(kSyncToVBLLevelVersion))
        {
            // Without the switch the level keeps the vertical sync it had.
            StoredField<bool> syncToVBL;
            transfer.Transfer(syncToVBL, "syncToVBL", kProjectSettingMetaFlags);
            if (syncToVBL.present)
                vSyncCount = syncToVBL.value ? 1 : 0;
        }
    }
}

// A checked read of version 4 or older fills the index and the levels from the old fields and sets
// upgraded, which skips the current pair further down. Other transfers, and a checked read of
// version 5, leave upgraded false and go straight to the current fields.
template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kQualitySettingsVersion);
    bool upgraded = false;
    if constexpr (kIsCheckedRead<TransferFunction>)
    {
        if (transfer.IsVersionAtMost(kLastMobileDefaultVersion))
        {
            upgraded = true;
            // A stored mobile default of 4 makes level 4 current; with the field absent, the
            // initial 2 stays in value and is used.
            StoredField<int32_t> mobileDefault{kMobileDefaultWhenAbsent};
            transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
            m_CurrentQuality = mobileDefault.value;
            if (transfer.IsVersionAtMost(kLastNamedLevelFieldsVersion))
            {
                const bool withoutShadowProjection = transfer.IsVersionAtMost(kLastWithoutShadowProjectionVersion);
                // Starting from the built-in levels gives a value to whatever the old data does
                // not hold.
                std::vector<QualitySetting> levels = GetDefaultLevels();
                for (QualitySetting& level : levels)
                {
                    // The transfer below also writes level.name, so the field name is copied first
                    // to keep the pointer passed in valid during the call.
                    const std::string fieldName = level.name;
                    transfer.Transfer(level, fieldName.c_str());
                    // Replaces the built-in projection, which the level would otherwise keep for
                    // want of a stored one.
                    if (withoutShadowProjection)
                        level.shadowProjection = 0;
                }
                m_QualitySettings = std::move(levels);
            }
            else
                transfer.Transfer(m_QualitySettings, "m_QualitySettings", kProjectSettingMetaFlags);

            // A list of the built-in length gets the built-in names back by position, overwriting
            // the names just read. A version 4 list of another length keeps its stored names.
            if (m_QualitySettings.size() == size_t(kLevelCount))
            {
                const std::vector<QualitySetting> builtin = GetDefaultLevels();
                for (size_t index = 0; index < builtin.size(); ++index)
                    m_QualitySettings[index].name = builtin[index].name;
            }
        }
    }
    if (!upgraded)
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kProjectSettingMetaFlags);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kProjectSettingMetaFlags);
    }
    // Outside both branches, so it is transferred for old and current data alike, and after the
    // levels in either case.
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}
KV_IMPLEMENT_OBJECT_TRANSFER(QualitySettings)
