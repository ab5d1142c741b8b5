/*
 * Turns table notifications and button clicks into visible controls and play requests.
 * `OnNotification` maps a name to a case, which updates the shared `CardLogic` state, shows the
 * clock of the chair to act and sets the play and pass buttons; steps that must wait run as
 * coroutines. Clicks and automatic play share `OnHint` and `OnPlay`, and their flag decides
 * whether auto play is cancelled. Cards and passes leave through `GameController`, a pass being a
 * play without cards. `BindChildren` has to run first, since a control that is not bound is
 * silently skipped.
 */
#include "Game/Games/Landlord/PlayControlPanel.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
constexpr const char* kControlsOwner = "Play controls";

// One value for each notification the panel hears, so `OnNotification` can switch on it once the
// name is found.
enum ControlCase
{
    LeadCase,
    TimeoutCase,
    AutoPlayCase,
    ShownHandCase,
    TurnCase,
    PlayedCase,
    SelectionCase,
    NewLeadCase,
    ResetCase,
    RestoredCase,
};

// The single table behind both the subscription and the dispatch: `GetNotificationNames` lists its
// names and `OnNotification` looks them up, so a new row needs a case in the switch as well. It is
// built on the first call and then shared; the views do not own their text, so the names must be
// constants.
const std::vector<std::pair<std::string_view, ControlCase>>& ControlCases()
{
    static const std::vector<std::pair<std::string_view, ControlCase>> cases = {
        {Notice::Msg76Relay, LeadCase},
        {TurnClockPanel::kTimeout, TimeoutCase},
        {Notice::AutoPlayRelay, AutoPlayCase},
        {Notice::HandShown, ShownHandCase},
        {Notice::TurnRelayA, TurnCase},
        {Notice::PlayRelayB, PlayedCase},
        {CardAreaPanel::kSelectionChanged, SelectionCase},
        {Notice::PlayRelayA, NewLeadCase},
        {Notice::ResetRelayD, ResetCase},
        {Notice::PlaySceneLastPlay, RestoredCase},
    };
    return cases;
}

// Null is accepted, so a child that was not found in the scene costs only its own display and not
// the rest of the update.
void ShowObject(KolviEngine::GameObject* object, bool active)
{
    if (object)
        object->SetActive(active);
}
// The seat areas are kept as transforms; this overload switches the game object they belong to.
void ShowObject(KolviEngine::Transform* transform, bool active)
{
    if (transform)
        transform->get_gameObject()->SetActive(active);
}
} // namespace

KV_REFLECT(PlayControlPanel, "Kolvi.Game.Landlord", "PlayControlPanel", GameCore::kGameAssembly)
{
    KV_F(OwnArea);
    KV_F(NextArea);
    KV_F(PreviousArea);
    KV_F(OwnClock);
    KV_F(NextClock);
    KV_F(PreviousClock);
    KV_F(HintButton);
    KV_F(PassButton);
    KV_F(PlayButton);
    KV_F(PlayButtonOff);
    KV_F(PassButtonOff);
    KV_F(PassedOwn);
    KV_F(PassedNext);
    KV_F(PassedPrevious);
    KV_M(Start);
    KV_M(OnHintClick);
    KV_M(OnPlayClick);
    KV_M(OnPass);
}

