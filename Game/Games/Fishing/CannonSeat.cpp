/*
 * Runs a player's seat at a cannon for two table variants from one template: coins, level, name
 * and lock preview, with a win popup for one of them. Coins and level are written to their fields
 * first and then shown, so the labels follow the fields. `ShowLockTarget` builds a preview fish
 * and starts a repeating check, and `CheckLockTarget` hides the indicator and ends the check once
 * the cannon has no living target. The instantiations and reflection lists at the end cover both
 * variants.
 */
#include "Game/Games/Fishing/CannonSeat.h"

#include <charconv>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/PrefabFactory.h"

namespace Fishing
{
namespace
{
// A label is optional: the coin and level callers keep the value in a field, so a seat without the
// label still has its number.
void ShowNumber(KolviEngine::UI::Text* label, int64_t value)
{
    if (label)
        label->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
}
} // namespace

template<class Variant>
void CannonSeatOf<Variant>::Start()
{
    LockIndicator = get_transform()->Find(NameText(kLockIndicatorName));
    // The lowest level is one step, not zero.
    SetLevel(LevelStep);
    Current = this;
}

template<class Variant>
void CannonSeatOf<Variant>::OnDestroy()
{
    // Another seat may have started since and become `Current`; clearing it unchecked would drop
    // that one.
    if (Current == this)
        Current = nullptr;
}

template<class Variant>
void CannonSeatOf<Variant>::SetCoins(int64_t coins)
{
    Coins = coins;
    // Counts writes, not differences: setting 500 over 500 raises it too.
    ++m_CoinChanges;
    ShowNumber(CoinsLabel.Get(), coins);
}

template<class Variant>
void CannonSeatOf<Variant>::AddCoins(int32_t amount)
{
    // Goes through `SetCoins` so that the label and the change count follow the new sum.
    SetCoins(GameCore::AddAmounts<int64_t>(Coins, amount, "seat coins"));
}

template<class Variant>
void CannonSeatOf<Variant>::SubtractCoins(int32_t amount)
{
    SetCoins(GameCore::SubtractAmounts<int64_t>(Coins, amount, "seat coins"));
}

template<class Variant>
void CannonSeatOf<Variant>::SetPlayerName(sr::String* name)
{
    if (NameLabel)
        NameLabel->set_text(name);
}

// Stores the level as given, without a range check, and leaves the cannon's mode alone;
// `NextLevel` and `PreviousLevel` update the mode as well.
template<class Variant>
void CannonSeatOf<Variant>::SetLevel(int32_t level)
{
    Level = level;
    ShowNumber(LevelLabel.Get(), level);
}

// Wraps past the top to the lowest level: with a step of 10 and a maximum of 50, 40 becomes 50,
// and 50 becomes 60, which turns into 10.
template<class Variant>
void CannonSeatOf<Variant>::NextLevel()
{
    Level += LevelStep;
    if (Level > MaxLevel)
        Level = LevelStep;
    ApplyLevelMode();
}

template<class Variant>
void CannonSeatOf<Variant>::PreviousLevel()
{
    Level -= LevelStep;
    // Compared with the step because zero is no level: with the same numbers, 10 becomes 0, which
    // turns into 50.
    if (Level < LevelStep)
        Level = MaxLevel;
    ApplyLevelMode();
}

template<class Variant>
void CannonSeatOf<Variant>::ApplyLevelMode()
{
    ShowNumber(LevelLabel.Get(), Level);
    // Mode 1 is for a level that `IsTopLevel` accepts, 0 for the others. The animation is asked
    // for on each step, even if the mode stays the same.
    const int32_t top = IsTopLevel(Level) ? 1 : 0;
    if (KolviEngine::Object::IsTruthy(Cannon.Get()))
    {
        Cannon->PlayModeAnimation(top);
        Cannon->SetMode(top);
    }
}

template<class Variant>
void CannonSeatOf<Variant>::SetMarkerVisible(bool visible)
{
    if (KolviEngine::Object::IsTruthy(Marker.Get()))
        Marker->get_gameObject()->SetActive(visible);
}

template<class Variant>
void CannonSeatOf<Variant>::ShowOwnSeatMark()
{
    if (const sr::Ref<KolviEngine::Transform> mark = get_transform()->Find(NameText(kOwnSeatMarkName)))
        mark->get_gameObject()->SetActive(true);
}

template<class Variant>
void CannonSeatOf<Variant>::ShowLockTarget(int32_t kind, int32_t subKind)
{
    if (!KolviEngine::Object::IsTruthy(LockIndicator.Get()))
        return;
    const sr::Ref<KolviEngine::Transform> holder = LockIndicator->Find(NameText(kPreviewHolderName));
    if (!holder)
        return;
    // Goes from the last child to the first, so the indexes still to visit stay valid even if a
    // child leaves the list at once.
    for (int32_t i = holder->get_childCount() - 1; i >= 0; --i)
        KolviEngine::Object::Destroy(holder->GetChild(i)->get_gameObject().Get());
    using FishType = FishClassOf<Variant>;
    constexpr bool first = std::is_same_v<Variant, FirstVariant>;
    const bool group = kind == Variant::kGroupKind;
    const KolviEngine::Vector3 at = LockIndicator->get_position();
    // With the group kind and a `subKind` of 4, the first variant spawns (0, 4, 0) and the second
    // (0, kind, 4). For a single fish the first variant passes 0 in place of `subKind`.
    const sr::Ref<FishType> fish = first && group ? FishType::SpawnAt(0, subKind, 0, holder.Get(), at)
                                                  : FishType::SpawnAt(0, kind, first ? 0 : subKind, holder.Get(), at);
    // The former preview has already been given up here, while the indicator's visibility and a
    // running check stay as they were.
    if (!fish)
        return;
    // In the first variant a group spawns with the same arguments as a single fish of kind
    // `subKind`, so the red colour is what sets it apart.
    if (group && fish->body)
        if (const sr::Ref<KolviEngine::SpriteRenderer> sprite = fish->body->template GetComponent<KolviEngine::SpriteRenderer>())
            sprite->set_color({1, 0, 0, 1});
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->set_localPosition({0, 0, 0});
    const float size = float(fish->previewSize);
    // x stays at 1, so a size of 2 gives {1, 2, 2}.
    transform->set_localScale({1, size, size});
    transform->set_localEulerAngles({0, 0, 0});
    LockIndicator->get_gameObject()->SetActive(true);
    const sr::Ref<sr::List<sr::Ref<KolviEngine::Renderer>>> renderers = sr::New<sr::List<sr::Ref<KolviEngine::Renderer>>>();
    fish->get_gameObject()->template GetComponentsInChildren<KolviEngine::Renderer>(true, renderers.Get());
    // Raising all renderers by the same amount keeps the fish's own drawing order: parts at 1 and
    // 3 stay two apart.
    for (int32_t i = 0; i < renderers->Count(); ++i)
        (*renderers)[i]->set_sortingOrder((*renderers)[i]->get_sortingOrder() + kPreviewSortingRaise);
    // A new lock can come while the earlier check still repeats; without the cancel both would
    // run.
    CancelInvoke(NameText(kLockCheckMethod));
    InvokeRepeating(NameText(kLockCheckMethod), 0.1f, 0.1f);
}

// Invoked by name, so it has to stay in the reflection list below. The first run without a living
// target is also the last, until `ShowLockTarget` starts the repeat again.
template<class Variant>
void CannonSeatOf<Variant>::CheckLockTarget()
{
    if (KolviEngine::Object::IsTruthy(Cannon.Get()) && Cannon->lockTarget && Cannon->lockTarget->IsAlive())
        return;
    if (KolviEngine::Object::IsTruthy(LockIndicator.Get()))
        LockIndicator->get_gameObject()->SetActive(false);
    CancelInvoke(NameText(kLockCheckMethod));
}

// Reads the number shown, not `Coins`. The whole text has to be one number: "1200" gives 1200,
// while "1,200", "12a", an empty text or a value beyond 64 bits gives 0.
template<class Variant>
int64_t CannonSeatOf<Variant>::LabelCoins()
{
    if (!CoinsLabel)
        return 0;
    const std::string text = GameCore::Utf8(CoinsLabel->get_text().Get());
    int64_t coins = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), coins);
    return error == std::errc() && end == text.data() + text.size() ? coins : 0;
}

