// The bank dialog's costs: opening it until the overview shows the balances of the bank's reply,
// against the bare `BankService::RequestInfo` round trip until the reply has written the user's
// balances, both on the same scripted hall (the dialog's part should stay within one frame of
// the round trip); and open/close cycles of the dialog over 10, 100 and 1,000 cycles, whose cost
// a cycle should stay flat (no listener or handler left behind).
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/BankPanel.h"
#include "Game/Hall/UI/Lobby/BankPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
constexpr int kRoundTrips = 200;

class BankScene final : public BankUiTest
{
public:
    using BankUiTest::Finish;
    using BankUiTest::Me;
    using BankUiTest::PumpUntil;
    void TestBody() override {}
    // A hall that answers each of the rounds' openings with the round's own gold.
    std::unique_ptr<GamePlatform::PeerProcess> ConnectAnswering(int rounds)
    {
        std::vector<std::string> steps;
        for (int round = 0; round < rounds; ++round)
        {
            steps.push_back(Testing::Expect(121, 21, ""));
            steps.push_back(Testing::Send({Testing::Message(121, 21, 0,
                                                            {Testing::I32(0), Testing::I64(7), Testing::I64(round + 1),
                                                             Testing::Zeros(50), Testing::I32(0)})}));
        }
        return ConnectHall(steps);
    }
    sr::Ref<BankPanel> MakeDialog()
    {
        BuildBankDialog(dialog);
        return dialog->AddComponent<BankPanel>();
    }
    std::string GoldShown() { return TextOf(Get<KolviEngine::UI::Text>(dialog, Names::kOverviewGoldText).Get()); }

    KolviEngine::GameObject* dialog = NewRectObject("BankPanel", canvas);
};

void BM_BankInfoRoundTrip(benchmark::State& state)
{
    BankScene scene;
    const auto peer = scene.ConnectAnswering(kRoundTrips);
    int64_t round = 0;
    for (auto _ : state)
    {
        ++round;
        BankService::get_Instance().RequestInfo();
        if (!scene.PumpUntil([&] { return BankScene::Me()->get_Balance() == round; }))
            state.SkipWithError("no bank reply");
    }
    scene.Finish(*peer);
}
BENCHMARK(BM_BankInfoRoundTrip)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BankDialogOpenToBalances(benchmark::State& state)
{
    BankScene scene;
    const auto peer = scene.ConnectAnswering(kRoundTrips);
    scene.MakeDialog();
    int64_t round = 0;
    for (auto _ : state)
    {
        ++round;
        const std::string wanted = std::to_string(round);
        scene.dialog->SetActive(true);
        if (!scene.PumpUntil([&] { return scene.GoldShown() == wanted; }))
            state.SkipWithError("no balances shown");
        state.PauseTiming();
        scene.dialog->SetActive(false);
        state.ResumeTiming();
    }
    scene.Finish(*peer);
}
BENCHMARK(BM_BankDialogOpenToBalances)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Cycles of the popup host's open and the close's end, with no hall to answer.
void BM_BankDialogOpenCloseCycles(benchmark::State& state)
{
    BankScene scene;
    scene.MakeDialog();
    for (auto _ : state)
        for (int64_t cycle = 0; cycle < state.range(0); ++cycle)
        {
            scene.dialog->SetActive(true);
            scene.dialog->SetActive(false);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BankDialogOpenCloseCycles)->Arg(10)->Arg(100)->Arg(1000);
} // namespace
} // namespace GameHall::UI
