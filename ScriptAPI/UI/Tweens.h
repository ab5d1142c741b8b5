#pragma once
// The widgets' tweens: the ColorTween and FloatTween records (start, target, duration, time base
// and the event that receives each value), TweenRoutine<T>, the enumerator that steps one record
// frame by frame on its own copy, and TweenRunner<T>, which runs at most one routine at a time
// as a coroutine of a host behaviour. Main thread only.
//
// The ColorTween (56 bytes; the mode keeps the start's alpha or its colour channels) and FloatTween
// (24 bytes) records, each with an EngineEvent of its value made by the first AddOnChangedCallback;
// TweenRoutine<T> (an enumerator class with the stored state 0, 1, -1: each step adds the frame's
// scaled or unscaled time and applies the clamped progress, the step after the duration applies 1
// and ends; it works on its own copy of the record) and TweenRunner<T> (one routine at a time on
// its host behaviour: a new tween stops the running one; no host only warns; an inactive host gets
// progress 1 at once).
#include <cstdint>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Pools.h"

namespace KolviEngine::UI {

constexpr const char* kTweensNamespace = "KolviEngine.UI.Tweens";

// Which channels of a colour tween move.
enum class ColorTweenMode : int32_t
{
    All = 0,
    RGB = 1,
    Alpha = 2,
};
KV_ENUM_DECL(ColorTweenMode);

using ColorTweenCallback = EngineEvent<Color>;
using FloatTweenCallback = EngineEvent<float>;

// What a tween runner needs of a record: ValidTarget, GetDuration, GetIgnoreTimescale and
// TweenValue (a progress in 0..1, which the record turns into its value and hands to its event).
template <class T>
concept TweenRecord = requires(const T& record, float progress) {
    { record.ValidTarget() } -> std::same_as<bool>;
    { record.GetDuration() } -> std::same_as<float>;
    { record.GetIgnoreTimescale() } -> std::same_as<bool>;
    record.TweenValue(progress);
};

// A colour moving from start to target; the mode keeps the start's alpha (RGB) or the start's
// red, green and blue (Alpha). 56 bytes.
struct ColorTween
{
    KV_VALUE_TYPE(ColorTween)

    Color get_startColor() const { return m_StartColor; }
    void set_startColor(const Color& color) { m_StartColor = color; }
    Color get_targetColor() const { return m_TargetColor; }
    void set_targetColor(const Color& color) { m_TargetColor = color; }
    ColorTweenMode get_tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode mode) { m_TweenMode = mode; }
    float get_duration() const { return m_Duration; }
    void set_duration(float seconds) { m_Duration = seconds; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool ignore) { m_IgnoreTimeScale = ignore; }

    // Nothing without a target event.
    void TweenValue(float percentage) const;
    // Makes the target event on first use.
    void AddOnChangedCallback(sr::Ref<EngineAction<Color>> callback);
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    bool ValidTarget() const { return m_Target.Get() != nullptr; }

    sr::Ref<ColorTweenCallback> m_Target;
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    float m_Duration = 0;
    bool m_IgnoreTimeScale = false;
};

// A number moving from start to target. 24 bytes.
struct FloatTween
{
    KV_VALUE_TYPE(FloatTween)

    float get_startValue() const { return m_StartValue; }
    void set_startValue(float value) { m_StartValue = value; }
    float get_targetValue() const { return m_TargetValue; }
    void set_targetValue(float value) { m_TargetValue = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float seconds) { m_Duration = seconds; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool ignore) { m_IgnoreTimeScale = ignore; }

    void TweenValue(float percentage) const;
    void AddOnChangedCallback(sr::Ref<EngineAction<float>> callback);
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    bool ValidTarget() const { return m_Target.Get() != nullptr; }

    sr::Ref<FloatTweenCallback> m_Target;
    float m_StartValue = 0;
    float m_TargetValue = 0;
    float m_Duration = 0;
    bool m_IgnoreTimeScale = false;
};

