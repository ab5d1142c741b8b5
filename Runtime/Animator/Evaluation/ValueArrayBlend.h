#pragma once
// Blending value arrays made from one constant: a mixer's weighted accumulation of its inputs and
// its completion with defaults, a layer's blend over the layers below (override or additive), and
// the differences additive clips are made of. Positions, quaternions, scales, floats and ints take
// part (ints are chosen, never averaged); bools and triggers do not. Nothing allocates. Any
// thread holding the records.
#include "Runtime/Animator/Evaluation/ValueArray.h"

namespace pelvaro
{
// Adds the weighted input's masked values into the output; a value met for the first time starts
// at zero (an int at weight -1). An int takes the input of a larger weight than any before.
void ValueArrayAccumulate(ValueArray& output, ValueArrayWeight& weights, ValueArrayMask& outputMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float weight);
// Gives the defaults (when given) the weight an accumulated value misses of 1, and normalises
// every accumulated quaternion.
void ValueArrayComplete(ValueArray& output, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                        const ValueArray* defaults);
// Blends the layer's masked values over the output, or over the defaults where the pending mask
// says no lower layer wrote the value, and clears their pending entries. An int takes the input
// above a weight of 0.5.
void ValueArrayBlendLayer(const ValueArray& defaults, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& pendingMask, float weight);
// The masked values become their differences from the reference (rotations the reference's
// inverse times the value).
void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// Adds the weighted difference a - b to the target's masked values (rotations by the weighted
// rotation from b to a).
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& target,
                                     const ValueArrayMask& mask, float weight);
} // namespace pelvaro
