#pragma once
// Two small panels shown once the landlord is known: the landlord and farmer marks by the three
// seats, and the bottom cards the landlord takes (added to the landlord's hand here) with their
// score.
#include <cstdint>

#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
class LandlordBadgePanel final : public PanelBase
{
    KV_CLASS(LandlordBadgePanel, PanelBase)
public:
    static constexpr const char* kPanelName = "LandlordBadgePanel";
    // By view seat: the landlord mark, then the farmer mark.
    static constexpr const char* kMarks[6] = {"Seat0Landlord", "Seat0Farmer", "Seat1Landlord",
                                              "Seat1Farmer",   "Seat2Landlord", "Seat2Farmer"};

    sr::Ref<KolviEngine::GameObject> Seat0Landlord, Seat0Farmer, Seat1Landlord, Seat1Farmer, Seat2Landlord, Seat2Farmer;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void ShowBadges();
    void Hide();
    // Mark i of `kMarks`, null when unbound.
    KolviEngine::GameObject* Mark(int32_t i) const;
};

class BottomCardsPanel final : public PanelBase
{
    KV_CLASS(BottomCardsPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "BottomCardsPanel";
    static constexpr const char* kTemplateChild = "Row/Card";
    static constexpr const char* kScoreChild = "Score";
    static constexpr const char* kCloneName = "BottomCardShown";
    // The score of 1 or less.
    static constexpr const char* kPlainScore = "Base";

    sr::Ref<KolviEngine::Transform> BottomCardTemplate;
    sr::Ref<KolviEngine::UI::Text> ScoreLabel;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void ShowBottomCard(uint8_t card);
    void ClearBottomCards();
    void Show();
    void Hide();
    // The bottom cards of the hand's record into the landlord's hand; bad counts are cut.
    void TakeBottomCards(const struct LandlordRecord67& record);
    // The stored bottom cards, drawn again after a restore.
    void Redraw();
};
} // namespace Landlord
