// The school tide's layout in one frame: `SchoolTide::Begin` of its 238 fish (232 slots, six
// anchors, each registered) against 238 plain `Fish::SpawnAt` calls under the same parents.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Game/Games/Fishing/Testing/TideSceneFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Fishing
{
namespace
{
// Holds the scene shared by both rows. Each row builds it once, then makes and removes a school in
// every iteration with the clock stopped, so the timed part starts from a new school. The empty
// TestBody lets the test fixture be constructed as a plain local object.
class SchoolScene final : public Testing::TideSceneTest<FirstVariant>
{
public:
    using TideSceneTest::Tide;
    SchoolScene() { AddSchoolPrefab(); }
    void TestBody() override {}

    // A new school, sliding, not yet begun.
    sr::Ref<SchoolTide> NewSchool() { return SchoolTide::Create(); }
    // Its fish and its object gone.
    void Remove(const sr::Ref<SchoolTide>& school)
    {
        // The list is replaced so that the next iteration does not start with this one's
        // registrations.
        Manager::Instance().fishes = sr::Vector<sr::Ref<Fish>>();
        KolviEngine::Object::DestroyImmediate(school->get_gameObject().Get());
    }
};

void BM_SchoolTideBegin(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    SchoolScene scene;
    const TideRecord record = SchoolScene::Tide(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        const sr::Ref<SchoolTide> school = scene.NewSchool();
        state.ResumeTiming();
        school->Begin(record);
        state.PauseTiming();
        scene.Remove(school);
        state.ResumeTiming();
    }
    // 232 slots plus 6 anchors; the literal has to follow SchoolTide::kSlots and kAnchors.
    state.SetItemsProcessed(state.iterations() * 238);
}

void BM_PlainSpawnAtSameParents(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    SchoolScene scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        const sr::Ref<SchoolTide> school = scene.NewSchool();
        std::vector<KolviEngine::Transform*> slots;
        // The slots are found by name, prefix plus 0 to kSlots - 1, while the clock is stopped, so
        // the string lookups are not measured. The raw pointers belong to this iteration's school,
        // hence a new vector each time.
        for (int32_t i = 0; i < SchoolTide::kSlots; ++i)
            slots.push_back(school->slotRoot->Find(NameText(std::string(Fish::kPrefabPrefix) + std::to_string(i))).Get());
        state.ResumeTiming();
        for (KolviEngine::Transform* slot : slots)
            benchmark::DoNotOptimize(Fish::SpawnAt(1000, 0, 0, slot, {0, 0, 0}));
        // Anchors count from 1, unlike the slots. These fish get no parent, only the anchor's
        // position, and that lookup is inside the timed part.
        for (int32_t number = 1; number <= SchoolTide::kAnchors; ++number)
            benchmark::DoNotOptimize(Fish::SpawnAt(1, Testing::kRecordKind, 0, nullptr, school->Anchor(number)->get_position()));
        state.PauseTiming();
        scene.Remove(school);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 238);
}
} // namespace
} // namespace Fishing

BENCHMARK(Fishing::BM_SchoolTideBegin)->Unit(benchmark::kMillisecond);
BENCHMARK(Fishing::BM_PlainSpawnAtSameParents)->Unit(benchmark::kMillisecond);
