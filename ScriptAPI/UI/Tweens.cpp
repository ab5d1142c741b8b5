// The tween records: their registration and the values they hand to their events.
#include "ScriptAPI/UI/Tweens.h"

namespace KolviEngine::UI {

// Registers the tween types with the script runtime and turns a progress into a value. TweenValue
// blends start and target and invokes the target event, which AddOnChangedCallback creates, so
// nothing is sent before the first callback is added.
KV_ENUM(ColorTweenMode, kTweensNamespace, "ColorTweenMode", kPoolsAssembly)
{
    e.Member("All", ColorTweenMode::All);
    e.Member("RGB", ColorTweenMode::RGB);
    e.Member("Alpha", ColorTweenMode::Alpha);
}

KV_STRUCT(ColorTween, kTweensNamespace, "ColorTween", kPoolsAssembly)
{
    KV_F(m_Target).Private();
    KV_F(m_StartColor).Private();
    KV_F(m_TargetColor).Private();
    KV_F(m_TweenMode).Private();
    KV_F(m_Duration).Private();
    KV_F(m_IgnoreTimeScale).Private();
}

KV_STRUCT(FloatTween, kTweensNamespace, "FloatTween", kPoolsAssembly)
{
    KV_F(m_Target).Private();
    KV_F(m_StartValue).Private();
    KV_F(m_TargetValue).Private();
    KV_F(m_Duration).Private();
    KV_F(m_IgnoreTimeScale).Private();
}

static_assert(sizeof(ColorTween) == 56 && sizeof(FloatTween) == 24, "the records are copied as the engine lays them out");

void ColorTween::TweenValue(float percentage) const
{
    if (!ValidTarget())
        return;
    // All four channels are blended first, then the mode puts back those that must stay at the
    // start.
    Color color = Color::Lerp(m_StartColor, m_TargetColor, percentage);
    if (m_TweenMode == ColorTweenMode::RGB)
        color.a = m_StartColor.a;
    else if (m_TweenMode == ColorTweenMode::Alpha)
        color = Color(m_StartColor.r, m_StartColor.g, m_StartColor.b, color.a);
    m_Target->Invoke(color);
}

void ColorTween::AddOnChangedCallback(sr::Ref<EngineAction<Color>> callback)
{
    if (!m_Target)
        m_Target = sr::New<ColorTweenCallback>();
    m_Target->AddListener(std::move(callback));
}

void FloatTween::TweenValue(float percentage) const
{
    if (!ValidTarget())
        return;
    m_Target->Invoke(Mathf::Lerp(m_StartValue, m_TargetValue, percentage));
}

void FloatTween::AddOnChangedCallback(sr::Ref<EngineAction<float>> callback)
{
    // Add the first callback before the record is copied into a routine: a copy taken while
    // m_Target is null stays without a target, whereas later copies share the event.
    if (!m_Target)
        m_Target = sr::New<FloatTweenCallback>();
    m_Target->AddListener(std::move(callback));
}

} // namespace KolviEngine::UI
