/*
 * Translates between the roulette server's byte records and the game's events. An incoming message
 * enters through `OnMessage`, where its sub id selects the record to read, and a record that
 * cannot be read ends the matter without an event. The scene takes its own path through
 * `OnGameScene` to `ApplyScene`, which stores the table's settings in the controller before it
 * publishes the snapshot. Outgoing requests are built from the chair the controller holds at the
 * moment of sending.
 */
#include "Game/Games/Roulette/GameController.h"

#include <charconv>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"

namespace Roulette
{
namespace
{
constexpr const char* kRouletteTag = "Roulette";
namespace Serializer = GamePlatform::MessageSerializer;

void Publish(sr::Ref<GameCore::GameEvent> event) { GameCore::EventDispatcher::PostEvent(std::move(event)); }

// An empty result means that the payload gave no record. Callers then leave without publishing, so
// listeners never get an event built from a payload that could not be read.
template<class Record>
std::optional<Record> Read(std::span<const uint8_t> payload, const char* what)
{
    return GameCore::ReadPayloadRecord<Record>(payload, what);
}

// Joins the values with commas for the log: 100 and 1000 become "100,1000". The reserve of four
// characters a value is only an estimate, and larger numbers make the text grow.
template<class T, size_t N>
std::string NumbersText(const std::array<T, N>& values)
{
    std::string text;
    text.reserve(N * 4);
    // Enough for any 64-bit integer, the longest being the `int64_t` minimum with 20 characters
    // including its sign.
    char digits[24];
    for (size_t i = 0; i < N; ++i)
    {
        if (i > 0)
            text += ',';
        // `to_chars` writes no terminating zero, so the text is appended up to the returned end.
        // It also writes a `uint8_t` as a number, where a stream would print a character.
        const auto end = std::to_chars(digits, digits + sizeof digits, values[i]).ptr;
        text.append(digits, end);
    }
    return text;
}

void PostBetPlaced(std::span<const uint8_t> payload)
{
    const auto record = Read<BetPlacedRecord>(payload, "Roulette bet");
    if (!record)
        return;
    // Chair and area as the server sent them: the views check them.
    BetPlaced placed{{record->chair, record->amount, record->area}, record->seatGold, record->seatBetTotal, {}};
    Serializer::CopyArray(std::span<int64_t>(placed.areaTotals),
                          std::span<const int64_t>(Serializer::ArrayField<int64_t, kBetAreaCount>(*record, offsetof(BetPlacedRecord, areaTotals))));
    GameCore::Log("Bet: chair " + std::to_string(placed.bet.chair) + ", area " + std::to_string(placed.bet.area) + ", amount " +
                      std::to_string(placed.bet.amount) + ", total " + std::to_string(placed.seatBetTotal) + ", gold " +
                      std::to_string(placed.seatGold),
                  kRouletteTag);
    Publish(sr::New<BetPlacedEvent>(placed));
}

void PostSettlement(std::span<const uint8_t> payload)
{
    const auto record = Read<SettlementRecord>(payload, "Roulette settlement");
    if (!record)
        return;
    Settlement settlement;
    Serializer::CopyArray(std::span<int64_t>(settlement.seatWin),
                          std::span<const int64_t>(Serializer::ArrayField<int64_t, kSeatCount>(*record, offsetof(SettlementRecord, seatWin))));
    Serializer::CopyArray(std::span<int64_t>(settlement.seatGold),
                          std::span<const int64_t>(Serializer::ArrayField<int64_t, kSeatCount>(*record, offsetof(SettlementRecord, seatGold))));
    settlement.resultByteA = record->resultByteA;
    settlement.resultByteB = record->resultByteB;
    Publish(sr::New<SettlementEvent>(settlement));
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.Roulette", "GameController", GameCore::kGameAssembly) {}

// The test and the creation are two separate steps without a lock, so the first call too belongs
// on the main thread.
sr::Ref<GameController> GameController::get_Instance()
{
    static sr::StaticRef<GameController> instance;
    if (!instance)
        instance = GameCore::GameBase::Create<GameController>();
    return instance.Get();
}

// The designate request leaves as 65 and its answer comes back as 64, both in the same record
// type. The time in 51 is one byte, so it reaches the event as a whole number from 0 to 255.
void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case 51:
        if (const auto record = Read<PhaseTimeRecord>(payload, "Roulette phase time"))
            Publish(sr::New<PhaseTimeEvent>(PhaseTime{float(record->byte1)}));
        break;
    case 52: Publish(sr::New<BettingOpenEvent>()); break; // payload not read
    case 53:
        if (const auto record = Read<WinningNumberRecord>(payload, "Roulette winning number"))
            Publish(sr::New<WinningNumberEvent>(WinningNumber{record->byte1}));
        break;
    case 55: PostBetPlaced(payload); break;
    case 56: PostSettlement(payload); break;
    case 64: PostDesignateAnswer(payload); break;
    case 70: PostOwnSeatMark(payload); break;
    default: break; // 54 and every other sub id
    }
}

// The checks run from the general to the particular: an impossible chair is logged, a valid chair
// of another player is dropped silently, and only then is the number looked at.
void GameController::PostDesignateAnswer(std::span<const uint8_t> payload)
{
    const auto record = Read<DesignateNumberRecord>(payload, "Roulette designate answer");
    if (!record)
        return;
    // 255 is nobody's (a player without a chair); any other chair past the six is the server's fault.
    if (record->byte0 != GameCore::kNoChair && record->byte0 >= kSeatCount)
    {
        GameCore::LogWithStack("designate answer for chair " + std::to_string(record->byte0) + " beyond the table's seats", kRouletteTag);
        return;
    }
    if (!IsMyChair(record->byte0))
        return;
    // With `kNoNumber` the answer keeps its default values, but the event is still published, so
    // listeners also hear of an answer without a number.
    DesignateAnswer answer;
    if (record->byte1 != kNoNumber)
        answer = {true, record->byte1};
    Publish(sr::New<DesignateAnswerEvent>(answer));
}

// Marks for every chair are logged, but only the own chair's becomes an event. `byte1` goes to the
// log alone; the event carries true whatever its value.
void GameController::PostOwnSeatMark(std::span<const uint8_t> payload)
{
    const auto record = Read<OwnSeatMarkRecord>(payload, "Roulette seat mark");
    if (!record)
        return;
    GameCore::Log("Seat mark: chair " + std::to_string(record->byte0) + ", " + std::to_string(record->byte1), kRouletteTag);
    if (IsMyChair(record->byte0))
        Publish(sr::New<OwnSeatMarkEvent>(OwnSeatMark{true}));
}

void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    if (const auto record = Read<TableSceneRecord>(payload, "Roulette scene"))
        ApplyScene(*record);
}