// Finds the children by name and ties the buttons to their handlers. The three areas come first
// because the clocks and the buttons are looked up beneath them.
void PlayControlPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    OwnArea = GameCore::FindChildLogged(root, kOwnArea, kControlsOwner);
    NextArea = GameCore::FindChildLogged(root, kNextArea, kControlsOwner);
    PreviousArea = GameCore::FindChildLogged(root, kPreviousArea, kControlsOwner);
    // The clock is searched for only under an area that exists; otherwise it stays null, and the
    // code that shows a clock checks for that.
    if (OwnArea)
        OwnClock = GameCore::FindChildComponentLogged<TurnClockPanel>(OwnArea.Get(), kClock, kControlsOwner);
    if (NextArea)
        NextClock = GameCore::FindChildComponentLogged<TurnClockPanel>(NextArea.Get(), kClock, kControlsOwner);
    if (PreviousArea)
        PreviousClock = GameCore::FindChildComponentLogged<TurnClockPanel>(PreviousArea.Get(), kClock, kControlsOwner);
    KolviEngine::Transform* own = OwnArea.Get();
    HintButton = GameCore::FindChildObjectLogged(own, kHint, kControlsOwner);
    PassButton = GameCore::FindChildObjectLogged(own, kPass, kControlsOwner);
    PlayButton = GameCore::FindChildObjectLogged(own, kPlay, kControlsOwner);
    GameCore::BindClick<&PlayControlPanel::OnHintClick>(HintButton.Get(), this, kControlsOwner);
    GameCore::BindClick<&PlayControlPanel::OnPass>(PassButton.Get(), this, kControlsOwner);
    GameCore::BindClick<&PlayControlPanel::OnPlayClick>(PlayButton.Get(), this, kControlsOwner);
    // The passed marks hang under the panel's root and not under the own area, so the own mark can
    // stay visible after `OnPass` hides that area.
    PassedOwn = GameCore::FindChildObjectLogged(root, kPassLabels[0], kControlsOwner);
    PassedNext = GameCore::FindChildObjectLogged(root, kPassLabels[1], kControlsOwner);
    PassedPrevious = GameCore::FindChildObjectLogged(root, kPassLabels[2], kControlsOwner);
    PassButtonOff = GameCore::FindChildObjectLogged(own, kPassOff, kControlsOwner);
    PlayButtonOff = GameCore::FindChildObjectLogged(own, kPlayOff, kControlsOwner);
}

void PlayControlPanel::GetNotificationNames()
{
    for (const auto& [name, _] : ControlCases())
        NameList.emplace_back(name);
}

// The result is not certain to be a valid chair, so callers that use it as an index or send it
// compare it with `kChairs` first.
int32_t PlayControlPanel::Own()
{
    return CardLogic::get_Instance().OwnChair();
}

// The last argument of the comparison is true when there is no play to beat, a free lead, which is
// the case while `LastPlayCount` is 0. The count is tested first so that an empty selection never
// enables the play button.
bool PlayControlPanel::SelectionBeatsLastPlay()
{
    const CardLogic& logic = CardLogic::get_Instance();
    const int32_t n = logic.SelectedCount();
    return n > 0 && logic.CompareCard(logic.SelectedCards, n, logic.LastPlayCards, logic.LastPlayCount, logic.LastPlayCount == 0);
}

// Maps a chair to its mark through the view seat: 2 is the own seat, 0 has the next mark and
// anything else the previous one. Seen from chair 0, chair 2 is view seat 1 and so gets
// `PassedPrevious`.
KolviEngine::GameObject* PlayControlPanel::PassLabelOf(int32_t chair) const
{
    switch (CardLogic::get_Instance().ViewSeat(chair))
    {
    case 2: return PassedOwn.Get();
    case 0: return PassedNext.Get();
    default: return PassedPrevious.Get();
    }
}

