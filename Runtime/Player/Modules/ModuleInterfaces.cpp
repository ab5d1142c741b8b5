#include "Runtime/Player/Modules/ModuleInterfaces.h"

#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
IAnimationStateNetworkProvider* g_AnimationStateNetworkProvider = nullptr;
IAnimation* g_Animation = nullptr;
IEnlighten* g_Enlighten = nullptr;
IIMGUI* g_IMGUI = nullptr;
IPhysics2D* g_Physics2D = nullptr;
IPhysics* g_Physics = nullptr;
TextRendering::ITextRendering* g_TextRendering = nullptr;
IRaycast* g_Raycast = nullptr;
ITerrainManager* g_TerrainManager = nullptr;
ITerrainPhysics* g_TerrainPhysics = nullptr;
IAudio* g_Audio = nullptr;
IUmbra* g_Umbra = nullptr;
IParticleSystem* g_ParticleSystem = nullptr;
IVRDevice* g_VRDevice = nullptr;

int32_t g_CachedActiveColorSpace = 0;
// The last non-zero pause state asked for while the VR device kept the player paused.
int32_t g_VRPauseState = 0;
} // namespace

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return g_AnimationStateNetworkProvider;
}
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    g_AnimationStateNetworkProvider = provider;
}
IAnimation* GetIAnimation()
{
    return g_Animation;
}
void SetIAnimation(IAnimation* animation)
{
    g_Animation = animation;
}
IAudioPauseOverride* GetAudioPauseOverride()
{
    return nullptr;
}
IEnlighten* GetIEnlighten()
{
    return g_Enlighten;
}
void SetIEnlighten(IEnlighten* enlighten)
{
    g_Enlighten = enlighten;
}
IIMGUI* GetIIMGUI()
{
    return g_IMGUI;
}
void SetIIMGUI(IIMGUI* imgui)
{
    g_IMGUI = imgui;
}
IPhysics2D* GetIPhysics2D()
{
    return g_Physics2D;
}
void SetIPhysics2D(IPhysics2D* physics2D)
{
    g_Physics2D = physics2D;
}
IPhysics* GetIPhysics()
{
    return g_Physics;
}
void SetIPhysics(IPhysics* physics)
{
    g_Physics = physics;
}
TextRendering::ITextRendering* GetITextRendering()
{
    return g_TextRendering;
}
void SetITextRendering(TextRendering::ITextRendering* textRendering)
{
    g_TextRendering = textRendering;
}
IRaycast* GetIRaycast()
{
    return g_Raycast;
}
void SetIRaycast(IRaycast* raycast)
{
    g_Raycast = raycast;
}
ITerrainManager* GetITerrainManager()
{
    return g_TerrainManager;
}
void SetITerrainManager(ITerrainManager* terrainManager)
{
    g_TerrainManager = terrainManager;
}
ITerrainPhysics* GetITerrainPhysics()
{
    return g_TerrainPhysics;
}
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics)
{
    g_TerrainPhysics = terrainPhysics;
}
IAudio* GetIAudio()
{
    return g_Audio;
}
void SetIAudio(IAudio* audio)
{
    g_Audio = audio;
}
IUmbra* GetIUmbra()
{
    return g_Umbra;
}
void SetIUmbra(IUmbra* umbra)
{
    g_Umbra = umbra;
}
IFramePacing* GetFramePacing()
{
    return nullptr;
}
IParticleSystem* GetIParticleSystem()
{
    return g_ParticleSystem;
}
void SetIParticleSystem(IParticleSystem* particleSystem)
{
    g_ParticleSystem = particleSystem;
}
IVRDevice* GetIVRDevice()
{
    return g_VRDevice;
}
void SetIVRDevice(IVRDevice* device)
{
    g_VRDevice = device;
}

int32_t AdjustPauseForVRDevice(int32_t state)
{
    IVRDevice* device = GetIVRDevice();
    if (!device || !device->IsDevicePresent() || !device->IsPausedByDevice())
        return state;
    if (device->HasFocus())
    {
        g_VRPauseState = 0;
        return 0;
    }
    if (state != 0)
        g_VRPauseState = state;
    device->IdleSleep();
    return g_VRPauseState;
}

int32_t GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings)
        return -1;
    g_CachedActiveColorSpace = settings->GetEffectiveColorSpace();
    return g_CachedActiveColorSpace;
}

int32_t GetCachedActiveColorSpace()
{
    return g_CachedActiveColorSpace;
}

bool GetRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->runInBackground;
}
