// One drawn frame of the animal wheel's table beside one drawn frame of the lobby, both from one
// player process on the hall's bundle and content as the build wrote them, against the demo's
// entry, hall and room servers, at 720 x 405 points at scale 2 on Mesa's llvmpipe:
// - DrawnLobbyFrame: frames of the lobby standing still after the guest's sign-in, the game
//   icons ready;
// - DrawnWheelTableFrame: frames of the wheel's table in betting, a chip on an area, reached by
//   taps from that lobby (the carousel, the room, the chairs).
// A frame's time is the shell's drawing of it: the engine's frame, its rendering and the present
// with its read-back. Every repetition of a row takes the frames of one child's road, which
// holds them in the lobby and then at the table; the other row takes the same child's.
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=Drawn --benchmark_repetitions=8
// - IdleLobbyProcessors: the processor time of the whole player (every thread, the rasteriser's
//   too) over the wall time while the lobby stands still after the sign-in, as the counter
//   "processors" (1 is one processor busy the whole time), and the share of those frames that
//   showed the same pixels as the frame before them as "unchanged" (compared outside the timing).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Classes/WheelRoadTestSupport.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/Http/Testing/HttpTestPeer.h"

namespace
{
using fingerroad::WheelRoad;

// The road holds this many frames in each place; the last of them are timed.
constexpr uint64_t kHeldFrames = 150;
constexpr int64_t kTimedFrames = 120;
constexpr uint64_t kRoadFrameLimit = 7000;

struct HeldFrames
{
    std::vector<std::vector<double>> lobby, table;
};

HeldFrames& Held()
{
    static HeldFrames held;
    return held;
}

// One child's road: the drawing seconds of its last timed frames in the lobby, then at the table;
// false when the road did not get there.
bool WalkTheRoad()
{
    TemporaryFolder folder("table-frame-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    std::vector<double> lobby, table;
    WheelRoad road(kHeldFrames);
    const std::vector<double> frames = RunBundleInChild(
        KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
        },
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            // The frame just drawn was drawn where the road held at its last step.
            if (road.Holding() == WheelRoad::Hold::Lobby)
                lobby.push_back(drawSeconds);
            else if (road.Holding() == WheelRoad::Hold::Table)
                table.push_back(drawSeconds);
            road.Frame(frame);
            if (!road.failure.empty())
                std::fprintf(stderr, "table frames: %s\n", road.failure.c_str());
            if (road.Holding() != WheelRoad::Hold::None || table.size() < size_t(kTimedFrames) ||
                lobby.size() < size_t(kTimedFrames))
                return false;
            measured.assign(lobby.end() - kTimedFrames, lobby.end());
            measured.insert(measured.end(), table.end() - kTimedFrames, table.end());
            return true;
        },
        kRoadFrameLimit);
    if (frames.size() != size_t(2 * kTimedFrames))
        return false;
    Held().lobby.emplace_back(frames.begin(), frames.begin() + kTimedFrames);
    Held().table.emplace_back(frames.begin() + kTimedFrames, frames.end());
    return true;
}

// One frame an iteration, from the oldest road the row has not taken yet.
void TimeHeldFrames(benchmark::State& state, std::vector<std::vector<double>> HeldFrames::*place)
{
    std::vector<std::vector<double>>& runs = Held().*place;
    if (runs.empty() && !WalkTheRoad())
    {
        state.SkipWithError("the road did not reach the wheel's table");
        return;
    }
    const std::vector<double> frames = runs.front();
    runs.erase(runs.begin());
    size_t next = 0;
    for (auto _ : state)
        state.SetIterationTime(frames[next++]);
}

void BM_DrawnLobbyFrame(benchmark::State& state)
{
    TimeHeldFrames(state, &HeldFrames::lobby);
}
BENCHMARK(BM_DrawnLobbyFrame)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

void BM_DrawnWheelTableFrame(benchmark::State& state)
{
    TimeHeldFrames(state, &HeldFrames::table);
}
BENCHMARK(BM_DrawnWheelTableFrame)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The frame the main display's layer showed last.
std::vector<uint8_t> ShownPixels()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    return surface && surface->layer ? surface->layer->GetPresentedImage().rgba : std::vector<uint8_t>{};
}

// The processor and wall seconds of the player over the lobby's held frames, the first of them
// left out to let the lobby settle, then the share of those frames that showed what the frame
// before them showed; empty when the road did not hold in the lobby.
std::vector<double> IdleInTheLobby()
{
    constexpr uint64_t kSettleFrames = 30;
    TemporaryFolder folder("idle-lobby-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    WheelRoad road(kHeldFrames + kSettleFrames);
    uint64_t held = 0, compared = 0, unchanged = 0;
    double processorStart = 0.0, excluded = 0.0;
    std::chrono::steady_clock::time_point wallStart;
    std::vector<uint8_t> shown;
    return RunBundleInChild(
        KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
        },
        [&](uint64_t frame, double, double, std::vector<double>& measured) {
            const bool inLobby = road.Holding() == WheelRoad::Hold::Lobby;
            road.Frame(frame);
            if (!road.failure.empty())
                std::fprintf(stderr, "idle lobby: %s\n", road.failure.c_str());
            if (!inLobby)
                return false;
            if (++held == kSettleFrames)
            {
                processorStart = ProcessSeconds();
                wallStart = std::chrono::steady_clock::now();
            }
            if (held >= kSettleFrames)
            {
                // The comparison's own time is left out of both figures.
                const auto compareStart = std::chrono::steady_clock::now();
                const double compareProcessor = ProcessSeconds();
                std::vector<uint8_t> pixels = ShownPixels();
                if (held > kSettleFrames)
                {
                    ++compared;
                    unchanged += !pixels.empty() && pixels == shown ? 1 : 0;
                }
                shown.swap(pixels);
                excluded += std::chrono::duration<double>(std::chrono::steady_clock::now() - compareStart).count();
                processorStart += ProcessSeconds() - compareProcessor;
            }
            if (held <= kSettleFrames || road.Holding() == WheelRoad::Hold::Lobby)
                return false;
            measured = {ProcessSeconds() - processorStart,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() - excluded,
                        compared ? double(unchanged) / double(compared) : 0.0};
            return true;
        },
        kRoadFrameLimit);
}

void BM_IdleLobbyProcessors(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = IdleInTheLobby();
        if (seconds.size() != 3 || seconds[1] <= 0.0)
        {
            state.SkipWithError("the road did not hold in the lobby");
            return;
        }
        state.SetIterationTime(seconds[1]);
        state.counters["processors"] = seconds[0] / seconds[1];
        state.counters["unchanged"] = seconds[2];
    }
}
BENCHMARK(BM_IdleLobbyProcessors)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
