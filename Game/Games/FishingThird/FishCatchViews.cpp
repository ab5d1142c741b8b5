/*
 * Creates the objects shown for a catch and ties each one's end to a timer or to the end of its
 * motion. The static Create methods copy a named prefab under a parent, fetch its behaviour and
 * start its motion, and they return null when a piece is missing, so callers must check. The
 * movements themselves come from the shared CatchMotions helpers; the code here supplies prefab
 * names, parents, texts and callbacks. The spray is the one long-lived object: its pivot carries
 * the angle from one coin to the next. The reflection blocks at the end register fields and
 * methods by name for the engine.
 */
#include "Game/Games/FishingThird/FishCatchViews.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Games/Fishing/CatchMotions.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/FishingThird/FishCatchFeedback.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace FishingThird
{
namespace ThirdCatchObjects
{
using Fishing::CatchMotions::PlaceCopy;

// Binds this table's log tag, so that a failure in the shared helper is logged under the third
// table.
template<class Behaviour>
sr::Ref<Behaviour> CatchBehaviourOf(const sr::Ref<KolviEngine::GameObject>& object, const std::string& prefab)
{
    return Fishing::CatchMotions::BehaviourOf<Behaviour>(object, prefab, kThirdFishTag);
}

// The parameters are taken by value because the routine goes on after Spawn has returned; a
// reference to the position would dangle by the first resume.
sr::Enumerator SprayCoinRoutine(sr::Ref<KolviEngine::Transform> target, KolviEngine::Vector3 position, float delay,
                                float step, float radius)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    // The routine runs on the stage, not on the seat, so the seat can be destroyed during the
    // wait. Such a coin is dropped.
    if (KolviEngine::Object::IsTruthy(target.Get()))
        CoinSpray::Instance().PlaceCoin(target.Get(), position, step, radius);
}
} // namespace ThirdCatchObjects

using ThirdCatchObjects::CatchBehaviourOf;
using ThirdCatchObjects::PlaceCopy;
using Fishing::CatchMotions::ScorePopupMotion;
using ThirdCatchObjects::SprayCoinRoutine;

sr::Ref<Coin> Coin::Create(int32_t kind, KolviEngine::Transform* parent, const KolviEngine::Vector3& position)
{
    const std::string prefab = kPrefabPrefix + std::to_string(kind);
    const sr::Ref<Coin> coin = CatchBehaviourOf<Coin>(PlaceCopy(prefab, prefab, parent, position), prefab);
    if (!coin)
        return nullptr;
    const sr::Ref<KolviEngine::Transform> transform = coin->get_transform();
    // Read after the copy is placed, so the world point has become a position in the parent's
    // space. The end is zero because the parent's own origin is the goal.
    coin->start = transform->get_localPosition();
    coin->end = {0, 0, 0};
    Fishing::CatchMotions::FlyCoinHome(transform.Get(), Tweening::TweenCallback::Bind<&Coin::Arrive>(coin.Get()));
    return coin;
}

void Coin::Arrive() { Fishing::CatchMotions::RemoveArrivedCoin(this); }

CoinSpray& CoinSpray::Instance()
{
    // Kept for the life of the process, as its pivot is.
    static CoinSpray* spray = new CoinSpray();
    return *spray;
}

void CoinSpray::Spawn(FishSeatView* seatView, int64_t score, const KolviEngine::Vector3& position)
{
    // Two tests are needed: the first for a null pointer, the second for an object that still has
    // a pointer but that the engine has destroyed.
    const sr::Ref<KolviEngine::Transform> target = seatView && KolviEngine::Object::IsTruthy(seatView)
                                                       ? seatView->get_transform()->Find(ThirdFishName(FishSeatView::kCoinTargetName))
                                                       : nullptr;
    FishStage* stage = FishStage::Instance;
    if (!target || !stage || !KolviEngine::Object::IsTruthy(stage))
    {
        GameCore::LogWithStack("No stage or seat coin target: no coins for the catch", kThirdFishTag);
        return;
    }
    // Sound is optional: without a sound manager or the clip, the coins still fly.
    if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        if (const sr::Ref<KolviEngine::AudioClip> clip = Fishing::PrefabFactory::Instance().LoadClip(kSoundName))
            GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(clip.Get(), false,
                                                                                                     kSoundVolume);
    // The layout depends on the score and on the seat's multiple. A score of 100 at multiple 10
    // gives 8 coins, 45 degrees apart at radius 0.8, which start at 0, 0.05 and so on up to 0.35
    // s.
    const CoinSprayLayout layout = FishCatchFeedback::SprayLayout(score, seatView->Multiple());
    for (int32_t i = 0; i < layout.Count; ++i)
        stage->StartCoroutine(SprayCoinRoutine(target, position, float(i) * kCoinSpacing, layout.Step, layout.Radius));
}

