// The ball's per-frame lookup on a recording: a 10 s resampled recording read at 60 frames a
// second (the ball's position and the wheel's angle, as each frame of the spin places them),
// against a linear scan of the same samples and wheel keys for the same times.
#include <benchmark/benchmark.h>

#include <memory>

#include "Game/Games/Roulette/BallPath.h"
#include "Game/Games/Roulette/SpinBankWriter.h"

namespace Roulette
{
namespace
{
constexpr float kBallSeconds = 10;
constexpr int kBallFrames = int(kBallSeconds * 60);

// Half a frame in, so no time falls exactly on a sample.
float BallFrameTime(int frame) { return (float(frame) + 0.5f) / 60.0f; }

const BallPath& TenSecondPath()
{
    static const std::shared_ptr<BallPath> path = SpinBankWriter::MakePath(17, kBallSeconds, 1.2f);
    return *path;
}

void BM_RouletteBallFramesOnResampledPath(benchmark::State& state)
{
    const BallPath& path = TenSecondPath();
    for (auto _ : state)
        for (int frame = 0; frame < kBallFrames; ++frame)
        {
            const float t = BallFrameTime(frame);
            benchmark::DoNotOptimize(path.PositionAt(t));
            benchmark::DoNotOptimize(path.WheelAngleAt(t));
        }
    state.SetItemsProcessed(state.iterations() * kBallFrames);
}
BENCHMARK(BM_RouletteBallFramesOnResampledPath)->Unit(benchmark::kMicrosecond);

// The plain way: walk the samples from the first to the pair around t, then blend the pair.
KolviEngine::Vector3 ScannedPosition(const BallPath& path, float t)
{
    const std::vector<BallPathSample>& samples = path.samples;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1].time <= t && t < samples[i].time)
        {
            const float share = (t - samples[i - 1].time) / (samples[i].time - samples[i - 1].time);
            return KolviEngine::Vector3::Lerp(samples[i - 1].position, samples[i].position, share);
        }
    return samples.back().position;
}

float ScannedWheelAngle(const BallPath& path, float t)
{
    const std::vector<KolviEngine::Vector2>& keys = path.wheelKeys;
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i - 1].x <= t && t < keys[i].x)
        {
            const float share = (t - keys[i - 1].x) / (keys[i].x - keys[i - 1].x);
            return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * share;
        }
    return keys.back().y;
}

void BM_RouletteBallFramesByLinearScan(benchmark::State& state)
{
    const BallPath& path = TenSecondPath();
    for (auto _ : state)
        for (int frame = 0; frame < kBallFrames; ++frame)
        {
            const float t = BallFrameTime(frame);
            benchmark::DoNotOptimize(ScannedPosition(path, t));
            benchmark::DoNotOptimize(ScannedWheelAngle(path, t));
        }
    state.SetItemsProcessed(state.iterations() * kBallFrames);
}
BENCHMARK(BM_RouletteBallFramesByLinearScan)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace Roulette
