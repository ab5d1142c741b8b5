#pragma once
// The countdown at the seat whose turn it is: two digits of the seconds left and a fill that
// empties with the time; it warns at 15, 7 and 3 seconds left and reports the timeout with its
// chair. One per seat inside the play controls, which start it with the turn's length.
#include <cstdint>
#include <utility>

#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
// Two digit images of n seconds, the tens hidden below 10; gives the tens shown (-1 hidden) and
// the units. Shared by the table's countdowns.
std::pair<int32_t, int32_t> ShowClockDigits(KolviEngine::UI::Image* tens, KolviEngine::UI::Image* units, int32_t n);
// One digit's sprite (0 to 9) on the image, which is shown.
void ShowClockDigit(KolviEngine::UI::Image* image, int32_t digit);

// The argument of `TurnClockWarning`.
struct ClockWarningInfo
{
    int32_t Chair;
    int32_t SecondsLeft;
};

class TurnClockPanel final : public PanelBase
{
    KV_CLASS(TurnClockPanel, PanelBase)
public:
    static constexpr const char* kLabelChild = "Label";
    static constexpr const char* kFillChild = "Fill";
    static constexpr const char* kTensChild = "Tens";
    static constexpr const char* kUnitsChild = "Units";
    static constexpr const char* kTimeout = "TurnTimeout";
    static constexpr const char* kWarning = "TurnClockWarning";

    sr::Ref<KolviEngine::UI::Text> Label;
    int32_t Chair = -1;
    sr::Ref<KolviEngine::UI::Image> Fill;
    sr::Ref<KolviEngine::UI::Image> TensDigit;
    sr::Ref<KolviEngine::UI::Image> UnitsDigit;
    // The digits last shown (-1 for a hidden tens digit).
    int32_t ShownTens = -1;
    int32_t ShownUnits = -1;

    // The clock is started by its seat area, never by name.
    std::string GetPanelName() override { return {}; }
    void GetNotificationNames() override {}
    void OnNotification(std::string_view, sr::Object*) override {}

    void Awake() { BindChildren(); }
    void BindChildren();
    void Show(int32_t seconds, int32_t chair);
    void ShowDigits(int32_t n);
    void Expire();
    sr::Enumerator Countdown(int32_t seconds);
};
} // namespace Landlord
