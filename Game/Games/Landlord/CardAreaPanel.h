#pragma once
// The table panel that draws the cards the local player sees: his own hand (one selectable view
// per card), the other chairs' hands when they are open, and each chair's last play. It runs the
// deal one card at a time and shows a play in the frame after it left the hand. It only reads
// `CardLogic`, keeps its selection in step with the raised cards and makes and drops clones.
#include <array>
#include <span>

#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"

namespace Landlord
{
class CardAreaPanel final : public PanelBase
{
    KV_CLASS(CardAreaPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "CardAreaPanel";
    static constexpr float kDealStepSeconds = 0.24f;
    static constexpr const char* kDealClip = "Landlord/Sounds/deal";
    // Each template sits alone under its row, whose layout places the clones.
    static constexpr const char* kHandTemplate = "Hand/Card";
    static constexpr std::array<const char*, 3> kPlayedTemplates = {"PlayedOwn/Card", "PlayedNext/Card", "PlayedPrevious/Card"};
    static constexpr std::array<const char*, 2> kOpenTemplates = {"OpenNext/Card", "OpenPrevious/Card"};
    static constexpr const char* kDealEffect = "DealEffect";
    // Names of what the panel hears beyond the relay's.
    static constexpr const char* kDealHand = "DealHand";
    static constexpr const char* kBottomCardsTaken = "BottomCardsTaken";
    static constexpr const char* kSelectCards = "SelectCards";
    static constexpr const char* kSelectionChanged = CardView::kSelectionChanged;

    sr::Ref<KolviEngine::Transform> HandTemplate;
    // The played templates of view seats 2, 0 and 1; the open-hand templates of view seats 0 and 1.
    sr::Ref<KolviEngine::Transform> PlayedOwn;
    sr::Ref<KolviEngine::Transform> PlayedNext;
    sr::Ref<KolviEngine::Transform> PlayedPrevious;
    sr::Ref<KolviEngine::Transform> OpenNext;
    sr::Ref<KolviEngine::Transform> OpenPrevious;
    sr::Ref<KolviEngine::Transform> DealEffect;
    sr::Ref<sr::List<sr::Ref<CardView>>> HandViews = sr::New<sr::List<sr::Ref<CardView>>>();

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Start() { BindChildren(); }
    void BindChildren();
    void AddHandCard(uint8_t card);
    void ShowOpenCard(int32_t chair, uint8_t card);
    void ShowPlayedCard(int32_t chair, uint8_t card);
    void ClearMyHand();
    void HideMyHand();
    void ClearOpenHand(int32_t chair);
    void HideOpenHand(int32_t chair);
    void ClearPlayedArea(int32_t chair);
    sr::Enumerator DealAnimation(int32_t count);
    sr::Enumerator ShowPlay(PlayInfo info);

    // The views of the own hand in order, and the cards they show.
    std::vector<uint8_t> HandCards() const;

private:
    void DealHand();
    void RevealAllHands(const AllHandsInfo& info);
    void TakeBottomCards(uint8_t chair);
    void SelectCards(std::span<const uint8_t> cards);
    void ShowHand(const HandShownInfo& info);
    void RestoreCardArea();
    void RedrawHand();
    void ShowOpenHand(int32_t chair, int32_t count);
    KolviEngine::Transform* PlayedTemplateOf(int32_t chair) const;
    KolviEngine::Transform* OpenTemplateOf(int32_t chair) const;
    // Every card has a small face; else one line and the notification is abandoned.
    static bool FacesKnown(std::span<const uint8_t> cards);
    static int32_t Own();
};
} // namespace Landlord