void CoinSpray::PlaceCoin(KolviEngine::Transform* target, const KolviEngine::Vector3& position, float step, float radius)
{
    // The pivot is a child of the last target, so it is destroyed along with that seat. A new one
    // starts again without any turn.
    if (!KolviEngine::Object::IsTruthy(m_Pivot.Get()))
    {
        const sr::Ref<KolviEngine::GameObject> pivot = KolviEngine::GameObject::Create(ThirdFishName(kPivotName));
        m_Pivot = pivot->get_transform();
    }
    // The pivot is moved first and then parented with its world place kept, so the catch point
    // stays the centre whatever the target's position.
    m_Pivot->set_position(position);
    m_Pivot->SetParent(target, true);
    // The turn adds to what earlier coins left, which is what spreads the coins round the circle.
    // It comes before the up direction is read, so even the first coin on a new pivot stands one
    // step round from straight up.
    m_Pivot->Rotate(KolviEngine::Vector3(0, 0, 1), step, KolviEngine::Space::Self);
    const KolviEngine::Vector3 up = m_Pivot->get_up();
    Coin::Create(1, target, position + up * radius);
}

sr::Ref<FishEffect> FishEffect::Create(int32_t kind, KolviEngine::Transform* parent, const KolviEngine::Vector3& position)
{
    const std::string prefab = kPrefabPrefix + std::to_string(kind);
    const sr::Ref<FishEffect> effect = CatchBehaviourOf<FishEffect>(PlaceCopy(prefab, prefab, parent, position), prefab);
    // The engine finds the method by this name, so the constant, the method and its entry in the
    // reflection block must stay the same.
    if (effect)
        effect->Invoke(ThirdFishName(kRemoveMethod), kLifeSeconds);
    return effect;
}

void FishEffect::Remove() { KolviEngine::Object::Destroy(get_gameObject().Get()); }

sr::Ref<CatchScoreLabel> CatchScoreLabel::Create(int32_t nameNumber, FishSeatView* seatView, float rise, int64_t score,
                                                 int32_t chair)
{
    const sr::Ref<KolviEngine::Transform> target =
        seatView ? seatView->get_transform()->Find(ThirdFishName(FishSeatView::kCoinTargetName)) : nullptr;
    if (!target)
    {
        GameCore::LogWithStack("No seat coin target: no catch label", kThirdFishTag);
        return nullptr;
    }
    // The upper bound is not included, so the result is 1 or 2.
    const std::string prefab = kPrefabPrefix + std::to_string(KolviEngine::Random::Range(1, 3));
    const sr::Ref<KolviEngine::GameObject> object = Fishing::PrefabFactory::Instance().Instantiate(prefab, target.Get());
    if (!object)
        return nullptr;
    object->SetActive(true);
    object->set_name(ThirdFishName(kNamePrefix + std::to_string(nameNumber)));
    const sr::Ref<CatchScoreLabel> label = object->GetComponent<CatchScoreLabel>();
    // The copy already hangs under the seat by now, so it is destroyed here, or it would stay on
    // screen with nothing to remove it.
    if (!label)
    {
        GameCore::LogWithStack("The prefab " + prefab + " carries no catch label", kThirdFishTag);
        KolviEngine::Object::Destroy(object.Get());
        return nullptr;
    }
    const sr::Ref<GameController> game = GameController::get_Instance();
    // If the player's own chair is in the first half, the table is drawn turned, so the chair is
    // mapped to where it appears. Without a controller the chair is used as it is. With six
    // chairs, view 1 counts as top and view 4 does not.
    const int32_t view = game && game->IsMyChairInFirstHalf() ? game->RotateChair(chair) : chair;
    FishGameData& data = FishGameData::get_Instance();
    if (KolviEngine::Object::IsTruthy(label->text.Get()))
        label->text->set_text(ThirdFishName(std::to_string(score)));
    ScorePopupMotion::Rise(object->get_transform().Get(), view < data.ChairCount / 2, rise,
                           Tweening::TweenCallback::Bind<&CatchScoreLabel::OnRisen>(label.Get()));
    // Counted only when the label is complete, since the returns above leave nothing for Remove to
    // take off again.
    ++data.LiveLabelCount;
    return label;
}

