#pragma once
// The settlement window of a finished hand: each seat's name, score, win or lose mark and
// shown-hand mark, the multiplier's seven terms and total, the own win or lose sound, and a
// ten-second countdown that closes it (none in an anonymous room). Closing resets the hand and
// tells the other panels to clear the table.
#include <array>

#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
class ResultPanel final : public PanelBase
{
    KV_CLASS(ResultPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "ResultPanel";
    static constexpr const char* kResultShown = "ResultShown";
    static constexpr const char* kResultClosed = "ResultClosed";
    static constexpr const char* kWinClip = "Landlord/Sounds/win";
    static constexpr const char* kLoseClip = "Landlord/Sounds/lose";
    static constexpr const char* kFactorPrefix = "x";
    static constexpr int32_t kCountdownSeconds = 10;
    // The rows of view seats 2, 0 and 1, each with its picture, texts and marks.
    static constexpr std::array<const char*, 3> kRows = {"Own", "Seat0", "Seat1"};

    struct Row
    {
        sr::Ref<KolviEngine::UI::Image> Picture;
        sr::Ref<KolviEngine::UI::Text> Name;
        sr::Ref<KolviEngine::UI::Text> Score;
        sr::Ref<KolviEngine::GameObject> PlainMark;
        sr::Ref<KolviEngine::GameObject> ShownMark;
        sr::Ref<KolviEngine::GameObject> WinMark;
        sr::Ref<KolviEngine::GameObject> LoseMark;
    };
    Row Own, Seat0, Seat1;
    // A pair of marks of which at most one shows (`SelectIcon`).
    sr::Ref<KolviEngine::GameObject> IconA, IconB;
    sr::Ref<KolviEngine::UI::Text> TotalText;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> FactorTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<KolviEngine::UI::Image> CountdownFill, CountdownTens, CountdownUnits;
    // The own seat's sound of the last result.
    std::string ResultClip;
    // The countdown's digits last shown (tens -1 while hidden; -1 before any).
    int32_t ShownTens = -1;
    int32_t ShownUnits = -1;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void ShowResult(const HandResultInfo& result);
    void Show();
    void Close();
    // The again button: closes, then asks for the next hand: the plain ready, or in a room with a
    // flag the controller's continue.
    void Continue();
    // The leave button: closes, then goes back to the hall.
    void Leave();
    bool IsShown();
    void HideResultMarks();
    // `first` shows when the flag is set, `second` when it is not.
    static void ShowOneOfTwo(KolviEngine::GameObject* first, KolviEngine::GameObject* second, bool flag);
    // Hides both icons, then shows the given one (none: both stay hidden).
    void SelectIcon(KolviEngine::GameObject* icon);
    sr::Enumerator Countdown(int32_t seconds);
    // A term of the multiplier as the window writes it: "1.5" for 150 percent, "1" for 100.
    static std::string PercentText(int32_t percent);

private:
    Row& RowOf(int32_t chair);
    // Either room flag: no countdown, no plain ready.
    static bool InFlaggedRoom();
};
} // namespace Landlord
