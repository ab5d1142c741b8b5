// The baccarat table's chips: 1,000 bets of other players (key 7) through the table view's flight
// and the chip table's stacks in the engine, against cloning and placing the same chips by a plain
// loop.
#include <benchmark/benchmark.h>

#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Baccarat
{
namespace
{
// Two benchmarks run the same 1,000 bets through one kind of scene and differ only in who places
// the chips. PostBets sends an event per bet and leaves the rest to the views, while PlaceByLoop
// clones and positions the chips itself from the same templates. Both derive area and amount from
// the bet's index, so their inputs match. Clear has to run between passes, outside the measured
// time, or chips and stack counts from one pass would carry over into the next.
constexpr int kBets = 1000;
constexpr int64_t kAmounts[] = {1000, 10000, 100000, 1000000, 5000000, 10000000, 2000};

// The table view with eight areas and their slots, the chip templates, one start spot, and the
// chip table over eight stacked areas.
class BaccaratChipScene final : public Testing::BaccaratSceneTest
{
public:
    BaccaratChipScene()
    {
        KolviEngine::GameObject* tableObject = NewObject("Table");
        table = Add<BaccaratTableView>(tableObject);
        BaccaratTableView::Install(table.Get());
        chips = Add<BaccaratChipTable>(NewObject("Chips"));
        for (int32_t area = 0; area < BaccaratTableView::kAreaCount; ++area)
        {
            KolviEngine::GameObject* areaChild = Child(tableObject, ("Area" + std::to_string(area)).c_str());
            Child(areaChild, "Slot1");
            KolviEngine::GameObject* stacked = NewObject(("BetArea" + std::to_string(area)).c_str());
            for (int32_t kind = 1; kind <= BaccaratChipStack::kKindCount; ++kind)
                Child(stacked, ("Stack" + std::to_string(kind)).c_str());
            Add<BaccaratChipStack>(stacked);
            chips->Areas->Add(sr::Ref<KolviEngine::GameObject>(stacked));
            // Filled in the same order as the chip table's Areas, so an index means the same area
            // on both paths.
            areas.push_back(stacked);
        }
        for (int32_t model = 0; model < BaccaratTableView::kChipCount; ++model)
        {
            // Clear finds the clones by this name with "(Clone)" appended, so a rename here must
            // be made there too. The templates stay inactive, which is why PlaceByLoop switches
            // its clones on.
            KolviEngine::GameObject* chip = NewObject(("BetChip" + std::to_string(model)).c_str());
            chip->SetActive(false);
            table->OtherChipTemplates->Add(sr::Ref<KolviEngine::GameObject>(chip));
        }
        table->OtherStartSpots->Add(NewObject("Spot")->get_transform());
    }
    // GoogleTest declares TestBody pure virtual; the empty override lets a benchmark create the
    // fixture as a local object.
    void TestBody() override {}

    void PostBets()
    {
        for (int bet = 0; bet < kBets; ++bet)
        {
            BaccaratBetPlaced placed{};
            placed.Chair = 200;
            // Eight areas and seven amounts have no common factor, so every pairing turns up
            // within 56 bets. Bet 9, for example, puts 100000 on area 1.
            placed.Area = bet % BaccaratTableView::kAreaCount;
            placed.Amount = kAmounts[bet % int(std::size(kAmounts))];
            Deliver(sr::New<BaccaratBetPlacedEvent>(placed));
        }
    }
    // The same chips cloned, parented and placed by hand.
    void PlaceByLoop()
    {
        for (int bet = 0; bet < kBets; ++bet)
        {
            const int32_t model = BaccaratTableView::ChipModelForAmount(kAmounts[bet % int(std::size(kAmounts))]);
            KolviEngine::GameObject* area = areas[size_t(bet % BaccaratTableView::kAreaCount)];
            // Two clones per bet match the flown chip and the stacked chip that the views produce.
            for (int copy = 0; copy < 2; ++copy)
            {
                const sr::Ref<KolviEngine::GameObject> clone =
                    KolviEngine::Object::Instantiate<KolviEngine::GameObject>((*table->OtherChipTemplates)[model].Get());
                clone->SetActive(true);
                const sr::Ref<KolviEngine::Transform> placed = clone->get_transform();
                // Parenting comes first, so the scale and position set next are relative to the
                // area.
                placed->SetParent(area->get_transform().Get(), false);
                placed->set_localScale({0.3f, 0.4f, 0.6f});
                // Integer division gives the layer: bets 0 to 7 lie at height 0, bets 8 to 15 at
                // 0.2, and bet 999 at 124 * 0.2 = 24.8.
                placed->set_localPosition({0, 0.2f * float(bet / BaccaratTableView::kAreaCount), 0});
            }
        }
    }
    // Every clone gone, the stacks and tweens empty again.
    void Clear()
    {
        // Tweens go first, so none is left running on a chip destroyed below.
        Tweening::TweenManager::KillAll();
        for (KolviEngine::GameObject* area : areas)
        {
            KolviEngine::Transform* transform = area->get_transform().Get();
            // DestroyImmediate shortens the child list at once, so the walk runs backwards to keep
            // the remaining indices valid. The name check spares the Stack children, which the
            // next pass needs.
            for (int32_t child = transform->get_childCount() - 1; child >= 0; --child)
                if (transform->GetChild(child)->get_name()->ToUtf8().find("Clone") != std::string::npos)
                    KolviEngine::Object::DestroyImmediate(transform->GetChild(child)->get_gameObject().Get());
            area->GetComponent<BaccaratChipStack>()->ClearCounts();
        }
        // Chips outside the areas are looked up by name. Each pass destroys one, and the loop ends
        // when Find returns null; immediate destruction keeps Find from returning the same chip
        // again.
        while (const sr::Ref<KolviEngine::GameObject> flown = KolviEngine::GameObject::Find(Text("BetChip0(Clone)")))
            KolviEngine::Object::DestroyImmediate(flown.Get());
        for (int32_t model = 1; model < BaccaratTableView::kChipCount; ++model)
            while (const sr::Ref<KolviEngine::GameObject> flown =
                       KolviEngine::GameObject::Find(Text(("BetChip" + std::to_string(model) + "(Clone)").c_str())))
                KolviEngine::Object::DestroyImmediate(flown.Get());
    }

    sr::Ref<BaccaratTableView> table;
    sr::Ref<BaccaratChipTable> chips;
    std::vector<KolviEngine::GameObject*> areas;
};

// Each bet flies one chip and stacks one. Its peer is BM_BaccaratChipsByLoop.
void BM_BaccaratBetsThroughTheViews(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    BaccaratChipScene scene;
    for (auto _ : state)
    {
        scene.PostBets();
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
    // The rate counts bets, not chips, so it compares directly with the loop's.
    state.SetItemsProcessed(state.iterations() * kBets);
}

void BM_BaccaratChipsByLoop(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    BaccaratChipScene scene;
    for (auto _ : state)
    {
        scene.PlaceByLoop();
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBets);
}
} // namespace
} // namespace Baccarat

BENCHMARK(Baccarat::BM_BaccaratBetsThroughTheViews)->Unit(benchmark::kMillisecond);
BENCHMARK(Baccarat::BM_BaccaratChipsByLoop)->Unit(benchmark::kMillisecond);
