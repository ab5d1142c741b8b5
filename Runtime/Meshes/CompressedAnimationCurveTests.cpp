/*
 * Packs small hand-made curves, unpacks them again and compares both the stored vectors and the
 * returned keys. What the format keeps exactly (item counts, bit sizes, wrap modes, times on whole
 * hundredths) is compared for equality, while rotations and slopes go through ExpectNear with a
 * tolerance. Tests of a refusal first fill the target with a marker time, so that an overwritten
 * key would show.
 */
#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using QuaternionKey = KeyframeTpl<Quaternionf>;

AnimationCurveQuat CurveOf(const std::vector<QuaternionKey>& keys)
{
    AnimationCurveQuat curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

QuaternionKey Key(float time, const Quaternionf& value, const Quaternionf& inSlope, const Quaternionf& outSlope)
{
    QuaternionKey key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

std::vector<uint32_t> Deltas(const PackedBitVector& vector)
{
    std::vector<uint32_t> values(vector.m_NumItems);
    EXPECT_TRUE(values.empty() || vector.UnpackInts(values.data()));
    return values;
}

// Hands out the stored deltas through the optional pointer, so a test can check the packed form
// and the result of one round trip together.
std::vector<float> TimesAfterRoundTrip(const std::vector<float>& times, std::vector<uint32_t>* deltas = nullptr)
{
    std::vector<QuaternionKey> keys;
    for (float time : times)
        keys.emplace_back(time, Quaternionf());
    PackedBitVector vector;
    PackKeyTimes(vector, CurveOf(keys));
    if (deltas)
        *deltas = Deltas(vector);
    std::vector<QuaternionKey> back(times.size());
    EXPECT_TRUE(UnpackKeyTimes(vector, back.data(), uint32_t(back.size())));
    std::vector<float> out;
    for (const QuaternionKey& key : back)
        out.push_back(key.time);
    return out;
}

// Compares component by component, so a rotation returned with all signs flipped fails although it
// turns the same way.
void ExpectNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}
} // namespace

// The running hundredths are 0, 50 and 125, stored as 0, 50 and 75. The times 0.5 and 1.25 are
// exact in binary, so the results can be compared for equality.
TEST(CompressedKeyTimes, TimesAreStoredAsDeltasOfHundredths)
{
    std::vector<uint32_t> deltas;
    const std::vector<float> back = TimesAfterRoundTrip({0.0f, 0.5f, 1.25f}, &deltas);
    EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 50, 75}));
    EXPECT_EQ(back, (std::vector<float>{0.0f, 0.5f, 1.25f}));

    // Hundredths are truncated, not rounded.
    EXPECT_EQ(TimesAfterRoundTrip({0.016f}, &deltas), std::vector<float>{0.01f});
    // 0.016 s is 1.6 hundredths: truncation stores 1, where rounding would store 2.
    EXPECT_EQ(deltas, std::vector<uint32_t>{1});
}

// Counted from -0.5 the keys lie at 0, 50 and 75 hundredths, so each returns 0.5 s late with the
// gaps intact.
TEST(CompressedKeyTimes, ANegativeFirstTimeComesBackShifted)
{
    std::vector<uint32_t> deltas;
    const std::vector<float> back = TimesAfterRoundTrip({-0.5f, 0.0f, 0.25f}, &deltas);
    EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 50, 25}));
    EXPECT_EQ(back, (std::vector<float>{0.0f, 0.5f, 0.75f}));
}

// Converting NaN or a value beyond the integer's range is undefined in C++, so both must be
// settled before a cast: NaN gives 0 and 1e30 s stops at the largest uint32_t.
TEST(CompressedKeyTimes, TimesThatAreNoNumberOrOutOfRangeStayDefined)
{
    std::vector<uint32_t> deltas;
    TimesAfterRoundTrip({std::numeric_limits<float>::quiet_NaN(), 1e30f}, &deltas);
    EXPECT_EQ(deltas, (std::vector<uint32_t>{0, UINT32_MAX}));
}

TEST(CompressedKeyTimes, AVectorOfAnotherKeyCountIsRefused)
{
    PackedBitVector vector;
    PackKeyTimes(vector, CurveOf({QuaternionKey(0.0f, Quaternionf()), QuaternionKey(1.0f, Quaternionf())}));
    // Two items are stored and three keys asked for. The marker 9 shows that the count is checked
    // before the first time is written.
    std::vector<QuaternionKey> keys(3, QuaternionKey(9.0f, Quaternionf()));
    EXPECT_FALSE(UnpackKeyTimes(vector, keys.data(), 3));
    EXPECT_EQ(keys[0].time, 9.0f);
}

