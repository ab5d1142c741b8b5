// The login screen's road on loopback, beside the protocol's sign-in to seated: the wall time
// from a guest tap on the login panel (the hall link down, so its keeper connects first) through
// the account request, the logon, the game list and the exit animation to the lobby scene's load,
// with the engine's frames run back to back (no pause between them). Compare with BM_SignInToSeated.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Login/HallLinkTestSupport.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GameHall::UI::LinkTesting
{
namespace
{
constexpr int kRounds = 3;

class LoginScene final : public HallLinkTest
{
public:
    void TestBody() override {}
    using HallLinkTest::DestroyLoginPanel;
    using HallLinkTest::HallWithAddress;
    using HallLinkTest::LobbyLoaded;
    using HallLinkTest::MakeLoginPanel;
    using HallLinkTest::ResetStores;
    using HallLinkTest::StepUntil;
    using HallUiTest::Click;
    using HallUiTest::kFrameSeconds;
};

void BM_GuestTapToLobby(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    LoginScene scene;
    std::string entry;
    std::vector<std::string> hall;
    for (int round = 0; round < kRounds; ++round)
    {
        entry += (round ? "," : "") + EntryConnection();
        hall.push_back(Send({Handshake(SignInScript::kHallTag)}) + "," + Expect(99, 0, AccountRequestHex(0)) + "," +
                       AccountAnswer(kGuestAccount, kGuestDigest) + "," + LogonSteps(kGuestAccount, kGuestDigest) + "," +
                       GameListSteps());
    }
    PeerProcess peer(PeerScript(entry, hall));
    for (auto _ : state)
    {
        state.PauseTiming();
        const sr::Ref<HallClient> client = scene.HallWithAddress(peer);
        const sr::Ref<LoginPanel> panel = scene.MakeLoginPanel();
        state.ResumeTiming();
        scene.Click(panel->guestButton.Get());
        if (!scene.StepUntil([&] { return scene.LobbyLoaded(); }, 200000, LoginScene::kFrameSeconds, std::chrono::microseconds(0)))
        {
            state.SkipWithError("the lobby was not loaded");
            break;
        }
        state.PauseTiming();
        scene.DestroyLoginPanel();
        EngineRequests::scenes.clear();
        HallClient::DestroyInstance();
        scene.ResetStores();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GuestTapToLobby)->UseRealTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace GameHall::UI::LinkTesting
