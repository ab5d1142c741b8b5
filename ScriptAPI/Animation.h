#pragma once
// The legacy animation component's script side beyond its handle (in ScriptTypes.h): the
// enumerator over its states, and the record an animation event hands to the script function it
// calls.
//
// Animation (declared in ScriptTypes.h: play calls pass mode 0 unless given one, states by name and
// index) with its state Enumerator (asks the count at each step; a null animation raises),
// AnimationState (the engine's state behind its pointer) and AnimationEvent (function name and
// string parameter start empty; the three getters of the firing source's data log an error when
// another source fired it and answer all the same; the hash is the function name's times 33 plus
// the time's bits). The legacy animation component has no engine class, so their rows stay open;
// AnimationTests.cpp checks the script side against recording engine sides.
#include <cstdint>

#include "ScriptAPI/Animator.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// The states of an animation, asked of the engine at every step.
class Animation::Enumerator final : public sr::Object
{
    KV_CLASS(Enumerator, sr::Object)
public:
    Enumerator() = default;
    explicit Enumerator(Animation* outer) : m_Outer(outer) {}

    // A null animation raises NullReferenceException in both.
    bool MoveNext();
    sr::Ref<AnimationState> get_Current();
    void Reset() { m_CurrentIndex = -1; }

private:
    sr::Ref<Animation> m_Outer;
    int32_t m_CurrentIndex = -1;
};

// What fired an animation event.
enum class AnimationEventSource : int32_t
{
    None = 0,
    Legacy = 1,
    Animator = 2,
};

// The record of one animation event. It holds script references, so it never crosses to native
// code by value.
class AnimationEvent final : public sr::Object
{
    KV_CLASS(AnimationEvent, sr::Object)
public:
    AnimationEvent();

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    sr::Ref<sr::String> get_functionName() const { return m_FunctionName; }
    void set_functionName(sr::String* value) { m_FunctionName = value; }
    sr::Ref<sr::String> get_stringParameter() const { return m_StringParameter; }
    void set_stringParameter(sr::String* value) { m_StringParameter = value; }
    [[deprecated("Use stringParameter instead")]] sr::Ref<sr::String> get_data() const { return m_StringParameter; }
    [[deprecated("Use stringParameter instead")]] void set_data(sr::String* value) { m_StringParameter = value; }
    sr::Ref<Object> get_objectReferenceParameter() const { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }
    float get_floatParameter() const { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() const { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    int32_t get_messageOptions() const { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }

    bool get_isFiredByLegacy() const { return m_Source == int32_t(AnimationEventSource::Legacy); }
    bool get_isFiredByAnimator() const { return m_Source == int32_t(AnimationEventSource::Animator); }
    // Each logs an error when the event came from the other source (or none), and answers the
    // stored value all the same.
    sr::Ref<AnimationState> get_animationState();
    AnimatorStateInfo get_animatorStateInfo();
    AnimatorClipInfo get_animatorClipInfo();

    // The function name's hash times 33 plus the time's bit pattern; a null function name raises
    // NullReferenceException.
    int32_t GetHashCode() override;

    float m_Time = 0;
    sr::Ref<sr::String> m_FunctionName;
    sr::Ref<sr::String> m_StringParameter;
    sr::Ref<Object> m_ObjectReferenceParameter;
    float m_FloatParameter = 0;
    int32_t m_IntParameter = 0;
    int32_t m_MessageOptions = 0;
    int32_t m_Source = 0;
    sr::Ref<AnimationState> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};

} // namespace KolviEngine
