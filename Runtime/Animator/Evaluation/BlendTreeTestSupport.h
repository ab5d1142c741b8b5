/*
 * Builds small blend trees in memory and reads their weights back by leaf. TreeFixture lays out
 * the parameters, the root and the leaves along with an output and workspace large enough for
 * them; the caller then attaches the data that suits the blend type, sets parameters and calls
 * Evaluate. SetFreeformData fills in the pair vectors, inverse magnitudes and neighbour lists that
 * the freeform blends need. Everything the tree points to comes from the fixture's allocator, so
 * it is valid only as long as the fixture.
 */
#pragma once
// Test and benchmark support of blend trees: a tree of one inner root over leaves, made in code,
// its parameters, and nine-child freeform data.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/BlendTree.h"

namespace blendtreetest
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The values only have to differ from one another and from kNoIndex, which a direct blend takes as
// no parameter.
inline constexpr uint32_t kBlendX = 101, kBlendY = 102, kBlendA = 103, kBlendB = 104;

// A tree of one inner root (node 0) over leaves 1..n, leaf k playing clip k - 1; parameters
// X, Y, A and B.
struct TreeFixture
{
    explicit TreeFixture(uint32_t blendType, uint32_t leafCount)
    {
        parameters = CreateValueArrayConstant(kFloatType, 4, allocator);
        const uint32_t ids[] = {kBlendX, kBlendY, kBlendA, kBlendB};
        for (uint32_t i = 0; i < 4; ++i)
            parameters->m_ValueArray[i].m_ID = ids[i];
        values = CreateValueArray(*parameters, allocator);
        input.m_Values = parameters;
        input.m_ValueArray = values;

        tree.m_NodeCount = leafCount + 1;
        tree.m_NodeArray.Set(allocator.ConstructArray<OffsetPtr<BlendTreeNodeConstant>>(leafCount + 1));
        root = allocator.Construct<BlendTreeNodeConstant>();
        root->m_BlendType = blendType;
        root->m_BlendEventID = kBlendX;
        // Set for every blend type, though only the two-parameter blends read Y.
        root->m_BlendEventYID = kBlendY;
        root->m_ChildCount = leafCount;
        uint32_t* children = allocator.ConstructArray<uint32_t>(leafCount);
        root->m_ChildIndices.Set(children);
        tree.m_NodeArray[0].Set(root);
        for (uint32_t k = 0; k < leafCount; ++k)
        {
            children[k] = k + 1;
            BlendTreeNodeConstant* leaf = allocator.Construct<BlendTreeNodeConstant>();
            leaf->m_ClipID = k;
            // A duration of 1 makes each clip count at its own length and gives a reverse duration
            // of 1.
            leaf->m_Duration = 1;
            tree.m_NodeArray[k + 1].Set(leaf);
        }
        // There is an output slot for each leaf, so none is cut off. The workspace needs one entry
        // more, because its capacity must cover the root too.
        output = CreateBlendTreeOutput(leafCount, allocator);
        workspace = CreateBlendTreeWorkspace(leafCount + 1, allocator);
    }

    // Takes the leaf's ordinal, not its node index: leaf 0 is node 1.
    BlendTreeNodeConstant& Leaf(uint32_t k) { return *tree.m_NodeArray[k + 1]; }

    template <class T>
    T* Array(const std::vector<T>& source)
    {
        T* array = allocator.ConstructArray<T>(source.size());
        std::copy(source.begin(), source.end(), array);
        return array;
    }

    // Expects ascending thresholds, at least one per leaf; with fewer the root gives its leaves no
    // weight.
    void SetThresholds(const std::vector<float>& thresholds)
    {
        auto* data = allocator.Construct<Blend1dDataConstant>();
        data->m_ChildThresholdCount = uint32_t(thresholds.size());
        data->m_ChildThresholdArray.Set(Array(thresholds));
        root->m_Blend1dData.Set(data);
    }

    // One identifier per leaf, in leaf order; the same one may serve several leaves.
    void SetDirect(const std::vector<uint32_t>& ids, bool normalized)
    {
        auto* data = allocator.Construct<BlendDirectDataConstant>();
        data->m_ChildBlendEventIDCount = uint32_t(ids.size());
        data->m_ChildBlendEventIDArray.Set(Array(ids));
        data->m_NormalizedBlendValues = normalized;
        root->m_BlendDirectData.Set(data);
    }

