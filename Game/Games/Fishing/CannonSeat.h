#pragma once
// One seat of the table view: its player's coins and cannon level, the cannon it holds, the
// level stepping of the own seat, and (first variant) its win popup. The view holds one per view chair; the seat that started last
// is `Current`, whose level the scene resets. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/FishVariants.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
class CannonSeat;
class SecondCannonSeat;
class FishCannon;
class SecondFishCannon;
template<class Variant>
using SeatClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, CannonSeat, SecondCannonSeat>;
template<class Variant>
using CannonClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishCannon, SecondFishCannon>;

template<class Variant>
class CannonSeatOf : public KolviEngine::UserBehaviour
{
public:
    using CannonType = CannonClassOf<Variant>;
    // Also the lowest level; the scene message sets both.
    static constexpr int32_t kDefaultLevelStep = 10;
    static constexpr int32_t kDefaultMaxLevel = 1000;
    static inline int32_t LevelStep = kDefaultLevelStep;
    static inline int32_t MaxLevel = kDefaultMaxLevel;
    static inline CannonSeatOf* Current = nullptr;
    static constexpr const char* kLockIndicatorName = "LockIndicator";
    static constexpr const char* kPreviewHolderName = "Preview";
    static constexpr const char* kOwnSeatMarkName = "OwnSeat";
    static constexpr const char* kLockCheckMethod = "CheckLockTarget";
    // The preview draws above the seat.
    static constexpr int32_t kPreviewSortingRaise = 8;

    void Start();
    void OnDestroy();
    void ResetLevel() { SetLevel(LevelStep); }
    void SetCoins(int64_t coins);
    // Counts every count shown, so a catch's delayed score knows whether a newer one came since.
    int32_t CoinChanges() const { return m_CoinChanges; }
    // Scene events; the sums stop at the 64-bit limits.
    void AddCoins(int32_t amount);
    void SubtractCoins(int32_t amount);
    void SetPlayerName(sr::String* name);
    void SetLevel(int32_t level);
    // The first variant's top level is the maximum; the second's anything from half of it on.
    static bool IsTopLevel(int32_t level)
    {
        if constexpr (std::is_same_v<Variant, FirstVariant>)
            return level == MaxLevel;
        else
            return level >= MaxLevel / 2;
    }
    // One step up, past the maximum back to the lowest; and down, below the lowest to the maximum.
    void NextLevel();
    void PreviousLevel();
    void SetMarkerVisible(bool visible);
    void ShowOwnSeatMark();
    // A small fish of the locked kind in the lock indicator, until the lock is gone.
    void ShowLockTarget(int32_t kind, int32_t subKind);
    void CheckLockTarget();
    // The coins the coin label shows; 0 when it shows no number.
    int64_t LabelCoins();

    sr::Ref<CannonType> Cannon;
    sr::Ref<KolviEngine::Transform> CannonMount;
    sr::Ref<KolviEngine::UI::Text> CoinsLabel;
    sr::Ref<KolviEngine::UI::Text> NameLabel;
    int32_t Chair = 0;
    sr::Ref<KolviEngine::Transform> LockIndicator;
    sr::Ref<KolviEngine::Component> Marker;
    int32_t Level = kDefaultLevelStep;
    sr::Ref<KolviEngine::UI::Text> LevelLabel;
    int64_t Coins = 0;

private:
    void ApplyLevelMode();

    int32_t m_CoinChanges = 0;
};

// The first variant's seat also shows its big wins in a popup.
class CannonSeat final : public CannonSeatOf<FirstVariant>
{
    KV_CLASS(CannonSeat, KolviEngine::UserBehaviour)
public:
    // Shown anew, so its animation starts again when it was showing.
    void ShowWinPopup(int64_t amount);

    sr::Ref<KolviEngine::Component> WinPopup;
    sr::Ref<KolviEngine::UI::Text> WinPopupLabel;
};

class SecondCannonSeat final : public CannonSeatOf<SecondVariant>
{
    KV_CLASS(SecondCannonSeat, KolviEngine::UserBehaviour)
};
} // namespace Fishing
