/*
 * Restores the player settings' defaults, clamps loaded enumerations, hands the default cursor to
 * the engine and answers orientation and colour-space questions. What it knows about the graphics
 * device comes through one shared set of callbacks, which must be installed before a file load for
 * that load to apply the cursor. The settings object is looked up in its manager slot on each
 * request, so the free functions hold no pointer of their own.
 */
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
PlayerGraphicsQueries gGraphics;

bool HasGraphicsDevice()
{
    // The pointer is tested before the call, so a query that is not installed counts as no device.
    return gGraphics.hasGraphicsDevice && gGraphics.hasGraphicsDevice();
}

// The load modes of a loaded file and of a file loaded for the first scene.
constexpr int32_t kFileLoadModes[] = {1, 2};
} // namespace

void SetPlayerGraphicsQueries(const PlayerGraphicsQueries& queries)
{
    gGraphics = queries;
}

Object* TextureReference::Resolve() const
{
    Object* object = DereferenceInstanceID(instanceID);
    // An identifier can name an existing object of another class; the class check turns that into
    // null, so callers may treat the result as a texture.
    return object && IsDerivedFrom(object->GetClassID(), kClassID_Texture2D) ? object : nullptr;
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool fileLoad = std::find(std::begin(kFileLoadModes), std::end(kFileLoadModes), int32_t(mode)) !=
                          std::end(kFileLoadModes);
    // Any other mode, and a file load without a device, leaves the cursor record untouched.
    if (fileLoad && HasGraphicsDevice())
        ApplyDefaultCursor();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::Reset()
{
    Super::Reset();
    PlayerSettingsData& data = *this;
    // The whole data part is moved out and replaced, so a new field falls back to its default
    // unless it is put back below. The default cursor and the VR splash screen are not put back
    // and become null.
    PlayerSettingsData kept = std::move(data);
    data = PlayerSettingsData{};
    ps3SplashScreen = kept.ps3SplashScreen;
    m_SupportedAspectRatios = kept.m_SupportedAspectRatios;
    preloadedAssets = std::move(kept.preloadedAssets);
    companyName = std::move(kept.companyName);
    productName = std::move(kept.productName);
    cloudProjectId = std::move(kept.cloudProjectId);
    projectName = std::move(kept.projectName);
    organizationId = std::move(kept.organizationId);
    // The data struct gives these two texts no default, so they are empty until a Reset or a load
    // fills them.
    bundleIdentifier = kDefaultBundleIdentifier;
    bundleVersion = kDefaultBundleVersion;
}

void PlayerSettings::ApplyDefaultCursor() const
{
    SetDefaultCursor(defaultCursor.Resolve(), cursorHotspot.x, cursorHotspot.y);
}

bool PlayerSettings::GetAutorotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        KV_LOG_ERROR("orientation out of range");
        return false;
    }
}

int32_t PlayerSettings::GetEffectiveColorSpace() const
{
    // A stored 1 is answered as 0 without sRGB support, while the field itself stays 1.
    return gGraphics.supportsSRGB && gGraphics.supportsSRGB() ? m_ActiveColorSpace : 0;
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerAt(kPlayerSettingsSlot));
}

PlayerSettings& GetPlayerSettings()
{
    // The managers must be loaded first, since the pointer is dereferenced unchecked.
    return *GetPlayerSettingsPtr();
}

void RegisterPlayerSettingsFieldRenames()
{
    RenameRegistry& renames = GetRenameRegistry();
    // The old stored name comes first, then the name that Transfer uses now.
    renames.RegisterFieldRename(PlayerSettings::kClassName, "defaultWebScreenWidth", "defaultScreenWidthWeb");
    renames.RegisterFieldRename(PlayerSettings::kClassName, "defaultWebScreenHeight", "defaultScreenHeightWeb");
    renames.RegisterFieldRename(PlayerSettings::kClassName, "iPhoneBundleIdentifier", "bundleIdentifier");
    renames.RegisterFieldRename(PlayerSettings::kClassName, "iPhoneBundleVersion", "bundleVersion");
    renames.RegisterFieldRename(PlayerSettings::kClassName, "enableHWStatistics", "submitAnalytics");
}

void ApplyPlayerSettingsDefaultCursor()
{
    // Unlike AwakeFromLoad, this path does not ask for a graphics device.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}