TEST(CompressedAnimationCurve, OutSlopesAreKeptOnlyWhenOneDiffersFromItsInSlope)
{
    const Quaternionf rotation(0.0f, 0.6f, 0.0f, 0.8f);
    const Quaternionf in0(0.5f, 0.0f, -0.5f, 0.0f), in1(0.0f, 0.25f, 0.0f, -1.0f);
    struct Case
    {
        const char* what;
        Quaternionf out1;
        // Slope floats expected in storage: 2 keys of 4 components are 8 for the in slopes alone,
        // 16 with the out slopes.
        uint32_t items;
    };
    const Case cases[] = {
        {"equal slopes", in1, 8},
        {"one out-slope component differs", Quaternionf(0.0f, 0.25f, 0.0f, 1.0f), 16},
    };
    for (const Case& c : cases)
    {
        AnimationCurveQuat curve = CurveOf({Key(0.0f, Quaternionf(), in0, in0), Key(1.0f, rotation, in1, c.out1)});
        curve.SetPreInfinity(kCurveWrapRepeat);
        curve.SetPostInfinity(kCurveWrapPingPong);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve("Root/Arm", curve);
        EXPECT_EQ(compressed.m_Path, "Root/Arm") << c.what;
        EXPECT_EQ(compressed.m_Slopes.m_NumItems, c.items) << c.what;
        EXPECT_EQ(compressed.m_Slopes.m_BitSize, kCompressedSlopeBits) << c.what;

        AnimationCurveQuat back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back)) << c.what;
        ASSERT_EQ(back.GetKeyCount(), 2) << c.what;
        EXPECT_EQ(back.GetPreInfinity(), kCurveWrapRepeat) << c.what;
        EXPECT_EQ(back.GetPostInfinity(), kCurveWrapPingPong) << c.what;
        EXPECT_EQ(back.GetKey(1).time, 1.0f) << c.what;
        ExpectNear(back.GetKey(1).value, rotation, 0.004f, c.what);
        // Six bits over the range -1..1: within half a step of 2/63.
        for (int32_t i = 0; i < 2; ++i)
        {
            // With equal slopes the stored floats run from -1 to 0.5, so the step is 1.5/63 and
            // the same tolerance holds. The out slopes must then come back as copies of the in
            // slopes.
            ExpectNear(back.GetKey(i).inSlope, curve.GetKey(i).inSlope, 1.0f / 63.0f, c.what);
            ExpectNear(back.GetKey(i).outSlope, curve.GetKey(i).outSlope, 1.0f / 63.0f, c.what);
        }
    }
}

TEST(CompressedAnimationCurve, ACurveWithoutKeysKeepsEmptyArraysOfTheirOwnForm)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve("Root", AnimationCurveQuat());
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Times.m_BitSize, 0);
    EXPECT_EQ(compressed.m_Values.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 0u);
    // A search for the smallest and largest of no values leaves +infinity and -infinity, and
    // largest minus smallest is -infinity. An empty curve must keep these values rather than 0.
    EXPECT_EQ(compressed.m_Slopes.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, kCompressedSlopeBits);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());

    AnimationCurveQuat back = CurveOf({QuaternionKey(3.0f, Quaternionf())});
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
    EXPECT_EQ(back.GetKeyCount(), 0);
}

TEST(CompressedAnimationCurve, EqualSlopesTakeNoBitsAndComeBackAsTheStart)
{
    const Quaternionf slope(0.25f, 0.25f, 0.25f, 0.25f);
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(
        "", CurveOf({Key(0.0f, Quaternionf(), slope, slope), Key(0.5f, Quaternionf(), slope, slope)}));
    // All the floats are equal, so the range is 0 and nothing is left to encode: 8 items take no
    // bytes, and unpacking has to accept that empty data.
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 0);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());
    AnimationCurveQuat back;
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(back.GetKey(i).inSlope.x, compressed.m_Slopes.m_Start);
        EXPECT_EQ(back.GetKey(i).outSlope.w, compressed.m_Slopes.m_Start);
    }
}

