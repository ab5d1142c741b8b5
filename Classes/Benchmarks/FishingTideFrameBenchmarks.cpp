// One drawn frame of the first fishing table (game 109) while its school tide's 238 fish slide,
// from one player process on the table's bundle alone against the paced demo room playing the
// tides-only round (Game/Games/Fishing/Testing/demo_tides.json), at 720 x 405 points at scale 2
// (1440 x 810) on Mesa's llvmpipe, beside its peer:
// - SchoolTideFrameOverSpriteBatchPeer: "frame_ms" the median of 60 drawn frames of the sliding
//   school (the engine's frame, its rendering and the present with its read-back); "peer_ms" the
//   median of the same frame's visible sprite renderers drawn again by a plain loop of the sprite
//   batch (each run of one material and one texture through SpriteRenderer::RenderMultiple, under
//   the sprites' camera's matrices, into a 1440 x 810 target of as many samples as the player's,
//   read back); "ratio" the first over the second, "sprites" the count the peer drew.
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=SchoolTide --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/Benchmarks/DemoTableSeat.h"
#include "Classes/Benchmarks/SpriteBatchPeer.h"
#include "Content/Games/FishingTable.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Platform/TestSupport/PeerProcess.h"

namespace schooltide
{
constexpr int32_t kSchoolFish = 238;
constexpr int32_t kTideFirstId = 20000;
// The frames are timed mid-slide (most of the school on the screen), as its golden shows it.
constexpr uint64_t kSettleFrames = 16 * 60, kTimedFrames = 60, kPeerRepetitions = 20;
constexpr uint64_t kRoadFrameLimit = 60 * 60;
constexpr int32_t kWidth = 1440, kHeight = 810;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The first fishing table reached as its tide case reaches it (seated at table 0 chair 0 of the
// paced demo room, both clocks stepping 1/60 s a frame); the frames its school has stood with all
// of its fish (0 before).
class SchoolTideRoad
{
public:
    static constexpr uint32_t kSeed = 20260105;

    // The fishing tables have six chairs.
    explicit SchoolTideRoad(int32_t roomPort) : m_Seat({GamesContent::kFishingGameId, 0, 0, 6, kSeed}, roomPort) {}

    uint64_t Frame(uint64_t frame)
    {
        if (!m_Seat.Frame(frame, failure))
            return 0;
        using Tides = Fishing::TideController<Fishing::FirstVariant>;
        if (!sr::As<Fishing::SchoolTide>(Tides::Instance().Current()) || SchoolFish() != kSchoolFish)
        {
            if (m_Standing)
                failure = "the school lost fish after " + std::to_string(m_Standing) + " frames";
            return 0;
        }
        return ++m_Standing;
    }

    std::string failure;

private:
    static int32_t SchoolFish()
    {
        int32_t count = 0;
        for (const auto& fish : Fishing::FishManager<Fishing::FirstVariant>::Instance().Fishes())
            if (KolviEngine::Object::IsTruthy(fish.Get()) && !fish->isDead && fish->id >= kTideFirstId && fish->id < kTideFirstId + kSchoolFish)
                ++count;
        return count;
    }

    DemoTableSeat m_Seat;
    uint64_t m_Standing = 0;
};

// The sliding school's median frame, its peer's median and the count of sprites the peer drew;
// empty when the road did not reach the school.
std::vector<double> SchoolTideFrameAndPeer()
{
    TemporaryFolder folder("fishing-tide-peer-bundle");
    const std::string bundle = folder.Path() + "/Bundle";
    if (const std::string error = WriteTableBundle<GamesContent::kFishingGameId>(bundle); !error.empty())
    {
        std::fprintf(stderr, "school tide peer: %s\n", error.c_str());
        return {};
    }
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kFishingGameId, KOLVI_FISHING_TIDES_ROUND_PATH));
    SchoolTideRoad road(demo.Port("room"));
    std::vector<double> frames;
    return RunBundleInChild(
        bundle.c_str(), [] {},
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            const uint64_t standing = road.Frame(frame);
            if (RoadFailed("school tide peer", road.failure))
                return true;
            // The frame drawn is the `standing`th drawn with the school's fish there.
            if (standing <= kSettleFrames)
                return false;
            frames.push_back(drawSeconds);
            if (frames.size() < kTimedFrames)
                return false;
            const spritepeer::SpritePeer peer = spritepeer::GatherSprites();
            const spritepeer::PeerDraws draws = spritepeer::DrawThePeer(peer, kPeerRepetitions, kWidth, kHeight);
            if (!draws.rgba.empty())
                measured = {Median(frames), draws.medianSeconds, double(peer.sprites)};
            return true;
        },
        kRoadFrameLimit);
}

void BM_SchoolTideFrameOverSpriteBatchPeer(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = SchoolTideFrameAndPeer();
        if (seconds.size() != 3 || seconds[1] <= 0.0)
        {
            state.SkipWithError("the school was not reached or the peer drew nothing");
            return;
        }
        state.SetIterationTime(seconds[0]);
        state.counters["frame_ms"] = seconds[0] * 1e3;
        state.counters["peer_ms"] = seconds[1] * 1e3;
        state.counters["ratio"] = seconds[0] / seconds[1];
        state.counters["sprites"] = seconds[2];
    }
}
BENCHMARK(BM_SchoolTideFrameOverSpriteBatchPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace schooltide
