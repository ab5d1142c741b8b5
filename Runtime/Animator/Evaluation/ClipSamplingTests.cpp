/*
 * Checks clip sampling on small clips built from hand-written curve descriptions, with expected
 * values worked out from the cubic and the linear blend. Each test builds a clip, takes a sampling
 * memory for it and evaluates either the whole clip into a new output or one curve alone. The
 * memory is passed explicitly because it carries the stream's place from one sampling to the next,
 * so whether a test reuses one or takes a new one is part of what it checks. The damage tests
 * alter counts, sizes or key indices and expect the sound curves to keep their values and the
 * others to give 0.
 */
#include "Runtime/Animator/Evaluation/ClipSampling.h"

#include <gtest/gtest.h>

#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"

namespace
{
using namespace pelvaro::animation;
using animationwriter::ClipCurves;
using animationwriter::StreamedFrame;

// The coefficients run from the highest power down, in the time u since the key's frame: a u^3 + b
// u^2 + c u + d. Key(0, 0, 0, 1, 0.4f) in the frame at 0.4 gives 0.1 + 0.4 = 0.5 at time 0.5.
StreamedKey Key(uint32_t curve, float a, float b, float c, float d)
{
    return StreamedKey{curve, {a, b, c, d}};
}

struct ClipSamplingTest : ::testing::Test
{
    // The memories and outputs go back to the allocator here, in the destructor's body, while the
    // allocator member is still alive.
    ~ClipSamplingTest() override
    {
        for (ClipMemory* memory : memories)
            DestroyClipMemory(memory, allocator);
        for (ClipOutput* output : outputs)
            DestroyClipOutput(output, allocator);
    }

    Clip& Make(const ClipCurves& curves)
    {
        ClipMuscleConstant* constant = animationwriter::CreateClipMuscleConstant(curves, constants);
        EXPECT_NE(constant, nullptr);
        return *constant->m_Clip.Get();
    }
    ClipMemory& Memory(const Clip& clip, uint32_t curveCount)
    {
        memories.push_back(CreateClipMemory(clip, curveCount, allocator));
        return *memories.back();
    }
    ClipMemory& Memory(const Clip& clip) { return Memory(clip, clip.GetCurveCount()); }
    ClipOutput& Output(const Clip& clip)
    {
        outputs.push_back(CreateClipOutput(clip, allocator));
        return *outputs.back();
    }
    // Each call takes a new output, whose values start at 0, so a curve that the evaluation does
    // not write shows as 0 and not as a value left from an earlier call.
    std::vector<float> Evaluate(const Clip& clip, float time, ClipMemory& memory)
    {
        ClipOutput& output = Output(clip);
        EvaluateClip(clip, time, memory, output);
        return std::vector<float>(output.m_Values, output.m_Values + output.m_Count);
    }

    static ClipCurves Dense(float begin, float rate, std::vector<float> samples, uint32_t curves = 1)
    {
        ClipCurves dense;
        dense.denseCurveCount = curves;
        // The samples lie frame by frame, so six samples of two curves make three frames.
        dense.denseFrameCount = int32_t(samples.size() / curves);
        dense.denseSampleRate = rate;
        dense.denseBeginTime = begin;
        dense.denseSamples = std::move(samples);
        return dense;
    }

    // Curve 0 keyed at 0 and 0.4 (its value the frame's time plus the time since), curve 1 first
    // keyed at 0.6.
    static ClipCurves LateKeyedStream()
    {
        ClipCurves streamed;
        streamed.streamedCurveCount = 2;
        streamed.streamedFrames = {
            {0.0f, {Key(0, 0, 0, 1, 0)}},
            {0.4f, {Key(0, 0, 0, 1, 0.4f)}},
            {0.6f, {Key(1, 0, 0, 0, 7)}},
        };
        return streamed;
    }

    pelvaro::memory::ChainedAllocator constants;
    pelvaro::memory::PelvaroAllocator allocator;
    std::vector<ClipMemory*> memories;
    std::vector<ClipOutput*> outputs;
};
} // namespace

