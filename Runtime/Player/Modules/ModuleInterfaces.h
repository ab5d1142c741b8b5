#pragma once
// The registry of optional engine modules: one process-wide interface pointer per module, null
// until the module's initialise callback sets it and again after its cleanup callback clears it.
// The rest of the engine reaches a module only through these getters and tests for null, so a
// build without the module runs unchanged.
#include <cstdint>

// Interfaces that the player layer only hands around; their modules define them.
class IAnimationStateNetworkProvider;
class IAnimation;
class IEnlighten;
class IIMGUI;
class IPhysics2D;
class IPhysics;
class IRaycast;
class ITerrainManager;
class ITerrainPhysics;
class IUmbra;
class IParticleSystem;
namespace TextRendering
{
class ITextRendering;
}

// The audio module as the player layer drives it.
class IAudio
{
public:
    // The audio module's own reaction to a change of the audio configuration; the player layer
    // never calls it.
    virtual void AudioConfigurationChanged() = 0;
    virtual void SetPaused(bool paused) = 0;
    // Once per fixed step, before the fixed behaviour updates.
    virtual void FixedUpdate() = 0;
    // Once per frame, after the canvas update.
    virtual void Update() = 0;
    // When a quit is no longer cancelled.
    virtual void OnQuit() = 0;
    // Before the frame renders, while the device is usable.
    virtual void PreRender() = 0;

protected:
    ~IAudio() = default;
};

// Decides whether audio stays paused when the player runs again.
class IAudioPauseOverride
{
public:
    virtual bool KeepsAudioPaused() = 0;

protected:
    ~IAudioPauseOverride() = default;
};

// An object that paces frames itself; the loop applies the target frame rate when it asks for it.
class IFramePacing
{
public:
    virtual bool IsFrameDue() = 0;
    virtual bool IsCatchUpDue() = 0;

protected:
    ~IFramePacing() = default;
};

// The VR device as the player layer sees it: pause handling, the first-scene splash and the
// hooks of the frame. The VR module owns the device and adds the rendering operations.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    virtual void AfterFixedUpdate() = 0;
    virtual void PostLateUpdate() = 0;
    virtual void PostLateUpdateEnd() = 0;
    virtual void EndOfFrame() = 0;
    // True when the player becomes paused, false when it runs again.
    virtual void SetPaused(bool paused) = 0;
    // Loads the first scene behind the device's splash screen.
    virtual void ShowVRSplashScreen() = 0;
    virtual bool IsDevicePresent() = 0;
    virtual bool WantsSplashScreen() = 0;
    // Waits a tenth of a second while the device keeps the player paused.
    virtual void IdleSleep() = 0;
    virtual bool IsPausedByDevice() = 0;
    virtual bool HasFocus() = 0;
};

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);
// No module of this build installs an override: always null.
IAudioPauseOverride* GetAudioPauseOverride();
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* enlighten);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* imgui);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics2D);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* textRendering);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* raycast);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);
ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics);
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* umbra);
// No module of this build paces frames: always null.
IFramePacing* GetFramePacing();
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* particleSystem);
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* device);

// The pause state the VR device allows for a requested one (0 running, 1 paused by the device,
// 2 paused by the application). Without a present device that pauses the player the state is
// returned unchanged; with focus back the player runs (0); otherwise the device idles and the
// last non-zero state asked for is kept.
int32_t AdjustPauseForVRDevice(int32_t state);

// The colour space in force (0 gamma, 1 linear), -1 before the player settings exist. Each
// answer from the settings is also kept as the cached value.
int32_t GetActiveColorSpace();
// The value kept by the last GetActiveColorSpace that found the player settings (0 before).
int32_t GetCachedActiveColorSpace();

// True when the player settings exist and ask the player to run in the background.
bool GetRunInBackground();
