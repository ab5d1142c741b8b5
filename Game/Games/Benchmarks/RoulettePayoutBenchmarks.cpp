// The roulette's payout of one seat: 200 chips drawn from the rack into the pool column by
// `PayoutChipBuilder` and handed over onto the seat's stand by `ChipHandOverAction`, against a
// plain loop taking the same chips from the rack and placing them into the same two columns'
// slots by hand (no animation). The scene and the clean-up between rounds are not timed.
#include <benchmark/benchmark.h>

#include "Game/Games/Roulette/ChipManager.h"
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
} // namespace
} // namespace Roulette
