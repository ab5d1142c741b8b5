#include "Game/Games/Fishing/CannonSeat.h"

#include <charconv>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/FishCannon.h"

namespace Fishing
{
namespace
{
void ShowNumber(KolviEngine::UI::Text* label, int64_t value)
{
    if (label)
        label->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
}
} // namespace

template<class Variant>
void CannonSeatOf<Variant>::Start()
{
    SetLevel(LevelStep);
    Current = this;
}

template<class Variant>
void CannonSeatOf<Variant>::OnDestroy()
{
    if (Current == this)
        Current = nullptr;
}

template<class Variant>
void CannonSeatOf<Variant>::SetCoins(int64_t coins)
{
    Coins = coins;
    ShowNumber(CoinsLabel.Get(), coins);
}

template<class Variant>
void CannonSeatOf<Variant>::SetPlayerName(sr::String* name)
{
    if (NameLabel)
        NameLabel->set_text(name);
}

template<class Variant>
void CannonSeatOf<Variant>::SetLevel(int32_t level)
{
    Level = level;
    ShowNumber(LevelLabel.Get(), level);
}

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
    if (Level < LevelStep)
        Level = MaxLevel;
    ApplyLevelMode();
}

template<class Variant>
void CannonSeatOf<Variant>::ApplyLevelMode()
{
    ShowNumber(LevelLabel.Get(), Level);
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
int64_t CannonSeatOf<Variant>::LabelCoins()
{
    if (!CoinsLabel)
        return 0;
    const std::string text = GameCore::Utf8(CoinsLabel->get_text().Get());
    int64_t coins = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), coins);
    return error == std::errc() && end == text.data() + text.size() ? coins : 0;
}

template class CannonSeatOf<FirstVariant>;
template class CannonSeatOf<SecondVariant>;

#define KV_SEAT_FIELDS                                                                                                 \
    KV_F(Cannon);                                                                                                      \
    KV_F(CannonMount);                                                                                                 \
    KV_F(CoinsLabel);                                                                                                  \
    KV_F(NameLabel);                                                                                                   \
    KV_F(Chair);                                                                                                       \
    KV_F(Marker);                                                                                                      \
    KV_F(Level);                                                                                                       \
    KV_F(LevelLabel);                                                                                                  \
    KV_F(Coins);                                                                                                       \
    KV_M(Start);                                                                                                       \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(NextLevel);                                                                                                   \
    KV_M(PreviousLevel)

KV_REFLECT(CannonSeat, "Kolvi.Game.Fishing", "CannonSeat", GameCore::kGameAssembly)
{
    KV_SEAT_FIELDS;
}
KV_REFLECT(SecondCannonSeat, "Kolvi.Game.Fishing2", "CannonSeat", GameCore::kGameAssembly)
{
    KV_SEAT_FIELDS;
}
#undef KV_SEAT_FIELDS
} // namespace Fishing
