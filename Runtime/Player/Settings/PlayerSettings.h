#pragma once
// The project's player configuration: identity texts, default screen size and orientation with
// the allowed auto-rotations, rendering and colour-space choices, the default cursor, start-up
// and background behaviour, audio-session flags, virtual-reality switches, the assets preloaded
// with the player and the cloud-service identifiers. Loaded once from "globalgamemanagers"
// (slot 0) and never changed afterwards. Many fields belong to other target platforms; they are
// stored and read only so that the file layout stays intact.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"

// A reference to a texture, by instance identifier, in the stored form of "PPtr<Texture2D>".
struct TextureReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
    // The texture when it exists (loading it if needed); else null.
    Object* Resolve() const;
};

// The supported aspect ratios; stored with the four ratios first and "Others" last.
struct AspectRatios
{
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
    }
};

// The stored fields with their defaults. The texts, the references, the aspect ratios and the
// preloaded assets start as the factory makes them (empty, null, all true); Reset gives the rest
// their defaults.
struct PlayerSettingsData
{
    bool AndroidProfiler = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    TextureReference defaultCursor;
    Vector2f cursorHotspot{0, 0};
    TextureReference m_VirtualRealitySplashScreen;
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_RenderingPath = 1;
    int32_t m_MobileRenderingPath = 1;
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_Stereoscopic3D = false;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 1;
    bool iosAllowHTTPDownload = true;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = true;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    int32_t d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool xboxEnableEnableRenderThreadRunsJobs = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = true;
    bool n3dsEnableVSync = false;
    bool uiUse16BitDepthBuffer = false;
    bool ignoreAlphaClear = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneScriptLoggingLevel = 0;
    TextureReference ps3SplashScreen;
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    int32_t wiiUTVResolution = 0;
    int32_t wiiUGamePadMSAA = 1;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = true;
    int32_t wiiUControllerCount = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string bundleIdentifier;
    std::string bundleVersion;
    std::vector<PPtr<Object>> preloadedAssets;
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool virtualRealitySupported = false;
    std::string cloudProjectId;
    std::string projectName;
    std::string organizationId;
    bool cloudEnabled = false;
};

// What the player settings ask of the graphics module; each answers no while not installed.
struct PlayerGraphicsQueries
{
    bool (*hasGraphicsDevice)() = nullptr;
    bool (*supportsSRGB)() = nullptr;
};
void SetPlayerGraphicsQueries(const PlayerGraphicsQueries& queries);

class PlayerSettings : public GlobalGameManager, public PlayerSettingsData
{
    KV_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr const char* kDefaultBundleIdentifier = "com.Company.ProductName";
    static constexpr const char* kDefaultBundleVersion = "1.0";

    PlayerSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Load modes 1 and 2 apply the default cursor once a graphics device exists.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The rendering path within 0..3, the colour space within 0..1.
    void CheckConsistency() override;
    void Reset() override;

    // Hands the default cursor texture and its hot spot to the engine's cursor record; a
    // missing texture keeps the previous default.
    void ApplyDefaultCursor() const;
    // Orientation 0..3 (portrait, upside down, landscape right, landscape left); any other
    // logs "orientation out of range" and answers false.
    bool GetAutorotationAllowed(int32_t orientation) const;
    // The stored colour space when the device can read and write sRGB, else 0 (gamma).
    int32_t GetEffectiveColorSpace() const;
    int32_t GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    // Empty on this platform; the download cache appends it to its keys.
    const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }

protected:
    ~PlayerSettings() override = default;

private:
    std::string m_AbsoluteURL;
};

PlayerSettings& GetPlayerSettings();
// Null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();

// The class's initialise callback: the renamed fields, so that older files find them.
void RegisterPlayerSettingsFieldRenames();
// The class's post-initialise callback: the default cursor, when the settings exist.
void ApplyPlayerSettingsDefaultCursor();
