#pragma once
// The local player's multiplier in up to three digits, recomputed from the card state at each of
// its notifications (the bottom cards' score and a doubling change a term first), and the button
// that hands the local player's turns to auto play.
#include <cstdint>

#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
class MultiplierPanel final : public PanelBase
{
    KV_CLASS(MultiplierPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "MultiplierPanel";
    static constexpr const char* kTimesLabel = "TimesLabel";
    static constexpr const char* kNumberFrame = "NumberFrame";
    static constexpr const char* kHundreds = "Hundreds";
    static constexpr const char* kTens = "Tens";
    static constexpr const char* kUnits = "Units";
    static constexpr const char* kAutoPlay = "AutoPlayButton";
    // The three digits show no more.
    static constexpr int32_t kMostShown = 999;

    sr::Ref<KolviEngine::UI::Text> TimesLabel;
    sr::Ref<KolviEngine::GameObject> NumberFrame;
    sr::Ref<KolviEngine::UI::Image> HundredsImage, TensImage, UnitsImage;
    sr::Ref<KolviEngine::GameObject> AutoPlayButton;
    // The number last shown.
    int32_t Shown = 0;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    // The local player's factor over the table's total.
    static int32_t LocalMultiplier();
    void Refresh(bool show);
    void SetNumber(int32_t n);
    void EnableAutoPlay();
};
} // namespace Landlord