// One run of a tween: each step adds the frame's time and applies the progress; once the time
// reaches the duration the last step applies 1 and ends. A record without a target ends at once.
template <TweenRecord T>
class TweenRoutine final : public sr::Object, public sr::IEnumerator, public sr::IDisposable
{
public:
    using Self = TweenRoutine;
    using Super = sr::Object;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<TweenRoutine>(kTweensNamespace, "TweenRoutine`1", kPoolsAssembly, &Reflect);
    }

    explicit TweenRoutine(const T& record) : m_TweenInfo(record), m_PassedTweenInfo(record) {}

    bool MoveNext() override
    {
        const int32_t state = m_State;
        m_State = kFinished;
        if (state == kBeforeFirstStep)
        {
            if (!m_TweenInfo.ValidTarget())
                return false;
            m_ElapsedTime = 0;
        }
        else if (state != kSuspended)
            return false;
        // Also ends when either value is not a number.
        if (!(m_ElapsedTime < m_TweenInfo.GetDuration()))
        {
            m_TweenInfo.TweenValue(1.0f);
            return false;
        }
        m_ElapsedTime += m_TweenInfo.GetIgnoreTimescale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
        m_Percentage = Mathf::Clamp01(m_ElapsedTime / m_TweenInfo.GetDuration());
        m_TweenInfo.TweenValue(m_Percentage);
        m_Current = nullptr;
        m_State = kSuspended;
        return true;
    }
    sr::Ref<sr::Object> get_Current() override { return m_Current; }
    [[noreturn]] void Reset() override { sr::Throw<sr::NotSupportedException>(); }
    void Dispose() override { m_State = kFinished; }

    float get_elapsedTime() const { return m_ElapsedTime; }
    int32_t get_state() const { return m_State; }

private:
    friend class sr::ClassBuilder<TweenRoutine>;
    static constexpr int32_t kBeforeFirstStep = 0;
    static constexpr int32_t kSuspended = 1;
    static constexpr int32_t kFinished = -1;

    static void Reflect(sr::ClassBuilder<TweenRoutine>& b)
    {
        b.Info().isInflated = true;
        b.Info().genericArgs.push_back(&T::Class());
        b.Field(&TweenRoutine::m_TweenInfo, "tweenInfo").Private();
        b.Field(&TweenRoutine::m_ElapsedTime, "elapsedTime").Private();
        b.Field(&TweenRoutine::m_Percentage, "percentage").Private();
        b.Field(&TweenRoutine::m_State, "state").Private();
        b.Field(&TweenRoutine::m_Current, "current").Private();
        b.Field(&TweenRoutine::m_PassedTweenInfo, "passedTweenInfo").Private();
        b.template Implements<sr::IEnumerator>();
        b.template Implements<sr::IDisposable>();
    }

    T m_TweenInfo;
    float m_ElapsedTime = 0;
    float m_Percentage = 0;
    int32_t m_State = kBeforeFirstStep;
    sr::Ref<sr::Object> m_Current;
    T m_PassedTweenInfo;
};

// Runs one tween at a time on its host behaviour: a new tween stops the running one.
template <TweenRecord T>
class TweenRunner final : public sr::Object
{
public:
    using Self = TweenRunner;
    using Super = sr::Object;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<TweenRunner>(kTweensNamespace, "TweenRunner`1", kPoolsAssembly, &Reflect);
    }

    void Init(UserBehaviour* coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

    // Without a live host only a warning. A host whose object is inactive gets the end value at
    // once and no coroutine.
    void StartTween(T info)
    {
        if (!m_CoroutineContainer)
        {
            Debug::LogWarning(
                sr::String::FromUtf8("The tween runner has no coroutine container; call Init with a behaviour first.")
                    .Get());
            return;
        }
        if (m_ActiveTween.Get())
        {
            m_CoroutineContainer->StopCoroutine(sr::Enumerator(m_ActiveTween));
            m_ActiveTween = nullptr;
        }
        if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
        {
            info.TweenValue(1.0f);
            return;
        }
        const sr::Enumerator routine = CreateTweenRoutine(info);
        m_ActiveTween = routine.object;
        m_CoroutineContainer->StartCoroutine(routine);
    }

    static sr::Enumerator CreateTweenRoutine(const T& info) { return sr::Enumerator(sr::New<TweenRoutine<T>>(info)); }

    // The running routine, or null.
    const sr::Ref<sr::Object>& ActiveTween() const { return m_ActiveTween; }

private:
    friend class sr::ClassBuilder<TweenRunner>;
    static void Reflect(sr::ClassBuilder<TweenRunner>& b)
    {
        b.Info().isInflated = true;
        b.Info().genericArgs.push_back(&T::Class());
        b.Field(&TweenRunner::m_CoroutineContainer, "coroutineContainer").Private();
        b.Field(&TweenRunner::m_ActiveTween, "activeTween").Private();
    }

    sr::Ref<UserBehaviour> m_CoroutineContainer;
    sr::Ref<sr::Object> m_ActiveTween;
};

} // namespace KolviEngine::UI
