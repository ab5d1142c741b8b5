/*
 * Builds, copies and frees the typed arrays behind a list of value entries, along with the masks
 * and weights that run parallel to them. An entry's type selects one of six kinds, and its index
 * is a slot within that kind's array, not a position in the list. Creation counts the entries per
 * kind to size the arrays, so a record only fits the constant it was made from or one with the
 * same counts. Copies work either slot by slot, using the records' own counts, or entry by entry
 * through a remap table, which needs the constants on both sides. Whatever is created here goes
 * back to the allocator through the matching destroy function.
 */
#include "Runtime/Animator/Evaluation/ValueArray.h"

#include <algorithm>
#include <cstring>

namespace pelvaro
{
namespace
{
// Dense numbering from 0 to 5, so a kind can index a count table directly, which the sparse
// ValueType numbers could not do as compactly. kNoKind equals kKindCount, 6, one past the real
// kinds.
enum Kind
{
    kBoolKind,
    kIntKind,
    kFloatKind,
    kPositionKind,
    kQuaternionKind,
    kScaleKind,
    kKindCount,
    kNoKind = kKindCount
};

// Bools and triggers share one kind and therefore one array, so their slots must not overlap. A
// type without storage, such as kNoneType, yields kNoKind.
Kind KindOf(uint32_t type)
{
    switch (type)
    {
    case kBoolType:
    case kTriggerType:
        return kBoolKind;
    case kIntType:
        return kIntKind;
    case kFloatType:
        return kFloatKind;
    case kPositionType:
        return kPositionKind;
    case kQuaternionType:
        return kQuaternionKind;
    case kScaleType:
        return kScaleKind;
    default:
        return kNoKind;
    }
}

// f(count, pointer, kind) for the six arrays in order.
template <class Arrays, class F>
void ForEachArray(Arrays& a, F f)
{
    f(a.m_BoolCount, a.m_BoolValues, kBoolKind);
    f(a.m_IntCount, a.m_IntValues, kIntKind);
    f(a.m_FloatCount, a.m_FloatValues, kFloatKind);
    f(a.m_PositionCount, a.m_PositionValues, kPositionKind);
    f(a.m_QuaternionCount, a.m_QuaternionValues, kQuaternionKind);
    f(a.m_ScaleCount, a.m_ScaleValues, kScaleKind);
}

// Walks two records in step so that f sees the same kind from both. A and B are deduced
// separately, which lets one side be const.
template <class A, class B, class F>
void ForEachArrayPair(A& a, B& b, F f)
{
    f(a.m_BoolCount, a.m_BoolValues, b.m_BoolCount, b.m_BoolValues, kBoolKind);
    f(a.m_IntCount, a.m_IntValues, b.m_IntCount, b.m_IntValues, kIntKind);
    f(a.m_FloatCount, a.m_FloatValues, b.m_FloatCount, b.m_FloatValues, kFloatKind);
    f(a.m_PositionCount, a.m_PositionValues, b.m_PositionCount, b.m_PositionValues, kPositionKind);
    f(a.m_QuaternionCount, a.m_QuaternionValues, b.m_QuaternionCount, b.m_QuaternionValues, kQuaternionKind);
    f(a.m_ScaleCount, a.m_ScaleValues, b.m_ScaleCount, b.m_ScaleValues, kScaleKind);
}

// The extra last element of counts takes entries of kNoKind, so the increment stays in bounds for
// an unknown type. Entries of types float, trigger, bool, float give 2 for the bool kind, 2 for
// the float kind and 0 elsewhere.
void CountKinds(const ValueArrayConstant& constant, uint32_t (&counts)[kKindCount + 1])
{
    std::fill_n(counts, kKindCount + 1, 0u);
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        ++counts[KindOf(constant.m_ValueArray[i].m_Type)];
}

// Keeps the stored count and pointer in agreement: a failed allocation leaves a null pointer with
// count 0, so later loops skip the array. Returns true for a count of 0 as well, since having
// nothing to allocate is no failure. The elements are left unset, and the caller fills them.
template <class T>
bool AllocateElements(uint32_t count, OffsetPtr<T>& pointer, uint32_t& storedCount, memory::Allocator& allocator,
                      size_t alignment)
{
    T* elements = count ? static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment)) : nullptr;
    pointer.Set(elements);
    storedCount = elements ? count : 0;
    return count == 0 || elements;
}

template <class Arrays>
void DestroyArrays(Arrays* arrays, memory::Allocator& allocator)
{
    if (!arrays)
        return;
    // The element arrays go first because their pointers live inside the record freed on the next
    // line. Deallocate is called for all six, including arrays that hold no elements.
    ForEachArray(*arrays, [&](uint32_t&, auto& pointer, Kind) { allocator.Deallocate(pointer.Get()); });
    allocator.Deallocate(arrays);
}