void CatchScoreLabel::OnRisen() { ScorePopupMotion::StartTimers(this); }

void CatchScoreLabel::StepLeft() { ScorePopupMotion::StepLeft(get_transform().Get()); }

void CatchScoreLabel::Remove() { ScorePopupMotion::Remove(this, FishGameData::get_Instance().LiveLabelCount); }

sr::Ref<FishScorePopup> FishScorePopup::Create(int64_t value, const KolviEngine::Vector3& position)
{
    FishTablePanel* panel = FishTablePanel::Instance;
    if (!panel || !KolviEngine::Object::IsTruthy(panel->popupLayer.Get()))
    {
        GameCore::LogWithStack("No popup layer: no score number", kThirdFishTag);
        return nullptr;
    }
    const sr::Ref<FishScorePopup> popup =
        CatchBehaviourOf<FishScorePopup>(PlaceCopy(kPrefabName, kPrefabName, panel->popupLayer.Get(), position), kPrefabName);
    if (!popup)
        return nullptr;
    // The copy is placed at a world point that may lie in front of or behind the layer, so its
    // depth is cleared after placing.
    Fishing::CatchMotions::Flatten(popup->get_transform().Get());
    popup->ShowNumber(value);
    return popup;
}

void FishScorePopup::ShowNumber(int64_t value)
{
    // Digits come highest first and are appended in that order, so 1205 reads 1, 2, 0, 5.
    for (const int32_t digit : FishCatchFeedback::Digits(value))
        AddDigit(digit);
}

void FishScorePopup::AddDigit(int32_t digit)
{
    // A digit without a sprite is logged and left out, and the digits after it are still added.
    if (!KolviEngine::Object::IsTruthy(digitTemplate.Get()) || !digitSprites || digit < 0 || digit >= digitSprites->Count())
    {
        GameCore::LogWithStack("No digit template or no sprite for digit " + std::to_string(digit), kThirdFishTag);
        return;
    }
    Fishing::CatchMotions::AddDigitImage(digitTemplate.Get(), (*digitSprites)[digit].Get());
}

sr::Enumerator FishScorePopup::Start()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kLifeSeconds);
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

void FishOddsLabel::Awake()
{
    if (const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(ThirdFishName(kTextName)))
        text = child->GetComponent<KolviEngine::UI::Text>();
    // The kind is read from the object's name, so "Odds,3" gives 3. Without one, the kind stays -1
    // and the odds 0, which keeps Start from touching the text.
    const std::optional<int32_t> found = FishCatchFeedback::OddsLabelKind(GameCore::Utf8(get_gameObject()->get_name().Get()));
    if (!found)
        return;
    kind = *found;
    kindCopy = *found;
    // Copied once, so a later change to the table doesn't reach a label that is already awake.
    odds = FishManager::OddsTable[size_t(*found)];
}

void FishOddsLabel::Start()
{
    if (odds > 0 && KolviEngine::Object::IsTruthy(text.Get()))
        text->set_text(ThirdFishName(FishCatchFeedback::OddsText(odds)));
}

KV_REFLECT(Coin, "Kolvi.Game.Fishing3", "Coin", GameCore::kGameAssembly)
{
    KV_F(start);
    KV_F(end);
    KV_M(Arrive);
}

KV_REFLECT(FishEffect, "Kolvi.Game.Fishing3", "FishEffect", GameCore::kGameAssembly)
{
    // FishEffect::Create schedules this method by name, so it has to be listed.
    KV_M(Remove);
}

KV_REFLECT(CatchScoreLabel, "Kolvi.Game.Fishing3", "CatchScoreLabel", GameCore::kGameAssembly)
{
    KV_F(text);
    KV_M(StepLeft);
    KV_M(Remove);
}

KV_REFLECT(FishScorePopup, "Kolvi.Game.Fishing3", "FishScorePopup", GameCore::kGameAssembly)
{
    KV_F(digitTemplate);
    KV_F(digitSprites);
    KV_M(Start);
}

KV_REFLECT(FishOddsLabel, "Kolvi.Game.Fishing3", "FishOddsLabel", GameCore::kGameAssembly)
{
    KV_F(text);
    KV_F(kind);
    KV_F(kindCopy);
    KV_F(odds);
    KV_M(Awake);
    KV_M(Start);
}
} // namespace FishingThird
