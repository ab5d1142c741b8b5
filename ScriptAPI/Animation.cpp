// The script side of the legacy animation component and its states: every operation asks the
// engine; play calls without a mode pass the default, stopping the other animations of the layer.
#include "ScriptAPI/Animation.h"

#include <bit>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

// The body is empty because the component registers no script field here; what its members answer
// comes from internal calls made with this object.
KV_REFLECT(Animation, "KolviEngine", "Animation", kEngineAssembly) {}

KV_REFLECT(Animation::Enumerator, "KolviEngine", "Enumerator", kEngineAssembly)
{
    KV_F(m_Outer).Private();
    KV_F(m_CurrentIndex).Private();
}

// The pointer is a public member in C++ but registered as private. The recording engine side in
// AnimationTests.cpp relies on the C++ access to fill it directly.
KV_REFLECT(AnimationState, "KolviEngine", "AnimationState", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

KV_REFLECT(AnimationEvent, "KolviEngine", "AnimationEvent", kEngineAssembly)
{
    KV_F(m_Time).Private();
    KV_F(m_FunctionName).Private();
    KV_F(m_StringParameter).Private();
    KV_F(m_ObjectReferenceParameter).Private();
    KV_F(m_FloatParameter).Private();
    KV_F(m_IntParameter).Private();
    KV_F(m_MessageOptions).Private();
    KV_F(m_Source).Private();
    KV_F(m_StateSender).Private();
    KV_F(m_AnimatorStateInfo).Private();
    KV_F(m_AnimatorClipInfo).Private();
}

void Animation::Stop()
{
    Calls::Animation_INTERNAL_CALL_Stop(this);
}

void Animation::Sample()
{
    Calls::Animation_INTERNAL_CALL_Sample(this);
}

bool Animation::get_isPlaying()
{
    return Calls::Animation_get_isPlaying(this);
}

sr::Ref<AnimationState> Animation::get_Item(sr::String* name)
{
    return Calls::Animation_GetState(this, name);
}

bool Animation::Play(PlayMode mode)
{
    return Calls::Animation_PlayDefaultAnimation(this, mode);
}

bool Animation::Play(sr::String* animation, PlayMode mode)
{
    return Calls::Animation_Play(this, animation, mode);
}

sr::Ref<Animation::Enumerator> Animation::GetEnumerator()
{
    // Each call makes a new enumerator with its own index at -1, so two loops over one animation
    // don't disturb each other. The enumerator holds a reference to this animation for as long as
    // it lives.
    return sr::New<Enumerator>(this);
}

sr::Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
{
    return Calls::Animation_GetStateAtIndex(this, index);
}

int32_t Animation::GetStateCount()
{
    return Calls::Animation_GetStateCount(this);
}

bool Animation::Enumerator::MoveNext()
{
    if (!m_Outer.Get()) // a handle without its engine object is the engine side's to refuse
        sr::ThrowNullReference();
    // The count is asked before the index moves and is not kept, so a state added or removed
    // during a loop shifts the end of that loop.
    const int32_t count = m_Outer->GetStateCount();
    // The index starts at -1, so the first call moves to state 0. With three states the calls give
    // 0, 1 and 2 with true, then 3 with false; a further call gives 4, still false.
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

sr::Ref<AnimationState> Animation::Enumerator::get_Current()
{
    if (!m_Outer.Get()) // a handle without its engine object is the engine side's to refuse
        sr::ThrowNullReference();
    // The index goes to the engine unchecked. It names a state only after MoveNext has returned
    // true: before the first step it is -1, and past the end it is the count or more.
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

float AnimationState::get_time()
{
    return Calls::AnimationState_get_time(this);
}

void AnimationState::set_time(float value)
{
    Calls::AnimationState_set_time(this, value);
}

void AnimationState::set_normalizedTime(float value)
{
    Calls::AnimationState_set_normalizedTime(this, value);
}

void AnimationState::set_speed(float value)
{
    Calls::AnimationState_set_speed(this, value);
}

float AnimationState::get_length()
{
    return Calls::AnimationState_get_length(this);
}

namespace {
void LogWrongSource(const char* text)
{
    Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text)));
}
} // namespace

// Both strings start as objects rather than null. GetHashCode raises on a null function name, so a
// new event can be hashed before anything is set.
AnimationEvent::AnimationEvent() : m_FunctionName(sr::String::FromUtf8("")), m_StringParameter(sr::String::FromUtf8(""))
{
}

sr::Ref<AnimationState> AnimationEvent::get_animationState()
{
    // The log does not end the call. A new event has source 0, so it logs here and then returns
    // its null sender.
    if (!get_isFiredByLegacy())
        LogWrongSource("AnimationEvent.animationState is only set when the legacy animation component fired the event.");
    return m_StateSender;
}

AnimatorStateInfo AnimationEvent::get_animatorStateInfo()
{
    if (!get_isFiredByAnimator())
        LogWrongSource("AnimationEvent.animatorStateInfo is only set when an animator fired the event.");
    return m_AnimatorStateInfo;
}

AnimatorClipInfo AnimationEvent::get_animatorClipInfo()
{
    if (!get_isFiredByAnimator())
        LogWrongSource("AnimationEvent.animatorClipInfo is only set when an animator fired the event.");
    return m_AnimatorClipInfo;
}

int32_t AnimationEvent::GetHashCode()
{
    if (!m_FunctionName)
        sr::ThrowNullReference();
    // The sum is done unsigned so that an overflow wraps, where signed overflow would be
    // undefined. With a name hash of 2 and a time of 1.5 (bits 0x3FC00000) the result is 66 +
    // 0x3FC00000 = 0x3FC00042. Changing the name or the time can change the hash, so an event used
    // as a key must keep both.
    return int32_t(uint32_t(m_FunctionName->GetHashCode()) * 33u + std::bit_cast<uint32_t>(m_Time));
}

} // namespace KolviEngine
