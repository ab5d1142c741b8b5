/*
 * Turns a blend tree and the current parameter values into a list of weighted leaves and one
 * blended duration. EvaluateBlendTree gives the root weight 1 and walks the nodes in array order:
 * an inner node has its children's shares computed into the workspace and scales them by its own
 * weight, while a leaf with weight goes to the output. ComputeBlendNodeWeights picks the function
 * for threshold and position blends; direct weights take a separate path because they read a
 * parameter per child. The workspace is overwritten as the walk proceeds, so it serves one
 * evaluation at a time.
 */
#include "Runtime/Animator/Evaluation/BlendTree.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"

namespace pelvaro::animation
{
namespace
{
constexpr float kInversePi = 0.31830987f;
// Both directional searches start below any cosine, so any child qualifies.
constexpr float kNoCosine = -100000.0f;

bool IsOrigin(const Vector2f& p)
{
    return p.x == 0 && p.y == 0;
}

float Length(const Vector2f& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// A float parameter's value, false when the controller has none of that identifier.
bool ReadFloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    if (!input.m_Values || !input.m_ValueArray)
        return false;
    const int32_t entry = FindValueIndex(input.m_Values, id);
    if (entry < 0)
        return false;
    const ValueConstant& constant = input.m_Values->m_ValueArray[uint32_t(entry)];
    // m_Index is used as a place in the float array, so it means something only once the type is
    // known to be float. On a false return value keeps what the caller put there.
    if (constant.m_Type != kFloatType || constant.m_Index >= input.m_ValueArray->m_FloatCount)
        return false;
    value = input.m_ValueArray->m_FloatValues[constant.m_Index];
    return true;
}

bool Blend1dWeights(const Blend1dDataConstant* data, uint32_t count, float* weights, float x)
{
    // Reads the first and last threshold, so count must be at least 1; ComputeBlendNodeWeights
    // turns zero away beforehand.
    if (!data || data->m_ChildThresholdCount < count)
        return false;
    const float* thresholds = data->m_ChildThresholdArray.Get();
    // An input outside the thresholds counts as the nearest end. The max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow.
    x = std::clamp(x, thresholds[0], std::max(thresholds[0], thresholds[count - 1]));
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = ComputeBlend1dWeight(thresholds, count, i, x);
    return true;
}

// Finds the nearest child direction on each side of the input and solves the input as a mix of
// those two positions, with the remainder going to the centre. With children (1, 0) and (0, 1) and
// input (0.25, 0.5) the weights are 0.25 and 0.5, leaving 0.25 for a child at the origin.
void SimpleDirectionalWeights(const Vector2f* positions, uint32_t count, float* weights, float x, float y)
{
    std::fill_n(weights, count, 0.0f);
    if (count == 1)
    {
        weights[0] = 1;
        return;
    }
    // The origin has no direction to search by, so a child standing there takes all the weight,
    // and without one the children share it evenly.
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsOrigin(positions[i]))
            {
                weights[i] = 1;
                return;
            }
        std::fill_n(weights, count, 1.0f / float(count));
        return;
    }
    int32_t a = -1, b = -1, centre = -1;
    float bestA = kNoCosine, bestB = kNoCosine;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& p = positions[i];
        if (IsOrigin(p))
        {
            // The array was zeroed at the top and is not written again before this search ends, so
            // leaving here gives every child 0.
            if (centre >= 0)
                return; // a second child at the origin: no weights
            centre = int32_t(i);
            continue;
        }
        // Children at the origin have been passed over by now, so the length is not zero.
        const float length = Length(p);
        const float ux = p.x / length, uy = p.y / length;
        // This is the cosine times the input's length. That factor is the same for every child, so
        // the comparisons still pick the smallest angle.
        const float cosine = ux * x + uy * y;
        // A positive cross product means the input lies counter-clockwise of the child. Slot a
        // thus holds the nearest child on the clockwise side, and b the nearest on the other side
        // or exactly in line with the input.
        if (ux * y - uy * x > 0)
        {
            if (cosine > bestA)
                bestA = cosine, a = int32_t(i);
        }
        else if (cosine > bestB)
            bestB = cosine, b = int32_t(i);
    }
    // Stays 1 when one side of the input has no child or the pair spans no triangle; the whole
    // weight then goes to the centre or is spread.
    float centreWeight = 1;
    if (a >= 0 && b >= 0)
    {
        const Vector2f& pa = positions[a];
        const Vector2f& pb = positions[b];
        const float k = pa.x * pb.y - pa.y * pb.x;
        // Two children on one line through the origin span no triangle: the centre takes all.
        if (k != 0)
        {
            float wa = (pb.y * x - pb.x * y) / k;
            float wb = (pa.x * y - pa.y * x) / k;
            centreWeight = 1 - wa - wb;
            // The input lies beyond the line joining the two children. For (1, 0), (0, 1) and
            // input (1, 1) both weights are 1 and the centre would get -1; dividing by their sum
            // of 2 gives 0.5 each.
            if (centreWeight < 0)
            {
                centreWeight = 0;
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
            }
            else if (centreWeight > 1)
            {
                centreWeight = 1;
                wa = wb = 0;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
    }
    // Without a child at the origin its share is spread over all the children, on top of what the
    // pair already has. In the example of 0.25 and 0.5 with only two children, each gains 0.125.
    if (centre >= 0)
        weights[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += centreWeight / float(count);
}

// The pair arrays hold count² entries; the neighbour entries are the controller validation's
// to check (once, not every evaluation).
bool FreeformDataCovers(const Blend2dDataConstant& data, uint32_t count)
{
    // Widened before multiplying: 65536 squared is 0 in 32 bits and would pass the comparisons
    // below.
    const uint64_t pairs = uint64_t(count) * count;
    return data.m_ChildPositionCount >= count && data.m_ChildNeighborListCount >= count &&
           data.m_ChildPairVectorCount >= pairs && data.m_ChildPairAvgMagInvCount >= pairs;
}

// Scales the weights to add up to 1, so 1 and 0.5 become 2/3 and 1/3. When every child was ruled
// out the sum is 0, and an even split avoids dividing by it.
void NormalizeOrSpread(float* weights, uint32_t count, float sum)
{
    if (sum > 0)
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    else
        std::fill_n(weights, count, 1.0f / float(count));
}

void FreeformCartesianWeights(const Blend2dDataConstant& data, uint32_t count, math::float4* offsets, float* weights,
                              float x, float y)
{
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    const Vector2f* pairVectors = data.m_ChildPairVectorArray.Get();
    const float* pairInverseMagnitudes = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = math::float4{x - positions[i].x, y - positions[i].y, 0, 0};
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        float weight = 1;
        const uint32_t* neighbours = lists[i].m_NeighborArray.Get();
        const uint32_t neighbourCount = lists[i].m_NeighborCount;
        for (uint32_t n = 0; n < neighbourCount; ++n)
        {
            const uint32_t j = neighbours[n];
            if (j == i)
                continue;
            // The row is the neighbour and the column the child, with the vector running from
            // child to neighbour. Swapping the two would reverse the vector's direction.
            const uint32_t pair = j * count + i;
            const float h = 1 - (offsets[i].x * pairVectors[pair].x + offsets[i].y * pairVectors[pair].y) *
                                    pairInverseMagnitudes[pair];
            if (h < 0)
            {
                // The weight is a minimum over the neighbours, so no later one could raise it
                // again.
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    NormalizeOrSpread(weights, count, sum);
}

// Works like the cartesian form, but measures the way from child to neighbour in angle and
// magnitude instead of x and y. The polar entries are filled for every child first, because a
// child at the origin borrows its neighbours' angles.
void FreeformDirectionalWeights(const Blend2dDataConstant& data, uint32_t count, math::float4* polar, float* weights,
                                float x, float y)
{
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    const Vector2f* pairVectors = data.m_ChildPairVectorArray.Get();
    const float* pairInverseMagnitudes = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    // The magnitudes are not part of FreeformDataCovers. When they are too few the second
    // coordinate is the input's own length.
    const float* magnitudes = data.m_ChildMagnitudeCount >= count ? data.m_ChildMagnitudeArray.Get() : nullptr;
    const bool inputAtOrigin = x == 0 && y == 0;
    const float inputLength = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& p = positions[i];
        float angle = 0;
        // An angle needs two directions, so it stays 0 when the input or the child is at the
        // origin; this also keeps the division away from zero.
        if (!inputAtOrigin && !IsOrigin(p))
        {
            // Rounding can push the quotient just past 1 or -1, where acos returns NaN.
            const float cosine = std::clamp((p.x * x + p.y * y) / (Length(p) * inputLength), -1.0f, 1.0f);
            angle = std::acos(cosine);
            // The sign of the cross product tells the sides apart: positive means the input is
            // counter-clockwise of the child.
            if (p.x * y - p.y * x < 0)
                angle = -angle;
        }
        polar[i] = math::float4{angle, inputLength - (magnitudes ? magnitudes[i] : 0), 0, 0};
    }
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Falls with the angle even without neighbours: a child a quarter turn from the input
        // starts at 0.5, one directly opposite at about 0.
        float weight = 1 - std::fabs(polar[i].x) * kInversePi;
        const bool childAtOrigin = IsOrigin(positions[i]);
        const uint32_t* neighbours = lists[i].m_NeighborArray.Get();
        const uint32_t neighbourCount = lists[i].m_NeighborCount;
        for (uint32_t n = 0; n < neighbourCount; ++n)
        {
            const uint32_t j = neighbours[n];
            if (j == i)
                continue;
            const uint32_t pair = i + j * count;
            float c = pairVectors[pair].x;
            const float d = pairVectors[pair].y;
            // A pair with one end at the origin has no angle of its own, so the angle between the
            // input and the other end stands in for it.
            if (childAtOrigin)
                c = polar[j].x;
            else if (IsOrigin(positions[j]))
                c = polar[i].x;
            // With the input at the origin every polar angle is 0, so the pair's own angle is
            // used. Two children of equal magnitude in different directions then give h = 1 - c *
            // c / (c * c) = 0 and drop out, which leaves the weight to a child at the origin.
            const float g = c == 0 || inputAtOrigin ? c : polar[i].x;
            const float denominator = d * d + c * c;
            if (denominator == 0)
                continue; // two children in one place bound nothing
            const float h = 1 - (d * polar[i].y * pairInverseMagnitudes[pair] + c * g) / denominator;
            if (h <= 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    NormalizeOrSpread(weights, count, sum);
}

bool DirectWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, float* weights)
{
    const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
    const uint32_t count = node.m_ChildCount;
    if (!data || data->m_ChildBlendEventIDCount < count)
        return false;
    float total = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint32_t id = data->m_ChildBlendEventIDArray[k];
        float value = 0;
        if (id == kNoIndex || !ReadFloatParameter(input, id, value))
            value = 0;
        weights[k] = std::max(value, 0.0f);
        total += value;
    }
    if (total > 1 && data->m_NormalizedBlendValues)
        for (uint32_t k = 0; k < count; ++k)
            weights[k] /= total;
    return true;
}

// An index outside the list or a null entry has length 0, so such a leaf is still emitted but adds
// nothing to the duration.
float ClipLength(const ClipMuscleConstant* const* clips, uint32_t clipCount, uint32_t clipIndex)
{
    if (clipIndex >= clipCount || !clips[clipIndex])
        return 0;
    return clips[clipIndex]->m_StopTime - clips[clipIndex]->m_StartTime;
}
} // namespace

// A ramp that peaks at the child's threshold and reaches 0 at the thresholds on either side. With
// thresholds 0, 1 and 3 and x = 1.5, child 0 gets 0, child 1 gets (1.5 - 3) / (1 - 3) = 0.75 and
// child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
float ComputeBlend1dWeight(const float* thresholds, uint32_t count, uint32_t child, float x)
{
    const float t = thresholds[child];
    if (x >= t)
    {
        if (child + 1 == count)
            return 1;
        const float next = thresholds[child + 1];
        if (x > next)
            return 0;
        // Equal thresholds would divide zero by zero here.
        return next == t ? 1 : (x - next) / (t - next);
    }
    if (child == 0)
        return 1;
    const float previous = thresholds[child - 1];
    if (x < previous)
        return 0;
    return previous == t ? 1 : (x - previous) / (t - previous);
}

bool ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                             float x, float y)
{
    const uint32_t count = node.m_ChildCount;
    // The capacity bounds the children as well as the nodes, because the child weights and
    // coordinates are sized by it.
    if (count == 0 || count > workspace.m_NodeCapacity)
        return false;
    if (node.m_BlendType == kBlendSimple1d)
        return Blend1dWeights(node.m_Blend1dData.Get(), count, childWeights, x);
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    if (!data || data->m_ChildPositionCount < count)
        return false;
    switch (node.m_BlendType)
    {
        case kBlendSimpleDirectional2d:
            SimpleDirectionalWeights(data->m_ChildPositionArray.Get(), count, childWeights, x, y);
            return true;
        case kBlendFreeformDirectional2d:
            if (!FreeformDataCovers(*data, count))
                return false;
            FreeformDirectionalWeights(*data, count, workspace.m_Coordinates, childWeights, x, y);
            return true;
        case kBlendFreeformCartesian2d:
            if (!FreeformDataCovers(*data, count))
                return false;
            FreeformCartesianWeights(*data, count, workspace.m_Coordinates, childWeights, x, y);
            return true;
        // Direct nodes end up here too: their weights need the parameter values, which this
        // function does not receive.
        default: return false;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ClipMuscleConstant* const* clips, uint32_t clipCount)
{
    // Clearing every slot lets a reader tell used leaves from unused ones by the clip index, since
    // the number emitted is not stored.
    for (uint32_t i = 0; i < output.m_LeafCapacity; ++i)
        output.m_Leaves[i].m_ClipIndex = kEmptyLeafClip;
    output.m_Duration = 0;
    const uint32_t nodeCount = std::min(tree.m_NodeCount, workspace.m_NodeCapacity);
    // A node that no parent reaches keeps this 0, so it and everything under it stay out of the
    // output.
    std::fill_n(workspace.m_NodeWeights, nodeCount, 0.0f);
    if (nodeCount > 0)
        workspace.m_NodeWeights[0] = 1;

    uint32_t emitted = 0, ordinal = 0;
    float emittedWeight = 0;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
        if (!node)
            continue;
        const float weight = workspace.m_NodeWeights[n];
        if (node->m_ClipID != kNoIndex)
        {
            if (weight > 0 && emitted < output.m_LeafCapacity)
            {
                BlendTreeLeaf& leaf = output.m_Leaves[emitted++];
                leaf.m_Weight = weight;
                leaf.m_ClipIndex = node->m_ClipID;
                // A zero duration would give an infinite rate, so it yields 1; a duration of 0.5
                // yields 2.
                leaf.m_ReverseDuration = node->m_Duration == 0 ? 1 : 1 / node->m_Duration;
                leaf.m_Mirror = node->m_Mirror;
                leaf.m_CycleOffset = node->m_CycleOffset;
                leaf.m_LeafOrdinal = ordinal;
                // The absolute value makes a negative duration count by its size. Clips of 1 and 2
                // seconds with weight 0.5 each and duration 1 add up to 1.5.
                output.m_Duration += std::fabs(ClipLength(clips, clipCount, node->m_ClipID) * node->m_Duration) * weight;
                emittedWeight += weight;
            }
            // Counted even for leaves without weight, so a leaf keeps its ordinal while the
            // parameters change which leaves are emitted.
            ++ordinal;
            continue;
        }
        const uint32_t count = node->m_ChildCount;
        if (count == 0 || count > workspace.m_NodeCapacity)
            continue;
        // Shared by all inner nodes, so the shares must be handed to the children before the next
        // node is visited.
        float* local = workspace.m_ChildWeights;
        bool computed = false;
        float x = 0, y = 0;
        if (node->m_BlendType == kBlendDirect)
            computed = DirectWeights(*node, input, local);
        else if (node->m_BlendType == kBlendSimple1d)
            computed = ReadFloatParameter(input, node->m_BlendEventID, x) &&
                       ComputeBlendNodeWeights(*node, workspace, local, x, 0);
        else
            computed = ReadFloatParameter(input, node->m_BlendEventID, x) &&
                       ReadFloatParameter(input, node->m_BlendEventYID, y) &&
                       ComputeBlendNodeWeights(*node, workspace, local, x, y);
        // A failed computation writes nothing, and the array would still hold the shares of an
        // earlier node.
        if (!computed)
            std::fill_n(local, count, 0.0f);
        const uint32_t* children = node->m_ChildIndices.Get();
        for (uint32_t k = 0; k < count; ++k)
            if (children[k] > n && children[k] < nodeCount)
                workspace.m_NodeWeights[children[k]] = local[k] * weight;
    }
    // With nothing to play the duration is 1, not 0. Weights adding up to less than 1 are
    // averaged: a lone one-second clip at weight 0.5 adds 0.5, and dividing by 0.5 restores 1.
    if (emitted == 0)
        output.m_Duration = 1;
    else if (emittedWeight > 0 && emittedWeight < 1)
        output.m_Duration /= emittedWeight;
}

// Both pointers start null, and until the caller sets them every parameter reads as missing.
BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return allocator.Construct<BlendTreeInput>();
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input)
        allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = allocator.Construct<BlendTreeOutput>();
    if (!output)
        return nullptr;
    output->m_Leaves = allocator.ConstructArray<BlendTreeLeaf>(leafCapacity);
    // A capacity of zero needs no array, so a null pointer counts as failure only above that.
    if (leafCapacity > 0 && !output->m_Leaves)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    output->m_LeafCapacity = leafCapacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    // The array goes first because its pointer is read from the record. The allocator must be the
    // one that created them.
    allocator.Deallocate(output->m_Leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCapacity, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = allocator.Construct<BlendTreeWorkspace>();
    if (!workspace)
        return nullptr;
    workspace->m_NodeWeights = allocator.ConstructArray<float>(nodeCapacity);
    workspace->m_ChildWeights = allocator.ConstructArray<float>(nodeCapacity);
    workspace->m_Coordinates = allocator.ConstructArray<math::float4>(nodeCapacity);
    // One failed array fails the whole workspace, and the destroy call then gives back the record
    // with whatever was obtained.
    if (nodeCapacity > 0 && (!workspace->m_NodeWeights || !workspace->m_ChildWeights || !workspace->m_Coordinates))
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    workspace->m_NodeCapacity = nodeCapacity;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_Coordinates);
    allocator.Deallocate(workspace);
}
} // namespace pelvaro::animation
