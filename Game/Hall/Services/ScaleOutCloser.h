#pragma once
// The popups' scalers. The closing effect (`ScaleOutCloser`, the popups' scale-out): the object
// shrinks to nothing over its duration and is then deactivated; its scale tween is shared with
// the hall's popups, whose frames grow and shrink. The opening effect (`PopupScaleIn`): each
// enable grows the object from nothing to its target scale with the tweening kit.
#include "ScriptAPI/ScriptTypes.h"
#include "ScriptAPI/UI/Tweens.h"

namespace GameHall
{
using ScaleTweenRunner = KolviEngine::UI::TweenRunner<KolviEngine::UI::FloatTween>;

// Scales the transform from its scale now to `target` on every axis over the seconds, on the
// runner's behaviour; `deactivateAtEnd`, when given, is deactivated once the scale is reached.
void TweenScale(ScaleTweenRunner& runner, KolviEngine::Transform* transform, float target, float seconds,
                KolviEngine::GameObject* deactivateAtEnd);

class ScaleOutCloser final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ScaleOutCloser, KolviEngine::UserBehaviour)
public:
    static constexpr float kDefaultSeconds = 0.2f;

    float Duration = kDefaultSeconds;

    void Close();

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<ScaleTweenRunner> m_Tween;
};

class PopupScaleIn final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PopupScaleIn, KolviEngine::UserBehaviour)
public:
    static constexpr float kDefaultSeconds = 0.5f;

    // A linear scale tween to the target scale.
    void OnEnable();
    // Back to scale zero at once, so every enable pops open from nothing.
    void OnDisable();

    KolviEngine::Vector3 targetScale = KolviEngine::Vector3::get_one();
    float duration = kDefaultSeconds;
};
} // namespace GameHall
