#pragma once
// The table of optional module hooks that the player loop calls at fixed points of the frame.
// A module stores its functions into its slots when it initialises; the loop reads a slot right
// before its call site and skips it while it is null. Every hook takes no argument except the
// two per-display hooks, which take the display index.
#include <cstdint>

using PlayerLoopHook = void (*)();
using PlayerLoopDisplayHook = void (*)(int32_t displayIndex);

// The slots in slot order: X(name, hook type). The one list from which the table, its slot
// numbers and its slot descriptions are made.
#define KOLVI_PLAYER_LOOP_HOOK_SLOTS(X)                                                                      \
    X(NavigationPreUpdate, PlayerLoopHook)                                                                   \
    X(NavigationPostUpdate, PlayerLoopHook)                                                                  \
    X(PhysicsFixedUpdate, PlayerLoopHook)                                                                    \
    X(PhysicsInterpolation, PlayerLoopHook)                                                                  \
    X(PhysicsZeroTimeScale, PlayerLoopHook)                                                                  \
    X(PhysicsPreRender, PlayerLoopHook)                                                                      \
    X(PhysicsRestoreTransforms, PlayerLoopHook)                                                              \
    X(Physics2DInterpolation, PlayerLoopHook)                                                                \
    X(Physics2DFixedUpdate, PlayerLoopHook)                                                                  \
    X(LegacyAnimationUpdateUnused, PlayerLoopHook)                                                           \
    X(LegacyAnimationUpdate, PlayerLoopHook)                                                                 \
    X(CanvasPrepareForCameras, PlayerLoopHook)                                                               \
    X(CanvasPrepareOverlay, PlayerLoopHook)                                                                  \
    X(CanvasRenderOverlays, PlayerLoopDisplayHook)                                                           \
    X(CanvasUpdateRects, PlayerLoopHook)                                                                     \
    X(CanvasUpdateTransforms, PlayerLoopHook)                                                                \
    X(CanvasWillRender, PlayerLoopHook)                                                                      \
    X(FrameBeginHookA, PlayerLoopHook)                                                                       \
    X(FrameBeginHookB, PlayerLoopHook)                                                                       \
    X(TextRenderingFrameStart, PlayerLoopHook)                                                               \
    X(ParticlesUpdate, PlayerLoopHook)                                                                       \
    X(ParticlesPrepareRender, PlayerLoopHook)                                                                \
    X(LegacyParticlesUpdate, PlayerLoopHook)                                                                 \
    X(AnimatorPhaseUpdate, PlayerLoopHook)                                                                   \
    X(AnimatorPhaseLateUpdate, PlayerLoopHook)                                                               \
    X(AnimatorPhaseFixedUpdate, PlayerLoopHook)                                                              \
    X(AnimatorPhasePreLegacyAnimation, PlayerLoopHook)                                                       \
    X(AnimatorPhasePostLegacyAnimation, PlayerLoopHook)                                                      \
    X(AnimatorPhaseAfterFixedPhysics, PlayerLoopHook)                                                        \
    X(AnimatorPhasePreRender, PlayerLoopHook)                                                                \
    X(AnimatorBeginFixedSteps, PlayerLoopHook)                                                               \
    X(AnimatorFixedStepBegin, PlayerLoopHook)                                                                \
    X(TreeWindUpdate, PlayerLoopHook)                                                                   \
    X(GIUpdate, PlayerLoopHook)                                                                              \
    X(CloudWebServicesUpdate, PlayerLoopHook)                                                                \
    X(WebRequestUpdate, PlayerLoopHook)                                                                      \
    X(PostUpdateHook, PlayerLoopHook)                                                                        \
    X(VRFixedUpdate, PlayerLoopHook)                                                                         \
    X(VRLateUpdate, PlayerLoopHook)                                                                          \
    X(VRFrameStart, PlayerLoopHook)                                                                          \
    X(VRPostLateUpdate, PlayerLoopHook)                                                                      \
    X(VREndOfFrame, PlayerLoopHook)                                                                          \
    X(IMGUIRenderDisplay, PlayerLoopDisplayHook)                                                             \
    X(IMGUIProcessEvents, PlayerLoopHook)

// Slot numbers: kPlayerLoopHookNavigationPreUpdate is 0, ... kPlayerLoopHookIMGUIProcessEvents 43.
enum PlayerLoopHookSlot : int32_t
{
#define KOLVI_PLAYER_LOOP_HOOK_ENUM(name, type) kPlayerLoopHook##name,
    KOLVI_PLAYER_LOOP_HOOK_SLOTS(KOLVI_PLAYER_LOOP_HOOK_ENUM)
#undef KOLVI_PLAYER_LOOP_HOOK_ENUM
        kPlayerLoopHookCount
};
static_assert(kPlayerLoopHookCount == 44);

// All slots null when value-initialised; reset in tests by assigning PlayerLoopHooks{}.
struct PlayerLoopHooks
{
#define KOLVI_PLAYER_LOOP_HOOK_MEMBER(name, type) type name = nullptr;
    KOLVI_PLAYER_LOOP_HOOK_SLOTS(KOLVI_PLAYER_LOOP_HOOK_MEMBER)
#undef KOLVI_PLAYER_LOOP_HOOK_MEMBER
};

// The process-wide table, constant-initialised with every slot null.
PlayerLoopHooks& GetPlayerLoopHooks();

// One slot reached by its number: its name and the member that holds it (exactly one of the two
// member pointers is set, by the slot's hook type).
struct PlayerLoopHookSlotInfo
{
    const char* name;
    PlayerLoopHook PlayerLoopHooks::*hook;
    PlayerLoopDisplayHook PlayerLoopHooks::*displayHook;
};

// Null for a slot outside 0..43.
const PlayerLoopHookSlotInfo* GetPlayerLoopHookSlotInfo(int32_t slot);
