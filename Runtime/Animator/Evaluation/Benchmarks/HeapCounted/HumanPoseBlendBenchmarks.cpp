// The masked human pose blend, the value array copy and a value array layer blend beside plain
// scalar loops of the same formulas over the same data; each reports its heap allocations per
// iteration (none expected).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::human;

// The root rotation is deliberately left as plain numbers, not unit length, and the scalar blend
// normalises its result. Fields not set here keep the pose's defaults.
HumanPose SamplePose(float base)
{
    HumanPose pose;
    for (int32_t i = 0; i < kMuscleCount; ++i)
        pose.m_DoFArray[i] = base + 0.01f * float(i);
    pose.m_RootX.q = {0.1f * base, 0.2f, 0.3f, 0.9f};
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X.t = {base, 1, 2, 0};
    return pose;
}

// The difference is spread over the iterations, so an allocation made once in the loop shows as a
// small fraction and one made in each pass as 1.
void ReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocations"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_HumanPoseBlendMasked(benchmark::State& state)
{
    HumanPose destination = SamplePose(0.1f);
    const HumanPose source = SamplePose(0.7f);
    // With the full mask the parts are blended, while the cost of testing the mask stays in the
    // measurement.
    const HumanPoseMask mask = FullHumanPoseMask();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // The destination is not reset, so each iteration blends onto the previous result.
        HumanPoseBlendMasked(destination, source, mask, 0.25f);
        benchmark::DoNotOptimize(&destination);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_HumanPoseBlendMasked);

// The same formulas written out as one scalar loop per part. A rotation moves from `from`
// toward `to` on its side and is normalised.
void BlendRotationScalar(const float* from, const float* to, float* out, float w)
{
    float dot = 0;
    for (int i = 0; i < 4; ++i)
        dot += from[i] * to[i];
    // A quaternion and its negative are the same rotation. Flipping the target when the dot
    // product is negative takes the shorter way: from w = 1 to w = -1 the blend stays at 1, where
    // without the flip weight 0.5 would give length 0 and a division by 0.
    const float sign = dot < 0 ? -1.0f : 1.0f;
    // Collected apart from the output because BlendTransformScalar passes the same quaternion as
    // from and out.
    float blended[4];
    float length = 0;
    for (int i = 0; i < 4; ++i)
    {
        blended[i] = from[i] + (sign * to[i] - from[i]) * w;
        length += blended[i] * blended[i];
    }
    const float inverse = 1.0f / std::sqrt(length);
    for (int i = 0; i < 4; ++i)
        out[i] = blended[i] * inverse;
}

// Moves d toward s in place. Translation and scale are blended linearly, while the rotation also
// needs the side check and normalisation.
void BlendTransformScalar(xform& d, const xform& s, float w)
{
    // Walks from x over four floats, so the vectors must store their components next to each
    // other. The fourth is blended too, though a translation has three.
    float* dt = &d.t.x;
    float* ds = &d.s.x;
    const float* st = &s.t.x;
    const float* ss = &s.s.x;
    for (int i = 0; i < 4; ++i)
    {
        dt[i] += (st[i] - dt[i]) * w;
        ds[i] += (ss[i] - ds[i]) * w;
    }
    BlendRotationScalar(&d.q.x, &s.q.x, &d.q.x, w);
}

void BM_ScalarHumanPoseBlend(benchmark::State& state)
{
    HumanPose destination = SamplePose(0.1f);
    const HumanPose source = SamplePose(0.7f);
    const HumanPoseMask mask = FullHumanPoseMask();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        const float w = 0.25f;
        if (mask.Test(kMaskRoot))
            BlendTransformScalar(destination.m_RootX, source.m_RootX, w);
        // Each goal has its own mask entry, counted up from kMaskFirstGoal, just as muscles and
        // offsets count from their own first entries.
        for (int32_t g = 0; g < kGoalCount; ++g)
            if (mask.Test(kMaskFirstGoal + g))
                BlendTransformScalar(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X, w);
        // As the result feeds the next pass, muscle 0 goes 0.1, 0.25, 0.3625 and on toward the
        // source's 0.7; the gap shrinks by a quarter each time.
        for (int32_t i = 0; i < kMuscleCount; ++i)
            if (mask.Test(kMaskFirstMuscle + i))
                destination.m_DoFArray[i] = (1 - w) * destination.m_DoFArray[i] + w * source.m_DoFArray[i];
        // One mask entry covers a whole hand, yet it is tested again for each muscle, in the same
        // pass for both hands.
        for (int32_t i = 0; i < kHandMuscleCount; ++i)
        {
            if (mask.Test(kMaskLeftHand))
                destination.m_LeftHandPose.m_DoFArray[i] =
                    (1 - w) * destination.m_LeftHandPose.m_DoFArray[i] + w * source.m_LeftHandPose.m_DoFArray[i];
            if (mask.Test(kMaskRightHand))
                destination.m_RightHandPose.m_DoFArray[i] =
                    (1 - w) * destination.m_RightHandPose.m_DoFArray[i] + w * source.m_RightHandPose.m_DoFArray[i];
        }
        for (int32_t k = 0; k < kTDoFCount; ++k)
            if (mask.Test(kMaskFirstTDoF + k))
            {
                float* d = &destination.m_TDoFArray[k].x;
                const float* s = &source.m_TDoFArray[k].x;
                for (int i = 0; i < 4; ++i)
                    d[i] = (1 - w) * d[i] + w * s[i];
            }
        benchmark::DoNotOptimize(&destination);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ScalarHumanPoseBlend);

