/*
 * Drives the ready marks, ready buttons, countdown and show-hand choice button from the table's
 * notices. Cases ties each notice name to an action; GetNotificationNames subscribes to those
 * names and OnNotification carries out the action. A ready phase shows the buttons and, outside
 * private rooms, a clock that leaves the table when it runs out. Dealt is set by the deal and
 * makes later seat-ready notices count for nothing until a new phase, a stand-up or a game end
 * clears it. Clicks send requests through the controller, and the choice button is then updated by
 * the broadcast that comes back.
 */
#include "Game/Games/Landlord/ReadyChoicePanel.h"

#include <algorithm>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CountdownClock.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/ShowHandPanel.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "Game/Games/Landlord/TableNotices.h"

namespace Landlord
{
namespace ReadyChoice
{
constexpr const char* kOwner = "Ready panel";

// Actions, not notices: several names can lead to the same one, as the three choice broadcasts do.
enum Case
{
    RulesCase,
    DealCase,
    SeatReadyCase,
    SeatClearedCase,
    ChoiceCase,
    HideChoiceCase,
    ReadyPhaseCase,
    HideChoiceOnRecordCase,
    RefreshChoiceCase,
    ResetReadyCase,
    HideReadyCase,
};

// The relay's notices: the idle scene's rules, the deal's start (51), a seat's ready state (the
// table notice: table, chair, flag), a stand-up, the three choice broadcasts (72, 73, 75), the
// choices' end (75), the result's close (the last of its reset notices) and every hand (56).
// The argument-less notices of a broadcast and a hand: 73's refreshes the choice button, the
// hands' (56) end any ready phase; the two game ends (84, 85) reset it (their records are not
// read), so that ready marks of players who go on before the result closes show.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    // The one place that pairs names with actions. A name added here is both subscribed to and
    // handled, but a new action also needs its branch in OnNotification.
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::IdleSceneRelay, RulesCase},        {Notice::HandStartRelay, DealCase},
        {Notice::CoreRelay32, SeatReadyCase},       {Notice::CoreRelay33A, SeatClearedCase},
        {Notice::HandShownRelay12, ChoiceCase},     {Notice::HandShownRelay13, ChoiceCase},
        {Notice::HandShownRelay14, ChoiceCase},     {Notice::HandShownClear14, HideChoiceCase},
        {Notice::ResetRelayE, ReadyPhaseCase},      {Notice::AllHandsRelay, HideChoiceOnRecordCase},
        {Notice::MultiplierRefresh13, RefreshChoiceCase}, {Notice::AllHandsClear, HideReadyCase},
        {Notice::HandResultMultiplier, ResetReadyCase}, {Notice::HandResult2Multiplier, ResetReadyCase},
    };
    return cases;
}

// Accepts null, so a child the content lacks is simply not switched.
void Show(KolviEngine::GameObject* object, bool shown)
{
    if (object)
        object->SetActive(shown);
}

// False while there is no local player, so seat notices are then ignored.
bool OnOwnTable(int32_t tableId)
{
    const sr::Ref<GameCore::IUserInfo> me = GameController::Instance()->GetMyPlayer();
    return me && me->get_TableId() == tableId;
}
} // namespace ReadyChoice

KV_REFLECT(ReadyChoicePanel, "Kolvi.Game.Landlord", "ReadyChoicePanel", GameCore::kGameAssembly)
{
    KV_F(OwnMark);
    KV_F(Seat0Mark);
    KV_F(Seat1Mark);
    KV_F(ReadyWithOptionButton);
    KV_F(ReadyButton);
    KV_F(ClockObject);
    KV_F(ClockTens);
    KV_F(ClockUnits);
    KV_F(ChoiceButton);
    KV_F(ClockRoutine);
    KV_M(Awake);
    KV_M(SendReadyWithOption);
    KV_M(SendPlainReady);
    KV_M(SendDerivedChoice);
}

void ReadyChoicePanel::BindChildren()
{
    using GameCore::FindChildObjectLogged;
    using ReadyChoice::kOwner;
    KolviEngine::Transform* root = get_transform().Get();
    // Must stay in the order of kMarks, since the loop pairs the two by index; there must be at
    // least as many pointers as names.
    sr::Ref<KolviEngine::GameObject>* marks[] = {&OwnMark, &Seat0Mark, &Seat1Mark};
    for (size_t seat = 0; seat < kMarks.size(); ++seat)
        *marks[seat] = FindChildObjectLogged(root, kMarks[seat], kOwner);
    ReadyWithOptionButton = FindChildObjectLogged(root, kReadyWithOption, kOwner);
    ReadyButton = FindChildObjectLogged(root, kReady, kOwner);
    ClockObject = FindChildObjectLogged(root, kClock, kOwner);
    const std::string clock = std::string(kClock) + "/";
    ClockTens = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, clock + kTens, kOwner);
    ClockUnits = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, clock + kUnits, kOwner);
    // The clock stays hidden until StartClock shows it.
    ReadyChoice::Show(ClockObject.Get(), false);
    ChoiceButton = FindChildObjectLogged(root, kChoice, kOwner);
    GameCore::BindClick<&ReadyChoicePanel::SendReadyWithOption>(ReadyWithOptionButton.Get(), this, kOwner);
    GameCore::BindClick<&ReadyChoicePanel::SendPlainReady>(ReadyButton.Get(), this, kOwner);
    GameCore::BindClick<&ReadyChoicePanel::SendDerivedChoice>(ChoiceButton.Get(), this, kOwner);
}

