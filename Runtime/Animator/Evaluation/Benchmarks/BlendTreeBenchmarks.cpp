// EvaluateBlendTree on a freeform directional tree of nine children (the origin and eight
// directions), the input moving round a circle, beside a plain scalar transcription of the same
// formulas over flat arrays that reads the same two parameters by identifier and emits the same
// leaf records. The row: at most 1.0 times the peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Animator/Evaluation/BlendTreeTestSupport.h"

namespace
{
using namespace blendtreetest;

// Sizes both the fixture and the flat arrays of the peer, whose pair tables therefore hold 9 × 9 =
// 81 entries.
constexpr uint32_t kChildren = 9;
// The input repeats after 64 steps. At 0.37 radians a step that is 23.68 radians, nearly four
// turns, so later turns fall between the points of earlier ones.
constexpr int kInputs = 64;

// With InputY this walks an ellipse of half-axes 1.3 and 1.1: step 0 gives (1.3, 0). The distance
// from the origin stays between 1.1 and 1.3, so the peer's inputAtOrigin case is not reached here.
float InputX(int step)
{
    return 1.3f * std::cos(float(step) * 0.37f);
}

float InputY(int step)
{
    return 1.1f * std::sin(float(step) * 0.37f);
}

void BM_EvaluateBlendTree(benchmark::State& state)
{
    TreeFixture fixture(kBlendFreeformDirectional2d, kChildren);
    SetFreeformData(fixture, true);
    // Both slots are looked up once before timing, so setting the input inside the loop costs two
    // stores.
    float* x = &fixture.values->m_FloatValues[uint32_t(FindValueIndex(fixture.parameters, kBlendX))];
    float* y = &fixture.values->m_FloatValues[uint32_t(FindValueIndex(fixture.parameters, kBlendY))];
    int step = 0;
    for (auto _ : state)
    {
        *x = InputX(step);
        *y = InputY(step);
        step = (step + 1) % kInputs;
        EvaluateBlendTree(fixture.tree, fixture.input, *fixture.output, *fixture.workspace, nullptr, 0);
        benchmark::DoNotOptimize(fixture.output->m_Leaves[0].m_Weight);
    }
}
BENCHMARK(BM_EvaluateBlendTree);

// The peer: the same tree as flat arrays, the parameters read directly.
struct FlatTree
{
    float px[kChildren], py[kChildren], magnitude[kChildren];
    // Indexed i + j * count for child i against neighbour j, so the order of the pair matters:
    // with nine children, i = 2 and j = 3 is entry 29, while i = 3 and j = 2 is entry 21.
    float pairC[kChildren * kChildren], pairD[kChildren * kChildren], inverse[kChildren * kChildren];
    float duration[kChildren];
    uint32_t neighbourCount[kChildren];
    uint32_t neighbours[kChildren][kChildren];
    uint32_t count;
};

struct FlatLeaf
{
    float weight;
    uint32_t clip;
    float reverseDuration;
    bool mirror;
    float cycleOffset;
    uint32_t ordinal;
};

// The parameters by identifier, as the controller holds them.
struct FlatParameters
{
    uint32_t ids[4];
    float values[4];
    uint32_t count;