// A mask or weight record: one element per int, float, position, quaternion and scale value.
template <class Arrays, class Element>
Arrays* CreatePerValueArrays(const ValueArrayConstant& constant, memory::Allocator& allocator, Element initial)
{
    uint32_t counts[kKindCount + 1];
    CountKinds(constant, counts);
    Arrays* arrays = allocator.Construct<Arrays>();
    if (!arrays)
        return nullptr;
    // The bool array keeps its initial count of 0, and the mask and weight functions rely on that
    // or skip the kind outright. The call to AllocateElements writes count through the reference
    // before fill_n reads it.
    ForEachArray(*arrays, [&](uint32_t& count, auto& pointer, Kind kind) {
        if (kind != kBoolKind && AllocateElements(counts[kind], pointer, count, allocator, alignof(Element)))
            std::fill_n(pointer.Get(), count, initial);
    });
    return arrays;
}

// Copies value source[s] into destination[d] of one kind.
void CopyValue(const ValueArray& source, uint32_t s, ValueArray& destination, uint32_t d, Kind kind)
{
    switch (kind)
    {
    case kBoolKind:
        destination.m_BoolValues[d] = source.m_BoolValues[s];
        break;
    case kIntKind:
        destination.m_IntValues[d] = source.m_IntValues[s];
        break;
    case kFloatKind:
        destination.m_FloatValues[d] = source.m_FloatValues[s];
        break;
    case kPositionKind:
        destination.m_PositionValues[d] = source.m_PositionValues[s];
        break;
    case kQuaternionKind:
        destination.m_QuaternionValues[d] = source.m_QuaternionValues[s];
        break;
    case kScaleKind:
        destination.m_ScaleValues[d] = source.m_ScaleValues[s];
        break;
    default:
        break;
    }
}

// Compares types, not kinds, so a trigger is not copied into a bool although both sit in the same
// array. Entries that differ in type leave the destination untouched, and two entries of kNoKind
// match but copy nothing.
void CopyEntry(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    if (from.m_Type == to.m_Type)
        CopyValue(source, from.m_Index, destination, to.m_Index, KindOf(to.m_Type));
}
} // namespace

// All entries share one type, so the list position is also the slot within the kind: three floats
// get slots 0, 1 and 2. Identifiers keep their default of 0 for the caller to set. If the entries
// cannot be allocated, the result is a constant with count 0, not null.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>();
    if (!constant)
        return nullptr;
    ValueConstant* entries = allocator.ConstructArray<ValueConstant>(count);
    constant->m_ValueArray.Set(entries);
    constant->m_Count = entries ? count : 0;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    return constant;
}

// Copies the first count entries, so count must not exceed source.m_Count. The placeholder type 0
// and the numbered slots are overwritten by the copy, and each entry keeps the slot it had in the
// source.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(0, count, allocator);
    if (constant)
        std::copy_n(source.m_ValueArray.Get(), constant->m_Count, constant->m_ValueArray.Get());
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

// A linear search, so its cost grows with the number of entries. A null constant counts as empty.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (!constant)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return int32_t(i);
    return -1;
}

// Each array gets as many elements as the constant has entries of that kind, so every m_Index must
// be below that number. Null is returned only when the record itself cannot be allocated; an array
// that fails is left empty while the others are still created.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    uint32_t counts[kKindCount + 1];
    CountKinds(constant, counts);
    ValueArray* values = allocator.Construct<ValueArray>();
    if (!values)
        return nullptr;
    if (AllocateElements(counts[kBoolKind], values->m_BoolValues, values->m_BoolCount, allocator, 1))
        std::fill_n(values->m_BoolValues.Get(), values->m_BoolCount, uint8_t(0));
    if (AllocateElements(counts[kIntKind], values->m_IntValues, values->m_IntCount, allocator, 4))
        std::fill_n(values->m_IntValues.Get(), values->m_IntCount, 0);
    if (AllocateElements(counts[kFloatKind], values->m_FloatValues, values->m_FloatCount, allocator, 4))
        std::fill_n(values->m_FloatValues.Get(), values->m_FloatCount, 0.0f);
    if (AllocateElements(counts[kPositionKind], values->m_PositionValues, values->m_PositionCount, allocator, 16))
        std::fill_n(values->m_PositionValues.Get(), values->m_PositionCount, float4{0, 0, 0, 0});
    // Rotations and scales start at their neutral values, since a zero quaternion is no rotation
    // and a zero scale would collapse what it is applied to.
    if (AllocateElements(counts[kQuaternionKind], values->m_QuaternionValues, values->m_QuaternionCount, allocator, 16))
        std::fill_n(values->m_QuaternionValues.Get(), values->m_QuaternionCount, math::kIdentityQuaternion);
    if (AllocateElements(counts[kScaleKind], values->m_ScaleValues, values->m_ScaleCount, allocator, 16))
        std::fill_n(values->m_ScaleValues.Get(), values->m_ScaleCount, math::kUnitScale);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    DestroyArrays(values, allocator);
}

