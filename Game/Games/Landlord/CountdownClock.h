#pragma once
// The table's countdowns share one routine: two digit images of the seconds left over a fill that
// empties with the time, and at the end a notice with the chair the clock was started for, after
// which it hides. The decision clocks, the turn clocks and the table clock differ only in the
// notice they post, its argument, and what else each second shows.
#include <cstdint>
#include <string_view>
#include <utility>

#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
// Two digit images of n seconds, the tens hidden below 10; gives the tens shown (-1 hidden) and
// the units.
std::pair<int32_t, int32_t> ShowClockDigits(KolviEngine::UI::Image* tens, KolviEngine::UI::Image* units, int32_t n);
// One digit's sprite (0 to 9) on the image, which is shown.
void ShowClockDigit(KolviEngine::UI::Image* image, int32_t digit);

class CountdownClock : public PanelBase
{
    KV_CLASS(CountdownClock, PanelBase)
public:
    static constexpr const char* kLabelChild = "Label";
    static constexpr const char* kFillChild = "Fill";
    static constexpr const char* kTensChild = "Tens";
    static constexpr const char* kUnitsChild = "Units";

    sr::Ref<KolviEngine::UI::Text> Label;
    sr::Ref<KolviEngine::UI::Image> FillImage;
    sr::Ref<KolviEngine::UI::Image> TensImage;
    sr::Ref<KolviEngine::UI::Image> UnitsImage;
    // The chair reported at the end; -1 for a clock that only shows the time.
    int32_t Chair = -1;
    // The digits last shown (-1 for a hidden tens digit, -1 units before any).
    int32_t ShownTens = -1;
    int32_t ShownUnits = -1;

    int32_t get_Chair() const { return Chair; }
    void set_Chair(int32_t chair) { Chair = chair; }

    // Clocks are started by their owners, never by name.
    std::string GetPanelName() override { return {}; }
    void GetNotificationNames() override {}
    void OnNotification(std::string_view, sr::Object*) override {}

    void Awake() { BindChildren(); }
    void BindChildren();
    // Shows the clock and counts `seconds` down for `chair`; 0 or less ends at once.
    void Show(int32_t seconds, int32_t chair);
    void SetDigits(int32_t n);
    // Posts the clock's notice with its chair and hides the clock.
    void Timeout();
    // Ends the countdown and hides the clock without its notice (the answer it waited for came).
    void Dismiss();
    sr::Enumerator Countdown(int32_t seconds);

protected:
    // The name used in the log lines of a missing child.
    virtual const char* OwnerName() const = 0;
    virtual std::string_view TimeoutNotice() const = 0;
    // The boxed chair the notice carries (a 32-bit integer unless a clock says otherwise).
    virtual sr::Ref<sr::Object> TimeoutArgument() const;
    // One second of the countdown: the digits and the fill's share left / total.
    virtual void ShowSecond(int32_t left, int32_t total);
};
} // namespace Landlord
