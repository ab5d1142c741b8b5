/*
 * Checks how value arrays, masks and weights are sized from a constant, what they hold when fresh,
 * and how copies, remaps and mask operations treat kinds and lengths that differ. Most tests build
 * a constant from a list of kinds, create records from it and set values by slot within a kind.
 * The last one works on the constant alone: lookup by identifier, partial copy and the empty case.
 * Memory comes from an allocator local to each test.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

namespace pelvaro
{
namespace
{
// A constant of the given kinds, slots given per kind in entry order, identifiers 100 + entry.
ValueArrayConstant* MakeConstant(std::initializer_list<uint32_t> types, memory::Allocator& allocator)
{
    // The float type is only a placeholder, as the loop overwrites each entry.
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, uint32_t(types.size()), allocator);
    // The next free slot of each kind, indexed by the type's number, which must therefore be below
    // 10.
    uint32_t slots[10] = {};
    uint32_t i = 0;
    for (uint32_t type : types)
    {
        // Triggers draw slots from the bool counter because both live in the bool array. Bool,
        // trigger, trigger get slots 0, 1, 2; with a counter of its own, the first trigger would
        // land on the bool's slot.
        const uint32_t shared = type == kTriggerType ? kBoolType : type;
        constant->m_ValueArray[i] = {100 + i, 0, type, slots[shared]++};
        ++i;
    }
    return constant;
}

TEST(ValueArray, FreshValuesRestAtTheirKindsRestValue)
{
    memory::ChainedAllocator allocator;
    ValueArrayConstant* constant =
        MakeConstant({kFloatType, kQuaternionType, kScaleType, kPositionType, kIntType, kBoolType}, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    EXPECT_EQ(values->m_QuaternionValues[0], (float4{0, 0, 0, 1}));
    // A fresh scale is 1 in all four components, w included, while a fresh position is 0 in all
    // four.
    EXPECT_EQ(values->m_ScaleValues[0], (float4{1, 1, 1, 1}));
    EXPECT_EQ(values->m_PositionValues[0], (float4{0, 0, 0, 0}));
    EXPECT_EQ(values->m_FloatValues[0], 0.0f);
    EXPECT_EQ(values->m_IntValues[0], 0);
    EXPECT_EQ(values->m_BoolValues[0], 0);
    DestroyValueArray(values, allocator);
    // Destroying null is allowed and does nothing a caller must guard against.
    DestroyValueArray(nullptr, allocator);
}

TEST(ValueArray, BoolsAndTriggersShareTheBoolArrayAndAreNeverMasked)
{
    memory::ChainedAllocator allocator;
    ValueArrayConstant* constant = MakeConstant({kBoolType, kTriggerType, kTriggerType}, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    EXPECT_EQ(values->m_BoolCount, 3u);
    EXPECT_EQ(values->m_FloatCount + values->m_IntCount + values->m_QuaternionCount, 0u);
    // A kind with no entries has a null array, so its count has to be checked before indexing.
    EXPECT_TRUE(values->m_FloatValues.IsNull());
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(*constant, allocator);
    // Masks and weights hold no entries for bools, even though the values record made from the
    // same constant has three.
    EXPECT_EQ(mask->m_BoolCount + mask->m_FloatCount + weights->m_BoolCount + weights->m_FloatCount, 0u);
}

TEST(ValueArray, CopyTakesTheCommonPrefixOfEachKind)
{
    memory::ChainedAllocator allocator;
    ValueArray* three = CreateValueArray(*MakeConstant({kFloatType, kFloatType, kFloatType, kIntType}, allocator), allocator);
    ValueArray* two = CreateValueArray(*MakeConstant({kFloatType, kFloatType}, allocator), allocator);
    for (uint32_t i = 0; i < 3; ++i)
        three->m_FloatValues[i] = float(i + 1);
    // Only two floats fit, and the int has no counterpart in the destination, so neither it nor
    // the third float is copied.
    ValueArrayCopy(*three, *two);
    EXPECT_EQ(two->m_FloatValues[1], 2.0f);
    two->m_FloatValues[0] = -5;
    ValueArrayCopy(*two, *three);
    EXPECT_EQ(three->m_FloatValues[0], -5.0f);
    // Copying the shorter record back overwrites the first two floats and leaves the third as it
    // was.
    EXPECT_EQ(three->m_FloatValues[2], 3.0f);
}

TEST(ValueArray, RemapSkipsUnboundAndMismatchedEntries)
{
    memory::ChainedAllocator allocator;
    ValueArrayConstant* sourceConstant = MakeConstant({kFloatType, kFloatType, kIntType}, allocator);
    ValueArrayConstant* destinationConstant = MakeConstant({kFloatType, kIntType, kFloatType}, allocator);
    ValueArray* source = CreateValueArray(*sourceConstant, allocator);
    ValueArray* destination = CreateValueArray(*destinationConstant, allocator);
    source->m_FloatValues[0] = 1.5f;
    source->m_FloatValues[1] = 2.5f;
    source->m_IntValues[0] = 9;
    // A marker that shows whether the unbound entry was written.
    destination->m_FloatValues[1] = -1;
    // Entry 0 takes source entry 1; entry 1 (int) is mapped onto a float; entry 2 is unbound.
    const int32_t remap[] = {1, 0, -1};
    // The remap is indexed by destination entry and holds source entries, not slots. Source entry
    // 1 is the second float, so 2.5 arrives.
    ValueArrayCopyByRemap(*sourceConstant, *source, *destinationConstant, *destination, remap);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);
    // The kinds differ, so the int keeps its rest value of 0 and is not converted from 1.5.
    EXPECT_EQ(destination->m_IntValues[0], 0);
    EXPECT_EQ(destination->m_FloatValues[1], -1.0f);
    // The inverse walks the source entries: source entry 2 (int) goes to destination entry 1.
    const int32_t inverse[] = {-1, -1, 1};
    ValueArrayCopyByRemapInverse(*sourceConstant, *source, *destinationConstant, *destination, inverse);
    // The int missed by the first remap arrives now, because both ends of this pair are ints.
    EXPECT_EQ(destination->m_IntValues[0], 9);
}

TEST(ValueArray, MaskedCopyAndMaskOperations)
{
    memory::ChainedAllocator allocator;
    ValueArrayConstant* constant = MakeConstant({kFloatType, kFloatType, kBoolType}, allocator);
    ValueArray* source = CreateValueArray(*constant, allocator);
    ValueArray* destination = CreateValueArray(*constant, allocator);
    source->m_FloatValues[0] = 1;
    source->m_FloatValues[1] = 2;
    source->m_BoolValues[0] = 1;
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    // A fresh mask holds nothing, so a masked copy does nothing until entries are set.
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    mask->m_FloatValues[1] = 1;
    ValueArrayCopyMasked(*source, *destination, *mask);
    EXPECT_EQ(destination->m_FloatValues[0], 0.0f);
    EXPECT_EQ(destination->m_FloatValues[1], 2.0f);
    // The mask has no bool entries, so a masked copy leaves bools behind even when the source has
    // one set.
    EXPECT_EQ(destination->m_BoolValues[0], 0);
    InvertValueArrayMask(*mask);
    EXPECT_EQ(mask->m_FloatValues[0], 1);
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    ValueArrayMask* other = CreateValueArrayMask(*constant, allocator);
    SetValueArrayMask(*other, true);
    // The result goes into the first argument: {1, 1} and {1, 0} give {1, 0}.
    AndValueArrayMask(*other, *mask);
    EXPECT_EQ(other->m_FloatValues[0], 1);
    EXPECT_EQ(other->m_FloatValues[1], 0);
    ClearValueArrayMask(*other);
    // The destination comes first here, the reverse of ValueArrayCopy: the cleared mask is copied
    // over the other, whose entry 0 was 1.
    CopyValueArrayMask(*mask, *other);
    EXPECT_EQ(mask->m_FloatValues[0], 0);
    ValueArrayWeight* weights = CreateValueArrayWeight(*constant, allocator);
    SetValueArrayWeight(*weights, 0.5f);
    EXPECT_EQ(weights->m_FloatValues[1], 0.5f);
}

TEST(ValueArrayConstant, FindsTheFirstEntryOfAnIdentifier)
{
    memory::ChainedAllocator allocator;
    ValueArrayConstant* constant = CreateValueArrayConstant(kIntType, 3, allocator);
    // A new constant gives each entry its own position as its index, and the type it was created
    // with.
    EXPECT_EQ(constant->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(constant->m_ValueArray[2].m_Type, uint32_t(kIntType));
    constant->m_ValueArray[1].m_ID = 7;
    // Two entries share the identifier 7, so the lookup below must stop at the first.
    constant->m_ValueArray[2].m_ID = 7;
    EXPECT_EQ(FindValueIndex(constant, 7), 1);
    EXPECT_EQ(FindValueIndex(constant, 8), -1);
    // A null constant counts as one without entries and yields -1.
    EXPECT_EQ(FindValueIndex(nullptr, 7), -1);
    // Takes the first two entries and drops the third.
    ValueArrayConstant* copy = CopyValueArrayConstant(*constant, 2, allocator);
    EXPECT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 7u);
    ValueArrayConstant* empty = CreateValueArrayConstant(kIntType, 0, allocator);
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    // With no entries the array is null, so the lookup has to end before reading it.
    EXPECT_EQ(FindValueIndex(empty, 0), -1);
    DestroyValueArrayConstant(nullptr, allocator);
}
} // namespace
} // namespace pelvaro
