// The wheel's own tween beside the tween kit: each `EaseLibrary` curve evaluated 10^6 times
// through a function pointer (as `SimpleTween` calls it) against the kit's `Ease::Evaluate` of the
// same curve, and 1,000 running `SimpleTween`s stepped a frame against 1,000 kit tweens of the same
// moves stepped by the kit's manager.
#include <benchmark/benchmark.h>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/AnimalWheel/EaseLibrary.h"
#include "Game/Games/AnimalWheel/SimpleTween.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Host/Tween/Tween.h"

namespace AnimalWheel
{
namespace
{
// One benchmark iteration runs the whole batch of a million calls, so the printed time is per
// batch, and SetItemsProcessed turns it into a rate per call.
constexpr int kEvaluations = 1'000'000;
constexpr int kTweens = 1'000;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends while measured.
constexpr float kLongSeconds = 1.0e6f;

// One row pairs the two implementations of the same curve, so that both ease benchmarks measure
// the same curve for the same argument.
struct Curve
{
    EaseFunction library;
    Tweening::Ease kit;
};
const Curve kCurves[] = {
    {&EaseLibrary::OutCubic, Tweening::Ease::OutCubic},
    {&EaseLibrary::OutBounce, Tweening::Ease::OutBounce},
    {&EaseLibrary::InOutElastic, Tweening::Ease::InOutElastic},
};
// Runs in the order of kCurves, since state.range(0) indexes both arrays. A new curve needs a row
// in each and a wider DenseRange(0, 2) at both registrations.
constexpr const char* kCurveNames[] = {"OutCubic", "OutBounce", "InOutElastic"};

void BM_EaseLibrary(benchmark::State& state)
{
    // Through a pointer the optimiser cannot see through, as the tween holds it.
    EaseFunction ease = kCurves[state.range(0)].library;
    benchmark::DoNotOptimize(ease);
    float sum = 0.0f;
    // The progress climbs in steps of a millionth from 0 to 0.999999, so the whole curve is
    // sampled and its end point 1 is not.
    for (auto _ : state)
        for (int i = 0; i < kEvaluations; ++i)
            sum += ease(0.0f, 1.0f, float(i) * (1.0f / kEvaluations));
    // Using the sum keeps the calls alive; without it the optimiser could drop a loop whose result
    // nobody reads.
    benchmark::DoNotOptimize(sum);
    state.SetLabel(kCurveNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_EaseLibrary)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_KitEaseEvaluate(benchmark::State& state)
{
    // The kit's curve is hidden from the optimiser too, otherwise Evaluate could be specialised
    // for a known constant and the comparison would be uneven.
    Tweening::Ease ease = kCurves[state.range(0)].kit;
    benchmark::DoNotOptimize(ease);
    float sum = 0.0f;
    for (auto _ : state)
        for (int i = 0; i < kEvaluations; ++i)
            sum += Tweening::Evaluate(ease, float(i) * (1.0f / kEvaluations));
    benchmark::DoNotOptimize(sum);
    state.SetLabel(kCurveNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_KitEaseEvaluate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The test fixture borrowed as a plain object: the empty TestBody makes the class concrete, so a
// benchmark can hold a scene as a local.
class TweenScene final : public GameCore::EffectTest
{
public:
    void TestBody() override {}
    KolviEngine::GameObject* NewMoved(int i) { return NewObject(("moved" + std::to_string(i)).c_str()); }
};

void BM_SimpleTweensStepped(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    TweenScene scene;
    // Update takes no time argument, so the frame length is set here, to the same 1/60 s that the
    // kit's manager is handed.
    ScriptApiTesting::g_FrameSeconds = kFrame;
    sr::Vector<sr::Ref<SimpleTween>> tweens;
    for (int i = 0; i < kTweens; ++i)
    {
        const sr::Ref<SimpleTween> tween = scene.NewMoved(i)->AddComponent<SimpleTween>();
        tween->SetEasing(&EaseLibrary::OutCubic, &EaseLibrary::OutCubic, &EaseLibrary::OutCubic);
        // A million seconds at 60 frames each is 60 million steps before a tween would end. The
        // targets 10, 5, 1 are those of the kit's move below.
        tween->Play(kLongSeconds, kLongSeconds, 10.0f, 5.0f, 1.0f);
        tweens.push_back(tween);
    }
    for (auto _ : state)
        for (const sr::Ref<SimpleTween>& tween : tweens)
            tween->Update();
    benchmark::DoNotOptimize(tweens.back()->progress);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_SimpleTweensStepped)->Unit(benchmark::kMicrosecond);

void BM_KitTweensStepped(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    TweenScene scene;
    sr::Vector<sr::Ref<Tweening::Tweener>> tweens;
    for (int i = 0; i < kTweens; ++i)
    {
        const sr::Ref<Tweening::Tweener> tween =
            Tweening::DOLocalMove(scene.NewMoved(i)->get_transform().Get(), KolviEngine::Vector3(10.0f, 5.0f, 1.0f), kLongSeconds);
        tween->SetEase(Tweening::Ease::OutCubic);
        tweens.push_back(tween);
    }
    // One manager call steps the kit tweens together, where the benchmark above calls Update on
    // each; both count 1,000 items an iteration.
    for (auto _ : state)
        Tweening::TweenManager::Update(kFrame);
    benchmark::DoNotOptimize(tweens.back()->Elapsed());
    state.SetItemsProcessed(state.iterations() * kTweens);
    // The library may call this function several times while it settles the iteration count, so
    // the manager must not carry tweens of one scene into the next call.
    Tweening::TweenManager::KillAll();
}
BENCHMARK(BM_KitTweensStepped)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace AnimalWheel