// Reads the names from the same table the dispatcher searches, so the two cannot drift apart.
void ReadyChoicePanel::GetNotificationNames()
{
    for (const auto& [name, _] : ReadyChoice::Cases())
        NameList.emplace_back(name);
}

// The argument's type is checked in each branch that reads it, and one that does not fit leaves
// the marks and the choice untouched.
void ReadyChoicePanel::OnNotification(std::string_view name, sr::Object* argument)
{
    using namespace ReadyChoice;
    const auto found = std::find_if(Cases().begin(), Cases().end(), [name](const auto& entry) { return entry.first == name; });
    if (found == Cases().end())
        return;
    switch (found->second)
    {
    case RulesCase:
        // Only a flag of exactly 1 counts as ready. The ready phase below starts even when no
        // flags came along.
        if (const ChairFlagsHolder* flags = argument ? sr::As<ChairFlagsHolder>(argument) : nullptr)
            for (int32_t chair = 0; chair < int32_t(flags->Flags.size()); ++chair)
                SetSeatMark(chair, flags->Flags[size_t(chair)] == 1);
        StartReadyPhase();
        break;
    case ReadyPhaseCase:
        StartReadyPhase();
        break;
    case DealCase:
        // Chair -1 clears all three marks and the ready buttons in one call.
        SetSeatMark(-1, false);
        RefreshChoiceButton();
        StopClock();
        // From here on a late seat-ready notice must not put a mark back over the running hand.
        Dealt = true;
        break;
    case SeatReadyCase:
        if (const GameCore::TableNoticeEvent* seat = argument ? sr::As<GameCore::TableNoticeEvent>(argument) : nullptr)
        {
            if (!OnOwnTable(seat->First) || Dealt)
                break;
            SetSeatMark(seat->Second, seat->Flag);
            // The own seat's notice ends the local wait. Without stopping the clock here, a player
            // who is ready would still be taken off the table at zero.
            if (seat->Second == CardLogic::get_Instance().OwnChair())
            {
                ShowReadyButtons(false);
                StopClock();
            }
        }
        break;
    case SeatClearedCase:
        if (const GameCore::UserStoodEvent* seat = argument ? sr::As<GameCore::UserStoodEvent>(argument) : nullptr)
            if (OnOwnTable(seat->TableId))
            {
                SetSeatMark(seat->Chair, false);
                // Somebody left the own table, so ready notices count again.
                Dealt = false;
            }
        break;
    case ChoiceCase:
        if (const std::optional<LandlordRecord72> record = RecordNotice::Read<LandlordRecord72>(argument))
            ApplyChoice(*record);
        break;
    case HideChoiceCase:
        ShowChoiceButton(false);
        break;
    case HideChoiceOnRecordCase:
        // Only the record's kind matters here, not what it holds.
        if (RecordNotice::Read<LandlordRecord56>(argument))
            ShowChoiceButton(false);
        break;
    case RefreshChoiceCase:
        RefreshChoiceButton();
        break;
    case ResetReadyCase:
        // Clearing this lets ready marks through before the next ready phase begins. The branch
        // for the hands below leaves it as it is.
        Dealt = false;
        ShowReadyButtons(false);
        StopClock();
        break;
    case HideReadyCase:
        ShowReadyButtons(false);
        StopClock();
        break;
    }
}

// Chair numbers are the table's; ViewSeat turns them into places on the screen, where 2 is the own
// seat.
void ReadyChoicePanel::SetSeatMark(int32_t chair, bool shown)
{
    if (chair == -1)
    {
        for (KolviEngine::GameObject* mark : {OwnMark.Get(), Seat0Mark.Get(), Seat1Mark.Get()})
            ReadyChoice::Show(mark, shown);
        // The all-seats form switches the ready buttons along with the marks; the form for a
        // single chair leaves them alone.
        ShowReadyButtons(shown);
        return;
    }
    if (chair < 0 || chair >= int32_t(kChairs))
        return; // a chair no seat shows
    switch (CardLogic::get_Instance().ViewSeat(chair))
    {
    case 2: ReadyChoice::Show(OwnMark.Get(), shown); break;
    case 0: ReadyChoice::Show(Seat0Mark.Get(), shown); break;
    default: ReadyChoice::Show(Seat1Mark.Get(), shown); break;
    }
}