// An argument that is missing or of another type than the case expects reads as empty, and the
// case then does nothing.
void PlayControlPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found = std::find_if(ControlCases().begin(), ControlCases().end(), [name](const auto& entry) { return entry.first == name; });
    if (found == ControlCases().end())
        return;
    CardLogic& logic = CardLogic::get_Instance();
    switch (found->second)
    {
    case LeadCase:
        if (const std::optional<LandlordMsg76> lead = RecordNotice::Read<LandlordMsg76>(argument))
            OnLead(lead->Chair);
        break;
    case TimeoutCase:
        // A timeout counts only for the own chair and only while the own area is shown. Playing
        // and passing hide that area, so a clock that runs out afterwards starts no second play.
        if (const std::optional<int32_t> chair = UnboxArgument<int32_t>(argument);
            chair && *chair == Own() && OwnArea && OwnArea->get_gameObject()->get_activeSelf())
            StartCoroutine(TimeoutPlay(0.0f));
        break;
    case AutoPlayCase:
        // Only a request that switches auto play on for the own chair starts the sequence; one
        // that switches it off, or one for another chair, is ignored here.
        if (const std::optional<AutoPlayRequest> request = RecordNotice::Read<AutoPlayRequest>(argument);
            request && request->On != 0 && request->Chair == Own())
            StartAutoPlay(logic.TurnChair);
        break;
    case ShownHandCase: break; // heard, but nothing here follows from it
    case TurnCase:
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
        {
            logic.TurnChair = uint8_t(play->NextChair);
            ShowTurnClock(play->NextChair);
            if (play->NextChair == Own())
            {
                // A new turn starts with play disabled and pass enabled; play comes on again when
                // a selection change or a later check finds cards that beat the last play.
                SetPlayEnabled(false);
                SetPassEnabled(true);
            }
        }
        break;
    case PlayedCase:
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
            StartCoroutine(AfterPlay(*play));
        break;
    case SelectionCase: SetPlayEnabled(SelectionBeatsLastPlay()); break;
    case NewLeadCase:
        if (const std::optional<LandlordMsg82> lead = RecordNotice::Read<LandlordMsg82>(argument))
            OnNewLead(lead->First);
        break;
    case ResetCase:
        ShowObject(OwnArea.Get(), false);
        ShowObject(NextArea.Get(), false);
        ShowObject(PreviousArea.Get(), false);
        break;
    case RestoredCase:
        // The record serves only as a check of the argument's type. The chair comes from
        // `logic.TurnChair`, which must therefore be restored before this notification is posted.
        if (RecordNotice::Read<LandlordScene22>(argument))
            ShowTurnClock(logic.TurnChair);
        break;
    }
}

// Hides all three areas before showing one, so at most one seat has its area up. A chair outside 0
// to `kChairs` - 1 leaves all of them hidden.
void PlayControlPanel::ShowTurnClock(int32_t chair)
{
    ShowObject(OwnArea.Get(), false);
    ShowObject(NextArea.Get(), false);
    ShowObject(PreviousArea.Get(), false);
    if (chair < 0 || chair >= int32_t(kChairs))
        return;
    const uint8_t seconds = CardLogic::get_Instance().TurnSeconds;
    switch (CardLogic::get_Instance().ViewSeat(chair))
    {
    case 2:
        ShowObject(OwnArea.Get(), true);
        if (OwnClock)
            OwnClock->Show(seconds, chair);
        break;
    case 0:
        ShowObject(NextArea.Get(), true);
        if (NextClock)
            NextClock->Show(seconds, chair);
        break;
    default:
        ShowObject(PreviousArea.Get(), true);
        if (PreviousClock)
            PreviousClock->Show(seconds, chair);
        break;
    }
}

// The active button and its disabled picture are two objects; they are switched together so that
// exactly one of them shows.
void PlayControlPanel::SetPlayEnabled(bool on)
{
    ShowObject(PlayButton.Get(), on);
    ShowObject(PlayButtonOff.Get(), !on);
}

void PlayControlPanel::SetPassEnabled(bool on)
{
    ShowObject(PassButton.Get(), on);
    ShowObject(PassButtonOff.Get(), !on);
}

void PlayControlPanel::HideOwnArea()
{
    ShowObject(OwnArea.Get(), false);
}

// Clears only the slots in use, at most `kMaxCards`. The count is reset last because the fill
// needs it: with a count of 3, slots 0 to 2 become zero and then the count does. A count of 0 is
// what marks a free lead elsewhere.
void PlayControlPanel::ClearLastPlay()
{
    CardLogic& logic = CardLogic::get_Instance();
    std::fill_n(logic.LastPlayCards.begin(), std::min<size_t>(logic.LastPlayCount, kMaxCards), uint8_t(0));
    logic.LastPlayCount = 0;
}

