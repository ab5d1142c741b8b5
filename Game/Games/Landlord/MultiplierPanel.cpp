/*
 * Keeps the local player's multiplier display in step with the card state. One table of notice
 * names serves both registration and dispatch: a listed notice may first change a term in the
 * shared CardLogic, then the number is worked out afresh and drawn. The terms live in CardLogic
 * and the panel keeps only the number last drawn, so a term has to be written before the refresh
 * that should show it. The auto-play button goes another way, sending a request through the
 * GameController.
 */
#include "Game/Games/Landlord/MultiplierPanel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/CountdownClock.h"

namespace Landlord
{
namespace Multiplier
{
constexpr const char* kOwner = "Multiplier";

// Every name refreshes; these two change a term first.
enum Case
{
    RefreshCase,
    ScoreCase,
    DoubledCase,
};

// Read by both GetNotificationNames and OnNotification, so a name added here is at once listened
// for and handled. The list is built on the first call and kept.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::MultiplierRefresh0, RefreshCase},  {Notice::MultiplierRefresh6, RefreshCase},
        {Notice::MultiplierScore, ScoreCase},        {Notice::MultiplierRefresh13, RefreshCase},
        {Notice::MultiplierDoubled, DoubledCase},    {Notice::PlaySceneMultiplier, RefreshCase},
        {Notice::CallSceneMultiplier, RefreshCase},  {Notice::MultiplierRefresh10, RefreshCase},
        {Notice::MultiplierChanged, RefreshCase},    {Notice::MultiplierReset, RefreshCase},
    };
    return cases;
}
} // namespace Multiplier

KV_REFLECT(MultiplierPanel, "Kolvi.Game.Landlord", "MultiplierPanel", GameCore::kGameAssembly)
{
    KV_F(TimesLabel);
    KV_F(NumberFrame);
    KV_F(HundredsImage);
    KV_F(TensImage);
    KV_F(UnitsImage);
    KV_F(AutoPlayButton);
    KV_M(Awake);
    KV_M(EnableAutoPlay);
}

// Called from Awake, so the children must already be under the panel's transform. The click is
// bound last because it needs the button found just before it.
void MultiplierPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    TimesLabel = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kTimesLabel, Multiplier::kOwner);
    NumberFrame = GameCore::FindChildObjectLogged(root, kNumberFrame, Multiplier::kOwner);
    HundredsImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kHundreds, Multiplier::kOwner);
    TensImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kTens, Multiplier::kOwner);
    UnitsImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kUnits, Multiplier::kOwner);
    AutoPlayButton = GameCore::FindChildObjectLogged(root, kAutoPlay, Multiplier::kOwner);
    GameCore::BindClick<&MultiplierPanel::EnableAutoPlay>(AutoPlayButton.Get(), this, Multiplier::kOwner);
}

void MultiplierPanel::GetNotificationNames()
{
    for (const auto& [name, _] : Multiplier::Cases())
        NameList.emplace_back(name);
}

// A name outside the table returns before anything is touched. Every listed name ends in
// Refresh(true), which also shows the label and frame again.
void MultiplierPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found = std::find_if(Multiplier::Cases().begin(), Multiplier::Cases().end(),
                                    [name](const auto& entry) { return entry.first == name; });
    if (found == Multiplier::Cases().end())
        return;
    CardLogic& logic = CardLogic::get_Instance();
    switch (found->second)
    {
    case Multiplier::RefreshCase: break;
    case Multiplier::ScoreCase:
        // An argument that yields no such record leaves the score as it was; the panel still
        // refreshes.
        if (const std::optional<BottomCardsInfo> info = RecordNotice::Read<BottomCardsInfo>(argument))
            logic.Multiplier.Score = info->Score;
        break;
    // The argument is not read: each post raises the exponent by one, so posting the same notice
    // twice counts twice.
    case Multiplier::DoubledCase: logic.Multiplier.Exponent = logic.Multiplier.Exponent + 1; break;
    }
    Refresh(true);
}

// The table's total times 1, 2 or 4. With the own chair 0 as landlord, flags {1,1,0} and base 1,
// the landlord's factor is 2 and the larger farmer factor is 2, giving 4; with base 0 the
// landlord's factor falls to 1, giving 2.
int32_t MultiplierPanel::LocalMultiplier()
{
    const CardLogic& logic = CardLogic::get_Instance();
    // The record is packed: its fields are copied before use.
    const auto shown = [&logic](int32_t chair) { return chair >= 0 && chair < int32_t(kChairs) && logic.Multiplier.ShownFlags[chair] != 0; };
    const int32_t own = logic.OwnChair();
    const int32_t landlord = logic.LandlordChair;
    // A chair out of range counts as not shown, so an unseated player gets 1 here instead of
    // reading past the flags.
    int32_t factor = shown(own) ? 2 : 1;
    if (landlord != CardLogic::kNoChair && landlord < int32_t(kChairs))
    {
        const int32_t base = logic.Multiplier.Base;
        const int32_t landlordShown = logic.Multiplier.ShownFlags[landlord];
        // The product is below 1 when either the base or the landlord's flag is 0, so both are
        // needed for the 2.
        const int32_t landlordFactor = base * landlordShown < 1 ? 1 : 2;
        // For the landlord this replaces the factor set above: the own flag already counts in
        // landlordFactor and would otherwise count twice. The larger of the two farmers is taken,
        // not their product. The remainder wraps the chairs, so landlord 2 looks at chairs 0 and
        // 1.
        if (own == landlord)
            factor = std::max(shown((landlord + 1) % 3) ? 2 : 1, shown((landlord + 2) % 3) ? 2 : 1) * landlordFactor;
        else
            factor *= landlordFactor;
    }
    return logic.TotalMultiplier() * factor;
}

// The flag switches only the label and the frame; the number is recomputed and its digits set even
// when it is false.
void MultiplierPanel::Refresh(bool show)
{
    if (TimesLabel)
        TimesLabel->get_gameObject()->SetActive(show);
    if (NumberFrame)
        NumberFrame->SetActive(show);
    SetNumber(LocalMultiplier());
}

void MultiplierPanel::SetNumber(int32_t n)
{
    if (n > kMostShown || n < -kMostShown)
    {
        GameCore::LogWithStack("Multiplier " + std::to_string(n) + " shown as its three digits' most", Multiplier::kOwner);
        n = std::clamp(n, -kMostShown, kMostShown);
    }
    Shown = n;
    // The digits carry no sign: -40 draws as 40, while Shown keeps -40.
    const int32_t size = std::abs(n);
    const bool hundreds = size >= 100;
    if (hundreds)
        ShowClockDigit(HundredsImage.Get(), size / 100);
    else if (HundredsImage)
        HundredsImage->get_gameObject()->SetActive(false);
    const int32_t rest = size % 100;
    // A zero in the tens is drawn only behind a hundreds digit: 105 leaves 5 and draws 1, 0, 5,
    // while 7 hides the tens.
    if (rest >= 10 || hundreds)
        ShowClockDigit(TensImage.Get(), rest / 10);
    else if (TensImage)
        TensImage->get_gameObject()->SetActive(false);
    // Drawn for every number, so 0 still shows one digit.
    ShowClockDigit(UnitsImage.Get(), rest % 10);
}

void MultiplierPanel::EnableAutoPlay()
{
    GameController::Instance()->SendAutoPlay(AutoPlayRequest{uint8_t(CardLogic::get_Instance().OwnChair()), 1});
}
} // namespace Landlord
