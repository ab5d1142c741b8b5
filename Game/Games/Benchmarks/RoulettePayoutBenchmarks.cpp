// The roulette's chips in motion. The payout of one seat: 200 chips drawn from the rack into the
// pool column by `PayoutChipBuilder` and handed over onto the seat's stand by
// `ChipHandOverAction`, against a plain loop taking the same chips from the rack and placing them
// into the same two columns' slots by hand (no animation). A betting frame of a full table (six
// seats, chips on all 50 areas, the full rack, six piles of 420 chips on their way to the stands
// among 200 queued actions; no drawing) against writing the same piles' chip positions in a plain
// loop. The scenes and the clean-up between rounds are not timed.
#include <benchmark/benchmark.h>

#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/ChipPile.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/PayoutActions.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"
#include "Host/Tween/Tween.h"

namespace Roulette
{
namespace
{
constexpr int32_t kChips = 200;

class PayoutScene final : public Testing::TableSceneTest
{
public:
    PayoutScene()
    {
        GameController::get_Instance()->ChipValues = {10, 50, 100, 500, 1000};
        table = Start(MakeScene());
        seat = table->SeatAt(1);
        seat->isEmpty = false;
        seat->winnings = int64_t(kChips) * 1000;
        stand = seat->view->GetColumn();
        // The stand keeps every chip, as the plain loop does.
        stand->capacity = 2147483647;
    }
    void TestBody() override {}
    // Every chip back to the pool and no tween left, between rounds.
    void Clear()
    {
        Tweening::TweenManager::KillAll();
        table->poolColumn->Clear(true);
        stand->Clear(true);
    }

    sr::Ref<RouletteTable> table;
    TableSeat* seat = nullptr;
    ChipColumn* stand = nullptr;
};

void BM_RoulettePayoutBuiltAndHandedOver(benchmark::State& state)
{
    PayoutScene scene;
    for (auto _ : state)
    {
        const sr::Ref<PayoutChipBuilder> chips = sr::New<PayoutChipBuilder>(scene.seat, scene.table->poolColumn.Get(), 0.0f, kChips);
        chips->Begin();
        const sr::Ref<ChipHandOverAction> hand =
            sr::New<ChipHandOverAction>(scene.table->poolColumn.Get(), scene.seat, chips->chipCount, chips->endTime + 2);
        hand->Begin();
        chips->Finish();
        hand->Finish();
        benchmark::DoNotOptimize(scene.stand->Count());
        state.PauseTiming();
        if (scene.stand->Count() != kChips)
            state.SkipWithError("the stand did not receive every chip");
        scene.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChips);
}
BENCHMARK(BM_RoulettePayoutBuiltAndHandedOver)->Unit(benchmark::kMicrosecond);

void BM_RoulettePlainTakeAndPlaceLowerBound(benchmark::State& state)
{
    PayoutScene scene;
    ChipColumn* pool = scene.table->poolColumn.Get();
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kChips; ++i)
        {
            const sr::Ref<Chip> chip = scene.table->chipManager->TakeFromRack(5);
            chip->get_transform()->SetParent(pool->get_transform().Get());
            chip->get_transform()->set_localPosition(ChipColumn::SlotPosition(i));
            pool->chips.push_back(chip);
        }
        while (!pool->chips.empty())
        {
            const sr::Ref<Chip> chip = pool->chips.back();
            pool->chips.pop_back();
            chip->get_transform()->SetParent(scene.stand->get_transform().Get());
            chip->get_transform()->set_localPosition(ChipColumn::SlotPosition(scene.stand->Count()));
            scene.stand->chips.push_back(chip);
        }
        benchmark::DoNotOptimize(scene.stand->Count());
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChips);
}
BENCHMARK(BM_RoulettePlainTakeAndPlaceLowerBound)->Unit(benchmark::kMicrosecond);
constexpr int32_t kPileChips = 420;
constexpr int32_t kQueuedActions = 200;
constexpr int kTableFrames = 60;
constexpr float kTableFrameSeconds = 1.0f / 60.0f;

// Betting runs on a full table: every area holds chips, and each seat's pile of 420 chips moves
// to its stand over a long move, among far-off landings that fill the queues up to 200.
class FullTableScene final : public Testing::TableSceneTest
{
public:
    FullTableScene()
    {
        GameController::get_Instance()->ChipValues = {10, 50, 100, 500, 1000};
        GameClock::clock = 0;
        table = Start(MakeScene());
        for (int32_t view = 0; view < RouletteTable::kSeatSlots; ++view)
        {
            table->SeatAt(view)->isEmpty = false;
            table->SeatAt(view)->chair = view;
        }
        for (int32_t area = 0; area < 50; ++area)
            table->ShowChips(table->SeatAt(area % RouletteTable::kSeatSlots), table->BetAreaById(area), 1650);
        BettingState::Instance().length = 1e6f;
        table->ChangeState(&BettingState::Instance());
        for (int32_t view = 0; view < RouletteTable::kSeatSlots; ++view)
        {
            const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
            pile->owner = table->SeatAt(view);
            for (int32_t i = 0; i < kPileChips; ++i)
            {
                const sr::Ref<Chip> chip = table->chipManager->TakeFromRack(1 + i % 5);
                pile->Add(chip->kind, chip.Get(), false);
                chips.push_back(chip);
            }
            pile->LayoutByKind(false, false);
            AddQueue(sr::New<ChipPileMove>(pile.Get(), 0.0f, 1e6f).Get());
        }
        while (int32_t(table->bettingActions.size()) < kQueuedActions)
            AddQueue(sr::New<ChipLandingAction>(table->BetAreaById(0), table->SeatAt(1), 10, false, 1e5f, 1e5f + 1).Get());
    }
    void TestBody() override {}
    void AddQueue(TimedAction* action)
    {
        const sr::Ref<ActionQueue> queue = sr::New<ActionQueue>();
        queue->Add(action);
        table->bettingActions.push_back(queue);
    }

    sr::Ref<RouletteTable> table;
    sr::Vector<sr::Ref<Chip>> chips;
};

void BM_RouletteFullTableBettingFrames(benchmark::State& state)
{
    FullTableScene scene;
    for (auto _ : state)
        for (int frame = 0; frame < kTableFrames; ++frame)
        {
            GameClock::clock += kTableFrameSeconds;
            BettingState::Instance().Execute(*scene.table);
        }
    if (scene.table->CurrentState() != &BettingState::Instance() || scene.table->bettingActions.size() < size_t(kQueuedActions))
        state.SkipWithError("the table left betting or its queues");
    state.SetItemsProcessed(state.iterations() * kTableFrames);
}
BENCHMARK(BM_RouletteFullTableBettingFrames)->Unit(benchmark::kMicrosecond);

void BM_RoulettePlainPileTransformsLowerBound(benchmark::State& state)
{
    FullTableScene scene;
    float clock = 0;
    for (auto _ : state)
        for (int frame = 0; frame < kTableFrames; ++frame)
        {
            clock += kTableFrameSeconds;
            const float c = clock / (1e6f - ChipPileMove::kPulseSeconds);
            for (const sr::Ref<Chip>& chip : scene.chips)
                chip->get_transform()->set_position(KolviEngine::Vector3::Lerp(chip->start, chip->target, c));
        }
    benchmark::DoNotOptimize(clock);
    state.SetItemsProcessed(state.iterations() * kTableFrames);
}
BENCHMARK(BM_RoulettePlainPileTransformsLowerBound)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace Roulette