// 1,000 values: 400 floats, 200 ints, 200 bools, 100 positions, 50 quaternions, 50 scales.
struct ValueData
{
    // The arrays and masks below are created from this allocator, so it has to live as long as
    // they are used.
    memory::ChainedAllocator allocator;
    ValueArray* source;
    ValueArray* destination;
    ValueData()
    {
        // The float type given here is provisional: the loop below overwrites all 1,000 entries
        // with their own types.
        ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 1000, allocator);
        // Holds the next free slot per type and is indexed by the type constant, so those
        // constants must stay below 10.
        uint32_t slots[10] = {};
        for (uint32_t i = 0; i < 1000; ++i)
        {
            const uint32_t type = i < 400   ? kFloatType
                                  : i < 600 ? kIntType
                                  : i < 800 ? kBoolType
                                  : i < 900 ? kPositionType
                                  : i < 950 ? kQuaternionType
                                            : kScaleType;
            // The last field is the position within the value's own kind: value 401 is the second
            // int and gets slot 1, value 600 the first bool and gets slot 0.
            constant->m_ValueArray[i] = {i, 0, type, slots[type]++};
        }
        source = CreateValueArray(*constant, allocator);
        destination = CreateValueArray(*constant, allocator);
        defaults = CreateValueArray(*constant, allocator);
        inputMask = CreateValueArrayMask(*constant, allocator);
        pending = CreateValueArrayMask(*constant, allocator);
        // With the whole input mask set, the blends skip no value.
        SetValueArrayMask(*inputMask, true);
        // Every other value written by a lower layer.
        for (uint32_t i = 0; i < source->m_FloatCount; ++i)
            source->m_FloatValues[i] = float(i);
        // These are not unit quaternions: y cycles through 0, 0.2 and 0.4 while the rest stays
        // fixed, so a rotation blend has real normalising to do.
        for (uint32_t i = 0; i < source->m_QuaternionCount; ++i)
            source->m_QuaternionValues[i] = {0.1f, 0.2f * float(i % 3), 0.3f, 0.9f};
    }
    // The layer mixer's pending mask for one pass: half the values written below.
    void ResetPending()
    {
        // A set entry means that no layer has written the value yet, so its base is the default; a
        // cleared one takes the current output as base. The blend clears entries as it goes, so
        // the mask has to be rebuilt before each pass. Entries 0, 2, up to 48 are cleared in five
        // kinds, which needs at least 50 values in each: the quaternions and scales have exactly
        // that. Bools stay set.
        SetValueArrayMask(*pending, true);
        for (uint8_t* entries : {pending->m_FloatValues.Get(), pending->m_IntValues.Get(),
                                 pending->m_PositionValues.Get(), pending->m_QuaternionValues.Get(),
                                 pending->m_ScaleValues.Get()})
            for (uint32_t i = 0; i < 50; i += 2)
                entries[i] = 0;
    }
    ValueArray* defaults;
    ValueArrayMask* inputMask;
    ValueArrayMask* pending;
};

void BM_ValueArrayCopy(benchmark::State& state)
{
    ValueData data;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // Both arrays come from the same constant, so their counts match and the copy is complete.
        ValueArrayCopy(*data.source, *data.destination);
        benchmark::DoNotOptimize(data.destination);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ValueArrayCopy);

