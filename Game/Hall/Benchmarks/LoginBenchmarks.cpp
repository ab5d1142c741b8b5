// The login screen's road on loopback, beside the protocol's sign-in to seated: the wall time
// from a guest tap on the login panel (the hall link down, so its keeper connects first) through
// the account request, the logon, the game list and the exit animation to the lobby scene's load.
// Frames are paced at 60 a second and each advances the engine's clocks by the wall time since
// the one before, as the player's display link does, so the panel's waits and its 1.2 s exit
// animation take what they take a user. Compare with BM_SignInToSeated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Game/Hall/UI/Login/HallLinkTestSupport.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GameHall::UI::LinkTesting
{
namespace
{
constexpr int kRounds = 3;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
// Far beyond the road's own waits (the game list's watchdog is 5 s).
constexpr auto kRoadLimit = std::chrono::seconds(20);

class LoginScene final : public HallLinkTest
{
public:
    void TestBody() override {}
    using HallLinkTest::DestroyLoginPanel;
    using HallLinkTest::HallWithAddress;
    using HallLinkTest::Lines;
    using HallLinkTest::LobbyLoaded;
    using HallLinkTest::MakeLoginPanel;
    using HallLinkTest::ResetStores;
    using HallLinkTest::Step;
    using HallUiTest::Click;

    // Frames on the wall clock until the lobby's load is asked for; false past the limit.
    bool RunUntilLobby()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + kRoadLimit;
        Clock::time_point last = Clock::now();
        Clock::time_point next = last + kFramePeriod;
        while (!LobbyLoaded())
        {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_until(next);
            const Clock::time_point now = Clock::now();
            next = std::max(next + kFramePeriod, now);
            Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        return true;
    }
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
        if (!scene.RunUntilLobby())
        {
            for (const std::string& line : scene.Lines())
                std::fprintf(stderr, "  %s\n", line.c_str());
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
