/*
 * Checks the turning of Euler angles into quaternions, the filling of a value array from one frame
 * of curve values, and the start, stop and reference arrays taken from a clip's deltas. The last
 * two share a fixture whose value array, bindings and curve numbering agree with each other, so a
 * change to one curve index has to be made in the bindings, in the sample values and in the
 * expected results. Unbound values have defaults other than zero where the test must tell a copied
 * default from an untouched slot.
 */
#include "Runtime/Animator/Evaluation/ClipValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/Float4TestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using pelvaro::testing::ExpectNear;

TEST(ClipValues, EulerAnglesTurnIntoQuaternionsInEachOrder)
{
    // The orders run from 0 to 5, and the trace names the failing one, since the checks inside the
    // loop are the same for each.
    for (int32_t order = 0; order < 6; ++order)
    {
        SCOPED_TRACE(order);
        ExpectNear(EulerToQuaternion({0, 0, 0, 0}, order), {0, 0, 0, 1});
        // A single axis gives the same half-angle rotation in every order.
        ExpectNear(EulerToQuaternion({0, 90, 0, 0}, order), {0, 0.70710678f, 0, 0.70710678f}, 1e-4f);
    }
    // Half of 90 degrees is 45, whose sine and cosine are both 0.7071, so x and w are equal.
    ExpectNear(EulerToQuaternion({90, 0, 0, 0}, 0), {0.70710678f, 0, 0, 0.70710678f}, 1e-4f);
    // The half angle is -90 degrees, so z is -1 and w is 0. The sign of the angle must survive:
    // (0, 0, 1, 0) is the same rotation but would fail here.
    ExpectNear(EulerToQuaternion({0, 0, -180, 0}, 0), {0, 0, -1, 0}, 1e-4f);
    // Two axes: the orders differ, each a unit quaternion.
    const float4 zxy = EulerToQuaternion({30, 60, 0, 0}, 0), xyz = EulerToQuaternion({30, 60, 0, 0}, 5);
    // Unit length within the runtime polynomial's precision.
    EXPECT_NEAR(zxy.x * zxy.x + zxy.y * zxy.y + zxy.z * zxy.z + zxy.w * zxy.w, 1.0f, 2e-3f);
    // The z part is sin 15 times sin 30, about 0.129, with its sign set by which of the two axes
    // is applied first. The two orders therefore lie about 0.26 apart, well over the limit.
    EXPECT_GT(std::fabs(zxy.z - xyz.z), 0.1f);
    // An unknown order is 0.
    ExpectNear(EulerToQuaternion({90, 0, 0, 0}, 17), EulerToQuaternion({90, 0, 0, 0}, 0));
}

// A value array of two positions, one quaternion by its curves and one by Euler curves, a scale,
// a float and two ints.
struct ClipValuesTest : ::testing::Test
{
    ClipValuesTest()
    {
        constant = CreateValueArrayConstant(kFloatType, 8, allocator);
        const uint32_t types[] = {kPositionType, kPositionType, kQuaternionType, kQuaternionType,
                                  kScaleType,    kFloatType,    kIntType,        kIntType};
        // Counts the values seen so far of each type, indexed by the type constant. The last field
        // of an entry thus becomes its place within its own typed array: the two positions get 0
        // and 1, and the first quaternion starts again at 0.
        uint32_t slots[16] = {};
        for (uint32_t i = 0; i < 8; ++i)
            constant->m_ValueArray[i] = {i, 0, types[i], slots[types[i]]++};
        defaults = CreateValueArray(*constant, allocator);
        output = CreateValueArray(*constant, allocator);
        mask = CreateValueArrayMask(*constant, allocator);
        // Both defaults belong to values left unbound below and differ from zero, so a result of 7
        // or -5 can have come from the defaults alone.
        defaults->m_PositionValues[1] = {7, 7, 7, 0};
        defaults->m_IntValues[1] = -5;
    }

