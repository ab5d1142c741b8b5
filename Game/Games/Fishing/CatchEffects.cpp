/*
 * Builds what a catch or a hit shows at the table from prefab copies, for both variants, and
 * arranges for each copy to destroy itself. Creation goes through static functions that hang the
 * copy on the seat's label, the background, the view or a given parent, then start the flight,
 * timer or coroutine that ends in its removal. A coin burst is spread over time: delayed
 * coroutines on the background place its coins after Spawn has returned. The score popups share a
 * count in the variant's config, raised on creation and passed to the removal. Instantiations and
 * reflection entries at the end make the classes usable elsewhere.
 */
#include "Game/Games/Fishing/CatchEffects.h"

#include <limits>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Fishing/CatchMotions.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Fishing
{
namespace
{
using CatchMotions::Flatten;
using CatchMotions::PlaceCopy;
using KolviEngine::Vector3;

// The copy's behaviour under the variant's log tag.
template<class Behaviour, class Variant>
sr::Ref<Behaviour> BehaviourOf(const sr::Ref<KolviEngine::GameObject>& object, const std::string& prefab)
{
    return CatchMotions::BehaviourOf<Behaviour>(object, prefab, Variant::kName);
}

// Silent when no sound manager exists; the clip is not loaded then either.
void PlayClip(const char* name, float volume)
{
    if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(
            PrefabFactory::Instance().LoadClip(name).Get(), false, volume);
}

// Everything is taken by value because a coroutine keeps its parameters in its own frame. A
// reference to the caller's label or position could outlive what it refers to once the coroutine
// waits.
template<class Variant>
sr::Enumerator SpawnOneCoin(sr::Ref<KolviEngine::Transform> label, Vector3 position, float delay, int32_t index,
                            int32_t count, float angleStep, float spread, bool scatter)
{
    // Coin 0 waits too, with a delay of 0, so the burst has no coin yet when Spawn returns.
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    // The seat may have gone with its table meanwhile.
    if (KolviEngine::Object::IsTruthy(label.Get()))
        CoinBurst<Variant>::Instance().PlaceCoin(label.Get(), position, index, count, angleStep, spread, scatter);
}
} // namespace

template<class Variant>
sr::Ref<CoinPieceClassOf<Variant>> CoinPieceOf<Variant>::Create(int32_t kind, KolviEngine::Transform* parent,
                                                                const Vector3& position)
{
    // Kind 1 gives the prefab "coin1", which is also the name the copy gets.
    const std::string prefab = kPrefabPrefix + std::to_string(kind);
    const sr::Ref<CoinPieceClassOf<Variant>> coin =
        BehaviourOf<CoinPieceClassOf<Variant>, Variant>(PlaceCopy(prefab, prefab, parent, position), prefab);
    if (!coin)
        return nullptr;
    // The end of the flight calls OnArrived, which removes the coin; no timer is set here as a
    // second way out.
    CatchMotions::FlyCoinHome(coin->get_transform().Get(), Tweening::TweenCallback::Bind<&CoinPieceOf::OnArrived>(coin.Get()));
    return coin;
}

template<class Variant>
void CoinPieceOf<Variant>::OnArrived()
{
    CatchMotions::RemoveArrivedCoin(this);
}

template<class Variant>
CoinBurst<Variant>& CoinBurst<Variant>::Instance()
{
    // Kept for the process, as its root is.
    static CoinBurst* burst = new CoinBurst();
    return *burst;
}

// The result is at least 2, so Spawn can divide a full turn by it.
template<class Variant>
int32_t CoinBurst<Variant>::CoinCount(int64_t levels, bool scatter)
{
    // The highest band is tested first and the first match wins: 11 levels miss 12 but reach 9,
    // giving 8 coins. Zero and negative levels fall through to 2.
    const int32_t count = levels >= 12 ? 10 : levels >= 9 ? 8 : levels >= 6 ? 6 : levels >= 3 ? 4 : 2;
    // With scatter, 5 levels give 4 + 8 = 12 coins in the first variant and still 4 in the second.
    return count + (std::is_same_v<Variant, FirstVariant> && scatter ? kScatterCoins : 0);
}

template<class Variant>
void CoinBurst<Variant>::Spawn(SeatClassOf<Variant>* seat, int64_t win, bool scatter, const Vector3& position)
{
    // The background is needed as well as the label, since it runs the coroutines that make the
    // coins.
    BackgroundClassOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    if (!KolviEngine::Object::IsTruthy(seat) || !KolviEngine::Object::IsTruthy(seat->CoinsLabel.Get()) ||
        !KolviEngine::Object::IsTruthy(background))
    {
        GameCore::LogWithStack("No table background or seat coin label: no coins for the catch", Variant::kName);
        return;
    }
    // The second variant plays the clip for every burst that gets this far, the first only for a
    // win of at least one whole level, which is known further down.
    if constexpr (!std::is_same_v<Variant, FirstVariant>)
        PlayClip(kSoundName, kSoundVolume);
    // A seat's level of 0 (or a level whose quotient overflows) counts the win as no levels.
    const int64_t level = seat->Level;
    // The division drops the remainder: a win of 35 at level 10 is 3 levels and so 4 coins, while
    // 25 is 2 levels and 2 coins. The two cases sorted out first are the ones in which a 64-bit
    // division is undefined.
    const int64_t levels =
        level == 0 || (level == -1 && win == std::numeric_limits<int64_t>::min()) ? 0 : win / level;
    const int32_t count = CoinCount(levels, scatter);
    // A win of 5 at level 10 is 0 levels: two coins fly, but without the clip.
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        if (levels > 0)
            PlayClip(kSoundName, kSoundVolume);
    // Whole degrees, exact for the plain counts (10 coins give 36). Scatter's 14 and 16 coins are
    // cut to 25 and 22, which moves no coin because the first variant does not place by angle.
    const float angleStep = float(360 / count);
    // Grows with the burst: 4 coins give 0.4 and 10 give 1.0. It is the ring's radius in the
    // second variant and scales the random offsets in the first.
    const float spread = float(count) / 10.0f;
    const sr::Ref<KolviEngine::Transform> label = seat->CoinsLabel->get_transform();
    // Coin i is due i * 0.05 s from now, so the last of ten comes after 0.45 s.
    for (int32_t i = 0; i < count; ++i)
        background->StartCoroutine(
            SpawnOneCoin<Variant>(label, position, float(i) * kCoinSpacing, i, count, angleStep, spread, scatter));
}

// The shared root only serves to work out the place; the coin itself becomes a child of the label.
// The root's turn is carried from call to call, which is what sends successive coins round the
// ring.
template<class Variant>
void CoinBurst<Variant>::PlaceCoin(KolviEngine::Transform* label, const Vector3& position, int32_t index, int32_t count,
                                   float angleStep, float spread, bool scatter)
{
    // The root hangs under the label of the seat served last and can be destroyed with it, so it
    // is made again when it is gone.
    if (!KolviEngine::Object::IsTruthy(root.Get()))
        root = KolviEngine::GameObject::Create(NameText(kRootName))->get_transform();
    // Set for each coin and not once per burst, because bursts that overlap in time, even at
    // different seats, move the same root.
    root->set_position(position);
    root->SetParent(label, true);
    // The turn comes before the up direction is read, so the first coin already lies one step
    // round the ring.
    root->Rotate({0, 0, 1}, angleStep, KolviEngine::Space::Self);
    Vector3 at = root->get_position();
    // In the first variant coins without scatter lie in a row one unit apart: of four, coins 0 to
    // 3 sit at -2, -1, 0 and 1 from the centre.
    if constexpr (std::is_same_v<Variant, FirstVariant>)
    {
        if (scatter)
        {
            // Drawn one after the other, the vertical first: two draws among one call's arguments
            // come in the order the compiler picks, and the coins' places would differ by build.
            const int32_t up = KolviEngine::Random::Range(-3, 4);
            const int32_t across = KolviEngine::Random::Range(-3, 4);
            // Each draw is a whole number from -3 to 3 in units of half the spread. With 12 coins
            // the spread is 1.2, so offsets run from -1.8 to 1.8 in steps of 0.6.
            at = at + Vector3(float(across) * spread * 0.5f, float(up) * spread * 0.5f, 0);
        }
        else
            at = at + Vector3(float(index - count / 2), 0, 0);
    }
    else
        at = at + root->get_up() * spread;
    CoinPieceClassOf<Variant>::Create(1, label, at);
}

template<class Variant>
sr::Ref<ScorePopupClassOf<Variant>> ScorePopupOf<Variant>::Create(int32_t index, SeatClassOf<Variant>* seat, int32_t rise,
                                                                  int64_t amount, int32_t viewChair)
{
    if (!KolviEngine::Object::IsTruthy(seat) || !KolviEngine::Object::IsTruthy(seat->CoinsLabel.Get()))
    {
        GameCore::LogWithStack("No seat coin label: no score popup", Variant::kName);
        return nullptr;
    }
    // The upper bound is exclusive, so the look is "score1" or "score2" at random. The index has
    // no say in it and only names the object below.
    const std::string prefab = kPrefabPrefix + std::to_string(KolviEngine::Random::Range(1, 3));
    const sr::Ref<KolviEngine::GameObject> object =
        PrefabFactory::Instance().Instantiate(prefab, seat->CoinsLabel->get_transform().Get());
    const sr::Ref<ScorePopupClassOf<Variant>> popup = BehaviourOf<ScorePopupClassOf<Variant>, Variant>(object, prefab);
    if (!popup)
        return nullptr;
    object->SetActive(true);
    object->set_name(NameText(kPrefabPrefix + std::to_string(index)));
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    if (KolviEngine::Object::IsTruthy(popup->amountLabel.Get()))
        popup->amountLabel->set_text(NameText(std::to_string(amount)));
    // The lower half of the view chairs is the far side: with 6 seats, chairs 0 to 2 are far and 3
    // to 5 near.
    CatchMotions::ScorePopupMotion::Rise(object->get_transform().Get(), viewChair < config.seatCount / 2, float(rise),
                                         Tweening::TweenCallback::Bind<&ScorePopupOf::OnRiseComplete>(popup.Get()));
    // Raised only once the popup stands, so the early returns above leave the count as it was.
    ++config.popupCount;
    return popup;
}

// Starting the timers here makes the steps and the removal count from the end of the rise, not
// from the creation.
template<class Variant>
void ScorePopupOf<Variant>::OnRiseComplete()
{
    CatchMotions::ScorePopupMotion::StartTimers(this);
}

template<class Variant>
void ScorePopupOf<Variant>::StepLeft()
{
    CatchMotions::ScorePopupMotion::StepLeft(get_transform().Get());
}

template<class Variant>
void ScorePopupOf<Variant>::Remove()
{
    // The count goes along so that the popup is taken off it; it must be the same variant's count
    // that Create raised.
    CatchMotions::ScorePopupMotion::Remove(this, FishConfig<Variant>::Instance().popupCount);
}

template<class Variant>
void CatchEffectOf<Variant>::Spawn(int32_t effect, KolviEngine::Transform* parent, const Vector3& position)
{
    const std::string prefab = kPrefabPrefix + std::to_string(effect);
    const sr::Ref<CatchEffectClassOf<Variant>> shown =
        BehaviourOf<CatchEffectClassOf<Variant>, Variant>(PlaceCopy(prefab, prefab, parent, position), prefab);
    if (!shown)
        return;
    // Clears any turn of the prefab's own, so the effect stands exactly as its parent does.
    shown->get_transform()->set_localEulerAngles({0, 0, 0});
    shown->ScheduleRemoval();
}

template<class Variant>
void CatchEffectOf<Variant>::ScheduleRemoval()
{
    // The method is found by its name, so kRemoveMethod, the method and its reflection entry at
    // the end must be renamed together.
    Invoke(NameText(kRemoveMethod), kLifeSeconds);
}

template<class Variant>
void CatchEffectOf<Variant>::Remove()
{
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

template<class Variant>
sr::Ref<HitNetClassOf<Variant>> HitNetEffectOf<Variant>::Spawn(int32_t value, const Vector3& position, float scale)
{
    BackgroundClassOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    if (!KolviEngine::Object::IsTruthy(background) || !KolviEngine::Object::IsTruthy(background->effectsRoot.Get()))
    {
        GameCore::LogWithStack("No effects layer: no net", Variant::kName);
        return nullptr;
    }
    const sr::Ref<HitNetClassOf<Variant>> net = BehaviourOf<HitNetClassOf<Variant>, Variant>(
        PlaceCopy(kPrefabName, kPrefabName, background->effectsRoot.Get(), position), kPrefabName);
    if (!net)
        return nullptr;
    const sr::Ref<KolviEngine::Transform> transform = net->get_transform();
    if constexpr (!std::is_same_v<Variant, FirstVariant>)
        transform->set_localEulerAngles(kSecondTurn);
    // Sets the local depth to 0, so a hit at z 3 still draws its net in the layer's plane.
    Flatten(transform.Get());
    if constexpr (!std::is_same_v<Variant, FirstVariant>)
        transform->set_localScale(Vector3(1, 1, 1) * scale);
    // Value 1 plays the state "net1". A prefab without an animator still shows its net and loses
    // it on time.
    if (KolviEngine::Object::IsTruthy(net->NetAnimator.Get()))
        net->NetAnimator->Play(NameText(kPrefabName + std::to_string(value)));
    net->StartCoroutine(net->RemoveLater());
    return net;
}

template<class Variant>
sr::Enumerator HitNetEffectOf<Variant>::RemoveLater()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kLifeSeconds);
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

template<class Variant>
sr::Ref<DigitsClassOf<Variant>> CatchScoreDigitsOf<Variant>::Spawn(int64_t value, const Vector3& position)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    if (!view || !KolviEngine::Object::IsTruthy(view->digitsLayer.Get()))
    {
        GameCore::LogWithStack("No digits layer: no catch digits", Variant::kName);
        return nullptr;
    }
    const sr::Ref<DigitsClassOf<Variant>> digits = BehaviourOf<DigitsClassOf<Variant>, Variant>(
        PlaceCopy(kPrefabName, kPrefabName, view->digitsLayer.Get(), position), kPrefabName);
    if (!digits)
        return nullptr;
    Flatten(digits->get_transform().Get());
    // The images are added at once, but the row's lifetime is counted from Start, which the engine
    // calls.
    digits->ShowNumber(value);
    return digits;
}