// Sends the switch-off request only if auto play is flagged for the own chair, so a manual action
// without auto play adds no request. The flag itself is not changed here.
void PlayControlPanel::CancelAutoPlay()
{
    const int32_t own = Own();
    if (own >= 0 && own < int32_t(kChairs) && CardLogic::get_Instance().AutoPlayFlags[size_t(own)])
        GameController::Instance()->SendAutoPlay(AutoPlayRequest{uint8_t(own), 0});
}

// Records the turn first, then starts the delayed hint and play.
void PlayControlPanel::StartAutoPlay(int32_t chair)
{
    CardLogic::get_Instance().TurnChair = uint8_t(chair);
    StartCoroutine(AutoPlaySequence(kAutoPlayDelay));
}

// A lead leaves pass disabled. Play is checked again at the end, so cards selected before the lead
// arrived already count.
void PlayControlPanel::OnLead(int32_t chair)
{
    CardLogic& logic = CardLogic::get_Instance();
    ShowTurnClock(chair);
    if (chair != Own())
        return;
    SetPlayEnabled(false);
    SetPassEnabled(false);
    if (logic.AutoPlayFlags[size_t(chair)])
        logic.TurnChair = uint8_t(chair);
    SetPlayEnabled(SelectionBeatsLastPlay());
}

void PlayControlPanel::OnNewLead(int32_t chair)
{
    CardLogic& logic = CardLogic::get_Instance();
    ShowTurnClock(chair);
    // Must come before the selection check below: with the count at 0 the comparison treats the
    // turn as a free lead, while the old play would still have to be beaten.
    ClearLastPlay();
    if (chair != Own())
        return;
    SetPassEnabled(false);
    if (logic.SelectedCount() > 0)
        SetPlayEnabled(SelectionBeatsLastPlay());
    if (logic.AutoPlayFlags[size_t(chair)])
        StartAutoPlay(chair);
}

// An empty span is how a pass is sent.
void PlayControlPanel::SendPlay(std::span<const uint8_t> cards)
{
    GameController::Instance()->SendPlay(MakePlayRequest(cards));
}

// Suggests cards that can be played, or passes when there are none. The suggestion is only posted
// as a selection; playing it takes a separate `OnPlay`.
void PlayControlPanel::OnHint(bool automatic)
{
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t own = Own();
    if (own < 0 || own >= int32_t(kChairs))
        return;
    // Zeroed because the whole array is posted, and a zero slot means no card.
    CardArray out{};
    int32_t count = 0;
    const int32_t n = logic.SelectedCount();
    const bool free = logic.LastPlayCount == 0;
    const CardArray& hand = logic.Hands[size_t(own)];
    // With a valid selection the hint looks for something that beats that selection, so repeated
    // hints climb through the hand. Against a 4 with 5, 7 and 13 in hand, a selected 5 leads to
    // the 7.
    if (n > 0 && SelectionBeatsLastPlay())
        logic.HintCards(hand, logic.CardCounts[size_t(own)], logic.SelectedCards, n, out, count, false);
    // Reached without a valid selection, or when nothing in the hand beats it; the search starts
    // over from the last play. In the same hand a selected 13 leads back to the 5.
    if (count == 0)
        logic.HintCards(hand, logic.CardCounts[size_t(own)], logic.LastPlayCards, logic.LastPlayCount, out, count, free);
    if (count <= 0)
    {
        // Nothing can be played, so the hint itself passes. Hiding the area also makes a timeout
        // of this turn go unheard.
        HideOwnArea();
        SendPlay({});
    }
    else
    {
        SetPlayEnabled(true);
        NotifyCenter::Post(CardAreaPanel::kSelectCards, RecordNotice::Of(out).Get());
    }
    if (!automatic)
        CancelAutoPlay();
}

