/*
 * Scales popups open and shut in two separate ways. Closing drives a 0-to-1 float tween on a
 * runner and turns its progress into a scale, while opening hands the whole move to the tweening
 * kit.
 */
#include "Game/Hall/Services/ScaleOutCloser.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Host/Tween/Tween.h"

namespace GameHall
{
KV_REFLECT(ScaleOutCloser, "Kolvi.Game.Hall", "ScaleOutCloser", GameCore::kGameAssembly)
{
    KV_F(Duration);
    KV_F(m_Tween).Private();
    KV_M(Close);
}

void TweenScale(ScaleTweenRunner& runner, KolviEngine::Transform* transform, float target, float seconds,
                KolviEngine::GameObject* deactivateAtEnd)
{
    // The start is read at the call, so closing a half-open popup shrinks it from its present
    // size.
    const KolviEngine::Vector3 from = transform->get_localScale(), to(target, target, target);
    KolviEngine::UI::FloatTween tween;
    tween.set_startValue(0);
    tween.set_targetValue(1);
    tween.set_duration(seconds);
    const sr::Ref<KolviEngine::Transform> scaled(transform);
    const sr::Ref<KolviEngine::GameObject> closed(deactivateAtEnd);
    tween.AddOnChangedCallback(KolviEngine::EngineAction<float>::FromLambda([scaled, closed, from, to](float progress) {
        // From scale 1 to 0, a progress of 0.25 gives 0.75.
        scaled->set_localScale(KolviEngine::Vector3::Lerp(from, to, progress));
        if (closed && progress >= 1)
            closed->SetActive(false);
    }));
    runner.StartTween(tween);
}

KV_REFLECT(PopupScaleIn, "Kolvi.Game.Hall", "PopupScaleIn", GameCore::kGameAssembly)
{
    KV_F(targetScale);
    KV_F(duration);
    KV_M(OnEnable);
    KV_M(OnDisable);
}

void PopupScaleIn::OnEnable()
{
    Tweening::DOScale(get_transform().Get(), targetScale, duration)->SetEase(Tweening::Ease::Linear);
}

void PopupScaleIn::OnDisable()
{
    KolviEngine::Transform* own = get_transform().Get();
    // Killed before the reset, or a running opening tween would write its own scale over the zero.
    Tweening::DOKill(own);
    own->set_localScale(KolviEngine::Vector3::get_zero());
}

void ScaleOutCloser::Close()
{
    // The runner is made on the first close and kept for later ones.
    if (!m_Tween)
    {
        m_Tween = sr::New<ScaleTweenRunner>();
        m_Tween->Init(this);
    }
    TweenScale(*m_Tween, get_transform().Get(), 0, Duration, get_gameObject().Get());
}
} // namespace GameHall
