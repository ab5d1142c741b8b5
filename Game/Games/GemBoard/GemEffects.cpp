/*
 * Shows the floating score popups and stage banners of the board. EffectSpawner takes a copy of a
 * prefab from the pool under its own transform and calls Show on it; Show fills in the pictures
 * and numbers and starts FloatUp, whose completion calls Finish, which returns the copy to the
 * pool. Popups share the static s_ActiveCount, raised in Show and lowered in Finish, which spaces
 * out those shown close together. Position and contents must be set before the animation starts,
 * because FloatUp reads the starting height at once.
 */
#include "Game/Games/GemBoard/GemEffects.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Game/Hall/Services/EnumTextCache.h"
#include "ScriptAPI/Core/Services.h"

namespace GemBoard
{
namespace
{
constexpr const char* kEffectsTag = "GemEffects";
constexpr const char* kPopupClip = "gem_popup";
constexpr float kMoveSeconds = 2.0f;
constexpr float kPauseSeconds = 0.1f;
constexpr int32_t kLeastJitter = -10;
constexpr int32_t kMostJitter = 10;

int32_t Jitter() { return KolviEngine::Random::Range(kLeastJitter, kMostJitter); }
} // namespace

KV_REFLECT(ScorePopup, "Kolvi.Game.GemBoard", "ScorePopup", GameCore::kGameAssembly)
{
    KV_F(motionTarget);
    KV_F(icons);
    KV_F(icon);
    KV_F(countText);
    KV_F(winText);
    KV_M(Finish);
}

KV_REFLECT(StageBanner, "Kolvi.Game.GemBoard", "StageBanner", GameCore::kGameAssembly)
{
    KV_F(motionTarget);
    KV_F(titleImage);
    KV_F(subtitleImage);
    KV_M(Finish);
}

KV_REFLECT(EffectSpawner, "Kolvi.Game.GemBoard", "EffectSpawner", GameCore::kGameAssembly)
{
    KV_F(popupPrefab);
    KV_F(bannerPrefab);
    KV_M(Awake);
    KV_M(OnDestroy);
}

// After the optional wait the target rises in three 2 s moves with a 0.1 s pause after the first,
// 6.1 s in all. From y0 = 0 with r = 5 it passes 55 at full size and 105 at half size, and
// vanishes at 205. Each Join runs its scaling alongside the move appended just before it.
sr::Ref<Tweening::Sequence> FloatUp(KolviEngine::Transform* target, float wait, int32_t r, sr::Ref<Tweening::TweenCallback> done)
{
    const float y0 = target->get_localPosition().y;
    const sr::Ref<Tweening::Sequence> sequence = Tweening::MakeSequence();
    if (wait > 0)
        sequence->AppendInterval(wait);
    sequence->Append(Tweening::DOLocalMoveY(target, y0 + 50.0f + float(r), kMoveSeconds).Get())
        ->Join(Tweening::DOScale(target, KolviEngine::Vector3(1, 1, 1), kMoveSeconds).Get())
        ->AppendInterval(kPauseSeconds)
        ->Append(Tweening::DOLocalMoveY(target, y0 + 100.0f + float(r), kMoveSeconds).Get())
        ->Join(Tweening::DOScale(target, KolviEngine::Vector3(0.5f, 0.5f, 1), kMoveSeconds).Get())
        ->Append(Tweening::DOLocalMoveY(target, y0 + 200.0f + float(r), kMoveSeconds).Get())
        ->Join(Tweening::DOScale(target, KolviEngine::Vector3(0, 0, 0), kMoveSeconds).Get());
    sequence->OnComplete(std::move(done));
    return sequence;
}

// Without a motion target the component moves its own transform.
KolviEngine::Transform* ScorePopup::Target() { return motionTarget ? motionTarget.Get() : get_transform().Get(); }

void ScorePopup::Show(int32_t kind, int32_t count, int32_t win)
{
    KolviEngine::Transform* target = Target();
    // A pooled copy comes back as its last run left it, high up and scaled to zero, so both are
    // reset first.
    target->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    target->set_localScale(KolviEngine::Vector3(kStartScale, kStartScale, kStartScale));
    ShowNumber(countText.Get(), count);
    ShowNumber(winText.Get(), win);
    SetIcon(kind);
    // Counted before Animate, which uses the number for its wait: even a lone popup waits one
    // stagger, and a third waits three.
    ++s_ActiveCount;
    Animate();
}

void ScorePopup::SetIcon(int32_t kind)
{
    // Icons start at kind 2, so kind 2 uses element 0. Without a sprite the problem is logged and
    // the image is left as it was; the popup still runs.
    const int32_t index = kind - 2;
    const sr::Ref<KolviEngine::Sprite> sprite = index >= 0 && index < icons->Count() ? (*icons)[index] : nullptr;
    if (!sprite)
    {
        GameCore::LogWithStack("No popup icon for " + GameHall::EnumTextCache::GetText(sr::BoxValue(GameCore::GemKind(kind)).Get())->ToUtf8() + " (" +
                                   std::to_string(kind) + ")",
                               kEffectsTag);
        return;
    }
    if (icon)
    {
        icon->set_sprite(sprite.Get());
        icon->SetNativeSize();
    }
}

void ScorePopup::Animate()
{
    GemAssets::PlayEffect(kPopupClip);
    waited = kStaggerSeconds * float(s_ActiveCount);
    FloatUp(Target(), waited, Jitter(), Tweening::TweenCallback::Bind<&ScorePopup::Finish>(this));
}

void ScorePopup::Finish()
{
    --s_ActiveCount;
    // The whole copy goes back, even where only a child was moved as the motion target.
    DespawnToPool(get_transform().Get(), kEffectsTag);
}

KolviEngine::Transform* StageBanner::Target() { return motionTarget ? motionTarget.Get() : get_transform().Get(); }

void StageBanner::Show(int32_t type)
{
    if (type < 1 || type > 3)
    {
        GameCore::LogWithStack("No banner for stage type " + std::to_string(type), kEffectsTag);
        return;
    }
    Target()->set_localPosition(KolviEngine::Vector3(kOffsetX, 0, 0));
    GemAssets::ShowSprite(titleImage.Get(), kTitlePrefix + std::to_string(type));
    GemAssets::ShowSprite(subtitleImage.Get(), kSubtitlePrefix + std::to_string(type));
    Animate();
}

// Banners don't wait and aren't counted, so they don't delay the popups.
void StageBanner::Animate() { FloatUp(Target(), 0, Jitter(), Tweening::TweenCallback::Bind<&StageBanner::Finish>(this)); }

void StageBanner::Finish() { DespawnToPool(get_transform().Get(), kEffectsTag); }

void EffectSpawner::Awake() { s_Instance = this; }

void EffectSpawner::OnDestroy()
{
    // Cleared only by the current holder: if a newer spawner woke before this one was destroyed,
    // it stays registered.
    if (s_Instance == this)
        s_Instance = nullptr;
}

sr::Ref<KolviEngine::Transform> EffectSpawner::SpawnHere(KolviEngine::GameObject* prefab)
{
    return SpawnFromPool(prefab, get_transform().Get(), kEffectsTag);
}

void EffectSpawner::ShowScore(const MatchSummary& summary)
{
    const sr::Ref<KolviEngine::Transform> copy = SpawnHere(popupPrefab.Get());
    const sr::Ref<ScorePopup> popup = copy ? copy->GetComponent<ScorePopup>() : nullptr;
    if (!popup)
    {
        GameCore::Log("The popup prefab gave no popup", kEffectsTag);
        // A copy without the wanted component never runs Finish, so it is returned here.
        if (copy)
            DespawnToPool(copy.Get(), kEffectsTag);
        return;
    }
    copy->SetAsFirstSibling();
    popup->Show(int32_t(summary.kind), summary.cellCount, summary.win);
}

void EffectSpawner::ShowBanner(int32_t type)
{
    // Checked before spawning, because StageBanner::Show returns early for such a type and no
    // Finish would give the copy back.
    if (type < 1 || type > 3)
    {
        GameCore::Log("No banner for stage type " + std::to_string(type), kEffectsTag);
        return;
    }
    const sr::Ref<KolviEngine::Transform> copy = SpawnHere(bannerPrefab.Get());
    const sr::Ref<StageBanner> banner = copy ? copy->GetComponent<StageBanner>() : nullptr;
    if (!banner)
    {
        GameCore::Log("The banner prefab gave no banner", kEffectsTag);
        if (copy)
            DespawnToPool(copy.Get(), kEffectsTag);
        return;
    }
    banner->Show(type);
}
} // namespace GemBoard
