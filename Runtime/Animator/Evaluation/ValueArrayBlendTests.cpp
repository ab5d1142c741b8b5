/*
 * Checks mixing, layering and differences on records that hold a single value of each blended
 * kind, so index 0 is the one in use. The fixture builds one constant, and its helpers create
 * records from it and keep the pointers in vectors that the destructor empties through the same
 * allocator. A test can therefore create a record inside a call and never free it. Expected
 * rotations are written as unnormalised sums passed through a local normalising helper.
 */
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animator/Evaluation/VectorMath.h"
#include "Runtime/Animator/Evaluation/Float4TestSupport.h"

namespace pelvaro
{
namespace
{
using math::kIdentityQuaternion;

// The sine and cosine of 45 degrees, half the angle of a quarter turn, as a quaternion stores half
// angles.
constexpr float kHalfSqrt2 = 0.70710678f;
const float4 kQuarterTurnY{0, kHalfSqrt2, 0, kHalfSqrt2};

using pelvaro::testing::ExpectNear;

// Written out here so the expectations do not rest on the normalizeSafe the blends call. The
// length must not be zero.
float4 Normalized(const float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// One value of each blended kind: a position, a quaternion, a scale, a float and an int.
struct ValueArrayBlendTest : ::testing::Test
{
    ValueArrayBlendTest()
    {
        constant = CreateValueArrayConstant(kFloatType, 5, allocator);
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kIntType};
        // The last field is the slot within the kind. It is 0 for all five entries because each
        // kind occurs once.
        for (uint32_t i = 0; i < 5; ++i)
            constant->m_ValueArray[i] = {100 + i, 0, types[i], 0};
    }
    // The body runs before the members are destroyed, so the allocator is still there to take the
    // memory back.
    ~ValueArrayBlendTest() override
    {
        for (ValueArray* values : arrays)
            DestroyValueArray(values, allocator);
        for (ValueArrayMask* mask : masks)
            DestroyValueArrayMask(mask, allocator);
        for (ValueArrayWeight* weight : weights)
            DestroyValueArrayWeight(weight, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }

    // The reference is to the record itself and not to the vector's element, so it stays valid
    // when later calls make the vector grow.
    ValueArray& Values(const float4& position, const float4& rotation, const float4& scale, float number, int32_t integer)
    {
        arrays.push_back(CreateValueArray(*constant, allocator));
        ValueArray& values = *arrays.back();
        values.m_PositionValues[0] = position;
        values.m_QuaternionValues[0] = rotation;
        values.m_ScaleValues[0] = scale;
        values.m_FloatValues[0] = number;
        values.m_IntValues[0] = integer;
        return values;
    }
    ValueArrayMask& Mask(bool on)
    {
        masks.push_back(CreateValueArrayMask(*constant, allocator));
        SetValueArrayMask(*masks.back(), on);
        return *masks.back();
    }
    // No starting weights are set: accumulation resets an entry when it first meets the value.
    ValueArrayWeight& Weights()
    {
        weights.push_back(CreateValueArrayWeight(*constant, allocator));
        return *weights.back();
    }
    // Each call makes a new record, so a test may change one in place and still ask for an
    // unchanged one.
    ValueArray& Input() { return Values({1, 2, 3, 0}, kQuarterTurnY, {2, 2, 2, 0}, 2, 5); }
    ValueArray& Defaults() { return Values({10, 10, 10, 0}, kIdentityQuaternion, {1, 1, 1, 0}, 10, 7); }

    memory::PelvaroAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    std::vector<ValueArray*> arrays;
    std::vector<ValueArrayMask*> masks;
    std::vector<ValueArrayWeight*> weights;
};
} // namespace

TEST_F(ValueArrayBlendTest, OneInputOfAThirdCompletesWithTheDefaults)
{
    // The nines stand for leftovers that must vanish when a value is first met.
    ValueArray& output = Values({9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, 9, 9);
    ValueArrayMask& outputMask = Mask(false);
    ValueArrayWeight& accumulated = Weights();
    ValueArrayAccumulate(output, accumulated, outputMask, Input(), Mask(true), 0.3f);
    ValueArrayComplete(output, outputMask, accumulated, &Defaults());
    ExpectNear(output.m_PositionValues[0], {7.3f, 7.6f, 7.9f, 0});
    // 0.3 * 2 + 0.7 * 1 = 1.3.
    ExpectNear(output.m_ScaleValues[0], {1.3f, 1.3f, 1.3f, 0});
    EXPECT_NEAR(output.m_FloatValues[0], 7.6f, 1e-5f);
    // The identity has only w, so the missing 0.7 goes to w alone.
    ExpectNear(output.m_QuaternionValues[0], Normalized({0, 0.3f * kHalfSqrt2, 0, 0.3f * kHalfSqrt2 + 0.7f}));
    EXPECT_EQ(output.m_IntValues[0], 5) << "ints are chosen, not mixed with the default";
    EXPECT_EQ(outputMask.m_FloatValues[0], 1);
}

TEST_F(ValueArrayBlendTest, OppositeSignsOfOneRotationAccumulateToIt)
{
    ValueArray& output = Values({}, {}, {}, 0, 0);
    ValueArrayMask& outputMask = Mask(false);
    ValueArrayWeight& accumulated = Weights();
    // The negated quaternion is the same quarter turn. Summed without aligning the signs, the two
    // halves would give zero.
    ValueArray& flipped = Values({}, kQuarterTurnY * -1.0f, {}, 0, 0);
    ValueArrayAccumulate(output, accumulated, outputMask, Input(), Mask(true), 0.5f);
    ValueArrayAccumulate(output, accumulated, outputMask, flipped, Mask(true), 0.5f);
    // Null defaults skip the fill, but the quaternion is still normalised.
    ValueArrayComplete(output, outputMask, accumulated, nullptr);
    ExpectNear(output.m_QuaternionValues[0], kQuarterTurnY);
}

TEST_F(ValueArrayBlendTest, AWeightOfOneOrMoreIsLeftUnscaledAndUnmaskedValuesUntouched)
{
    ValueArray& output = Values({9, 9, 9, 9}, {}, {}, 9, 9);
    ValueArrayMask& outputMask = Mask(false);
    ValueArrayWeight& accumulated = Weights();
    // Starts all clear, then lets positions through alone.
    ValueArrayMask& positionsOnly = Mask(false);
    positionsOnly.m_PositionValues[0] = 1;
    ValueArrayAccumulate(output, accumulated, outputMask, Input(), positionsOnly, 0.6f);
    ValueArrayAccumulate(output, accumulated, outputMask, Input(), positionsOnly, 0.6f);
    ValueArrayComplete(output, outputMask, accumulated, &Defaults());
    // The weights total 1.2, so no default is mixed in and 1, 2, 3 stay multiplied by 1.2.
    ExpectNear(output.m_PositionValues[0], {1.2f, 2.4f, 3.6f, 0});
    // The mask kept the float out of both accumulation and completion, so the 9 it began with
    // remains.
    EXPECT_EQ(output.m_FloatValues[0], 9);
    EXPECT_EQ(outputMask.m_FloatValues[0], 0);
}

TEST_F(ValueArrayBlendTest, AnIntTakesTheInputOfTheLargestWeightTheEarlierOnATie)
{
    const struct
    {
        const char* name;
        // Value and weight of each input, in the order they are accumulated.
        std::vector<std::pair<int32_t, float>> inputs;
        int32_t chosen;
    } cases[] = {
        {"larger later", {{1, 0.2f}, {2, 0.5f}}, 2},
        {"larger earlier", {{1, 0.5f}, {2, 0.2f}}, 1},
        {"tie", {{1, 0.4f}, {2, 0.4f}, {3, 0.1f}}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs its own output mask and weights, since entries left set would carry the
        // previous winner over.
        ValueArray& output = Values({}, {}, {}, 0, 0);
        ValueArrayMask& outputMask = Mask(false);
        ValueArrayWeight& accumulated = Weights();
        for (const auto& [value, weight] : c.inputs)
            ValueArrayAccumulate(output, accumulated, outputMask, Values({}, {}, {}, 0, value), Mask(true), weight);
        // The default int is 7, so completion mixing or replacing ints would show in the result.
        ValueArrayComplete(output, outputMask, accumulated, &Defaults());
        EXPECT_EQ(output.m_IntValues[0], c.chosen);
    }
}

TEST_F(ValueArrayBlendTest, ALayerBlendsOverTheDefaultsWhereNoLowerLayerWrote)
{
    ValueArray& defaults = Defaults();
    ValueArray& output = Values({}, {}, {}, 0, 0);
    // All set: nothing below has written, so the zeros in output must be ignored in favour of the
    // defaults.
    ValueArrayMask& pending = Mask(true);

    ValueArrayBlendLayer(defaults, Input(), Mask(true), false, output, pending, 0.5f);
    // 10 + (1 - 10) * 0.5 = 5.5, and likewise 6 and 6.5 for y and z.
    ExpectNear(output.m_PositionValues[0], {5.5f, 6, 6.5f, 0});
    EXPECT_FLOAT_EQ(output.m_FloatValues[0], 6.0f);
    EXPECT_EQ(output.m_IntValues[0], 7) << "a weight of exactly 0.5 keeps the base";
    // The base is the identity: y goes halfway from 0 and w halfway from 1 towards the quarter
    // turn's values.
    ExpectNear(output.m_QuaternionValues[0], Normalized({0, 0.5f * kHalfSqrt2, 0, 1 + 0.5f * (kHalfSqrt2 - 1)}));
    EXPECT_EQ(pending.m_PositionValues[0], 0);

    // The next layer builds on what this one wrote.
    ValueArrayBlendLayer(defaults, Input(), Mask(true), false, output, pending, 0.6f);
    EXPECT_EQ(output.m_IntValues[0], 5);
    // The pending entry is now clear, so the base is the 6 written before and not the default 10,
    // giving 3.6.
    EXPECT_NEAR(output.m_FloatValues[0], 0.6f * 2 + 0.4f * 6, 1e-5f);
    ValueArrayBlendLayer(defaults, Input(), Mask(true), false, output, pending, 1.0f);
    // Exact equality holds because a weight of 1 copies the input.
    EXPECT_EQ(output.m_PositionValues[0], (float4{1, 2, 3, 0}));

    // Additive: weight times the input over the base; a weight of 0 leaves the base.
    ValueArray& added = Values({}, {}, {}, 0, 0);
    ValueArrayMask& fresh = Mask(true);
    // Weight 0 still writes the defaults into added and clears the pending entries, so the next
    // call starts from them.
    ValueArrayBlendLayer(defaults, Input(), Mask(true), true, added, fresh, 0.0f);
    ExpectNear(added.m_PositionValues[0], defaults.m_PositionValues[0]);
    ExpectNear(added.m_ScaleValues[0], defaults.m_ScaleValues[0]);
    EXPECT_EQ(added.m_FloatValues[0], 10);
    ValueArrayBlendLayer(defaults, Input(), Mask(true), true, added, fresh, 0.3f);
    ExpectNear(added.m_PositionValues[0], {10.3f, 10.6f, 10.9f, 0});
    // Over an identity base the weight scales x, y, z of the input and leaves its w, before
    // normalising.
    ExpectNear(added.m_QuaternionValues[0], Normalized({0, 0.3f * kHalfSqrt2, 0, kHalfSqrt2}));
}

TEST_F(ValueArrayBlendTest, DifferencesFromAReferenceAddBackByTheirWeight)
{
    // An eighth turn is 45 degrees, so its half angle is pi / 8.
    const float4 eighthTurnY{0, std::sin(float(M_PI) / 8), 0, std::cos(float(M_PI) / 8)};
    ValueArray& reference = Values({1, 1, 1, 0}, eighthTurnY, {1, 1, 1, 0}, 1, 3);
    ValueArray& values = Input();
    ValueArraySubtractReference(reference, values, Mask(true));
    ExpectNear(values.m_PositionValues[0], {0, 1, 2, 0});
    EXPECT_EQ(values.m_FloatValues[0], 1);
    EXPECT_EQ(values.m_IntValues[0], 5) << "ints are left";
    // A quarter turn less an eighth.
    ExpectNear(values.m_QuaternionValues[0], eighthTurnY);

    // The whole difference from the reference to the input, added to the reference, is the input.
    ValueArray& target = Values({1, 1, 1, 0}, eighthTurnY, {1, 1, 1, 0}, 1, 3);
    // The target starts equal to the reference, so reference + (input - reference) has to land on
    // the input.
    ValueArrayAddWeightedDifference(Input(), reference, target, Mask(true), 1.0f);
    ExpectNear(target.m_PositionValues[0], {1, 2, 3, 0});
    ExpectNear(target.m_QuaternionValues[0], kQuarterTurnY);
    // The input's int is 5, so the 3 shows that ints take no part in differences.
    EXPECT_EQ(target.m_IntValues[0], 3);
    // Half of it: the rotation difference's x, y, z halved.
    ValueArray& half = Values({}, kIdentityQuaternion, {}, 0, 0);
    ValueArrayAddWeightedDifference(Input(), reference, half, Mask(true), 0.5f);
    // The difference is itself an eighth turn, applied here to the identity.
    ExpectNear(half.m_QuaternionValues[0], Normalized({0, 0.5f * eighthTurnY.y, 0, eighthTurnY.w}));
    EXPECT_FLOAT_EQ(half.m_FloatValues[0], 0.5f);
}
} // namespace pelvaro
