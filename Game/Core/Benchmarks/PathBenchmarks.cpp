// The path's arc-length work: the binary search of the distance table beside a linear scan of its
// 750 entries (the peer), a table build beside the 1,498 bare cubic evaluations it makes, and a
// card peel fold of a 20 × 30 card beside copying its vertices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Game/Core/Common/AnimationPath.h"
#include "Game/Core/Common/CardPeel.h"

namespace GameCore
{
namespace
{
using KolviEngine::Vector3;

constexpr int32_t kSamples = AnimationPath::kDefaultSampleCount;
constexpr int kQueries = 1000;

// Three curved sides of a square, as a path of four points with handles gives them.
std::vector<CubicSegment> SquareRoute()
{
    return {{Vector3(0, 0, 0), Vector3(3, 1, 0), Vector3(7, 1, 0), Vector3(10, 0, 0)},
            {Vector3(10, 0, 0), Vector3(11, 0, 3), Vector3(11, 0, 7), Vector3(10, 0, 10)},
            {Vector3(10, 0, 10), Vector3(7, 2, 11), Vector3(3, 2, 11), Vector3(0, 0, 10)}};
}

struct Table
{
    std::vector<float> distances = std::vector<float>(kSamples);
    std::vector<float> segmentLengths = std::vector<float>(3);
    float total = BuildArcLengthTable(SquareRoute(), kSamples, distances.data(), segmentLengths.data());
};

std::vector<float> QueryFractions()
{
    std::vector<float> fractions;
    uint32_t seed = 12345;
    for (int i = 0; i < kQueries; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        fractions.push_back(float(seed >> 8) / float(1u << 24));
    }
    return fractions;
}

// The first entry not below the target by walking the table, then the same interpolation.
float LinearScanProgress(const float* table, int32_t count, float total, float fraction)
{
    const float target = total * fraction;
    int32_t index = 0;
    while (index < count - 1 && table[index + 1] <= target)
        ++index;
    if (index + 1 >= count || table[index + 1] <= table[index])
        return float(index) / float(count);
    return (float(index) + (target - table[index]) / (table[index + 1] - table[index])) / float(count);
}

void DistanceToProgressSearch(benchmark::State& state)
{
    const Table table;
    const std::vector<float> fractions = QueryFractions();
    for (auto _ : state)
        for (float f : fractions)
            benchmark::DoNotOptimize(ProgressAtDistance(table.distances.data(), kSamples, table.total, f));
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(DistanceToProgressSearch);

void DistanceToProgressLinearScanPeer(benchmark::State& state)
{
    const Table table;
    const std::vector<float> fractions = QueryFractions();
    for (auto _ : state)
        for (float f : fractions)
            benchmark::DoNotOptimize(LinearScanProgress(table.distances.data(), kSamples, table.total, f));
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(DistanceToProgressLinearScanPeer);

void RebuildArcLengthTable(benchmark::State& state)
{
    const std::vector<CubicSegment> route = SquareRoute();
    std::vector<float> distances(kSamples), segmentLengths(3);
    for (auto _ : state)
    {
        std::fill(segmentLengths.begin(), segmentLengths.end(), 0.0f);
        benchmark::DoNotOptimize(BuildArcLengthTable(route, kSamples, distances.data(), segmentLengths.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RebuildArcLengthTable);

// The table build's 1,498 position samples as bare cubic evaluations, nothing else.
void BareCubicEvaluationsPeer(benchmark::State& state)
{
    const std::vector<CubicSegment> route = SquareRoute();
    for (auto _ : state)
    {
        Vector3 sum;
        for (int32_t k = 1; k < kSamples; ++k)
            for (int32_t end = 0; end < 2; ++end)
            {
                const float u = float((k + end) % kSamples) / float(kSamples);
                sum = sum + route[size_t(k % 3)].At(u);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BareCubicEvaluationsPeer);
} // namespace
} // namespace GameCore

namespace GameCore
{
namespace
{
// A 20 × 30 card's rest grid (both sides) and its corners, as the card peel builds them.
struct CardGrid
{
    static constexpr int32_t kColumns = 20, kRows = 30;
    sr::Ref<sr::Array<Vector3>> rest = sr::Array<Vector3>::New(2 * kColumns * kRows);
    sr::Ref<sr::Array<Vector3>> folded = sr::Array<Vector3>::New(2 * kColumns * kRows);
    CardFoldGeometry geometry;

    CardGrid()
    {
        const int32_t n = kColumns * kRows;
        for (int32_t i = 0; i < kRows; ++i)
            for (int32_t k = 0; k < kColumns; ++k)
            {
                const Vector3 p(float(k) - float(kColumns - 1) * 0.5f, 0, float(i) - float(kRows - 1) * 0.5f);
                (*rest)[uintptr_t(i * kColumns + k)] = p;
                (*rest)[uintptr_t(i * kColumns + k + n)] = p;
            }
        const float x = float((kColumns - 1) / 2), z = float((kRows - 1) / 2);
        geometry.corners[0] = Vector3(-x, 0, z);
        geometry.corners[1] = Vector3(x, 0, z);
        geometry.corners[2] = Vector3(x, 0, -z);
        geometry.corners[3] = Vector3(-x, 0, -z);
        geometry.rollRadius = 1.5f;
    }
};

void CardFold20x30(benchmark::State& state)
{
    CardGrid card;
    const Vector3 corner = card.geometry.corners[1];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(card.geometry.Fold(corner, Vector3(0, 0, 2), *card.rest, *card.folded));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CardFold20x30);

// The peer: copying the card's vertices, the least a fold must do.
void CardVertexCopyPeer(benchmark::State& state)
{
    CardGrid card;
    for (auto _ : state)
    {
        std::copy(card.rest->begin(), card.rest->end(), card.folded->begin());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CardVertexCopyPeer);
} // namespace
} // namespace GameCore