template<class Variant>
void CatchScoreDigitsOf<Variant>::ShowNumber(int64_t value)
{
    // Works on the text, so 1205 gives 1, 2, 0, 5, zero gives a single 0, and the lowest 64-bit
    // value needs no negation.
    for (const char c : std::to_string(value))
        if (c >= '0' && c <= '9')
            AddDigit(c - '0');
}

template<class Variant>
void CatchScoreDigitsOf<Variant>::AddDigit(int32_t digit)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    // The view may have gone, which leaves this null. The conditional yields a temporary, and the
    // reference keeps it alive to the end of the function.
    const auto& sprites = view ? view->digitSprites : nullptr;
    // The sprite's index is the digit itself, so the view's list must run from 0 to 9 in order. A
    // digit beyond the list is logged and left out while the others still show.
    if (!KolviEngine::Object::IsTruthy(DigitTemplate.Get()) || !sprites || digit < 0 || digit >= sprites->Count())
    {
        GameCore::LogWithStack("No digit template or no sprite for digit " + std::to_string(digit), Variant::kName);
        return;
    }
    CatchMotions::AddDigitImage(DigitTemplate.Get(), (*sprites)[digit].Get());
}

template<class Variant>
sr::Enumerator CatchScoreDigitsOf<Variant>::Start()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kLifeSeconds);
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