// The table status is not part of the record's fields read here: it comes from `get_TableStatus`,
// so the base must already hold the current status when the scene is applied.
void GameController::ApplyScene(const TableSceneRecord& scene)
{
    const auto history = Serializer::ArrayField<uint8_t, kHistoryLength>(scene, offsetof(TableSceneRecord, history));
    const bool logged = GameCore::IsLogWanted(); // the scene's lines cost something to build
    if (logged)
        GameCore::Log("Scene: status " + std::to_string(get_TableStatus()) + ", " + std::to_string(scene.secondsLeft) +
                          " s left, history " + NumbersText(history),
                      kRouletteTag);
    // The settings are stored before the snapshot goes out, so a listener that turns to the
    // controller finds this scene's values. The four limits that `BetLimits::FromController` reads
    // are not touched here.
    SettleSeconds = scene.settleSeconds;
    BetSeconds = scene.betSeconds;
    SpinSeconds = scene.spinSeconds;
    TableLimit = scene.tableLimit;
    Serializer::CopyArray(std::span<int64_t>(ChipValues),
                          std::span<const int64_t>(Serializer::ArrayField<int64_t, kChipCount>(scene, offsetof(TableSceneRecord, chipValues))));
    // Has to follow the copy, because it prints the controller's own chip values and would
    // otherwise show those from before this scene.
    if (logged)
        GameCore::Log("Chips " + NumbersText(ChipValues), kRouletteTag);

    TableSnapshot snapshot;
    snapshot.status = get_TableStatus();
    snapshot.secondsLeft = scene.secondsLeft;
    snapshot.ownBetTotal = scene.ownBetTotal;
    Serializer::CopyArray(std::span<int64_t>(snapshot.seatGold),
                          std::span<const int64_t>(Serializer::ArrayField<int64_t, kSeatCount>(scene, offsetof(TableSceneRecord, seatGold))));
    Serializer::CopyArray(std::span<uint8_t>(snapshot.history), std::span<const uint8_t>(history));
    snapshot.lastNumber = scene.lastNumber;
    const auto bets = Serializer::ArrayField<int32_t, kSeatCount * kBetAreaCount>(scene, offsetof(TableSceneRecord, seatAreaBets));
    Serializer::CopyArray(snapshot.seatAreaBets, std::span<const int32_t>(bets));
    if (logged)
        GameCore::Log("Bets by chair and area " + NumbersText(bets), kRouletteTag);
    Serializer::CopyArray(std::span<int64_t>(snapshot.seatWin),
                          std::span<const int64_t>(Serializer::ArrayField<int64_t, kSeatCount>(scene, offsetof(TableSceneRecord, seatWin))));
    snapshot.settleMark = scene.settleMark;
    Publish(sr::New<TableSnapshotEvent>(snapshot));
}

// The chair inside an entry is not read; the controller's own chair goes out instead. Negative
// amounts pass unchanged and are how undo and cancel take chips back. An empty list sends nothing.
void GameController::SendBets(std::span<const SeatBet> bets)
{
    for (const SeatBet& bet : bets)
    {
        Send(kBetSubId, BetRequestRecord{uint8_t(get_MyChair()), uint8_t(bet.area), bet.amount});
        GameCore::Log("Bet sent: area " + std::to_string(bet.area) + ", amount " + std::to_string(bet.amount) + ", chair " +
                          std::to_string(get_MyChair()),
                      kRouletteTag);
    }
}

void GameController::SendDesignateNumber(int32_t number)
{
    // Logs the number before it is narrowed: for 300 the line says 300, while the record carries
    // 44 (300 - 256).
    GameCore::Log("Designate " + std::to_string(number), kRouletteTag);
    Send(kDesignateSubId, DesignateNumberRecord{uint8_t(get_MyChair()), uint8_t(number)});
}
} // namespace Roulette
