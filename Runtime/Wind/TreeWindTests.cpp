/*
 * Checks the simulation of a single wind without the manager: a target is set, Advance is called
 * at chosen times, and the state and shader value table are read back. The first test runs whole
 * scenarios against the independent oracle; the others pin single rules with numbers worked out by
 * hand. Many rely on the values a new wind starts with, such as direction +x, strength 0 and
 * oscillator speeds of 0.
 */
#include "Runtime/Wind/TreeWind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Wind/TreeWindTestOracle.h"

namespace
{
// Distinct values in every curve and scalar the simulation reads.
void FillParameters(TreeWind& wind, bool directionalFlags)
{
    // Views the parameter block as a plain float array, which holds as long as SParams consists of
    // floats alone.
    float* floats = reinterpret_cast<float*>(&wind.m_sParams);
    // 37 and 101 share no factor, so 101 floats in a row all differ before the pattern repeats.
    // The values run from 0.25 to about 6.13 and are never 0, so no division guard hides a
    // mistake.
    for (int32_t i = 0; i < int32_t(sizeof(SParams) / 4); ++i)
        floats[i] = 0.25f + float((i * 37) % 101) / 17.0f;
    // Set after the loop, which would overwrite them. These keep the transitions short enough to
    // be caught both midway and finished.
    wind.m_sParams.m_fStrengthResponse = 3.0f;
    wind.m_sParams.m_fDirectionResponse = 2.0f;
    wind.m_afBranchWindAnchor[0] = 0.5f;
    wind.m_afBranchWindAnchor[1] = 2.0f;
    wind.m_afBranchWindAnchor[2] = -1.0f;
    wind.m_fMaxBranchLevel1Length = 3.5f;
    wind.m_abOptions[kTreeWindBranchDirectional1] = directionalFlags;
    wind.m_abOptions[kTreeWindBranchDirectional2] = directionalFlags;
}

void ExpectTablesMatch(const TreeWind& wind, const TreeWindTestOracle& oracle, const char* step)
{
    for (int32_t i = 0; i < kTreeWindShaderValueCount; ++i)
    {
        const float expected = oracle.Table()[size_t(i)];
        // The tolerance is absolute up to 1 and grows with larger values, where float rounding
        // grows as well.
        EXPECT_NEAR(wind.GetShaderValues()[i], expected, 1e-5f * std::max(1.0f, std::fabs(expected)))
            << step << ", index " << i;
    }
}

struct SimulationCase
{
    const char* name;
    float direction[3];
    float strength;
    bool directionalFlags;
    double times[3];
    bool enabled[3];
};

// Strengths 1.7 and -0.4 go beyond the curve ends on either side, and 8.5 / 9 settles halfway
// between the last two points. The case with a rest disables the second advance, so its third step
// covers 0.75 s, from 2.5 to 3.25.
const SimulationCase kSimulationCases[] = {
    {"half strength sideways", {0.0f, 0.0f, 1.0f}, 0.5f, false, {0.0, 0.7, 1.9}, {true, true, true}},
    {"strong and reversed", {-1.0f, 0.0f, 0.0f}, 1.7f, true, {1.0, 1.5, 4.5}, {true, true, true}},
    {"calm after a rest", {0.6f, 0.0f, 0.8f}, 0.2f, true, {2.0, 2.5, 3.25}, {true, false, true}},
    {"negative strength", {0.0f, 1.0f, 0.0f}, -0.4f, false, {0.0, 0.3, 0.9}, {true, true, true}},
    {"near full, mid-transition", {0.0f, 0.0f, -1.0f}, 8.5f / 9.0f, false, {0.0, 0.4, 20.0}, {true, true, true}},
};
} // namespace

