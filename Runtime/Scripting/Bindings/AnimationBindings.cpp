// The engine side of KolviEngine.Animation, KolviEngine.AnimationState and KolviEngine.Animator.
// Legacy animation: play, stop, sample and the states, each state handed to scripts as one script
// object made on first use and kept by the state (its pointer cleared when the state goes, so a
// later call raises "GetRef"). The animator: state jumps and parameter writes by the names' hashes
// (failures stay silent, as the animator answers them with result codes), the name hash itself,
// the controller the animator plays and the state a layer plays now.
#include <cstdint>
#include <string>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/Animator.h"

namespace animationbindings
{
::Animation& RequireAnimation(KolviEngine::Animation* self)
{
    return RequireEngineObject<::Animation>(self);
}

::AnimationState& RequireState(KolviEngine::AnimationState* self)
{
    // Two different failures raise the same exception type. A null script object stops here, while
    // a script object whose state has gone gets past this check and raises "GetRef" below.
    if (!self)
        RaiseNullReferenceException("%s", "");
    // m_Ptr holds the state's address as an integer. ToScriptState writes it and
    // ReleaseStateScriptObject sets it back to zero, so zero here means the state went while a
    // script still held the object.
    auto* state = reinterpret_cast<::AnimationState*>(intptr_t(self->m_Ptr));
    if (!state)
        RaiseNullReferenceException("%s", "GetRef");
    return *state;
}

// The state goes: its script object no longer reaches it.
void ReleaseStateScriptObject(::AnimationState& state)
{
    // The order matters: the script object is reached through the handle, so its pointer is
    // cleared before the handle is freed. If the handle has no target, only the handle itself is
    // left to release.
    const ScriptingGCHandle handle = state.GetScriptHandle();
    if (ScriptingObjectPtr object = GetGCHandleTarget(handle))
        reinterpret_cast<KolviEngine::AnimationState*>(object)->m_Ptr = sr::IntPtr{};
    FreeGCHandle(handle);
    // Without this the state would keep the number of a freed handle, and ToScriptState could look
    // up a target through it.
    state.SetScriptHandle(0);
}

// The state's own handle serves as the cache. The first call makes the script object and later
// calls return that same one, so scripts can compare states by reference. A null state gives null,
// which is how a failed lookup by name reaches the script.
KolviEngine::AnimationState* ToScriptState(::AnimationState* state)
{
    if (!state)
        return nullptr;
    // A state not yet handed to a script has no target here and falls through to the creation
    // below.
    if (ScriptingObjectPtr object = GetGCHandleTarget(state->GetScriptHandle()))
        return reinterpret_cast<KolviEngine::AnimationState*>(object);
    ::AnimationState::SetScriptReleaseHook(&ReleaseStateScriptObject);
    // The release hook is set before the first handle is stored, so no state holds a script object
    // without the means to clear its pointer later. Setting it again for the next state changes
    // nothing, as it is the same function.
    sr::Ref<KolviEngine::AnimationState> twin = sr::New<KolviEngine::AnimationState>();
    twin->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(state));
    // The handle is made while twin still holds the object. The last line then moves twin's
    // reference into the pool, so the raw pointer returned stays valid for the caller until that
    // pool closes.
    state->SetScriptHandle(NewGCHandle(reinterpret_cast<ScriptingObjectPtr>(twin.Get())));
    return sr::Autorelease(std::move(twin));
}

::Animator& RequireAnimator(KolviEngine::Animator* self)
{
    return RequireEngineObject<::Animator>(self);
}

// Shared by the four parameter writes below. Unlike ICALL_Animator_StringToHash it has no null
// check of its own and leaves a null name to ToEngineString.
uint32_t HashOf(sr::String* name)
{
    const std::string text = ToEngineString(name);
    return uint32_t(::Animator::StringToHash(text.data(), text.size()));
}
} // namespace animationbindings

// Scripts carry hashes as signed integers. The cast keeps the bits, so a hash of 0x80000000 that a
// script sees as -2147483648 reaches the animator as 0x80000000 again.
void ICALL_Animator_Play(KolviEngine::Animator* self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    animationbindings::RequireAnimator(self).Play(uint32_t(stateNameHash), layer, normalizedTime);
}

KolviEngine::RuntimeAnimatorController* ICALL_Animator_get_runtimeAnimatorController(KolviEngine::Animator* self)
{
    // The downcast is not checked at run time, so it relies on the controller's script object
    // being of this class or one derived from it. Without a controller the script gets null.
    return static_cast<KolviEngine::RuntimeAnimatorController*>(
        ToScriptObject(animationbindings::RequireAnimator(self).GetRuntimeController()));
}

