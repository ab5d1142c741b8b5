// The kit's frame step over 1,000 running scale tweens against 1,000 of the widget layer's float
// tweens stepped as their routines, each writing the same scale to its own transform.
#include <benchmark/benchmark.h>

#include "Host/Tween/Tween.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/UI/Tweens.h"

namespace Tweening
{
namespace
{
constexpr int kTweens = 1000;
// Long enough that no tween of either kind ends while it is measured.
constexpr float kSeconds = 1e9f;

class Scene final : public ScriptApiTesting::EngineTest
{
public:
    Scene() : EngineTest(&RegisterClasses, {KolviEngine::UI::kPoolsAssembly, kTweenAssembly}) {}
    ~Scene() override { TweenManager::KillAll(); }
    void TestBody() override {}
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    KolviEngine::Transform* NewTransform() { return TransformOf(NewGameObject("Tweened")); }
};

void BM_KitTweensFrame(benchmark::State& state)
{
    Scene scene;
    for (int i = 0; i < kTweens; ++i)
        DOScale(scene.NewTransform(), 2, kSeconds);
    for (auto _ : state)
        TweenManager::Update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_KitTweensFrame);

void BM_FloatTweensFrame(benchmark::State& state)
{
    Scene scene;
    sr::Vector<sr::Ref<sr::Object>> routines;
    for (int i = 0; i < kTweens; ++i)
    {
        const sr::Ref<KolviEngine::Transform> scaled(scene.NewTransform());
        KolviEngine::UI::FloatTween tween;
        tween.set_startValue(0);
        tween.set_targetValue(1);
        tween.set_duration(kSeconds);
        const KolviEngine::Vector3 from = scaled->get_localScale(), to(2, 2, 2);
        tween.AddOnChangedCallback(KolviEngine::EngineAction<float>::FromLambda([scaled, from, to](float progress) {
            scaled->set_localScale(KolviEngine::Vector3::Lerp(from, to, progress));
        }));
        routines.push_back(KolviEngine::UI::TweenRunner<KolviEngine::UI::FloatTween>::CreateTweenRoutine(tween).object);
    }
    ScriptApiTesting::g_FrameSeconds = 1.0f / 60;
    for (auto _ : state)
        for (const sr::Ref<sr::Object>& routine : routines)
            dynamic_cast<sr::IEnumerator*>(routine.Get())->MoveNext();
    ScriptApiTesting::g_FrameSeconds = 0;
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_FloatTweensFrame);
} // namespace
} // namespace Tweening
