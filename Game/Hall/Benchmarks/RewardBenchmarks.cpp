// The coin rewards' frame costs: one kit step of the ten coin sequences a reward plays, against
// one step of ten plain local moves (the sequences should stay within a small factor of the
// moves); and one frame of the lucky wheel while it spins (state 0), against the two rotation
// writes every such frame makes.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/LuckyWheel.h"
#include "Game/Hall/UI/Lobby/RewardPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
// Small enough that no tween ends during a run.
constexpr float kTinyStep = 1e-7f;

class RewardScene final : public RewardPanelFixture
{
public:
    using RewardPanelFixture::canvas;
    using RewardPanelFixture::NewRectObject;
    void TestBody() override {}
};

void BM_TenCoinSequencesStep(benchmark::State& state)
{
    RewardScene scene;
    scene.BuildLobbyWithBadge();
    const sr::Ref<RewardClaimPanel> panel = scene.MakeClaimPanel();
    scene.claimObject->SetActive(true);
    panel->PlayCoins();
    if (panel->Coins().size() != 10)
        state.SkipWithError("no coins");
    // Into the first drop, past the opening interval, so that every step moves each coin.
    Tweening::TweenManager::Update(0.75f);
    for (auto _ : state)
        Tweening::TweenManager::Update(kTinyStep);
}
BENCHMARK(BM_TenCoinSequencesStep);

void BM_TenPlainMovesStep(benchmark::State& state)
{
    RewardScene scene;
    std::vector<KolviEngine::GameObject*> objects;
    for (int i = 0; i < 10; ++i)
    {
        KolviEngine::GameObject* object = scene.NewRectObject("Mover", scene.canvas);
        Tweening::DOLocalMove(object->get_transform().Get(), KolviEngine::Vector3(0, 10, 0), 1.0f);
        objects.push_back(object);
    }
    Tweening::TweenManager::Update(0.25f);
    for (auto _ : state)
        Tweening::TweenManager::Update(kTinyStep);
}
BENCHMARK(BM_TenPlainMovesStep);

void BM_WheelSpinningFrame(benchmark::State& state)
{
    RewardScene scene;
    ScriptApiTesting::g_FrameSeconds = 1.0f / 60;
    KolviEngine::GameObject* object = scene.NewRectObject("LuckyWheel", scene.canvas);
    KolviEngine::GameObject* disc = scene.NewRectObject("Disc", object);
    scene.NewRectObject("Labels", disc);
    scene.NewRectObject("Pointer", object);
    const sr::Ref<LuckyWheel> wheel = object->AddComponent<LuckyWheel>();
    wheel->StartSpin();
    for (auto _ : state)
    {
        // Cruising: the decelerating step is never reached.
        wheel->targetStep = wheel->stepsPassed + 100;
        wheel->Update();
    }
    if (wheel->state != LuckyWheel::kSpinning)
        state.SkipWithError("the wheel stopped");
}
BENCHMARK(BM_WheelSpinningFrame);

void BM_TwoRotationWrites(benchmark::State& state)
{
    RewardScene scene;
    KolviEngine::Transform* disc = scene.NewRectObject("Disc", scene.canvas)->get_transform().Get();
    KolviEngine::Transform* pointer = scene.NewRectObject("Pointer", scene.canvas)->get_transform().Get();
    float angle = 0;
    for (auto _ : state)
    {
        angle -= 4.25f;
        disc->set_localEulerAngles(KolviEngine::Vector3(0, 0, angle));
        pointer->set_localEulerAngles(KolviEngine::Vector3(0, 0, angle * 0.1f));
    }
}
BENCHMARK(BM_TwoRotationWrites);
} // namespace
} // namespace GameHall::UI
