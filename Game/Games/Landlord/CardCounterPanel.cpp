/*
 * Keeps the two opponents' card counters in step with the table's notices. Panel names are
 * subscribed and dispatched from the same table, so a notice that arrives is looked up there and
 * handled in one switch. The deal, the landlord's choice and a reset write fixed numbers, while a
 * play and a restored scene read the counts held by CardLogic, which therefore have to be current
 * when they are read. Digits are written through SetCount, which picks the image pair and records
 * the number in Shown.
 */
#include "Game/Games/Landlord/CardCounterPanel.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CountdownClock.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Platform/Runtime/RoutineRunner.h"

namespace Landlord
{
namespace Counters
{
constexpr const char* kOwner = "Card counters";

enum Case
{
    DealtCase,
    LandlordCase,
    PlayCase,
    ResetCase,
    ShowCase,
    RestoreCase,
    HideCase,
};

// Built on first use and shared afterwards. A new notice needs a pair here as well as a case in
// the switch; without the pair it is neither subscribed nor found.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::AllHandsClear, DealtCase},   {Notice::PlayRelayF, PlayCase},        {Notice::ResetRelayC, ResetCase},
        {Notice::CallSceneSeats, ShowCase},   {Notice::PlaySceneSeats, RestoreCase}, {Notice::HideCardCounters, HideCase},
        {Notice::LandlordChosen, LandlordCase},
    };
    return cases;
}

// The scene record's per-chair card counts (wire offset 77).
constexpr size_t kSceneCounts = 5;
} // namespace Counters

KV_REFLECT(CardCounterPanel, "Kolvi.Game.Landlord", "CardCounterPanel", GameCore::kGameAssembly)
{
    KV_F(PreviousTensImage);
    KV_F(PreviousUnitsImage);
    KV_F(NextTensImage);
    KV_F(NextUnitsImage);
    KV_M(Awake);
}

KV_REFLECT(HideAfterShortDelay, "Kolvi.Game.Landlord", "HideAfterShortDelay", GameCore::kGameAssembly)
{
    KV_M(OnEnable);
}

void CardCounterPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    PreviousTensImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kPreviousTens, Counters::kOwner);
    PreviousUnitsImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kPreviousUnits, Counters::kOwner);
    NextTensImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kNextTens, Counters::kOwner);
    NextUnitsImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kNextUnits, Counters::kOwner);
}

void CardCounterPanel::GetNotificationNames()
{
    for (const auto& [name, _] : Counters::Cases())
        NameList.emplace_back(name);
}

void CardCounterPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found = std::find_if(Counters::Cases().begin(), Counters::Cases().end(),
                                    [name](const auto& entry) { return entry.first == name; });
    if (found == Counters::Cases().end())
        return;
    const CardLogic& logic = CardLogic::get_Instance();
    switch (found->second)
    {
    case Counters::DealtCase:
        Show();
        SetCount(kDealt, true);
        SetCount(kDealt, false);
        break;
    case Counters::LandlordCase:
        // An argument that yields no chair, or a chair outside the table, changes nothing.
        if (const std::optional<uint8_t> chair = UnboxArgument<uint8_t>(argument); chair && *chair < kChairs)
        {
            const int32_t seat = logic.ViewSeat(*chair);
            // Seat 2 is the local player, who has no counter. The other opponent keeps the 17
            // written at the deal.
            if (seat != 2)
                SetCount(kLandlordHand, seat == 0);
        }
        break;
    case Counters::PlayCase:
        // The record is handed over by value, because the routine goes on after this notice has
        // been handled.
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
            GamePlatform::RoutineRunner::Run(CounterAfterPlay(sr::Ref<CardCounterPanel>(this), *play), {});
        break;
    case Counters::ResetCase:
        // The digits are put back to 17 while hidden, so an old hand's numbers don't reappear at
        // the next showing.
        Hide();
        SetCount(kDealt, true);
        SetCount(kDealt, false);
        break;
    case Counters::ShowCase: Show(); break;
    case Counters::RestoreCase:
        // The scene's byte only decides whether a chair is refreshed; the number itself comes from
        // CardLogic, whose counts must be restored before this notice. A zero byte leaves that
        // counter as it was.
        if (const std::optional<LandlordScene22> scene = RecordNotice::Read<LandlordScene22>(argument))
        {
            Show();
            for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
                if (scene->ChairBytes[Counters::kSceneCounts][chair] != 0)
                    ShowChairCount(chair);
        }
        break;
    case Counters::HideCase: Hide(); break;
    }
}

// The clamped number is what Shown keeps, at index 0 for the next seat and 1 for the previous one.
void CardCounterPanel::SetCount(int32_t value, bool nextSeat)
{
    // Two digits show no more; a count is a hand's, which never passes them.
    const int32_t shown = std::clamp(value, 0, 99);
    if (nextSeat)
        ShowClockDigits(NextTensImage.Get(), NextUnitsImage.Get(), shown);
    else
        ShowClockDigits(PreviousTensImage.Get(), PreviousUnitsImage.Get(), shown);
    Shown[nextSeat ? 0 : 1] = shown;
}

void CardCounterPanel::ShowChairCount(int32_t chair)
{
    const CardLogic& logic = CardLogic::get_Instance();
    // The chair can come straight from a notice record and indexes CardCounts below, so it is
    // checked first.
    if (chair < 0 || chair >= int32_t(kChairs))
        return;
    const int32_t seat = logic.ViewSeat(chair);
    if (seat != 2)
        SetCount(logic.CardCounts[size_t(chair)], seat == 0);
}

sr::Enumerator CardCounterPanel::CounterAfterPlay(sr::Ref<CardCounterPanel> panel, PlayInfo play)
{
    // The play's cards leave the hand's count within this frame.
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    // The panel can go away during the wait, so it is tested again before use.
    if (!panel || !panel->get_gameObject())
        co_return; // the table closed meanwhile
    panel->Show();
    // A pass has Count 0 and takes no cards, so it brings the panel up without touching a number.
    if (play.Count != 0)
        panel->ShowChairCount(play.Chair);
}

void CardCounterPanel::Show()
{
    get_gameObject()->SetActive(true);
}

void CardCounterPanel::Hide()
{
    get_gameObject()->SetActive(false);
}
} // namespace Landlord