    // A linear search, as four identifiers need no more. An unknown identifier reads as 0 and
    // raises no error.
    float Read(uint32_t id) const
    {
        for (uint32_t i = 0; i < count; ++i)
            if (ids[i] == id)
                return values[i];
        return 0;
    }
};

// Works in three passes: the input's angle and radial offset against each child, then each child's
// weight as its smallest limit over its neighbours, then the normalised leaves. It is kept out of
// line so that the caller's known data can't be folded into it. The leaves array needs room for
// count entries.
[[gnu::noinline]] void EvaluateFlat(const FlatTree& tree, const FlatParameters& parameters, FlatLeaf* leaves,
                                    float& blendDuration)
{
    const float x = parameters.Read(kBlendX), y = parameters.Read(kBlendY);
    const uint32_t count = tree.count;
    float angle[kChildren], offset[kChildren], weight[kChildren];
    // With the input at the origin the length is 0 and would be a divisor below, so the angles
    // then stay 0.
    const bool inputAtOrigin = x == 0 && y == 0;
    const float length = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool atOrigin = tree.px[i] == 0 && tree.py[i] == 0;
        float a = 0;
        if (!inputAtOrigin && !atOrigin)
        {
            // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents
            // that.
            a = std::acos(std::clamp((tree.px[i] * x + tree.py[i] * y) /
                                         (std::sqrt(tree.px[i] * tree.px[i] + tree.py[i] * tree.py[i]) * length),
                                     -1.0f, 1.0f));
            // The 2D cross product gives the side, since acos alone has no sign. Child (1, 0) with
            // input (0, 1) gives +1, so the angle stays positive; input (0, -1) turns it negative.
            if (tree.px[i] * y - tree.py[i] * x < 0)
                a = -a;
        }
        angle[i] = a;
        offset[i] = length - tree.magnitude[i];
    }
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Starts from the angle alone: a quarter turn away gives 0.5, the opposite direction about
        // 0. The neighbours can then lower it but not raise it.
        float w = 1 - std::fabs(angle[i]) * 0.31830987f;
        const bool iAtOrigin = tree.px[i] == 0 && tree.py[i] == 0;
        for (uint32_t n = 0; n < tree.neighbourCount[i]; ++n)
        {
            const uint32_t j = tree.neighbours[i][n];
            if (j == i)
                continue;
            const uint32_t pair = i + j * count;
            float c = tree.pairC[pair];
            const float d = tree.pairD[pair];
            // A child at the origin has no direction, so the stored pair angle is replaced by the
            // input's angle to the other child of the pair.
            if (iAtOrigin)
                c = angle[j];
            else if (tree.px[j] == 0 && tree.py[j] == 0)
                c = angle[i];
            const float g = c == 0 || inputAtOrigin ? c : angle[i];
            // On child i's own position offset and angle are both 0, so h is 1 and the neighbour
            // takes nothing away.
            const float h = 1 - (d * offset[i] * tree.inverse[pair] + c * g) / (d * d + c * c);
            // The weight is a minimum clipped at 0, so no later neighbour could change it.
            if (h <= 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weight[i] = w;
        sum += w;
    }
    uint32_t emitted = 0;
    float emittedWeight = 0;
    blendDuration = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // If all weights are 0, each child gets an equal share, 1/9 here, instead of a division by
        // 0.
        const float w = sum > 0 ? weight[i] / sum : 1.0f / float(count);
        if (w > 0)
        {
            // Leaves are packed without gaps, so clip and ordinal keep the child's index. A
            // duration of 0 gives a reverse duration of 1 and avoids the division.
            leaves[emitted++] = {w, i, tree.duration[i] == 0 ? 1 : 1 / tree.duration[i], false, 0, i};
            blendDuration += std::fabs(0 * tree.duration[i]) * w;
            emittedWeight += w;
        }
    }
    if (emitted == 0)
        blendDuration = 1;
    else if (emittedWeight > 0 && emittedWeight < 1)
        blendDuration /= emittedWeight;
}

void BM_BlendTreeScalarPeer(benchmark::State& state)
{
    TreeFixture fixture(kBlendFreeformDirectional2d, kChildren);
    SetFreeformData(fixture, true);
    // Read from the same fixture setup as the other benchmark, then copied before timing, so both
    // evaluate the same positions, neighbours and pair data.
    const Blend2dDataConstant& data = *fixture.root->m_Blend2dData;
    FlatTree tree;
    for (uint32_t i = 0; i < kChildren; ++i)
    {
        tree.px[i] = data.m_ChildPositionArray[i].x;
        tree.py[i] = data.m_ChildPositionArray[i].y;
        tree.magnitude[i] = data.m_ChildMagnitudeArray[i];
        tree.duration[i] = 1;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        tree.neighbourCount[i] = list.m_NeighborCount;
        for (uint32_t n = 0; n < list.m_NeighborCount; ++n)
            tree.neighbours[i][n] = list.m_NeighborArray[n];
    }
    tree.count = kChildren;
    // A straight copy in the source's order, which EvaluateFlat's i + j * count relies on;
    // tree.count must therefore equal kChildren.
    for (uint32_t p = 0; p < kChildren * kChildren; ++p)
    {
        tree.pairC[p] = data.m_ChildPairVectorArray[p].x;
        tree.pairD[p] = data.m_ChildPairVectorArray[p].y;
        tree.inverse[p] = data.m_ChildPairAvgMagInvArray[p];
    }
    // The order matters: kBlendX and kBlendY come first because the loop writes values[0] and
    // values[1] directly.
    FlatParameters parameters{{kBlendX, kBlendY, kBlendA, kBlendB}, {0, 0, 0, 0}, 4};
    FlatLeaf leaves[kChildren];
    float duration = 0;
    int step = 0;
    for (auto _ : state)
    {
        parameters.values[0] = InputX(step);
        parameters.values[1] = InputY(step);
        step = (step + 1) % kInputs;
        // Makes the parameters and the child count opaque to the optimiser, so it can't specialise
        // the evaluation for known inputs or for exactly nine children.
        benchmark::DoNotOptimize(parameters);
        benchmark::DoNotOptimize(tree.count);
        EvaluateFlat(tree, parameters, leaves, duration);
        benchmark::DoNotOptimize(leaves[0].weight);
        benchmark::DoNotOptimize(duration);
    }
}
BENCHMARK(BM_BlendTreeScalarPeer);
} // namespace