// Matches values by slot alone and ignores identifiers, so both arrays should come from the same
// layout. With 5 source floats and 3 destination floats, the first 3 are copied; in the opposite
// case the last 2 destination floats keep their values.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    ForEachArrayPair(source, destination,
                     [](const uint32_t& sourceCount, const auto& from, uint32_t& destinationCount, auto& to, Kind) {
                         std::copy_n(from.Get(), std::min(sourceCount, destinationCount), to.Get());
                     });
}

// The remap has one element per destination entry, naming the source entry to read. With remap {2,
// -1}, destination entry 0 takes source entry 2 and entry 1 keeps its value. Only -1 is tested, so
// any other element must be a valid source index.
void ValueArrayCopyByRemap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination,
                           const int32_t* remap)
{
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
        if (remap[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[remap[i]], source, destinationConstant.m_ValueArray[i], destination);
}

// Here the remap has one element per source entry, naming the destination entry to write. With {2,
// -1}, source entry 0 goes to destination entry 2 and source entry 1 is dropped. If two elements
// name the same destination, the later one wins.
void ValueArrayCopyByRemapInverse(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                  const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                  const int32_t* remap)
{
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
        if (remap[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[i], source, destinationConstant.m_ValueArray[remap[i]], destination);
}

void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    ForEachArrayPair(source, destination,
                     [&](const uint32_t& sourceCount, const auto& from, uint32_t& destinationCount, auto& to, Kind kind) {
                         uint32_t maskCount = 0;
                         const uint8_t* bits = nullptr;
                         // The mask has different element types from the two value arrays, so it
                         // is walked separately to find the array of the current kind. A mask made
                         // by CreateValueArrayMask has no bool elements, so maskCount is 0 there
                         // and bools are not copied.
                         ForEachArray(mask, [&](const uint32_t& count, const auto& pointer, Kind maskKind) {
                             if (maskKind == kind)
                             {
                                 maskCount = count;
                                 bits = pointer.Get();
                             }
                         });
                         const uint32_t count = std::min({sourceCount, destinationCount, maskCount});
                         for (uint32_t i = 0; i < count; ++i)
                             if (bits[i])
                                 to[i] = from[i];
                     });
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreatePerValueArrays<ValueArrayMask>(constant, allocator, uint8_t(0));
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    DestroyArrays(mask, allocator);
}

void SetValueArrayMask(ValueArrayMask& mask, bool on)
{
    ForEachArray(mask, [&](uint32_t& count, auto& pointer, Kind kind) {
        if (kind != kBoolKind)
            std::fill_n(pointer.Get(), count, uint8_t(on ? 1 : 0));
    });
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    SetValueArrayMask(mask, false);
}

// The destination's counts set the length, so the source must have at least as many elements of
// each kind, as masks made from the same constant do.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachArrayPair(destination, source, [](uint32_t& count, auto& to, const uint32_t&, const auto& from, Kind kind) {
        if (kind != kBoolKind)
            std::copy_n(from.Get(), count, to.Get());
    });
}

// Uses a logical and, so any nonzero byte counts as set and the result is 0 or 1; a bitwise and of
// 2 and 1 would give 0. The source needs at least the destination's counts.
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachArrayPair(destination, source, [](uint32_t& count, auto& to, const uint32_t&, const auto& from, Kind kind) {
        if (kind != kBoolKind)
            for (uint32_t i = 0; i < count; ++i)
                to[i] = uint8_t(to[i] && from[i]);
    });
}

// Logical negation keeps the bytes at 0 or 1, where a bitwise complement would turn 1 into 254,
// which still reads as set.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachArray(mask, [](uint32_t& count, auto& pointer, Kind kind) {
        if (kind != kBoolKind)
            for (uint32_t i = 0; i < count; ++i)
                pointer[i] = uint8_t(!pointer[i]);
    });
}

// Weights start at 0 so that accumulation can begin without a separate reset; SetValueArrayWeight
// restores that state for reuse.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreatePerValueArrays<ValueArrayWeight>(constant, allocator, 0.0f);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    DestroyArrays(weights, allocator);
}

void SetValueArrayWeight(ValueArrayWeight& weights, float value)
{
    ForEachArray(weights, [&](uint32_t& count, auto& pointer, Kind kind) {
        if (kind != kBoolKind)
            std::fill_n(pointer.Get(), count, value);
    });
}
} // namespace pelvaro
