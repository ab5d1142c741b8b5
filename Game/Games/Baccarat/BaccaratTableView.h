#pragma once
// The 3D table's view: touches on the table become bet requests (a ray from the main camera onto
// the bet areas' colliders, tagged "BetArea0" to "BetArea7"), every reported bet flies a chip to
// its area (the own one along the area's scene path "ChipPath<area>", another player's straight
// from a random start spot), the own bets and the winning areas are marked, and the dealer plays
// each dealt card. Area i is the child "Area<i>" with one slot "Slot<k>" per chip index k - 1.
// Main thread.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
// A flown chip: the area it flies to, and the message its flight ends with.
class BaccaratFlyingChip final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratFlyingChip, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLandedMethod = "Landed";

    void Landed() { landed = true; }

    int32_t area = -1;
    bool landed = false;
};

class BaccaratTableView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratTableView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kChipCount = 7;
    static constexpr int32_t kAreaCount = 8;
    static constexpr const char* kBetAreaTag = "BetArea";
    static constexpr const char* kAreaPrefix = "Area";
    static constexpr const char* kSlotPrefix = "Slot";
    static constexpr const char* kPathPrefix = "ChipPath";
    static constexpr const char* kCardMarker = "card";
    static constexpr const char* kDealerName = "Dealer";
    static constexpr const char* kDealerParameter = "Side";
    static constexpr const char* kDealerStates[2] = {"DealSide0", "DealSide1"};
    static constexpr const char* kNoGoldNotice = "Not enough gold for this chip";
    static constexpr const char* kBankerNotice = "The banker does not bet";
    static constexpr const char* kAreaFullNotice = "This area is full";
    static constexpr float kPassSeconds = 0.2f;
    static constexpr float kBetSoundSeconds = 2.0f;
    static constexpr float kSoundVolume = 0.8f;
    static constexpr float kOwnFlightSpeed = 15.0f;
    static constexpr float kLinearEase = 21.0f;
    static constexpr float kOtherFlightSeconds = 0.5f;
    static constexpr float kOwnChipScale = 0.1f;
    static constexpr float kOtherChipScale = 0.05f;
    static constexpr float kOwnChipStep = 0.02f;
    // The value of each chip index.
    static constexpr int64_t kChipValues[kChipCount] = {1000, 10000, 100000, 500000, 1000000, 5000000, 10000000};

    static BaccaratTableView* Current() { return s_Current; }
    // The table the start-up spawned, until it is destroyed.
    static void Install(BaccaratTableView* view) { s_Current = view; }

    // The chip model of a bet amount: the six amounts with a chip of their own, 0 for any other.
    static int32_t ChipModelForAmount(int64_t amount);
    // The area a collider's tag names, -1 for none.
    static int32_t AreaForTag(const std::string& tag);
    // The area's remaining limit covers the selected chip.
    bool CanBet(const std::string& tag) const;

    void Awake();
    void OnDestroy();
    void Update();
    void OnBetPlaced(sr::Ref<GameCore::GameEvent> event);

    // One pass over the touches while a finger is down, at most every 0.2 s.
    void PickBet();
    // One touch on a collider of the tag: the local refusals with their notices, else the bet
    // request; false ends the pass (too little gold).
    bool BetOnTag(const std::string& tag);
    // Amount -1 with `own` clear flies nothing.
    void FlyChip(int32_t area, int64_t amount, bool own);
    void MarkOwnBet(int32_t area);
    void ClearTable();
    void ClearHighlights();
    void ClearWinMarkers();
    // Side 0 or 1; -1 plays nothing.
    void PlayDealer(int32_t side);

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> OwnChipTemplates = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> OtherChipTemplates = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<KolviEngine::Transform> CardParent;
    // Where effects are placed (the table's own transform when the scene sets none).
    sr::Ref<KolviEngine::Transform> Anchor;
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> AreaHighlights = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> OwnBetMarkers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    int32_t LastArea = -1;
    sr::Ref<KolviEngine::Animator> DealerAnimator;
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> WinMarkers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Transform>>> OtherStartSpots = sr::New<sr::List<sr::Ref<KolviEngine::Transform>>>();
    sr::Ref<sr::Dictionary<int32_t, bool>> BetAreas = sr::New<sr::Dictionary<int32_t, bool>>();
    bool BetSoundArmed = true;
    float LastPassTime = 0.0f;
    // The bet sound and another player's chip sound, assets of the scene.
    sr::Ref<KolviEngine::AudioClip> betClip;
    sr::Ref<KolviEngine::AudioClip> chipClip;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    // The tag of what the main camera's ray through the point hits first, empty for nothing.
    static std::string TagUnder(const KolviEngine::Vector2& position);
    sr::Enumerator RearmBetSound();
    sr::Ref<KolviEngine::Transform> SlotOf(int32_t area);

    static inline BaccaratTableView* s_Current = nullptr;
};
} // namespace Baccarat