    // Fills in positions only, which is enough for the simple directional blend. The returned
    // record lets a caller add the arrays of the freeform blends.
    Blend2dDataConstant& Set2d(const std::vector<Vector2f>& positions)
    {
        auto* data = allocator.Construct<Blend2dDataConstant>();
        data->m_ChildPositionCount = uint32_t(positions.size());
        data->m_ChildPositionArray.Set(Array(positions));
        root->m_Blend2dData.Set(data);
        return *data;
    }

    // The id must be one of the four above, as the index found is used unchecked.
    void SetParameter(uint32_t id, float value) { values->m_FloatValues[FindValueIndex(parameters, id)] = value; }

    // Each leaf's weight by its ordinal (0 for leaves not emitted).
    std::vector<float> Evaluate(const ClipMuscleConstant* const* clips = nullptr, uint32_t clipCount = 0)
    {
        // Emitted leaves are packed together, so a slot's position does not name its leaf; the
        // ordinal does. If only leaf 2 has weight it sits in slot 0 and lands in weights[2].
        EvaluateBlendTree(tree, input, *output, *workspace, clips, clipCount);
        std::vector<float> weights(root->m_ChildCount, 0.0f);
        for (uint32_t i = 0; i < output->m_LeafCapacity; ++i)
            if (output->m_Leaves[i].m_ClipIndex != kEmptyLeafClip)
                weights.at(output->m_Leaves[i].m_LeafOrdinal) = output->m_Leaves[i].m_Weight;
        return weights;
    }

    // Declared first, so it is built before the members that point into its memory and destroyed
    // after them.
    memory::ChainedAllocator allocator;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    BlendTreeInput input;
    BlendTreeConstant tree;
    BlendTreeNodeConstant* root = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;
};

// Nine children: the origin, eight directions at radius 1 and one of them again at radius 2 in
// place of the last; every child the neighbour of every other.
inline void SetFreeformData(TreeFixture& fixture, bool directional)
{
    std::vector<Vector2f> positions = {{0, 0}};
    // Seven steps of 45 degrees, from 0 to 270.
    for (int k = 0; k < 7; ++k)
        positions.push_back({float(std::cos(k * M_PI / 4)), float(std::sin(k * M_PI / 4))});
    // Lies in the same direction as child 1 at (1, 0), so the two differ in magnitude alone.
    positions.push_back({2, 0});
    Blend2dDataConstant& data = fixture.Set2d(positions);
    const uint32_t n = uint32_t(positions.size());
    std::vector<float> magnitudes, inverse(n * n);
    // The entries pairing a child with itself are left unfilled, since evaluation skips them.
    std::vector<Vector2f> pairs(n * n);
    for (const Vector2f& p : positions)
        magnitudes.push_back(std::hypot(p.x, p.y));
    MotionNeighborList* lists = fixture.allocator.ConstructArray<MotionNeighborList>(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        std::vector<uint32_t> neighbours;
        for (uint32_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            neighbours.push_back(j);
            const Vector2f& a = positions[i];
            const Vector2f& b = positions[j];
            if (directional)
            {
                // (angle from i to j, magnitude difference), over the mean magnitude.
                const float angle = (magnitudes[i] == 0 || magnitudes[j] == 0)
                                        ? 0
                                        : std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
                pairs[i + j * n] = {angle, magnitudes[j] - magnitudes[i]};
                // Only child 0 has magnitude 0 and i differs from j, so the sum is above zero.
                inverse[i + j * n] = 2 / (magnitudes[i] + magnitudes[j]);
            }
            else
            {
                // Vector from i to j with its inverse squared length, so the evaluated h falls
                // from 1 at child i to 0 at child j. From the origin to (2, 0) that is (2, 0) and
                // 0.25, stored at 8 * 9 + 0 = 72.
                pairs[j * n + i] = {b.x - a.x, b.y - a.y};
                inverse[j * n + i] = 1 / ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
            }
        }
        lists[i].m_NeighborCount = uint32_t(neighbours.size());
        lists[i].m_NeighborArray.Set(fixture.Array(neighbours));
    }
    // The counts must be set with the arrays: evaluation compares them with the child count and
    // its square, and gives no weights when the positions, neighbour lists or pair data fall
    // short.
    data.m_ChildMagnitudeCount = n;
    data.m_ChildMagnitudeArray.Set(fixture.Array(magnitudes));
    data.m_ChildPairVectorCount = n * n;
    data.m_ChildPairVectorArray.Set(fixture.Array(pairs));
    data.m_ChildPairAvgMagInvCount = n * n;
    data.m_ChildPairAvgMagInvArray.Set(fixture.Array(inverse));
    data.m_ChildNeighborListCount = n;
    data.m_ChildNeighborListArray.Set(lists);
}
} // namespace blendtreetest