    // Curves: 0-2 position, 3-6 quaternion, 7-9 Euler angles, 10-12 scale, 13 float, 14 an int
    // choice.
    ClipOutput Values(std::vector<float>& storage)
    {
        // The returned output points into storage, so the caller keeps the vector alive and takes
        // a new output after changing its size or contents.
        storage = {1, 2, 3, 0, 0, 0.6f, 0.8f, 90, 0, 0, 2, 3, 4, 5.5f, 2.7f};
        return ClipOutput{storage.data(), uint32_t(storage.size())};
    }
    // The bindings point at the fixture's own arrays and own nothing, so they hold for as long as
    // the fixture lives.
    ClipValueBindings Bindings()
    {
        ClipValueBindings bindings;
        bindings.m_PositionCount = 2;
        bindings.m_PositionCurves = positions;
        bindings.m_QuaternionCount = 2;
        bindings.m_QuaternionCurves = quaternions;
        bindings.m_EulerCurves = eulers;
        bindings.m_RotationOrders = orders;
        bindings.m_ScaleCount = 1;
        bindings.m_ScaleCurves = scales;
        bindings.m_FloatCount = 1;
        bindings.m_FloatCurves = floats;
        bindings.m_IntCount = 2;
        bindings.m_IntCurves = ints;
        // A size in bytes, not entries: six 4-byte ints make 24, which at a stride of 8 gives
        // three entries.
        bindings.m_IntegerTableSize = sizeof(table);
        bindings.m_IntegerTable = reinterpret_cast<const uint8_t*>(table);
        return bindings;
    }
    ~ClipValuesTest() override
    {
        DestroyValueArray(defaults, allocator);
        DestroyValueArray(output, allocator);
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }

    const int16_t positions[2] = {0, -1};
    const int16_t quaternions[2] = {3, -1};
    // Complements the quaternion curves: value 0 has a quaternion curve and no Euler curve, value
    // 1 the reverse, so each source is tried alone.
    const int16_t eulers[2] = {-1, 7};
    const int16_t orders[2] = {0, 0};
    const int16_t scales[1] = {10};
    const int16_t floats[1] = {13};
    const int16_t ints[2] = {14, -1};
    // Entries eight bytes apart: the choice 2.7 reads the one at byte 16.
    const int32_t table[6] = {10, 0, 20, 0, 30, 0};
    memory::PelvaroAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* output = nullptr;
    ValueArrayMask* mask = nullptr;
};
} // namespace