TEST(CompressedKeyTimes, NegativeTimesPackToTheirBytes)
{
    PackedBitVector vector;
    PackKeyTimes(vector, CurveOf({QuaternionKey(-0.5f, Quaternionf()), QuaternionKey(0.0f, Quaternionf()),
                                  QuaternionKey(0.5f, Quaternionf())}));
    EXPECT_EQ(Deltas(vector), (std::vector<uint32_t>{0, 50, 50}));
    EXPECT_EQ(vector.m_BitSize, 6);
    // The largest delta, 50, needs 6 bits, so three items take 18 bits in 3 bytes, lowest bits
    // first. 50 << 6 is 0xC80 and 50 << 12 is 0x32000; together 0x32C80, which is 80 2C 03 from
    // the low byte up.
    EXPECT_EQ(std::vector<uint8_t>(vector.m_Data.begin(), vector.m_Data.end()), (std::vector<uint8_t>{0x80, 0x2C, 0x03}));
    std::vector<QuaternionKey> back(3);
    ASSERT_TRUE(UnpackKeyTimes(vector, back.data(), 3));
    EXPECT_EQ(back[0].time, 0.0f);
    EXPECT_EQ(back[1].time, 0.5f);
    EXPECT_EQ(back[2].time, 1.0f);
}

TEST(CompressedAnimationCurve, ANotANumberInSlopeKeepsBothSets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN must stay out of the search for the range: the other components run from -1 to 1,
    // and a NaN range would spoil them all.
    AnimationCurveQuat curve =
        CurveOf({Key(0.0f, Quaternionf(), Quaternionf(nan, 0.0f, 0.0f, 0.0f), Quaternionf(1.0f, 1.0f, 1.0f, 1.0f)),
                 Key(0.5f, Quaternionf(), Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), Quaternionf(-1.0f, -1.0f, -1.0f, -1.0f))});
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve("", curve);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);

    AnimationCurveQuat back;
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
    // The values 1 and -1 are the ends of the range, codes 63 and 0, so they return without the
    // half-step error of values in between; hence the tight tolerance.
    ExpectNear(back.GetKey(0).outSlope, Quaternionf(1.0f, 1.0f, 1.0f, 1.0f), 1e-5f, "out slope 0");
    ExpectNear(back.GetKey(1).outSlope, Quaternionf(-1.0f, -1.0f, -1.0f, -1.0f), 1e-5f, "out slope 1");
    // The number-less component is stored at the range's start.
    EXPECT_EQ(back.GetKey(0).inSlope.x, -1.0f);
}

TEST(CompressedAnimationCurve, StoredCurvesWhoseCountsDisagreeAreRefused)
{
    AnimationCurveQuat curve = CurveOf({QuaternionKey(0.0f, Quaternionf()), QuaternionKey(1.0f, Quaternionf())});
    CompressedAnimationCurve good;
    good.CompressQuaternionCurve("", curve);

    struct Case
    {
        const char* what;
        void (*spoil)(CompressedAnimationCurve&);
    };
    // Each case breaks the agreement of the counts, the bytes behind them or a bit size. Ten slope
    // floats for 2 keys are 5 a key, which is neither 4 nor 8.
    const Case cases[] = {
        {"a value short", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 1; }},
        {"slopes of five floats a key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 10; }},
        // Zero-bit times claim any count for free; the rotations' bytes bound it.
        {"a billion keys of zero bits",
         [](CompressedAnimationCurve& c) {
             c.m_Times.m_NumItems = 1000000000u;
             c.m_Times.m_BitSize = 0;
             c.m_Values.m_NumItems = 1000000000u;
             // Four floats a key, still below the uint32_t limit of 4294967295, so the counts
             // agree and the refusal must come from the bytes: a billion rotations need 4 GB and 8
             // bytes are there.
             c.m_Slopes.m_NumItems = 4000000000u;
         }},
        {"rotation bytes cut", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize(4); }},
        {"time bit size 33", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve spoiled = good;
        c.spoil(spoiled);
        AnimationCurveQuat kept = CurveOf({QuaternionKey(7.0f, Quaternionf())});
        EXPECT_FALSE(spoiled.DecompressQuaternionCurve(kept)) << c.what;
        ASSERT_EQ(kept.GetKeyCount(), 1) << c.what;
        EXPECT_EQ(kept.GetKey(0).time, 7.0f) << c.what;
    }
}