TEST(TreeWindSimulationTest, FollowsTheOracleOverThreeAdvances)
{
    for (const SimulationCase& c : kSimulationCases)
    {
        SCOPED_TRACE(c.name);
        TreeWind wind;
        FillParameters(wind, c.directionalFlags);
        TreeWindTestOracle oracle(wind);
        // The target is set before the first advance, so the transitions begin before the first
        // time in the case.
        wind.SetDirectionAndStrength(Vector3f(c.direction[0], c.direction[1], c.direction[2]), c.strength);
        oracle.SetTarget(c.direction, c.strength);
        for (int32_t step = 0; step < 3; ++step)
        {
            wind.Advance(c.enabled[step], c.times[step]);
            oracle.Advance(c.enabled[step], c.times[step]);
            ExpectTablesMatch(wind, oracle, step == 0 ? "first advance" : step == 1 ? "second advance" : "third");
            // Also compared after the disabled advance, where both sides must keep the steps of
            // the advance before.
            for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
                EXPECT_NEAR(wind.m_OscillatorSteps[k], oracle.Steps()[k], 1e-5f);
        }
    }
}

TEST(TreeWindSimulationTest, FirstEnabledAdvanceMovesNoOscillator)
{
    TreeWind wind;
    FillParameters(wind, false);
    wind.SetDirectionAndStrength(Vector3f(0, 0, 1), 0.5f);
    // The clock may stand anywhere when a wind is first used; counting from 0 would make the
    // oscillators leap by 12 s.
    wind.Advance(true, 12.0);
    for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
    {
        EXPECT_EQ(wind.m_OscillatorSteps[k], 0.0f);
        EXPECT_EQ(wind.m_OscillatorTimes[k], 0.0f);
    }
    EXPECT_EQ(wind.m_LastTime, 12.0);
}

TEST(TreeWindSimulationTest, DisabledAdvanceRecordsItsTime)
{
    TreeWind wind;
    for (float& point : wind.m_sParams.m_afOscillation[kTreeWindOscGlobal])
        point = 2.0f;
    // The first advance only sets the starting time. If the disabled one at 3.0 were not recorded,
    // the last step would be 2.5 s at speed 2, that is 5.
    wind.Advance(true, 1.0);
    wind.Advance(false, 3.0);
    EXPECT_EQ(wind.m_LastTime, 3.0);
    wind.Advance(true, 3.5);
    // The step is measured from the disabled advance: 0.5 s at speed 2.
    EXPECT_EQ(wind.m_OscillatorSteps[kTreeWindOscGlobal], 1.0f);
    EXPECT_EQ(wind.GetShaderValues()[4], 1.0f);
}

TEST(TreeWindSimulationTest, CurvePositions)
{
    struct Case
    {
        float strength;
        int32_t lower;
        int32_t upper;
        float weight;
    };
    // The position is strength * 9. At full strength both points are 9 with weight 0, so a blend
    // cannot read past the tenth point.
    const Case cases[] = {{0.5f, 4, 5, 0.5f}, {1.0f, 9, 9, 0.0f}, {8.5f / 9.0f, 8, 9, 0.5f}, {0.0f, 0, 1, 0.0f}};
    for (const Case& c : cases)
    {
        const TreeWindCurvePosition position = TreeWindCurvePosition::At(c.strength);
        EXPECT_EQ(position.lower, c.lower) << c.strength;
        EXPECT_EQ(position.upper, c.upper) << c.strength;
        EXPECT_NEAR(position.weight, c.weight, 1e-6f) << c.strength;
    }
}

