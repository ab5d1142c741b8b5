#pragma once
// The small countdown beside a seat while its player decides whether to show the hand: two digits
// of the seconds left and a fill that empties with the time; at the end it reports the chair it
// was started for (-1 for a clock that only shows the time) and hides. The show-hand panel owns
// one per seat.
#include <cstdint>

#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
class ClockPanel final : public PanelBase
{
    KV_CLASS(ClockPanel, PanelBase)
public:
    static constexpr const char* kLabelChild = "Label";
    static constexpr const char* kFillChild = "Fill";
    static constexpr const char* kTensChild = "Tens";
    static constexpr const char* kUnitsChild = "Units";
    static constexpr const char* kTimeout = "ShowHandTimeout";

    sr::Ref<KolviEngine::UI::Text> Label;
    sr::Ref<KolviEngine::UI::Image> FillImage;
    sr::Ref<KolviEngine::UI::Image> TensImage;
    sr::Ref<KolviEngine::UI::Image> UnitsImage;
    // The digits last shown (-1 for a hidden tens digit, -1 units before any).
    int32_t ShownTens = -1;
    int32_t ShownUnits = -1;

    int32_t get_Chair() const { return m_Chair; }
    void set_Chair(int32_t chair) { m_Chair = chair; }

    // Started by its seat's owner, never by name.
    std::string GetPanelName() override { return {}; }
    void GetNotificationNames() override {}
    void OnNotification(std::string_view, sr::Object*) override {}

    void Awake() { BindChildren(); }
    void BindChildren();
    void Show(int32_t seconds, int32_t chair);
    void SetDigits(int32_t n);
    void Timeout();
    sr::Enumerator Countdown(int32_t seconds);

private:
    int32_t m_Chair = -1;
};
} // namespace Landlord
