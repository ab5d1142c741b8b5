/*
 * Stores the process-wide module pointers and answers a few player-wide questions from them and
 * from the player settings. A module that is absent is a null pointer, and the functions here that
 * need one test for it before use. The VR pause and colour space answers also keep state between
 * calls, so their results can depend on earlier ones.
 */
#include "Runtime/Player/Modules/ModuleInterfaces.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

void IRaycast::RaycastAll(const Ray&, uint32_t, int32_t, std::vector<RaycastHit>&, float)
{
    LogMessageOnce("Every-hit ray casts against the 3D physics world unsupported", kLogModeWarning, 0);
}

size_t IRaycast::CastParticleRays(const ParticleRay*, size_t, ParticleRayHit*, uint32_t, bool, int32_t, bool)
{
    LogMessageOnce("Particle segment casts against the 3D physics world unsupported", kLogModeWarning, 0);
    // No entry of the hit array has been written, so a caller must read no further than the
    // returned count.
    return 0;
}

size_t IPhysics2D::CastParticleRays(const ParticleRay*, size_t, ParticleRayHit*, uint32_t, size_t)
{
    LogMessageOnce("Particle segment casts against the 2D physics world unsupported", kLogModeWarning, 0);
    return 0;
}

// One process-wide pointer with its plain getter and setter.
#define KOLVI_DEFINE_MODULE_INTERFACE(Interface, Name)                                                       \
    namespace                                                                                                \
    {                                                                                                        \
    Interface* g_##Name = nullptr;                                                                           \
    }                                                                                                        \
    Interface* Get##Name()                                                                                   \
    {                                                                                                        \
        return g_##Name;                                                                                     \
    }                                                                                                        \
    void Set##Name(Interface* value)                                                                         \
    {                                                                                                        \
        g_##Name = value;                                                                                    \
    }

// The interface type and the name are separate arguments because the name is pasted into
// identifiers, which a qualified type such as TextRendering::ITextRendering does not allow. The
// setters take no ownership: replacing or clearing a pointer destroys nothing.
KOLVI_DEFINE_MODULE_INTERFACE(IAnimationStateNetworkProvider, IAnimationStateNetworkProvider)
KOLVI_DEFINE_MODULE_INTERFACE(IAnimation, IAnimation)
KOLVI_DEFINE_MODULE_INTERFACE(IGIKit, IGIKit)
KOLVI_DEFINE_MODULE_INTERFACE(IIMGUI, IIMGUI)
KOLVI_DEFINE_MODULE_INTERFACE(IPhysics2D, IPhysics2D)
KOLVI_DEFINE_MODULE_INTERFACE(IPhysics, IPhysics)
KOLVI_DEFINE_MODULE_INTERFACE(TextRendering::ITextRendering, ITextRendering)
KOLVI_DEFINE_MODULE_INTERFACE(IRaycast, IRaycast)
KOLVI_DEFINE_MODULE_INTERFACE(ITerrainManager, ITerrainManager)
KOLVI_DEFINE_MODULE_INTERFACE(ITerrainPhysics, ITerrainPhysics)
KOLVI_DEFINE_MODULE_INTERFACE(IAudio, IAudio)
KOLVI_DEFINE_MODULE_INTERFACE(IOcclusionCulling, IOcclusionCulling)
KOLVI_DEFINE_MODULE_INTERFACE(IParticleSystem, IParticleSystem)
KOLVI_DEFINE_MODULE_INTERFACE(IVRDevice, IVRDevice)
#undef KOLVI_DEFINE_MODULE_INTERFACE

namespace
{
int32_t g_CachedActiveColorSpace = 0;
// The last non-zero pause state asked for while the VR device kept the player paused.
int32_t g_VRPauseState = 0;
} // namespace

IAudioPauseOverride* GetAudioPauseOverride()
{
    return nullptr;
}

IFramePacing* GetFramePacing()
{
    return nullptr;
}

int32_t AdjustPauseForVRDevice(int32_t state)
{
    IVRDevice* device = GetIVRDevice();
    // The order matters: the null test guards the two calls after it, and a device that is not
    // present is not asked whether it pauses.
    if (!device || !device->IsDevicePresent() || !device->IsPausedByDevice())
        return state;
    // Focus wins over the requested state and also forgets the kept one, so an old pause does not
    // return when focus is lost again.
    if (device->HasFocus())
    {
        g_VRPauseState = 0;
        return 0;
    }
    // A request to run (0) does not overwrite the kept state. Without focus, a call with 2 returns
    // 2 and a following call with 0 still returns 2; if no pause was ever asked for, the result is
    // 0.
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
    // Reached only with settings present, so the -1 above is never cached: after an answer of 1, a
    // call without settings returns -1 while the cached getter still gives 1.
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
    // The null test comes first, so missing settings read as false.
    return settings && settings->runInBackground;
}