KolviEngine::AnimatorStateInfo ICALL_Animator_GetCurrentAnimatorStateInfo(KolviEngine::Animator* self, int32_t layer)
{
    ::AnimatorStateInfo engine;
    // The copy below runs whatever the animator answered. Without a controller, or for a layer the
    // controller lacks, scripts receive zeros instead of an exception.
    animationbindings::RequireAnimator(self).GetCurrentAnimatorStateInfo(layer, engine);
    // Both records have the same nine 32-bit fields in the same order.
    KolviEngine::AnimatorStateInfo info;
    // Fields are copied one by one, so a field added to both records has to be added here as well
    // or scripts will not receive its value.
    info.m_Name = engine.m_Name;
    info.m_Path = engine.m_Path;
    info.m_FullPath = engine.m_FullPath;
    info.m_NormalizedTime = engine.m_NormalizedTime;
    info.m_Length = engine.m_Length;
    info.m_Speed = engine.m_Speed;
    info.m_SpeedMultiplier = engine.m_SpeedMultiplier;
    info.m_Tag = engine.m_Tag;
    info.m_Loop = engine.m_Loop;
    return info;
}

int32_t ICALL_Animator_StringToHash(sr::String* name)
{
    // Needs no animator, and answers a null name with 0 where the calls with a target raise.
    if (!name)
        return 0;
    const std::string text = name->ToUtf8();
    return ::Animator::StringToHash(text.data(), text.size());
}

// The animator is resolved before the name is converted, so a null animator raises whatever the
// name is. The other three writes by name keep the same order.
void ICALL_Animator_SetFloatString(KolviEngine::Animator* self, sr::String* name, float value)
{
    ::Animator& animator = animationbindings::RequireAnimator(self);
    animator.SetFloat(animationbindings::HashOf(name), value);
}

void ICALL_Animator_SetIntegerString(KolviEngine::Animator* self, sr::String* name, int32_t value)
{
    ::Animator& animator = animationbindings::RequireAnimator(self);
    animator.SetInteger(animationbindings::HashOf(name), value);
}

void ICALL_Animator_SetTriggerString(KolviEngine::Animator* self, sr::String* name)
{
    ::Animator& animator = animationbindings::RequireAnimator(self);
    animator.SetTrigger(animationbindings::HashOf(name));
}

// Puts a trigger that was set but not yet used back to 0.
void ICALL_Animator_ResetTriggerString(KolviEngine::Animator* self, sr::String* name)
{
    ::Animator& animator = animationbindings::RequireAnimator(self);
    animator.ResetTrigger(animationbindings::HashOf(name));
}

void ICALL_Animation_INTERNAL_CALL_Stop(KolviEngine::Animation* self)
{
    animationbindings::RequireAnimation(self).Stop();
}

void ICALL_Animation_INTERNAL_CALL_Sample(KolviEngine::Animation* self)
{
    animationbindings::RequireAnimation(self).Sample();
}

bool ICALL_Animation_get_isPlaying(KolviEngine::Animation* self)
{
    return animationbindings::RequireAnimation(self).IsPlaying();
}

// An unknown name is no error here: the component finds no state and the script gets null.
KolviEngine::AnimationState* ICALL_Animation_GetState(KolviEngine::Animation* self, sr::String* name)
{
    ::Animation& animation = animationbindings::RequireAnimation(self);
    return animationbindings::ToScriptState(animation.GetState(ToEngineString(name)));
}

// Passes on the component's own answer, which is false when there is no default clip.
bool ICALL_Animation_PlayDefaultAnimation(KolviEngine::Animation* self, KolviEngine::PlayMode mode)
{
    return animationbindings::RequireAnimation(self).PlayDefaultAnimation(int32_t(mode));
}

bool ICALL_Animation_Play(KolviEngine::Animation* self, sr::String* name, KolviEngine::PlayMode mode)
{
    // The component logs an unknown name itself; the call answers true whatever happened.
    return animationbindings::RequireAnimation(self).Play(ToEngineString(name), int32_t(mode));
}

KolviEngine::AnimationState* ICALL_Animation_GetStateAtIndex(KolviEngine::Animation* self, int32_t index)
{
    ::Animation& animation = animationbindings::RequireAnimation(self);
    // GetStateAtIndex returns a reference and so has no way to answer "none", which is why the
    // range is checked first. With two states, 0 and 1 pass while -1 and 2 raise.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseEngineException("%s", "Animation State out of bounds!");
    return animationbindings::ToScriptState(&animation.GetStateAtIndex(index));
}

int32_t ICALL_Animation_GetStateCount(KolviEngine::Animation* self)
{
    return animationbindings::RequireAnimation(self).GetStateCount();
}

float ICALL_AnimationState_get_time(KolviEngine::AnimationState* self)
{
    return float(animationbindings::RequireState(self).GetTime());
}

void ICALL_AnimationState_set_time(KolviEngine::AnimationState* self, float time)
{
    animationbindings::RequireState(self).SetTime(time);
}

void ICALL_AnimationState_set_normalizedTime(KolviEngine::AnimationState* self, float value)
{
    ::AnimationState& state = animationbindings::RequireState(self);
    // Normalized time is a fraction of the clip's length: 0.75 on a 2 s clip sets 1.5 s. Nothing
    // is clamped here, so 1.25 would set 2.5 s.
    state.SetTime(value * state.GetLength());
}

// The sign is kept, so a negative speed reaches the state as given.
void ICALL_AnimationState_set_speed(KolviEngine::AnimationState* self, float speed)
{
    animationbindings::RequireState(self).SetSpeed(speed);
}

float ICALL_AnimationState_get_length(KolviEngine::AnimationState* self)
{
    return animationbindings::RequireState(self).GetLength();
}