// Plays the selection if it passes the comparison; otherwise nothing is sent and the own area
// stays open for another choice.
void PlayControlPanel::OnPlay(bool automatic)
{
    const CardLogic& logic = CardLogic::get_Instance();
    const int32_t n = logic.SelectedCount();
    if (logic.CompareCard(logic.SelectedCards, n, logic.LastPlayCards, logic.LastPlayCount, logic.LastPlayCount == 0))
    {
        HideOwnArea();
        SendPlay(std::span<const uint8_t>(logic.SelectedCards.data(), size_t(n)));
    }
    // A manual click cancels auto play even when the cards did not beat the last play.
    if (!automatic)
        CancelAutoPlay();
}

// Has no automatic form, so it always tries to cancel auto play. The pass is sent before that
// request.
void PlayControlPanel::OnPass()
{
    HideOwnArea();
    ShowObject(PassedOwn.Get(), true);
    SendPlay({});
    CancelAutoPlay();
}

// Handles a finished play of any chair: shows the passed mark or stores the new play to beat, then
// prepares the buttons if the own chair is next.
sr::Enumerator PlayControlPanel::AfterPlay(PlayInfo info)
{
    CardLogic& logic = CardLogic::get_Instance();
    ShowObject(NextClock ? NextClock->get_gameObject().Get() : nullptr, false);
    ShowObject(PreviousClock ? PreviousClock->get_gameObject().Get() : nullptr, false);
    // A wait of zero seconds still gives up control, so the rest runs after the current
    // notification has reached its other listeners.
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    // No cards means a pass. The last play is left as it was, because the next chair still has to
    // beat it.
    if (info.Count == 0)
    {
        if (KolviEngine::GameObject* label = PassLabelOf(info.Chair))
        {
            label->SetActive(true);
            StartCoroutine(HideAfterDelay(sr::Ref<KolviEngine::GameObject>(label)));
        }
    }
    else
    {
        // The count comes with the message, so it is bounded by `kMaxCards` before other code uses
        // it as a length.
        logic.LastPlayCount = uint8_t(CardLogic::Bounded(kMaxCards, info.Count));
        std::copy(std::begin(info.Cards), std::end(info.Cards), logic.LastPlayCards.begin());
    }
    // The turn goes down through the chairs and wraps from 0 to 2: after chair 2 comes 1, after 1
    // comes 0.
    const int32_t next = info.Chair == 0 ? 2 : info.Chair - 1;
    const int32_t own = Own();
    if (next != own)
        co_return;
    // Depends on the last play stored above; checked earlier, the selection would be measured
    // against the previous one.
    SetPlayEnabled(SelectionBeatsLastPlay());
    SetPassEnabled(true);
    if (logic.AutoPlayFlags[size_t(own)])
        StartAutoPlay(own);
}

// Holding a reference keeps the label reachable across the wait.
sr::Enumerator PlayControlPanel::HideAfterDelay(sr::Ref<KolviEngine::GameObject> label)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kPassedSeconds);
    ShowObject(label.Get(), false);
}

// With a delay of 1.0 the hint comes after 1 second and the play 1.5 seconds later. The hint has
// to be first, since `OnPlay` reads the selection it asks for. Both are called as automatic, so
// neither cancels auto play.
sr::Enumerator PlayControlPanel::AutoPlaySequence(float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    OnHint(true);
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay + 0.5f);
    OnPlay(true);
}

sr::Enumerator PlayControlPanel::TimeoutPlay(float delay)
{
    CardLogic& logic = CardLogic::get_Instance();
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    // If the turn has not reached the own chair yet, waits once more before acting.
    if (Own() != logic.TurnChair)
        co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    if (logic.MyAutoPlay)
    {
        logic.AutoPlay();
        co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    }
    ++logic.TimeoutCount;
    // The first two timeouts only play for the user. From the third on, when the count is 3, or at
    // any count with `MyAutoPlay` set, the code below also asks for auto play.
    if (!logic.MyAutoPlay && logic.TimeoutCount <= 2)
    {
        logic.AutoPlay();
        co_return;
    }
    const int32_t own = Own();
    if (own >= 0 && own < int32_t(kChairs))
        GameController::Instance()->SendAutoPlay(AutoPlayRequest{uint8_t(own), 1});
    logic.AutoPlay();
}
} // namespace Landlord
