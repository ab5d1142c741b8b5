#pragma once
// A clip's sampled curve values as typed values: through the clip's bindings (for each value of
// a value array, the first of its curves, or -1), positions, rotations (as quaternion curves or
// as Euler angles in degrees in one of six orders), scales, floats and ints (a curve value
// choosing an entry of an integer table), and the clip's start, stop and reference values the
// same way. A binding whose curves lie past the values given reads as unbound, and an int whose
// entry lies past its table takes the default. Nothing allocates. Any thread holding the records.
#include <cstdint>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

namespace pelvaro::animation
{
// One clip's curves against one value array constant: a curve index a value of each kind (-1
// unbound), a rotation order a quaternion value, and the integer table ints choose from.
struct ClipValueBindings
{
    uint32_t m_PositionCount = 0;
    const int16_t* m_PositionCurves = nullptr;
    uint32_t m_QuaternionCount = 0;
    const int16_t* m_QuaternionCurves = nullptr;
    const int16_t* m_EulerCurves = nullptr;
    const int16_t* m_RotationOrders = nullptr;
    uint32_t m_ScaleCount = 0;
    const int16_t* m_ScaleCurves = nullptr;
    uint32_t m_FloatCount = 0;
    const int16_t* m_FloatCurves = nullptr;
    uint32_t m_IntCount = 0;
    const int16_t* m_IntCurves = nullptr;
    uint32_t m_IntegerTableSize = 0; // bytes
    const uint8_t* m_IntegerTable = nullptr;
};

// Euler angles in degrees (x, y, z) in rotation order 0 to 5 (another order reads as 0).
math::float4 EulerToQuaternion(const math::float4& degrees, int32_t order);

// Every value of the output: a bound one from its curves (mask 1), an unbound one the default's
// (mask unboundMask). integerStride: the bytes between integer table entries.
void ClipOutputToValueArray(const ValueArray& defaults, const ClipOutput& values, const ClipValueBindings& bindings,
                            uint32_t integerStride, ValueArray& output, ValueArrayMask& mask, uint8_t unboundMask);
// The masked positions, quaternions, scales and floats from the clip's start and stop values,
// and its reference pose (its start values when it has none).
void ValueArraysFromClipDeltas(const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                               const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference);
} // namespace pelvaro::animation