TEST(TreeWindSimulationTest, StrengthIsLimitedToTheCurveEnds)
{
    const struct
    {
        float target;
        float expectedW;
        float expectedDistance;
    } cases[] = {{3.0f, 1.0f, 90.0f}, {1.0f, 1.0f, 90.0f}, {-2.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        TreeWind wind;
        // Point i is worth 10 * i, so the ends of the curve read 0 and 90.
        for (int32_t i = 0; i < kTreeWindCurvePoints; ++i)
            wind.m_sParams.m_afGlobalDistance[i] = float(i) * 10.0f;
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(Vector3f(1, 0, 0), c.target);
        // Far beyond the end of the transition, so the strength has reached its target.
        wind.Advance(true, 1000.0);
        // The strength itself is not limited; the table value and the curve lookup are.
        EXPECT_EQ(wind.m_CurrentStrength, c.target);
        EXPECT_EQ(wind.GetShaderValues()[3], c.expectedW) << c.target;
        EXPECT_EQ(wind.GetShaderValues()[5], c.expectedDistance) << c.target;
    }
}

TEST(TreeWindSimulationTest, ReversingPassesThroughNoDirectionAtMidTransition)
{
    TreeWind wind;
    wind.m_sParams.m_fDirectionResponse = 2.5f;
    wind.Advance(true, 10.0);
    wind.SetDirectionAndStrength(Vector3f(-1, 0, 0), 0.0f);
    EXPECT_EQ(wind.m_MiddleDirection, Vector3f::zero);
    // A full reversal takes the whole response: 10 + 2.5.
    EXPECT_EQ(wind.m_DirectionEndTime, 12.5);
    // One fifth of the way the mix is a shortened +x; making it unit length gives exactly +x
    // again, so the wind does not turn gradually.
    wind.Advance(true, 10.5);
    EXPECT_EQ(wind.m_CurrentDirection, Vector3f(1, 0, 0));
    // Half the time is also half the eased progress, where only the zero middle direction is left.
    wind.Advance(true, 11.25);
    EXPECT_EQ(wind.m_CurrentDirection, Vector3f::zero);
    wind.Advance(true, 12.0);
    EXPECT_EQ(wind.m_CurrentDirection, Vector3f(-1, 0, 0));
    // Past 12.5. The strength target equals the initial 0, so the direction was the one thing
    // changing.
    wind.Advance(true, 13.0);
    EXPECT_FALSE(wind.IsChanging());
}

TEST(TreeWindSimulationTest, TheSameTargetAgainStartsNothing)
{
    TreeWind wind;
    wind.Advance(true, 1.0);
    wind.SetDirectionAndStrength(Vector3f(0, 0, 1), 0.5f);
    const double directionEnd = wind.m_DirectionEndTime;
    const double strengthEnd = wind.m_StrengthEndTime;
    // Strength change 0.5: 5 x 0.5 + 2.5 x 0.5; quarter turn: 2.5 x 0.5 + 1.25 x 0.5.
    EXPECT_EQ(strengthEnd, 1.0 + 3.75);
    EXPECT_EQ(directionEnd, 1.0 + 1.875);
    // Now between start and target, where a restart from the current values would move both end
    // times.
    wind.Advance(true, 2.0);
    wind.SetDirectionAndStrength(Vector3f(0, 0, 1), 0.5f);
    EXPECT_EQ(wind.m_DirectionEndTime, directionEnd);
    EXPECT_EQ(wind.m_StrengthEndTime, strengthEnd);
    EXPECT_EQ(wind.m_StrengthStartTime, 1.0);
}

TEST(TreeWindSimulationTest, AZeroLengthStrengthTransitionJumpsToTheTarget)
{
    TreeWind wind;
    wind.m_sParams.m_fStrengthResponse = 0.0f;
    wind.Advance(true, 1.0);
    // The direction is the initial one, so just the strength starts a transition, and with
    // response 0 it ends at the moment it begins.
    wind.SetDirectionAndStrength(Vector3f(1, 0, 0), 0.75f);
    // The same time again: elapsed time and duration are both 0, and the transition must count as
    // finished instead of dividing them.
    wind.Advance(true, 1.0);
    EXPECT_EQ(wind.m_CurrentStrength, 0.75f);
    EXPECT_FALSE(wind.IsChanging());
}

TEST(TreeWindSimulationTest, GuardedDivisions)
{
    TreeWind wind;
    wind.m_sParams.m_fGlobalHeight = 0.0f;
    wind.m_sParams.m_sLeaf[0].m_fTwitchSharpness = 20.0f;
    wind.m_sParams.m_sLeaf[1].m_fTwitchSharpness = 20.0f;
    // Only leaf group 2 gets a twitch speed. Group 1 stays at 0, so its table value at 41 must be
    // 0, while group 2 gets 20 * 10 / 4 = 50 at 53.
    for (float& point : wind.m_sParams.m_afOscillation[kTreeWindOscLeaf2Twitch])
        point = 4.0f;
    wind.Advance(true, 0.0);
    EXPECT_EQ(wind.GetShaderValues()[6], 1.0f);
    EXPECT_EQ(wind.GetShaderValues()[41], 0.0f);
    EXPECT_EQ(wind.GetShaderValues()[53], 50.0f);
    // No anchor and no branch length: the anchor vector and its length are 0, not NaN.
    for (int32_t i = 20; i <= 23; ++i)
        EXPECT_EQ(wind.GetShaderValues()[i], 0.0f) << i;
}

TEST(TreeWindSimulationTest, BranchAdherenceScalesOnlyWithItsFlag)
{
    for (const bool flag : {false, true})
    {
        TreeWind wind;
        wind.m_fMaxBranchLevel1Length = 4.0f;
        for (int32_t i = 0; i < kTreeWindCurvePoints; ++i)
        {
            wind.m_sParams.m_sBranch[0].m_afDirectionAdherence[i] = 3.0f;
            wind.m_sParams.m_sBranch[1].m_afDirectionAdherence[i] = 5.0f;
        }
        // The second group's option stays off: its 5 must not be scaled in either round, while the
        // first goes from 3 to 3 * 4 = 12.
        wind.m_abOptions[kTreeWindBranchDirectional1] = flag;
        wind.Advance(true, 0.0);
        EXPECT_EQ(wind.GetShaderValues()[25], flag ? 12.0f : 3.0f);
        EXPECT_EQ(wind.GetShaderValues()[26], 5.0f);
    }
}

TEST(TreeWindSimulationTest, ADisabledAdvanceWritesTheRestTable)
{
    TreeWind wind;
    FillParameters(wind, true);
    wind.SetDirectionAndStrength(Vector3f(0, 0, 1), 0.6f);
    wind.Advance(true, 0.0);
    wind.Advance(true, 1.0);
    const float anchorLength = wind.GetShaderValues()[23];
    // With a length of 0 the check that a rest keeps index 23 would prove nothing.
    ASSERT_GT(anchorLength, 0.0f);
    // A full copy taken before the rest, to compare the state that a disabled advance must leave
    // alone.
    const TreeWind before = wind;
    wind.Advance(false, 2.0);

    std::vector<float> expected(kTreeWindShaderValueCount, 0.0f);
    for (int32_t i : {0, 6, 7, 34, 46, 59})
        expected[size_t(i)] = 1.0f;
    expected[23] = anchorLength;
    for (int32_t i = 0; i < kTreeWindShaderValueCount; ++i)
        EXPECT_EQ(wind.GetShaderValues()[i], expected[size_t(i)]) << i;
    // The simulation keeps its state.
    EXPECT_EQ(wind.m_CurrentDirection, before.m_CurrentDirection);
    EXPECT_EQ(wind.m_CurrentStrength, before.m_CurrentStrength);
    // Bitwise, so the times must be untouched and not merely close; animation can resume where it
    // stopped.
    EXPECT_EQ(0, std::memcmp(wind.m_OscillatorTimes, before.m_OscillatorTimes, sizeof(wind.m_OscillatorTimes)));
}

TEST(TreeWindSimulationTest, CopyParamsKeepsTheSimulation)
{
    TreeWind source;
    FillParameters(source, true);
    // An option besides the two branch flags, so that the comparison covers more of the option
    // block.
    source.m_abOptions[kTreeWindRolling] = true;
    TreeWind copy;
    copy.Advance(true, 5.0);
    copy.CopyParams(source);
    // The parameters form the first kTreeWindParamsSize bytes of a wind, so comparing from the
    // start of the objects covers them; the simulation state lies outside that range.
    EXPECT_EQ(0, std::memcmp(&copy, &source, kTreeWindParamsSize));
    EXPECT_EQ(copy.m_LastTime, 5.0);
}
