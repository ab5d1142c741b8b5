// A first start's time from the shell's start to the scene it opens, both over the launcher's
// content (the hall's bundles and the game's main bundle) served by the scripted content server
// from loopback, each in a sandbox of its own with nothing stored:
// - LauncherStartToActivation: the launcher bundle with a port, the game id and the content
//   address, against the scripted direct game server, until the game's scene has come in (the
//   manifest bundle and the game's main bundle downloaded and loaded, the held scene let in);
// - SceneLoaderFirstStart: its peer, the hall bundle against the demo's entry and hall servers,
//   until the scene loader has gone and the start scene "Login" is in (the manifest bundle and
//   the hall's four groups downloaded and loaded).
// The shell runs once per process, so every iteration is a child process; the time is the
// child's own, from before the shell starts to the frame that first shows the scene.
//   taskset -c 5 kolvi_shell_benchmarks --benchmark_filter='Launcher|SceneLoader'
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/Loading/GameLauncher.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"

namespace
{
constexpr uint64_t kFrameLimit = 3000;

// One first start per iteration: the seconds from before the shell's start to the first drawn
// frame on which `arrived` holds.
void RecordFirstStarts(benchmark::State& state, const char* bundle, const std::function<void()>& prepare,
                       const std::function<bool()>& arrived)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = RunBundleInChild(
            bundle, prepare,
            [&](uint64_t, double sinceStart, double, std::vector<double>& recorded) {
                if (!arrived())
                    return false;
                recorded.push_back(sinceStart);
                return true;
            },
            kFrameLimit);
        if (seconds.size() != 1)
        {
            state.SkipWithError("the scene never came in");
            return;
        }
        state.SetIterationTime(seconds.front());
    }
}

void BM_LauncherStartToActivation(benchmark::State& state)
{
    TemporaryFolder folder("launcher-benchmark-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {LauncherContentScript(folder.Path())});
    GamePlatform::PeerProcess direct(R"({"direct": {"keepalives": 0, "time_limit": 600}})", KOLVI_DIRECT_PEER);
    const std::vector<std::string> commandLine = LauncherCommandLine(direct.Port("direct"), content.Url("/"));
    const sr::Ref<sr::String> canvas = sr::String::FromUtf8(HallContent::kLauncherGameCanvas);
    RecordFirstStarts(
        state, KOLVI_LAUNCHER_BUNDLE_PATH, [&] { SetScriptCommandLine(commandLine); },
        [&] {
            return !KolviEngine::Object::FindObjectOfType<GameHall::UI::GameLauncher>() &&
                   KolviEngine::GameObject::Find(canvas.Get());
        });
}
BENCHMARK(BM_LauncherStartToActivation)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SceneLoaderFirstStart(benchmark::State& state)
{
    TemporaryFolder folder("scene-loader-benchmark-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {LauncherContentScript(folder.Path())});
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    const sr::Ref<sr::String> canvas = sr::String::FromUtf8("LoginCanvas");
    RecordFirstStarts(
        state, KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
        },
        [&] { return !GameHall::UI::SceneLoader::get_Instance() && KolviEngine::GameObject::Find(canvas.Get()); });
}
BENCHMARK(BM_SceneLoaderFirstStart)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
