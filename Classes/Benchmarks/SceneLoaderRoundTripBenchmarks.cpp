// The way from the lobby through the loading screen back to the lobby, in the whole player on the
// hall's bundle and content as the build wrote them, signed in as a guest against the demo's
// entry and hall servers:
// - LobbyRoundTripThroughSceneLoader: `SceneLoader::LoadScene("Lobby")`, as every return to the
//   lobby goes: the transition scene, the hall's bundles released and loaded again (the manifest
//   bundle, the four groups, the preload games' main bundles), the lobby loaded with its
//   activation held back and let in at 0.9;
// - LobbyRoundTripBareLoads: its peer, the engine's own single-mode loads of the same two scenes,
//   "Loading" then "Lobby", asked in one frame (the loader of the transition scene wakes and goes
//   with it before it starts).
// Each trip's time runs from the frame that asks for it to the end of the first frame that holds a
// new lobby view; between trips the lobby settles (the loader gone, no download running). The
// frames are the display link's, one every 1/60 s. Every repetition is a child process that
// starts the hall, signs in and makes its trips. The child times them: the row's time is each
// trip's wall-clock time (manual), and "trip_cpu_ms" the processor time the child's threads spent
// on a trip; the CPU column is the parent's own, which only reads the child's figures.
//   taskset -c 7,8 kolvi_shell_benchmarks --benchmark_filter=LobbyRoundTrip
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "ScriptAPI/Application.h"

namespace
{
constexpr int32_t kTripsPerRun = 5;
// Seconds, frames, the longest frame's seconds and the processor seconds of the child's threads.
constexpr int32_t kValuesPerTrip = 4;
constexpr uint64_t kRoundTripFrameLimit = 6000;
// Frames the lobby stays quiet before a trip: its view started, its first tweens over.
constexpr uint64_t kLobbySettleFrames = 30;

enum class TripKind
{
    ThroughSceneLoader,
    BareLoads,
};

// The guest's sign-in, then the trips one after the other, each after the lobby settled.
class LobbyRoundTrips
{
public:
    explicit LobbyRoundTrips(TripKind kind) : m_Kind(kind) {}

    // Each trip appends its seconds, its frames, its longest frame's seconds and its processor
    // seconds.
    bool Step(uint64_t frame, double now, std::vector<double>& trips)
    {
        using namespace GameHall::UI;
        if (!m_SignedIn)
            return SignIn();
        const sr::Ref<HallView> view = HallView::get_Instance();
        if (m_TripStart >= 0)
        {
            m_LongestFrame = std::max(m_LongestFrame, now - m_LastFrameEnd);
            m_LastFrameEnd = now;
            if (!view || view->GetInstanceID() == m_ViewId)
                return false;
            // The loader stays a second past the lobby's activation; the bare loads never start it.
            if ((m_Kind == TripKind::ThroughSceneLoader) != bool(SceneLoader::get_Instance()))
                return Fail(m_Kind == TripKind::BareLoads ? "the bare loads started the scene loader"
                                                          : "the lobby came in without the scene loader");
            trips.push_back(now - m_TripStart);
            trips.push_back(double(frame - m_TripFrame));
            trips.push_back(m_LongestFrame);
            trips.push_back(ProcessorSeconds() - m_TripProcessorStart);
            m_TripStart = -1;
            m_QuietSince = 0;
            return false;
        }
        if (int32_t(trips.size()) == kValuesPerTrip * kTripsPerRun)
            return true;
        if (!view || SceneLoader::get_Instance() || GameCore::BundleDownloader::InProgressCount() != 0)
        {
            m_QuietSince = 0;
            return false;
        }
        if (!m_QuietSince)
            m_QuietSince = frame;
        if (frame < m_QuietSince + kLobbySettleFrames)
            return false;
        m_ViewId = view->GetInstanceID();
        m_TripStart = m_LastFrameEnd = now;
        m_TripFrame = frame;
        m_LongestFrame = 0;
        m_TripProcessorStart = ProcessorSeconds();
        StartTrip();
        return false;
    }

private:
    bool SignIn()
    {
        const sr::Ref<GameHall::UI::LoginPanel> login = KolviEngine::Object::FindObjectOfType<GameHall::UI::LoginPanel>();
        if (!login || !login->guestButton)
            return false;
        login->guestButton->get_onClick()->Invoke();
        m_SignedIn = true;
        return false;
    }
    void StartTrip() const
    {
        using GameHall::UI::SceneLoader;
        if (m_Kind == TripKind::ThroughSceneLoader)
        {
            SceneLoader::LoadScene(sr::String::FromUtf8(SceneLoader::kLobbyScene).Get(), false);
            return;
        }
        KolviEngine::Application::LoadLevel(sr::String::FromUtf8(SceneLoader::kTransitionScene).Get());
        KolviEngine::Application::LoadLevel(sr::String::FromUtf8(SceneLoader::kLobbyScene).Get());
    }
    // Every thread of this process: the loads run partly on workers and the render thread.
    static double ProcessorSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    static bool Fail(const char* what)
    {
        std::fprintf(stderr, "lobby round trip: %s\n", what);
        std::_Exit(5);
    }

    TripKind m_Kind;
    bool m_SignedIn = false;
    int32_t m_ViewId = 0;
    double m_TripStart = -1;
    uint64_t m_TripFrame = 0;
    double m_LastFrameEnd = 0;
    double m_LongestFrame = 0;
    double m_TripProcessorStart = 0;
    uint64_t m_QuietSince = 0;
};

void RecordLobbyRoundTrips(benchmark::State& state, TripKind kind)
{
    TemporaryFolder folder("lobby-round-trip-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    const int32_t entryPort = hall.Port("entry");
    const std::string contentBase = content.Url("/");
    LobbyRoundTrips run(kind);
    const std::vector<double> trips = RunBundleInChild(
        KOLVI_HALL_BUNDLE_PATH,
        [&] {
            GameHall::ServerConfig::get_Instance().Port = entryPort;
            GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
        },
        [&](uint64_t frame, double now, double, std::vector<double>& measured) { return run.Step(frame, now, measured); },
        kRoundTripFrameLimit);
    if (int32_t(trips.size()) != kValuesPerTrip * kTripsPerRun)
    {
        state.SkipWithError("no lobby round trips");
        return;
    }
    // One trip an iteration (the benchmark's iterations are the run's trips).
    size_t next = 0;
    double frames = 0, longestFrame = 0, processor = 0;
    for (auto _ : state)
    {
        state.SetIterationTime(trips[next]);
        frames += trips[next + 1];
        longestFrame = std::max(longestFrame, trips[next + 2]);
        processor += trips[next + 3];
        next += kValuesPerTrip;
    }
    state.counters["frames"] = frames / kTripsPerRun;
    state.counters["longest_frame_ms"] = longestFrame * 1000;
    state.counters["trip_cpu_ms"] = processor / kTripsPerRun * 1000;
}

void BM_LobbyRoundTripThroughSceneLoader(benchmark::State& state)
{
    RecordLobbyRoundTrips(state, TripKind::ThroughSceneLoader);
}
BENCHMARK(BM_LobbyRoundTripThroughSceneLoader)->UseManualTime()->Iterations(kTripsPerRun)->Unit(benchmark::kMillisecond);

void BM_LobbyRoundTripBareLoads(benchmark::State& state)
{
    RecordLobbyRoundTrips(state, TripKind::BareLoads);
}
BENCHMARK(BM_LobbyRoundTripBareLoads)->UseManualTime()->Iterations(kTripsPerRun)->Unit(benchmark::kMillisecond);
} // namespace