TEST_F(ClipSamplingTest, DenseCurvesInterpolateExtrapolateJustBeforeTheFirstFrameAndHoldOutside)
{
    // Two curves a frame: the second is ten times the first, so a wrong stride shows.
    const Clip& tenths = Make(Dense(1.0f, 10.0f, {0, 0, 1, 10, 2, 20}, 2));
    // Frames fall at 1, 1.25 and 1.5, steps that floats hold exactly, so the edges are hit
    // precisely. Time 0.875 is frame -0.5 and extrapolates to 2 - 0.5 * 4 = 0, while 0.75 is
    // exactly frame -1 and already holds the first sample, 2.
    const Clip& quarters = Make(Dense(1.0f, 4.0f, {2, 6, 10}));
    const struct
    {
        const Clip* clip;
        float time;
        float value;
    } cases[] = {
        {&tenths, 1.05f, 0.5f},   {&tenths, 0.95f, -0.5f},    {&tenths, 0.5f, 0.0f},     {&tenths, 9.0f, 2.0f},
        {&tenths, 1.2f, 2.0f},    {&quarters, 1.125f, 4.0f},  {&quarters, 1.5f, 10.0f},  {&quarters, 3.0f, 10.0f},
        {&quarters, 0.5f, 2.0f},  {&quarters, 0.875f, 0.0f},  {&quarters, 0.75f, 2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        ClipMemory& memory = Memory(*c.clip);
        const std::vector<float> values = Evaluate(*c.clip, c.time, memory);
        EXPECT_NEAR(values[0], c.value, 1e-5f);
        if (c.clip == &tenths)
        {
            // The tolerance is ten times wider because the second curve's values are ten times
            // larger.
            EXPECT_NEAR(values[1], 10 * c.value, 1e-4f);
        }
        EXPECT_NEAR(EvaluateClipCurve(*c.clip, c.time, memory, 0), c.value, 1e-5f);
    }
}

TEST_F(ClipSamplingTest, AStreamedKeyIsACubicInTheTimeSinceItsFrame)
{
    ClipCurves curves;
    curves.streamedCurveCount = 1;
    curves.streamedFrames = {{3.0f, {Key(0, 0, 0, 2, 1)}}, {5.0f, {Key(0, 1, 0, 0, 0)}}};
    const Clip& clip = Make(curves);
    ClipMemory& memory = Memory(clip);
    // A frame at exactly the sampled time counts as reached, so its key applies with u = 0 and
    // gives d.
    EXPECT_FLOAT_EQ(Evaluate(clip, 3.0f, memory)[0], 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(clip, 3.5f, memory)[0], 2.0f);
    EXPECT_FLOAT_EQ(Evaluate(clip, 6.0f, memory)[0], 1.0f) << "u cubed from the second key";
    // The cached key from the frame at 5 serves the single curve too: u = 2 gives 8.
    EXPECT_FLOAT_EQ(EvaluateClipCurve(clip, 7.0f, memory, 0), 8.0f);
}

TEST_F(ClipSamplingTest, TheStreamIsWalkedForwardOnceAndAgainFromItsStartForAnEarlierTime)
{
    const Clip& clip = Make(LateKeyedStream());
    ClipMemory& memory = Memory(clip);

    Evaluate(clip, 0.5f, memory);
    // Frames 0 and 0.4 have been read by now, and the place is the start of the frame at 0.6.
    const uint32_t atHalf = memory.m_CachedPosition;
    EXPECT_GT(atHalf, 0u);
    // The same time again reads nothing: a key cache entry changed by hand stays.
    memory.m_KeyCache[4] = 100.0f;
    // Entry 4 is d of curve 0, after the frame time, a, b and c, so the value becomes 100 + (0.5 -
    // 0.4).
    EXPECT_FLOAT_EQ(Evaluate(clip, 0.5f, memory)[0], 100.1f);
    EXPECT_EQ(memory.m_CachedPosition, atHalf);
    // The walk on to 0.7 delivers no new key for curve 0, so the altered d would otherwise stay in
    // its result.
    memory.m_KeyCache[4] = 0.4f;

    const std::vector<float> later = Evaluate(clip, 0.7f, memory);
    EXPECT_GT(memory.m_CachedPosition, atHalf);
    EXPECT_FLOAT_EQ(later[0], 0.7f);
    EXPECT_FLOAT_EQ(later[1], 7.0f);

    // Backwards: the walk starts again and the result is a fresh memory's, the late key forgotten.
    const std::vector<float> earlier = Evaluate(clip, 0.2f, memory);
    ClipMemory& fresh = Memory(clip);
    EXPECT_EQ(earlier, Evaluate(clip, 0.2f, fresh));
    EXPECT_EQ(memory.m_CachedPosition, fresh.m_CachedPosition);
    // At 0.2 the frame at 0.4 is unread again, so the place lies before the one reached for 0.5.
    EXPECT_LT(memory.m_CachedPosition, atHalf);
    EXPECT_FLOAT_EQ(earlier[0], 0.2f);
    EXPECT_FLOAT_EQ(earlier[1], 0.0f);
}

TEST_F(ClipSamplingTest, CurvesAreNumberedStreamedDenseConstantAndTheMemoryCopiesItsConstants)
{
    ClipCurves curves = Dense(0.0f, 1.0f, {5, 6});
    curves.streamedCurveCount = 1;
    curves.streamedFrames = {{0.0f, {Key(0, 0, 0, 0, 4)}}};
    curves.constants = {7, 8, 9};
    const Clip& clip = Make(curves);
    ASSERT_EQ(clip.GetCurveCount(), 5u);
    EXPECT_EQ(Evaluate(clip, 0.5f, Memory(clip)), (std::vector<float>{4, 5.5f, 7, 8, 9}));
    // A memory for fewer curves copies only the first constants.
    EXPECT_EQ(Evaluate(clip, 0.5f, Memory(clip, 3)), (std::vector<float>{4, 5.5f, 7, 0, 0}));
    // One curve is below the two streamed and dense ones, which leaves no constants instead of
    // wrapping below zero; 99 curves are cut to the three constants stored.
    EXPECT_EQ(Memory(clip, 1).m_ConstantCount, 0u) << "never fewer than the streamed and dense curves";
    EXPECT_EQ(Memory(clip, 99).m_ConstantCount, 3u);

    ClipMemory& memory = Memory(clip);
    // Evaluating one curve reads the clip's constants directly, whatever number the memory copies,
    // and an index past the last curve gives 0.
    const float single[] = {4, 5.5f, 7, 8, 9, 0};
    for (uint32_t curve = 0; curve < 6; ++curve)
        EXPECT_FLOAT_EQ(EvaluateClipCurve(clip, 0.5f, memory, curve), single[curve]) << curve;

    ClipCurves constantsOnly;
    constantsOnly.constants = {1, 2};
    const Clip& constant = Make(constantsOnly);
    EXPECT_EQ(Evaluate(constant, 3.0f, Memory(constant)), (std::vector<float>{1, 2}));
}

TEST_F(ClipSamplingTest, DamagedCurvesSampleWhatIsSoundAndReadNothingBeyondTheirData)
{
    // A stream cut before its end frame keeps its last key.
    Clip& cut = Make(LateKeyedStream());
    cut.m_StreamedClip.m_DataSize -= 7;
    const std::vector<float> held = Evaluate(cut, 50.0f, Memory(cut));
    // Curve 0 runs on from its key at 0.4: 0.4 + 49.6 = 50.
    EXPECT_NEAR(held[0], 50.0f, 1e-4f);
    EXPECT_EQ(held[1], 7.0f);

    // A key naming curve 9 of 2 stops the walk at its frame; the frames before it stand.
    ClipCurves badIndex = LateKeyedStream();
    // The third frame holds the only key of curve 1, so that curve never receives one and stays 0.
    badIndex.streamedFrames[2].keys[0].m_CurveIndex = 9;
    const Clip& stopped = Make(badIndex);
    const std::vector<float> before = Evaluate(stopped, 0.7f, Memory(stopped));
    EXPECT_FLOAT_EQ(before[0], 0.7f);
    EXPECT_EQ(before[1], 0.0f);

    // A sample array shorter than its frames' curves gives 0 for the dense curves.
    Clip& shortDense = Make(Dense(0.0f, 1.0f, {1, 2, 3}));
    // Four frames of one curve need four samples and three are stored, so no frame is used, not
    // even the first three.
    shortDense.m_DenseClip.m_FrameCount = 4;
    ClipMemory& denseMemory = Memory(shortDense);
    EXPECT_EQ(Evaluate(shortDense, 3.5f, denseMemory), (std::vector<float>{0.0f}));
    EXPECT_EQ(EvaluateClipCurve(shortDense, 3.5f, denseMemory, 0), 0.0f);

    // Curve counts beyond what the stored data could hold allocate no more than it could.
    Clip& huge = Make(LateKeyedStream());
    huge.m_StreamedClip.curveCount = 1u << 30;
    huge.m_DenseClip.m_CurveCount = 1u << 30;
    ClipMemory& bounded = Memory(huge);
    ClipOutput& boundedOutput = Output(huge);
    EXPECT_EQ(bounded.m_StreamedCurveCount, huge.m_StreamedClip.m_DataSize / 5);
    // This clip stores no dense samples and no constants, so the output's bound comes from the
    // stream alone.
    EXPECT_EQ(boundedOutput.m_Count, bounded.m_StreamedCurveCount);
    EvaluateClip(huge, 0.7f, bounded, boundedOutput);
    EXPECT_FLOAT_EQ(boundedOutput.m_Values[0], 0.7f);
    EXPECT_EQ(boundedOutput.m_Values[1], 7.0f);

    // A memory made for a clip of fewer streamed curves fills only those.
    ClipCurves one;
    one.streamedCurveCount = 1;
    one.streamedFrames = {{0.0f, {Key(0, 0, 0, 0, 3)}}};
    ClipMemory& small = Memory(Make(one));
    const Clip& two = Make(LateKeyedStream());
    // The memory has one cache entry, so the walk must accept no key of curve 1. Curve 0 still has
    // its key from 0.4 and gives 0.7.
    const std::vector<float> partial = Evaluate(two, 0.7f, small);
    EXPECT_FLOAT_EQ(partial[0], 0.7f);
    EXPECT_EQ(partial[1], 0.0f);
    EXPECT_EQ(EvaluateClipCurve(two, 0.7f, small, 1), 0.0f);
}