// The marks are not reset here, so those set just before from the idle scene's flags stay visible.
void ReadyChoicePanel::StartReadyPhase()
{
    ShowReadyButtons(true);
    // A private room waits for its players: no ready clock.
    if (!GameController::Instance()->IsPrivateRoom())
        StartClock(CardLogic::get_Instance().RuleByte1);
    Dealt = false;
}

void ReadyChoicePanel::StartClock(int32_t seconds)
{
    // Ends a countdown that is still running; two at once would both write the digits, and the
    // older one could leave the table early.
    StopClock();
    ReadyChoice::Show(ClockObject.Get(), true);
    SetClock(seconds);
    ClockRoutine = StartCoroutine(ClockCountdown(seconds));
}

// Can be called when no clock is running; it then only hides the clock object.
void ReadyChoicePanel::StopClock()
{
    ReadyChoice::Show(ClockObject.Get(), false);
    if (ClockRoutine)
        StopCoroutine(ClockRoutine.Get());
    ClockRoutine = nullptr;
}

void ReadyChoicePanel::SetClock(int32_t n)
{
    ClockShown = n;
    // ClockShown keeps the number as given, while the digits never go below 0.
    ShowClockDigits(ClockTens.Get(), ClockUnits.Get(), std::max(n, 0));
}

// StartClock has already shown the full number. With 3 seconds the digits go to 2, 1 and 0 after
// one second each, and at 0 the table is left.
sr::Enumerator ReadyChoicePanel::ClockCountdown(int32_t seconds)
{
    for (int32_t left = seconds; left > 0;)
    {
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
        SetClock(--left);
    }
    // Cleared before LeaveTable, whose StopClock would otherwise stop the very coroutine that is
    // still executing.
    ClockRoutine = nullptr;
    LeaveTable();
}

void ReadyChoicePanel::LeaveTable()
{
    StopClock();
    GameCore::GameBase::PostLeaveEvent();
}

void ReadyChoicePanel::SendReady(int32_t option)
{
    // Any option other than 0 is sent as 1.
    GameController::Instance()->SendValue1(uint8_t(option == 0 ? 0 : 1));
}

// Lower levels give a higher kind: 9 gives 4, 10 and 16 give 3, and 17 gives 2.
int32_t ReadyChoicePanel::ChoiceKindOfLevel(int32_t level)
{
    if (level < 10)
        return 4;
    return level <= 16 ? 3 : 2;
}

void ReadyChoicePanel::SendChoice(int32_t kind)
{
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t own = logic.OwnChair();
    // Kind 0 means to derive it from the own chair's level. Without a valid chair the level counts
    // as 0, which gives kind 4; other kinds are sent as they are.
    if (kind == 0)
        kind = ChoiceKindOfLevel(own >= 0 && own < int32_t(kChairs) ? logic.ChairLevels[size_t(own)] : 0);
    LandlordRecord72 record{};
    record.Chair = uint8_t(own);
    record.Shown = kind;
    GameController::Instance()->SendShowHand(record);
}

// The chair is read in SendChoice, so it is the one held after the wait, not the one held when the
// coroutine started.
sr::Enumerator ReadyChoicePanel::DelayedChoice()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kDelayedChoiceSeconds);
    SendChoice(kDelayedChoiceKind);
}

void ReadyChoicePanel::ApplyChoice(const LandlordRecord72& record)
{
    CardLogic& logic = CardLogic::get_Instance();
    if (record.Chair >= kChairs)
        return; // the relay has said so already
    // Stored before the button and the voice are dealt with, because RefreshChoiceButton later
    // reads this flag to decide whether the own choice is still open.
    logic.Multiplier.ShowOnPlayFlags[record.Chair] = uint8_t(record.Shown);
    if (record.Chair == logic.OwnChair())
        ShowChoiceButton(false);
    // A broadcast without a positive kind still closes the own choice above, but plays no voice.
    if (record.Shown <= 0)
        return;
    LastVoice = ShowHandPanel::VoiceClip(logic.VoicePrefix(record.Chair), record.Shown);
    TableAssetLoader::get_Instance().PlayClip(LastVoice);
}

void ReadyChoicePanel::ShowReadyButtons(bool shown)
{
    ReadyChoice::Show(ReadyWithOptionButton.Get(), shown);
    ReadyChoice::Show(ReadyButton.Get(), shown);
}

// The button is offered only while the own chair is valid and its stored flag is 0. After a choice
// of 3 has been applied to the own chair, a refresh keeps it hidden.
void ReadyChoicePanel::RefreshChoiceButton()
{
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t own = logic.OwnChair();
    ShowChoiceButton(own >= 0 && own < int32_t(kChairs) && logic.Multiplier.ShowOnPlayFlags[size_t(own)] == 0);
}

void ReadyChoicePanel::ShowChoiceButton(bool shown)
{
    ReadyChoice::Show(ChoiceButton.Get(), shown);
}
} // namespace Landlord
