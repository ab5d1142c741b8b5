// The wheel ring's placement: `CircleLayout::PlaceAll` of 24 members 10,000 times, against a plain
// cos/sin loop writing the same local positions and rotations to the same transforms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/CircleLayout.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace AnimalWheel
{
namespace
{
// Times two ways of placing one ring, built by the same scene so that both write to equal
// transforms. The count is tied to the plain loop's fixed step: 24 members at 15 degrees close the
// circle of 360.
constexpr int32_t kMembers = 24;
constexpr int kPlacements = 10'000;

class RingScene final : public GameCore::SceneTest
{
public:
    void TestBody() override {}
    sr::Ref<CircleLayout> MakeRing()
    {
        const sr::Ref<KolviEngine::GameObject> ring = NewObject("ring");
        for (int32_t i = 0; i < kMembers; ++i)
            NewChild(ring.Get(), "member")->AddComponent(sr::TypeOf<CircleItem>());
        const sr::Ref<CircleLayout> layout = sr::Cast<CircleLayout>(ring->AddComponent(sr::TypeOf<CircleLayout>()));
        // Runs once the children exist; both rows then index the layout's items up to kMembers -
        // 1.
        layout->Arrange();
        return layout;
    }
};

void BM_RingPlaceAll(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    RingScene scene;
    const sr::Ref<CircleLayout> ring = scene.MakeRing();
    for (auto _ : state)
        for (int i = 0; i < kPlacements; ++i)
            ring->PlaceAll();
    benchmark::DoNotOptimize((*ring->items)[kMembers - 1]->angle);
    state.SetItemsProcessed(state.iterations() * kPlacements * kMembers);
}

void BM_RingByCosSinLoop(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    RingScene scene;
    const sr::Ref<CircleLayout> ring = scene.MakeRing();
    // Collected before the clock starts, so the loop measures only the arithmetic and the
    // transform writes. The scene outlives the loop and keeps the pointers valid.
    std::vector<KolviEngine::Transform*> transforms;
    for (int32_t i = 0; i < kMembers; ++i)
        transforms.push_back((*ring->items)[i]->get_transform().Get());
    for (auto _ : state)
        for (int i = 0; i < kPlacements; ++i)
            for (int32_t slot = 0; slot < kMembers; ++slot)
            {
                // Slot 6 gives 90 degrees, so x is about 0 and z is the full radius.
                const float angle = float(slot) * 15.0f;
                const float theta = angle * 3.1415927f / 180.0f;
                transforms[size_t(slot)]->set_localPosition(
                    KolviEngine::Vector3(CircleLayout::kRadius * std::cos(theta), 0.0f, CircleLayout::kRadius * std::sin(theta)));
                // The yaw is the negated angle, kept above -180 and up to 180: slot 6 (90) turns
                // to -90, slot 12 (180) stays 180, and slot 18 (270) becomes 90.
                transforms[size_t(slot)]->set_localEulerAngles(KolviEngine::Vector3(0.0f, angle < 180.0f ? -angle : 360.0f - angle, 0.0f));
            }
    state.SetItemsProcessed(state.iterations() * kPlacements * kMembers);
}
} // namespace
} // namespace AnimalWheel

BENCHMARK(AnimalWheel::BM_RingPlaceAll)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimalWheel::BM_RingByCosSinLoop)->Unit(benchmark::kMillisecond);
