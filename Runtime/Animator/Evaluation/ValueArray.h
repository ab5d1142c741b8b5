#pragma once
// Every animated or controller value that is not a skeleton bone: the constant tells each
// value's identifier, kind and slot; the value array holds the typed values; masks say which
// values a producer writes, weights what was accumulated for each while blending.
#include <cstdint>

#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Evaluation/ValueTypes.h"
#include "Runtime/Serialize/Blob/OffsetPtr.h"

namespace pelvaro
{
using math::float4;

enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    // A value of no kind: what a new element read from a stored array starts as.
    kNoneType = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kNoneType;
    uint32_t m_Index = 0;
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};

// The six typed arrays in their order: bools (with triggers), ints, floats, positions,
// quaternions, scales, each a count and its elements.
template <class Bool, class Int, class Float, class Vector>
struct TypedArrays
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<Bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<Int> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<Float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<Vector> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Vector> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<Vector> m_ScaleValues;
};

struct ValueArray : TypedArrays<uint8_t, int32_t, float, float4>
{
};
// One byte (0 or 1) per value; bools and triggers are never masked.
struct ValueArrayMask : TypedArrays<uint8_t, uint8_t, uint8_t, uint8_t>
{
};
struct ValueArrayWeight : TypedArrays<float, float, float, float>
{
};

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The first entry with the identifier, or -1.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
void ValueArrayCopyByRemap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination,
                           const int32_t* remap);
void ValueArrayCopyByRemapInverse(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                  const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                  const int32_t* remap);
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void SetValueArrayMask(ValueArrayMask& mask, bool on);
void ClearValueArrayMask(ValueArrayMask& mask);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
void SetValueArrayWeight(ValueArrayWeight& weights, float value);
} // namespace pelvaro
