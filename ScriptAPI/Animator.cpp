// The script side of the animator: names become the engine's hashes, and the state jumps pass
// the layer and time the caller left out as -1 and negative infinity.
#include "ScriptAPI/Animator.h"

#include <cstddef>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

// Nine fields of 4 bytes. The engine fills these structs by layout, so adding, removing or
// resizing a field must stop the build here.
static_assert(sizeof(AnimatorStateInfo) == 36);
static_assert(sizeof(AnimatorClipInfo) == 8);
// The flag takes byte 16 and three bytes of padding follow, so the type sits at 20 and the struct
// ends at 24. The offset is checked too, since the size alone would not show two fields changing
// places.
static_assert(sizeof(AnimatorTransitionInfo) == 24 && offsetof(AnimatorTransitionInfo, m_TransitionType) == 20);

KV_REFLECT(Animator, "KolviEngine", "Animator", kEngineAssembly) {}
KV_REFLECT(RuntimeAnimatorController, "KolviEngine", "RuntimeAnimatorController", kEngineAssembly) {}

KV_STRUCT(AnimatorStateInfo, "KolviEngine", "AnimatorStateInfo", kEngineAssembly)
{
    KV_F(m_Name).Private();
    KV_F(m_Path).Private();
    KV_F(m_FullPath).Private();
    KV_F(m_NormalizedTime).Private();
    KV_F(m_Length).Private();
    KV_F(m_Speed).Private();
    KV_F(m_SpeedMultiplier).Private();
    KV_F(m_Tag).Private();
    KV_F(m_Loop).Private();
}

KV_STRUCT(AnimatorClipInfo, "KolviEngine", "AnimatorClipInfo", kEngineAssembly)
{
    KV_F(m_ClipInstanceID).Private();
    KV_F(m_Weight).Private();
}

KV_STRUCT(AnimatorTransitionInfo, "KolviEngine", "AnimatorTransitionInfo", kEngineAssembly)
{
    KV_F(m_FullPath).Private();
    KV_F(m_UserName).Private();
    KV_F(m_Name).Private();
    KV_F(m_NormalizedTime).Private();
    KV_F(m_AnyState).Private();
    KV_F(m_TransitionType).Private();
}

void Animator::SetFloat(sr::String* name, float value)
{
    // The name goes to the engine as a string; unlike Play by name, the parameter setters don't
    // hash it on this side.
    Calls::Animator_SetFloatString(this, name, value);
}

void Animator::SetInteger(sr::String* name, int32_t value)
{
    Calls::Animator_SetIntegerString(this, name, value);
}

void Animator::SetTrigger(sr::String* name)
{
    Calls::Animator_SetTriggerString(this, name);
}

void Animator::ResetTrigger(sr::String* name)
{
    Calls::Animator_ResetTriggerString(this, name);
}

int32_t Animator::StringToHash(sr::String* name)
{
    return Calls::Animator_StringToHash(name);
}

void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    Calls::Animator_Play(this, stateNameHash, layer, normalizedTime);
}

void Animator::Play(sr::String* stateName, int32_t layer, float normalizedTime)
{
    // The hash is an int32_t, which selects the overload above, so both forms end in the same
    // engine call.
    Play(StringToHash(stateName), layer, normalizedTime);
}

sr::Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
{
    return Calls::Animator_get_runtimeAnimatorController(this);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    // The description is returned by value: it is a snapshot, and must be asked for again to see
    // the animator move on.
    return Calls::Animator_GetCurrentAnimatorStateInfo(this, layerIndex);
}

bool AnimatorStateInfo::IsName(sr::String* name) const
{
    // Hashed once and compared three times, so one engine call serves all the fields. For a state
    // "Base Layer.Run", both that text and the short name "Run" match.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(sr::String* tag) const
{
    return Animator::StringToHash(tag) == m_Tag;
}

bool AnimatorTransitionInfo::IsName(sr::String* name) const
{
    const int32_t hash = Animator::StringToHash(name);
    // The user name is left out on purpose of the comparison; IsUserName is the way to test it.
    return hash == m_Name || hash == m_FullPath;
}

bool AnimatorTransitionInfo::IsUserName(sr::String* name) const
{
    return Animator::StringToHash(name) == m_UserName;
}

} // namespace KolviEngine
