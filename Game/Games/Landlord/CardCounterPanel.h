#pragma once
// How many cards the two other players still hold, in two digits beside their seats, and a
// behaviour that hides its object a short while after it starts.
#include <cstdint>

#include "Game/Core/Common/SharedComponents.h"
#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
class CardCounterPanel final : public PanelBase
{
    KV_CLASS(CardCounterPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "CardCounterPanel";
    static constexpr const char* kPreviousTens = "PreviousTens";
    static constexpr const char* kPreviousUnits = "PreviousUnits";
    static constexpr const char* kNextTens = "NextTens";
    static constexpr const char* kNextUnits = "NextUnits";
    // A hand dealt, and the landlord's after the bottom cards.
    static constexpr int32_t kDealt = 17;
    static constexpr int32_t kLandlordHand = 20;

    // View seat 1 (the previous chair), then view seat 0 (the next chair).
    sr::Ref<KolviEngine::UI::Image> PreviousTensImage, PreviousUnitsImage, NextTensImage, NextUnitsImage;
    // The numbers last set by view seat (0 and 1); -1 before any.
    int32_t Shown[2] = {-1, -1};

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    // The counter of view seat 0 when `nextSeat`, else of view seat 1.
    void SetCount(int32_t value, bool nextSeat);
    void Show();
    void Hide();
    // A chair's count from the card state into its counter; the local seat has none.
    void ShowChairCount(int32_t chair);
    // Runs apart from the panel, which may be hidden when the play comes.
    static sr::Enumerator CounterAfterPlay(sr::Ref<CardCounterPanel> panel, PlayInfo play);
};

// Hides its object a short while after each showing.
class HideAfterShortDelay final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HideAfterShortDelay, KolviEngine::UserBehaviour)
public:
    static constexpr float kDelay = 0.65f;
    void OnEnable() { StartCoroutine(GameCore::HideAfterSeconds::HideLater(get_gameObject(), kDelay)); }
};
} // namespace Landlord