template <class T>
void CopyScalar(const T* from, uint32_t fromCount, T* to, uint32_t toCount)
{
    // The smaller count wins, so neither array is overrun; extra destination values keep what they
    // had.
    const uint32_t count = fromCount < toCount ? fromCount : toCount;
    for (uint32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

void BM_ScalarValueCopy(benchmark::State& state)
{
    ValueData data;
    const ValueArray& s = *data.source;
    ValueArray& d = *data.destination;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // One call for each of the six kinds, because every kind lives in its own array with its
        // own count.
        CopyScalar(s.m_BoolValues.Get(), s.m_BoolCount, d.m_BoolValues.Get(), d.m_BoolCount);
        CopyScalar(s.m_IntValues.Get(), s.m_IntCount, d.m_IntValues.Get(), d.m_IntCount);
        CopyScalar(s.m_FloatValues.Get(), s.m_FloatCount, d.m_FloatValues.Get(), d.m_FloatCount);
        CopyScalar(s.m_PositionValues.Get(), s.m_PositionCount, d.m_PositionValues.Get(), d.m_PositionCount);
        CopyScalar(s.m_QuaternionValues.Get(), s.m_QuaternionCount, d.m_QuaternionValues.Get(), d.m_QuaternionCount);
        CopyScalar(s.m_ScaleValues.Get(), s.m_ScaleCount, d.m_ScaleValues.Get(), d.m_ScaleCount);
        benchmark::DoNotOptimize(data.destination);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ScalarValueCopy);

// Shared by both layer blends. It lies below the 0.5 threshold for ints, so these keep their base
// value in the scalar version.
constexpr float kLayerWeight = 0.3f;

void BM_ValueArrayBlendLayer(benchmark::State& state)
{
    ValueData data;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // Done inside the timed loop here and in the scalar benchmark, so both carry the same
        // extra cost.
        data.ResetPending();
        ValueArrayBlendLayer(*data.defaults, *data.source, *data.inputMask, false, *data.destination, *data.pending,
                             kLayerWeight);
        benchmark::DoNotOptimize(data.destination);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ValueArrayBlendLayer);

// An override layer's formulas over one kind, written out per component.
template <class T>
void BlendLayerScalar(const T* defaults, const T* input, const uint8_t* mask, uint8_t* pending, T* output,
                      uint32_t count, float w)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // A masked-off value leaves its pending entry set too, so a later layer would still start
        // from the default.
        if (!mask[i])
            continue;
        // The base is read before the pending entry is cleared, as the entry decides where it
        // comes from. Clearing it makes the next layer build on this result.
        const T base = pending[i] ? defaults[i] : output[i];
        pending[i] = 0;
        // Ints are switched, not mixed: weight 0.3 and exactly 0.5 keep the base, 0.6 takes the
        // input.
        if constexpr (std::is_same_v<T, int32_t>)
            output[i] = w > 0.5f ? input[i] : base;
        else if constexpr (std::is_same_v<T, float>)
            output[i] = w * input[i] + (1 - w) * base;
        else
        {
            // Positions and scales are treated as four adjacent floats, the fourth included.
            const float* b = &base.x;
            const float* in = &input[i].x;
            float* out = &output[i].x;
            for (int c = 0; c < 4; ++c)
                out[c] = b[c] + (in[c] - b[c]) * w;
        }
    }
}

// Kept apart from BlendLayerScalar because rotations need the shorter side and a normalised
// result; the mask and pending rules are the same.
void BlendQuaternionsScalar(const float4* defaults, const float4* input, const uint8_t* mask, uint8_t* pending,
                            float4* output, uint32_t count, float w)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
            continue;
        // A copy and not a reference, since it may come from the very output entry that is written
        // below.
        const float4 base = pending[i] ? defaults[i] : output[i];
        pending[i] = 0;
        BlendRotationScalar(&base.x, &input[i].x, &output[i].x, w);
    }
}

void BM_ScalarValueArrayBlendLayer(benchmark::State& state)
{
    ValueData data;
    const ValueArray& def = *data.defaults;
    const ValueArray& in = *data.source;
    const ValueArrayMask& m = *data.inputMask;
    ValueArrayMask& p = *data.pending;
    ValueArray& out = *data.destination;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        data.ResetPending();
        // Five kinds are blended; bools are not touched in this loop. The output carries over
        // between iterations: values whose pending entry was cleared move closer to the input each
        // time, while the others start again from their defaults.
        BlendLayerScalar(def.m_PositionValues.Get(), in.m_PositionValues.Get(), m.m_PositionValues.Get(),
                         p.m_PositionValues.Get(), out.m_PositionValues.Get(), out.m_PositionCount, kLayerWeight);
        BlendQuaternionsScalar(def.m_QuaternionValues.Get(), in.m_QuaternionValues.Get(), m.m_QuaternionValues.Get(),
                               p.m_QuaternionValues.Get(), out.m_QuaternionValues.Get(), out.m_QuaternionCount,
                               kLayerWeight);
        BlendLayerScalar(def.m_ScaleValues.Get(), in.m_ScaleValues.Get(), m.m_ScaleValues.Get(),
                         p.m_ScaleValues.Get(), out.m_ScaleValues.Get(), out.m_ScaleCount, kLayerWeight);
        BlendLayerScalar(def.m_FloatValues.Get(), in.m_FloatValues.Get(), m.m_FloatValues.Get(),
                         p.m_FloatValues.Get(), out.m_FloatValues.Get(), out.m_FloatCount, kLayerWeight);
        BlendLayerScalar(def.m_IntValues.Get(), in.m_IntValues.Get(), m.m_IntValues.Get(), p.m_IntValues.Get(),
                         out.m_IntValues.Get(), out.m_IntCount, kLayerWeight);
        benchmark::DoNotOptimize(data.destination);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ScalarValueArrayBlendLayer);
} // namespace