TEST_F(ClipValuesTest, CurveValuesFillTheBoundValuesAndDefaultsTheOthers)
{
    std::vector<float> storage;
    const ClipOutput values = Values(storage);
    // A stride of 8 matches the spacing of the table, and an unbound mask of 0 lets the masks
    // below tell bound values from defaults.
    ClipOutputToValueArray(*defaults, values, Bindings(), 8, *output, *mask, 0);
    EXPECT_EQ(output->m_PositionValues[0], (float4{1, 2, 3, 0}));
    EXPECT_EQ(output->m_PositionValues[1], (float4{7, 7, 7, 0}));
    EXPECT_EQ(mask->m_PositionValues[0], 1);
    EXPECT_EQ(mask->m_PositionValues[1], 0);
    EXPECT_EQ(output->m_QuaternionValues[0], (float4{0, 0, 0.6f, 0.8f}));
    // Curves 7 to 9 hold (90, 0, 0) degrees, turned in order 0.
    ExpectNear(output->m_QuaternionValues[1], {0.70710678f, 0, 0, 0.70710678f}, 1e-4f);
    EXPECT_EQ(mask->m_QuaternionValues[1], 1);
    // The three scale curves fill x, y and z, and w is 1, where a position has 0.
    EXPECT_EQ(output->m_ScaleValues[0], (float4{2, 3, 4, 1}));
    EXPECT_EQ(output->m_FloatValues[0], 5.5f);
    // The choice 2.7 is cut to 2, and 2 times 8 is byte 16, where 30 stands.
    EXPECT_EQ(output->m_IntValues[0], 30);
    EXPECT_EQ(output->m_IntValues[1], -5);

    // Bindings past the curves given, and an int choice past its table, read as unbound.
    storage.resize(12);
    // Twelve values leave indices 0 to 11. The scale needs 10, 11 and 12, so one missing curve
    // turns the whole scale to its default, while the position at 0 to 2 stays bound.
    ClipOutput cut{storage.data(), 12};
    ClipOutputToValueArray(*defaults, cut, Bindings(), 8, *output, *mask, 3);
    EXPECT_EQ(output->m_ScaleValues[0], defaults->m_ScaleValues[0]);
    // The mask takes the number passed as unboundMask, here 3, which differs from both 0 and 1.
    EXPECT_EQ(mask->m_ScaleValues[0], 3);
    EXPECT_EQ(mask->m_PositionValues[0], 1);
    storage = {1, 2, 3, 0, 0, 0.6f, 0.8f, 90, 0, 0, 2, 3, 4, 5.5f, 3.0f};
    // The choice 3.0 leads to byte 24, the first one past the 24-byte table, so the int falls back
    // to its default.
    ClipOutput far{storage.data(), uint32_t(storage.size())};
    ClipOutputToValueArray(*defaults, far, Bindings(), 8, *output, *mask, 0);
    EXPECT_EQ(output->m_IntValues[0], defaults->m_IntValues[0]);
}

TEST_F(ClipValuesTest, StartStopAndReferenceValuesComeFromTheClipsDeltas)
{
    animationwriter::ClipCurves curves;
    curves.constants.assign(15, 0);
    // Curve i starts at i and stops at i + 100, so an expected value shows directly which curve it
    // was read from.
    for (int32_t i = 0; i < 15; ++i)
        curves.deltas.push_back({float(i), float(i) + 100});
    // The Euler curves get angles that are easy to check: 90 degrees about x at the start and none
    // at the stop.
    curves.deltas[7] = {90, 0};
    curves.deltas[8] = curves.deltas[9] = {0, 0};
    memory::ChainedAllocator constants;
    ClipMuscleConstant& clip = *animationwriter::CreateClipMuscleConstant(curves, constants);
    SetValueArrayMask(*mask, true);
    // The float is bound to curve 13, so without this cleared mask its start value would be 13 and
    // not 0.
    mask->m_FloatValues[0] = 0;
    ValueArray* start = CreateValueArray(*constant, allocator);
    ValueArray* stop = CreateValueArray(*constant, allocator);
    ValueArray* reference = CreateValueArray(*constant, allocator);
    ValueArraysFromClipDeltas(clip, Bindings(), *mask, *start, *stop, *reference);
    EXPECT_EQ(start->m_PositionValues[0], (float4{0, 1, 2, 0}));
    EXPECT_EQ(stop->m_PositionValues[0], (float4{100, 101, 102, 0}));
    EXPECT_EQ(reference->m_PositionValues[0], start->m_PositionValues[0]) << "no reference pose: the start";
    EXPECT_EQ(start->m_QuaternionValues[0], (float4{3, 4, 5, 6}));
    ExpectNear(start->m_QuaternionValues[1], {0.70710678f, 0, 0, 0.70710678f}, 1e-4f);
    EXPECT_EQ(start->m_ScaleValues[0], (float4{10, 11, 12, 1}));
    EXPECT_EQ(start->m_FloatValues[0], 0) << "not in the mask";
    // The mask is set for this position, yet it has no curve and keeps the zeros it was created
    // with; the fixture's default of 7 plays no part here.
    EXPECT_EQ(start->m_PositionValues[1], (float4{0, 0, 0, 0})) << "unbound";
    DestroyValueArray(start, allocator);
    DestroyValueArray(stop, allocator);
    DestroyValueArray(reference, allocator);
}