void CloseParentButton::CloseParent()
{
    // An object at the top level has no parent, and then nothing happens.
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    if (parent && parent->get_gameObject()->get_activeSelf())
        parent->get_gameObject()->SetActive(false);
}

// The members are defined in this source file and not in the header, so each variant must be
// instantiated here for other files to link against it.
template class CoinPieceOf<FirstVariant>;
template class CoinPieceOf<SecondVariant>;
template class CoinBurst<FirstVariant>;
template class CoinBurst<SecondVariant>;
template class ScorePopupOf<FirstVariant>;
template class ScorePopupOf<SecondVariant>;
template class CatchEffectOf<FirstVariant>;
template class CatchEffectOf<SecondVariant>;
template class HitNetEffectOf<FirstVariant>;
template class HitNetEffectOf<SecondVariant>;
template class CatchScoreDigitsOf<FirstVariant>;
template class CatchScoreDigitsOf<SecondVariant>;

// The body is pasted twice, with Self naming another class each time. Both classes register under
// one name and differ by namespace, so a field or method listed once is registered for both
// variants.
#define KV_BOTH_VARIANTS(Class, Second, Name, Body)                                                                  \
    KV_REFLECT(Class, "Kolvi.Game.Fishing", Name, GameCore::kGameAssembly)                                            \
    {                                                                                                                  \
        using Self = Class;                                                                                            \
        Body;                                                                                                          \
    }                                                                                                                  \
    KV_REFLECT(Second, "Kolvi.Game.Fishing2", Name, GameCore::kGameAssembly)                                          \
    {                                                                                                                  \
        using Self = Second;                                                                                           \
        Body;                                                                                                          \
    }

KV_BOTH_VARIANTS(CoinPiece, SecondCoinPiece, "CoinPiece", KV_M(OnArrived))
KV_BOTH_VARIANTS(ScorePopup, SecondScorePopup, "ScorePopup", KV_F(amountLabel); KV_M(OnRiseComplete); KV_M(StepLeft);
                 KV_M(Remove))
KV_BOTH_VARIANTS(CatchEffect, SecondCatchEffect, "CatchEffect", KV_M(Remove))
KV_BOTH_VARIANTS(HitNetEffect, SecondHitNetEffect, "HitNetEffect", KV_F(NetAnimator))
KV_BOTH_VARIANTS(CatchScoreDigits, SecondCatchScoreDigits, "CatchScoreDigits", KV_F(DigitTemplate); KV_M(Start))
#undef KV_BOTH_VARIANTS

KV_REFLECT(CloseParentButton, "Kolvi.Game.Fishing", "CloseParentButton", GameCore::kGameAssembly)
{
    KV_M(CloseParent);
}
} // namespace Fishing