void CannonSeat::ShowWinPopup(int64_t amount)
{
    if (!KolviEngine::Object::IsTruthy(WinPopup.Get()))
        return;
    const sr::Ref<KolviEngine::GameObject> popup = WinPopup->get_gameObject();
    // Activating an object that is already active changes nothing, so a popup still on show is
    // switched off first to make it appear anew.
    if (popup->get_activeSelf())
        popup->SetActive(false);
    popup->SetActive(true);
    ShowNumber(WinPopupLabel.Get(), amount);
}

// The template's bodies are in this source, so each variant used elsewhere needs its instantiation
// here.
template class CannonSeatOf<FirstVariant>;
template class CannonSeatOf<SecondVariant>;

// Holds what both seats register, so a renamed field or method has to be changed here once for the
// two.
#define KV_SEAT_FIELDS                                                                                                 \
    KV_F(Cannon);                                                                                                      \
    KV_F(CannonMount);                                                                                                 \
    KV_F(CoinsLabel);                                                                                                  \
    KV_F(NameLabel);                                                                                                   \
    KV_F(Chair);                                                                                                       \
    KV_F(LockIndicator);                                                                                               \
    KV_F(Marker);                                                                                                      \
    KV_F(Level);                                                                                                       \
    KV_F(LevelLabel);                                                                                                  \
    KV_F(Coins);                                                                                                       \
    KV_M(Start);                                                                                                       \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(NextLevel);                                                                                                   \
    KV_M(PreviousLevel);                                                                                               \
    KV_M(CheckLockTarget)

KV_REFLECT(CannonSeat, "Kolvi.Game.Fishing", "CannonSeat", GameCore::kGameAssembly)
{
    KV_SEAT_FIELDS;
    KV_F(WinPopup);
    KV_F(WinPopupLabel);
}
// Registers the same class name as the seat above; the namespace string is what tells the two
// apart.
KV_REFLECT(SecondCannonSeat, "Kolvi.Game.Fishing2", "CannonSeat", GameCore::kGameAssembly)
{
    KV_SEAT_FIELDS;
}
#undef KV_SEAT_FIELDS
} // namespace Fishing
