/*
 * Turns the room's messages into stored values, queued records and main-thread work. A status is
 * stored first and decides how the next scene payload is read. The scene then fills the table
 * settings and, for a round under way, the bets and the result, and leaves a target phase and its
 * remaining seconds in `RestoreState`. Only after that does the round flow switch to
 * `RestoreState`. Later messages go through `OnMessage`, which changes the stores only when the
 * payload could be read as its record.
 */
#include "Game/Games/AnimalWheel/GameController.h"

#include <algorithm>
#include <array>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Game/Games/SharedController.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Game/Core/Common/ServerAmounts.h"

namespace AnimalWheel
{
namespace
{
using GamePlatform::ThreadAction;
namespace ThreadUtil = GamePlatform::ThreadUtil;

constexpr const char* kControllerTag = "AnimalWheel";

// The controller's main-thread actions, each made once and reused.
const ThreadAction& StartRoundFlow()
{
    static const ThreadAction action = [] {
        // The flow is looked up when the action runs, not when it is handed over, so a flow that
        // has gone by then is simply skipped. `RestoreState` must already hold its target and
        // seconds at this point.
        if (RoundFlow* flow = RoundFlow::Instance())
            flow->ChangeTo(&RestoreState::Instance());
    };
    return action;
}

// Captures nothing and reads the flag as it runs, so the caller has to store the new flag before
// handing this over.
const ThreadAction& LogFeatureFlag()
{
    static const ThreadAction action = [] {
        GameCore::Log(std::string("Feature flag: ") + (WheelGameData::Instance().featureFlag ? "on" : "off"), kControllerTag);
    };
    return action;
}

// Carries no values of its own: a queued run shows what the stores hold in that later frame, which
// may be newer than the message that asked for it.
const ThreadAction& RefreshStockPanel()
{
    static const ThreadAction action = [] {
        ResultControlPanel::With([](ResultControlPanel& panel) {
            panel.ShowValues();
            panel.ShowStock();
        });
    };
    return action;
}

const ThreadAction& LogAreaTotals()
{
    static const ThreadAction action = [] { GameCore::Log("The table's area totals arrived", kControllerTag); };
    return action;
}

// The notice is moved into the queued action, which then owns its text; the caller's string may be
// gone by the time the popup shows.
void QueueNotice(std::string text)
{
    ThreadUtil::QueueOnMainThread([notice = NoticeAction(std::move(text))] { notice.Show(); });
}

// The line a round result's kind selects (kinds 1 to 6).
void LogResultKind(const WheelRoundResult& result)
{
    // Only the first entry of each result array is logged, also for a round with several spins.
    const std::string animal = std::to_string(result.animalResults[0]);
    const std::string colour = std::to_string(result.colourResults[0]);
    switch (result.kind)
    {
    case 1:
    case 4:
    case 6:
        GameCore::Log("Round kind " + std::to_string(result.kind) + ": animal " + animal + ", colour " + colour, kControllerTag);
        break;
    case 2: GameCore::Log("Animal round: " + animal, kControllerTag); break;
    case 3: GameCore::Log("Colour round: " + colour, kControllerTag); break;
    case 5: GameCore::Log("Extra-spin round", kControllerTag); break;
    default: break;
    }
}

// An empty optional means the payload could not be read as this record. Callers then skip their
// whole branch, so no store is left half written. `what` names the record for the reader.
template<class Record>
std::optional<Record> Read(std::span<const uint8_t> payload, const char* what)
{
    return GameCore::ReadPayloadRecord<Record>(payload, what);
}
} // namespace

// The temporary string lives until the end of the full expression, so the raw pointer stays valid
// throughout the `Show` call.
void NoticeAction::Show() const { GameHall::TipPanel::Show(sr::String::FromUtf8(m_Text).Get(), false, true, false, kSeconds); }

KV_REFLECT(GameController, "Kolvi.Game.AnimalWheel", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit() { GameTables::SharedController<GameController>::Exit(*this); }

// `OnSceneMessage` picks its record type by this value, so the status has to be set before the
// scene payload is handled.
void GameController::SetGameStatus(uint8_t status) { WheelRoundStatus::Instance().sceneStatus = status; }

void GameController::OnMyInfo(GameCore::IUserInfo* me)
{
    GameBase::OnMyInfo(me);
    BetBook& book = BetBook::Instance();
    book.gold = me->get_Balance();
    book.playerName = GameCore::Utf8(me->get_NickName().Get());
}

// Result 1 gives "Done". Otherwise the reason counts from 1 into a table that counts from 0:
// reason 3 takes entry 2 and gives "Failed: the area is full". A reason outside 1 to 11 adds
// nothing after the separator, and its number is found only in the log.
std::string GameController::ActionReplyText(const WheelActionReply& reply)
{
    if (reply.result == 1)
        return kSuccessText;
    GameCore::Log("Request refused, reason " + std::to_string(reply.reason), kControllerTag);
    std::string text = std::string(kFailureText) + kSeparator;
    if (reply.reason >= 1 && reply.reason <= 11)
        text += kReasonTexts[reply.reason - 1];
    return text;
}

void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    WheelGameData& data = WheelGameData::Instance();
    switch (subId)
    {
    case kNextRoundSubId:
        // The record's content is not used; that it could be read is enough to set the flag.
        if (Read<WheelNextRoundNotice>(payload, "Wheel next round"))
        {
            GameCore::Log("The next round may start", kControllerTag);
            WheelRoundStatus::Instance().nextRound = true;
        }
        break;
    // Read and then dropped: no store takes these values.
    case kValuePairSubId: Read<WheelValuePair>(payload, "Wheel value pair"); break;
    case kRoundResultSubId:
        if (const auto record = Read<WheelRoundResult>(payload, "Wheel round result"))
        {
            GameCore::Log("Round result", kControllerTag);
            GameCore::Log(WheelUtil::Instance().DescribeResultRecord(*record), kControllerTag);
            data.EnqueueResult(*record);
            LogResultKind(*record);
        }
        break;
    case kRoundLayoutSubId:
        if (const auto record = Read<WheelRoundLayout>(payload, "Wheel round layout"))
        {
            GameCore::Log("Next-round layout", kControllerTag);
            GameCore::Log(WheelUtil::Instance().DescribeRoundStartRecord(*record), kControllerTag);
            data.EnqueueLayout(*record);
        }
        break;
    case kGoldSubId:
        if (const auto record = Read<WheelGoldUpdate>(payload, "Wheel gold"))
        {
            BetBook& book = BetBook::Instance();
            book.SetShownGold(record->shownGold);
            book.gold = record->gold;
        }
        break;
    case kFeatureSubId:
        if (const auto record = Read<WheelFeatureNotice>(payload, "Wheel feature"))
        {
            // Exactly 1 means on; every other value counts as off. The flag is stored before the
            // log action, which reads it back.
            data.featureFlag = record->enabled == 1;
            ThreadUtil::RunOnMainThreadAndWait(LogFeatureFlag());
        }
        break;
    case kActionReplySubId:
        if (const auto record = Read<WheelActionReply>(payload, "Wheel reply"))
            QueueNotice(ActionReplyText(*record));
        break;
    case kAreaTotalsSubId:
        if (const auto record = Read<WheelAreaTotals>(payload, "Wheel area totals"))
        {
            ThreadUtil::RunOnMainThreadAndWait(LogAreaTotals());
            for (size_t i = 0; i < kAreaCount; ++i)
                data.areaTotals[i] = record->areaTotals[i];
        }
        break;
    case kNoticeSubId:
        if (const auto record = Read<WheelNotice>(payload, "Wheel notice"))
        {
            // Kind 1 selects the first text and every other kind the second, so an unknown kind
            // still shows a notice.
            const std::string text = record->kind == 1 ? kNoticeTextA : kNoticeTextB;
            GameCore::Log("Table notice: " + text, kControllerTag);
            QueueNotice(text);
        }
        break;
    case kStockListSubId:
        if (const auto record = Read<WheelStockList>(payload, "Wheel stock list"))
        {
            GameCore::Log("Stock list", kControllerTag);
            for (size_t i = 0; i < kStockCount; ++i)
                data.stock[i] = record->stock[i];
        }
        break;
    case kStockInfoSubId:
        if (const auto record = Read<WheelStockInfo>(payload, "Wheel stock"))
        {
            // The stock is copied first because the sum below is taken over the stored array, not
            // over the record. The total serves only the log line.
            for (size_t i = 0; i < kStockCount; ++i)
                data.stock[i] = record->stock[i];
            const int64_t total = GameCore::SumAmounts(data.stock, "Wheel stock total");
            data.stockValue1 = record->stockValue1;
            data.stockValue2 = record->stockValue2;
            GameCore::Log("Stock total " + std::to_string(total), kControllerTag);
            // Queued last, after the stock and both values are in place, so the panel does not
            // draw a mix of old and new numbers from this message.
            ThreadUtil::QueueOnMainThread(RefreshStockPanel());
        }
        break;
    default: break; // 56 and 60 are the client's own requests; anything else is not the wheel's
    }
}

// Statuses 0, 20, 21 and 23 carry the table record alone; 22 carries a play scene with the table
// record inside it. Any other status reads nothing and applies no record, but still clears the
// round, marks the scene as received and starts the flow if there is one.
void GameController::OnSceneMessage(std::span<const uint8_t> payload)
{
    const uint8_t status = WheelRoundStatus::Instance().sceneStatus;
    std::optional<WheelTableInfo> table;
    std::optional<WheelPlayScene> play;
    const bool tableScene = status == 20 || status == 21 || status == 23 || status == 0;
    // Both reads come before any change: a payload that fails leaves the queues, the running round
    // and the restore values as they were.
    if (tableScene && !(table = Read<WheelTableInfo>(payload, "Wheel scene")))
        return;
    if (status == 22 && !(play = Read<WheelPlayScene>(payload, "Wheel play scene")))
        return;

    // Has to come before `RestoreRound`, which puts the running round's result into a queue;
    // clearing later would throw that result away.
    WheelGameData::Instance().ClearQueues();
    RoundFlow* flow = RoundFlow::Instance();
    if (flow)
        flow->ResetRound();
    GameCore::Log("Scene of status " + std::to_string(status), kControllerTag);
    if (table)
    {
        ApplyTableInfo(*table);
        // A scene without a play record joins in the betting phase, with the seconds that
        // `ApplyTableInfo` has just stored.
        RestoreState::Instance().target = &BetState::Instance();
    }
    else if (play)
    {
        RestoreRound(*play);
        LogResultKind(play->result);
    }
    else
        GameCore::LogWithStack("A scene of the unknown status " + std::to_string(status), kControllerTag);

    // Set whether or not a flow exists. Without a flow nothing is started here, and the restore
    // values stay ready in `RestoreState`.
    WheelRoundStatus::Instance().sceneReceived = true;
    GameCore::Log("Scene received", kControllerTag);
    if (RoundFlow::Instance())
        ThreadUtil::RunOnMainThreadAndWait(StartRoundFlow());
}

// Serves both kinds of scene. For a play scene it must run first, since `RestoreRound` compares
// the clock with the `showTime` set here and then replaces `remaining`.
void GameController::ApplyTableInfo(const WheelTableInfo& record)
{
    WheelGameData& data = WheelGameData::Instance();
    data.showTime = float(record.showSeconds);
    data.betSeconds = record.betSeconds;
    data.SetExchangeRate(record.exchangeRate);
    for (size_t i = 0; i < kChipCount; ++i)
        data.chipValues[i] = record.chipValues[i];
    for (size_t i = 0; i < kAreaCount; ++i)
        data.areaTotals[i] = record.areaTotals[i];
    data.areaLimit = record.areaLimit;
    data.SetAnimalOrder(record.animalOrder);
    data.SetColourOrder(record.colourOrder);
    data.settleTime = float(record.settleSeconds);
    std::array<int32_t, kHistoryLength> history{};
    // Each record entry is packed into one int, the form `SetHistory` takes. The whole array is
    // passed on, and `historyCount` goes with it as the number the server gave.
    for (size_t i = 0; i < kHistoryLength; ++i)
        history[i] = PackedHistoryEntry(record.history[i]);
    RestoreState& restore = RestoreState::Instance();
    restore.SetHistory(history, record.historyCount);
    restore.remaining = float(record.secondsLeft);
    GameCore::Log("Table settings", kControllerTag);
    GameCore::Log(WheelUtil::Instance().DescribeSceneRecord(record), kControllerTag);
}

// Works backwards from the seconds left. The phases end with the winner show, so the code adds up
// phase lengths from the end of the round until the sum covers the time left; what exceeds the
// later phases is the time left in the phase found. A time equal to a limit belongs to the later
// phase.
void GameController::RestoreRound(const WheelPlayScene& record)
{
    ApplyTableInfo(record.table);
    WheelGameData& data = WheelGameData::Instance();
    data.EnqueueResult(record.result);
    std::array<int32_t, kBetEntries> bets{};
    for (size_t i = 0; i < kBetEntries; ++i)
        bets[i] = record.bets[i];
    BetBook::Instance().SetBets(bets);

    RestoreState& restore = RestoreState::Instance();
    WheelPhase* next = nullptr;
    float seconds = 0.0f;
    // An extra-spin round has its own clock, `extraSpinSeconds`, and its own chain of pause, spin
    // and show, without the leap and focus phases.
    if (record.result.kind == kExtraSpinKind)
    {
        const float left = float(record.table.extraSpinSeconds);
        if (record.table.extraSpinMark == kExtraSpinsNotDrawn)
        {
            // The extra spins are not drawn yet, so all the time left belongs to this phase and no
            // spin index is set.
            seconds = left;
            next = &ExtraSpinState::Instance();
        }
        else
        {
            // The spins already shown index the per-spin arrays.
            int32_t shown = int32_t(record.result.extraSpinNumber) - int32_t(record.table.extraSpinMark);
            // A number of 5 and a mark of 3 give index 2. The difference can also fall outside the
            // per-spin arrays: -1 becomes 0, and a value past the end becomes the last index.
            if (shown < 0 || shown > int32_t(kSpinResults) - 1)
            {
                const int32_t bounded = std::clamp(shown, 0, int32_t(kSpinResults) - 1);
                GameCore::Log("A restored spin index of " + std::to_string(shown) + " counts as " + std::to_string(bounded),
                              kControllerTag);
                shown = bounded;
            }
            WheelRoundStatus::Instance().spinIndex = shown;
            // With a show of 5 seconds and a spin of 8, 4 left joins the show with 4, and 9 left
            // joins the spin with 9 - 5 = 4. With 14 left the pause starts at its full length, not
            // at the rest of the clock.
            if (left <= data.showTime)
                seconds = left, next = &WinnerShowState::Instance();
            else if (left <= data.showTime + data.spinTime)
                seconds = left - data.showTime, next = &SpinState::Instance();
            else
                seconds = data.extraPauseTime, next = &SpinPauseState::Instance();
        }
    }
    else
    {
        restore.winnerSlot = record.result.pointerSlots[0];
        const float left = float(record.table.secondsLeft);
        const float show = data.showTime, leap = data.leapTime, focus = data.focusTime, spin = data.spinTime;
        // With show 5, leap 2, focus 1 and spin 8, the limits are 5, 7, 8 and 16. At 10 seconds
        // left the spin is running with 10 - 8 = 2 to go. At 20 the intro starts with its full
        // `introTime`.
        if (left <= show)
            seconds = left, next = &WinnerShowState::Instance();
        else if (left <= show + leap)
            seconds = left - show, next = &WinnerLeapState::Instance();
        else if (left <= show + leap + focus)
            seconds = left - show - leap, next = &WinFocusState::Instance();
        else if (left <= show + leap + focus + spin)
            seconds = left - (show + leap + focus), next = &SpinState::Instance();
        else
            seconds = data.introTime, next = &RoundIntroState::Instance();
    }
    // Replaces the table's `secondsLeft`, stored by `ApplyTableInfo`, with the time left in the
    // chosen phase alone. Each branch above sets both values, so the target is not null here.
    restore.remaining = seconds;
    restore.target = next;
}
} // namespace AnimalWheel
