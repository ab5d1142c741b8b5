/*
 * Checks float, vector and quaternion curves against hand-computed values and against each other's
 * evaluation paths. MakeCurve loads the keys and then the wrap modes, and the parameterised test
 * runs one ramp through a table of times and modes. Evaluate and EvaluateClamp keep state between
 * calls, so the order of calls inside a test matters: an early call often exists only to fill a
 * cache that a later key change must discard. EvaluateWithoutCache serves as the stateless
 * reference.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Infinity plays two parts here: as a slope it marks a stepped segment, as a time or value it
// makes a key invalid.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Assign does not sort, so callers pass the keys in ascending time. Both wrap modes default to
// clamping, which lets tests that stay inside the keyed range leave them out.
AnimationCurve MakeCurve(std::vector<Keyframe> keys, int32_t pre = kCurveWrapClamp, int32_t post = kCurveWrapClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// The two-argument Keyframe constructor zeroes both slopes, so the ramp is flat at its ends and
// passes through 0.5 at time 0.5.
AnimationCurve UnitRamp(int32_t pre, int32_t post)
{
    return MakeCurve({Keyframe(0, 0), Keyframe(1, 1)}, pre, post);
}

struct EvaluationCase
{
    const char* name;
    int32_t pre, post;
    float time, expected;
};

class CurveEvaluationTest : public testing::TestWithParam<EvaluationCase>
{
};

TEST_P(CurveEvaluationTest, CachedAndUncachedEvaluationAgree)
{
    const EvaluationCase& c = GetParam();
    AnimationCurve curve = UnitRamp(c.pre, c.post);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
    // Again, now from whatever the first call left in the cache.
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
    // The uncached path is compared strictly between the keys, where no wrap mode takes part; rows
    // on or beyond the last key test Evaluate alone.
    if (c.time > 0.0f && c.time < 1.0f)
    {
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.time), c.expected, 1e-5f);
    }
}

// Keys (0, 0) and (1, 1) with flat slopes: the Hermite ramp 3s^2 - 2s^3.
INSTANTIATE_TEST_SUITE_P(
    UnitRamp, CurveEvaluationTest,
    testing::Values(EvaluationCase{"Middle", kCurveWrapClamp, kCurveWrapClamp, 0.5f, 0.5f},
                    EvaluationCase{"Quarter", kCurveWrapClamp, kCurveWrapClamp, 0.25f, 0.15625f},
                    EvaluationCase{"LastKeyClamped", kCurveWrapClamp, kCurveWrapClamp, 1.0f, 1.0f},
                    EvaluationCase{"LastKeyRepeated", kCurveWrapClamp, kCurveWrapRepeat, 1.0f, 0.0f},
                    EvaluationCase{"RepeatAfterEnd", kCurveWrapClamp, kCurveWrapRepeat, 2.25f, 0.15625f},
                    EvaluationCase{"RepeatBeforeStart", kCurveWrapRepeat, kCurveWrapClamp, -0.75f, 0.15625f},
                    EvaluationCase{"PingPongAfterEnd", kCurveWrapClamp, kCurveWrapPingPong, 1.25f, 0.84375f},
                    EvaluationCase{"PingPongTwiceAfterEnd", kCurveWrapClamp, kCurveWrapPingPong, 2.25f, 0.15625f},
                    EvaluationCase{"PingPongBeforeStart", kCurveWrapPingPong, kCurveWrapClamp, -0.25f, 0.15625f},
                    EvaluationCase{"UnknownModeRepeats", 7, 7, 1.25f, 0.15625f},
                    EvaluationCase{"ClampBefore", kCurveWrapClamp, kCurveWrapClamp, -5.0f, 0.0f},
                    EvaluationCase{"ClampAfter", kCurveWrapClamp, kCurveWrapClamp, 5.0f, 1.0f}),
    [](const testing::TestParamInfo<EvaluationCase>& info) { return info.param.name; });

// A single key gives its value at any distance on either side. Without keys the value is 0 and the
// range is inverted, so no time lies inside it.
TEST(AnimationCurve, OneKeyAndNoKeys)
{
    AnimationCurve one = MakeCurve({Keyframe(3, 7)});
    EXPECT_EQ(one.Evaluate(-100), 7.0f);
    EXPECT_EQ(one.EvaluateClamp(100), 7.0f);
    AnimationCurve none;
    EXPECT_EQ(none.Evaluate(1), 0.0f);
    EXPECT_EQ(none.GetRange(), std::make_pair(kInf, -kInf));
}

TEST(AnimationCurve, ClampBeforeTheStartGivesTheFirstValueUntilTheFirstKey)
{
    AnimationCurve curve = MakeCurve({Keyframe(2, 5), Keyframe(3, 6)});
    // The times jump back and forth on purpose: 1.0 fills the cache, and the later ones lie on
    // both sides of it, close to the first key and far from it.
    for (float t : {1.0f, 0.5f, 1.999f, -998.0f, -5000.0f})
        EXPECT_EQ(curve.Evaluate(t), 5.0f) << t;
    EXPECT_NEAR(curve.Evaluate(2.5f), 5.5f, 1e-6f);
    // After a key change the constant cached before the start is not used again.
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    // The new key at 0.5 moves the start of the curve. A stale constant would still give 5 at
    // 0.25, and a new constant reaching past 0.5 would give 9 at 1.0, where the curve has already
    // dropped to about 7.96.
    curve.AddKey(Keyframe(0.5f, 9));
    EXPECT_EQ(curve.Evaluate(0.25f), 9.0f);
    EXPECT_LT(curve.Evaluate(1.0f), 9.0f);
}

TEST(AnimationCurve, StepSlopeHoldsTheLeftValueUpToTheRightKey)
{
    Keyframe left(0, 2), right(1, 10);
    // Only the right key's incoming slope is infinite; the left key's outgoing slope stays 0, so
    // one side is enough to make the step.
    right.inSlope = kInf;
    AnimationCurve curve = MakeCurve({left, right});
    EXPECT_EQ(curve.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(0.999f), 2.0f);
    EXPECT_EQ(curve.EvaluateWithoutCache(0.5f), 2.0f);
    EXPECT_EQ(curve.EvaluateClamp(0.5f), 2.0f);
    // The step ends exactly at the right key: its own time already yields the new value.
    EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);
}

TEST(AnimationCurve, TwoKeysAtOneTime)
{
    AnimationCurve curve = MakeCurve({Keyframe(1, 4), Keyframe(1, 8)}, kCurveWrapRepeat, kCurveWrapRepeat);
    // The cached path evaluates the segment as 0.0001 long from its start, the uncached one takes
    // the left key.
    EXPECT_EQ(curve.EvaluateClamp(1.0f), 4.0f);
    EXPECT_EQ(curve.EvaluateWithoutCache(1.0f), 4.0f);
    // With every key at one time there is nothing to repeat: both sides hold the end values.
    EXPECT_EQ(curve.Evaluate(5.0f), 8.0f);
    EXPECT_EQ(curve.Evaluate(-5.0f), 4.0f);
    // Wrapping into a range of zero length must not produce infinity or NaN; which of the two
    // values comes out is left open.
    EXPECT_TRUE(std::isfinite(curve.EvaluateWithoutCache(5.0f)));
}

TEST(AnimationCurve, SegmentSearchLooksNextToTheHintThenBinarySearches)
{
    std::vector<Keyframe> keys;
    // Index, time and value coincide, so the expected segment can be read off the time: 6.5 lies
    // between keys 6 and 7.
    for (int i = 0; i < 10; ++i)
        keys.push_back(Keyframe(float(i), float(i)));
    AnimationCurve curve = MakeCurve(keys);
    struct Case
    {
        float time;
        int32_t hint, left, right;
    };
    // The rows cover the hinted segment, its neighbours and distant ones. A time exactly on a key
    // makes that key the left one, the last key's time returns the last index twice, and a hint of
    // -1 is accepted.
    const Case cases[] = {{4.5f, 4, 4, 5}, {6.5f, 4, 6, 7}, {8.5f, 4, 8, 9}, {2.5f, 4, 2, 3},
                          {4.0f, 4, 4, 5}, {0.5f, 9, 0, 1}, {9.0f, 0, 9, 9}, {3.5f, -1, 3, 4}};
    for (const Case& c : cases)
    {
        const auto [left, right] = curve.FindSegment(c.time, c.hint);
        EXPECT_EQ(left, c.left) << c.time << " from " << c.hint;
        EXPECT_EQ(right, c.right) << c.time << " from " << c.hint;
    }
}

TEST(AnimationCurve, AddKeyRefusesAnExistingTime)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(2, 2)});
    // This call fills the cache with the segment from 0 to 2, which the insertion at 1 then
    // splits.
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 10)), 1);
    EXPECT_EQ(curve.Evaluate(1.0f), 10.0f) << "the cache was invalidated";
    // A refused key must leave the curve as it was: the count stays 3 and the value at time 1
    // stays 10, not 20.
    EXPECT_EQ(curve.AddKey(Keyframe(1, 20)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 10.0f);
    EXPECT_EQ(curve.AddKey(Keyframe(-1, 5)), 0);
    EXPECT_EQ(curve.GetRange(), std::make_pair(-1.0f, 2.0f));
}

TEST(AnimationCurve, RemoveInvalidKeysKeepsTheOthersInOrder)
{
    // One key has a NaN value, one an infinite time and one a value of minus infinity. The
    // infinite time stands before time 3, so the list ascends only after the removal.
    AnimationCurve curve = MakeCurve({Keyframe(0, 1), Keyframe(1, std::nanf("")), Keyframe(2, 3), Keyframe(kInf, 4),
                                      Keyframe(3, -kInf), Keyframe(4, 5)});
    curve.RemoveInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 3.0f);
    EXPECT_EQ(curve.GetKey(2).value, 5.0f);
}

TEST(AnimationCurve, RemoveKeysAndScaleTimeInvalidateTheCache)
{
    Keyframe a(0, 0), b(1, 1), c(2, 0);
    a.outSlope = 2;
    AnimationCurve curve = MakeCurve({a, b, c});
    EXPECT_EQ(curve.Evaluate(1.5f), curve.EvaluateWithoutCache(1.5f));
    // The end index is exclusive, so only the key at 2 goes. Time 1.5 then lies past the last key
    // and clamps to 1, where the cached segment would have given 0.5.
    curve.RemoveKeys(2, 3);
    EXPECT_EQ(curve.Evaluate(1.5f), 1.0f);
    // Doubling the times halves the slopes, which keeps the shape: the key at 1 moves to 2 and the
    // outgoing slope 2 becomes 1. Time 1 is now the middle of the segment, with the value 0.5 +
    // 0.125 * 2 * 1 = 0.75.
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_NEAR(curve.Evaluate(1.0f), curve.EvaluateWithoutCache(1.0f), 1e-6f);
}

TEST(AnimationCurve, CachedPathMatchesTheHermiteFormulaWithSlopes)
{
    // The segments have different lengths, 2 and 1, and slopes that differ on the two sides of the
    // middle key, so a mix-up of sides or a missing scaling by length would show.
    Keyframe a(0, 1), b(2, 3), c(3, -1);
    a.outSlope = 1.5f;
    b.inSlope = -0.5f;
    b.outSlope = 2.0f;
    c.inSlope = 0.25f;
    AnimationCurve curve = MakeCurve({a, b, c});
    for (float t = 0.0f; t < 3.0f; t += 0.125f)
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateWithoutCache(t), 1e-4f) << t;
    // Evaluating backwards goes through the neighbour search and the binary search.
    for (float t = 2.875f; t >= 0.0f; t -= 0.375f)
        EXPECT_NEAR(curve.EvaluateClamp(t), curve.EvaluateWithoutCache(t), 1e-4f) << t;
}

TEST(AnimationCurveVec3, ClampedEvaluationPerComponentWithPerComponentSteps)
{
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 0, 0)), b(1, Vector3f(1, 2, 3));
    // Only y gets an infinite slope. At the middle y still holds the left value 0, while x and z
    // reach half of 1 and 3.
    b.inSlope = Vector3f(0, kInf, 0);
    AnimationCurveVec3 curve;
    const KeyframeTpl<Vector3f> keys[] = {a, b};
    curve.Assign(keys, keys + 2);
    const Vector3f middle = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(middle.x, 0.5f);
    EXPECT_FLOAT_EQ(middle.y, 0.0f);
    EXPECT_FLOAT_EQ(middle.z, 1.5f);
    EXPECT_EQ(curve.EvaluateClamp(5.0f), Vector3f(1, 2, 3));
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 1.0f));
}

// Unlike a vector, a rotation cannot step in one component alone, so the infinite z slope holds
// all four at the left key.
TEST(AnimationCurveQuat, AnyInfiniteComponentStepsTheWholeRotation)
{
    KeyframeTpl<Quaternionf> a(0, Quaternionf(0, 0, 0, 1)), b(1, Quaternionf(1, 0, 0, 0));
    a.outSlope = Quaternionf(0, 0, kInf, 0);
    AnimationCurveQuat curve;
    const KeyframeTpl<Quaternionf> keys[] = {a, b};
    curve.Assign(keys, keys + 2);
    EXPECT_EQ(curve.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
    curve.InvalidateCache();
    // The curve was given an array built from a, so changing a takes effect only through a new
    // array and another Assign.
    a.outSlope = Quaternionf(0, 0, 0, 0);
    const KeyframeTpl<Quaternionf> smooth[] = {a, b};
    curve.Assign(smooth, smooth + 2);
    // Evaluation returns the plain componentwise blend: x is 0.5 here, where a normalised result
    // would have about 0.707.
    EXPECT_FLOAT_EQ(curve.EvaluateClamp(0.5f).x, 0.5f);
}
} // namespace
