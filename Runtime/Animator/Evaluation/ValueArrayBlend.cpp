/*
 * Runs every operation once per kind of value through a generic lambda: the kind picks the typed
 * arrays at compile time, and a shared loop walks the indices a mask holds. Mixing is a sequence.
 * Each input is accumulated into one output with its weights and output mask, and a single
 * completion then reads what those calls left. Layering goes from the lowest layer up, with a
 * pending mask carried from call to call to tell which values still have nothing beneath them. The
 * last two operations form differences from a reference and add differences back by weight, with
 * rotations multiplied in an order that matches additive layering.
 */
#include "Runtime/Animator/Evaluation/ValueArrayBlend.h"

#include <algorithm>

#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro
{
using namespace math;

namespace
{
// Passed as a template argument, so branches on the kind are settled at compile time and a branch
// that only suits float4 is not instantiated for floats or ints.
enum class BlendedKind
{
    kPosition,
    kQuaternion,
    kScale,
    kFloat,
    kInt,
};

// The arrays of one kind in a record of typed arrays.
template <BlendedKind kind, class Record>
auto& Values(Record& record)
{
    // The branches return references to different types, so they must be if constexpr: with a
    // plain if, the deduced return type would conflict.
    if constexpr (kind == BlendedKind::kPosition)
        return record.m_PositionValues;
    else if constexpr (kind == BlendedKind::kQuaternion)
        return record.m_QuaternionValues;
    else if constexpr (kind == BlendedKind::kScale)
        return record.m_ScaleValues;
    else if constexpr (kind == BlendedKind::kFloat)
        return record.m_FloatValues;
    else
        return record.m_IntValues;
}
// Must pair each kind with the same arrays as Values, because ForEachMasked uses this count as the
// bound for the pointers Values yields.
template <BlendedKind kind, class Record>
uint32_t Count(const Record& record)
{
    if constexpr (kind == BlendedKind::kPosition)
        return record.m_PositionCount;
    else if constexpr (kind == BlendedKind::kQuaternion)
        return record.m_QuaternionCount;
    else if constexpr (kind == BlendedKind::kScale)
        return record.m_ScaleCount;
    else if constexpr (kind == BlendedKind::kFloat)
        return record.m_FloatCount;
    else
        return record.m_IntCount;
}

// Calls visit(index) for each value of the kind that the mask holds, over the values every record
// has.
template <BlendedKind kind, class Visit, class... Records>
void ForEachMasked(const ValueArrayMask& mask, Visit visit, const Records&... records)
{
    // The shortest record sets the bound: a mask of 3 over a record of 2 visits indices 0 and 1. A
    // record that visit indexes but that is not passed here does not limit the loop.
    const uint32_t count = std::min({Count<kind>(mask), Count<kind>(records)...});
    const uint8_t* on = Values<kind>(mask).Get();
    for (uint32_t i = 0; i < count; ++i)
        if (on[i])
            visit(i);
}

// Calls body.template operator()<kind>() for every blended kind.
template <class Body>
void ForEachBlendedKind(Body body)
{
    // The kind is a template parameter of the lambda's call operator and cannot be deduced from
    // arguments, hence the explicit operator() call.
    body.template operator()<BlendedKind::kPosition>();
    body.template operator()<BlendedKind::kQuaternion>();
    body.template operator()<BlendedKind::kScale>();
    body.template operator()<BlendedKind::kFloat>();
    body.template operator()<BlendedKind::kInt>();
}


// All four components are zero, w included, so a quaternion sum starts from nothing and not from
// the identity, which would add weight of its own.
float4 Zero()
{
    return {0, 0, 0, 0};
}
} // namespace

// Called once per input with the same output, weights and mask. The output mask doubles as the
// record of values already met, so it must be clear before the first input: an entry set
// beforehand skips the reset and sums onto whatever the output and weights hold.
void ValueArrayAccumulate(ValueArray& output, ValueArrayWeight& weights, ValueArrayMask& outputMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float weight)
{
    ForEachBlendedKind([&]<BlendedKind kind>() {
        auto* out = Values<kind>(output).Get();
        const auto* in = Values<kind>(input).Get();
        float* accumulated = Values<kind>(weights).Get();
        uint8_t* met = Values<kind>(outputMask).Get();
        ForEachMasked<kind>(inputMask, [&](uint32_t i) {
            if (!met[i])
            {
                met[i] = 1;
                // Starting at -1 lets the first input win an int even at weight 0, since 0 > -1.
                accumulated[i] = kind == BlendedKind::kInt ? -1.0f : 0.0f;
                if constexpr (kind == BlendedKind::kInt || kind == BlendedKind::kFloat)
                    out[i] = 0;
                else
                    out[i] = Zero();
            }
            if constexpr (kind == BlendedKind::kInt)
            {
                // For an int the weight record holds the largest weight so far, not a sum. The
                // strict comparison keeps the earlier input on a tie.
                if (weight > accumulated[i])
                {
                    accumulated[i] = weight;
                    out[i] = in[i];
                }
            }
            else
            {
                accumulated[i] += weight;
                // A quaternion and its negation are the same rotation, so the input is brought to
                // the sign of the running sum first. Without that, equal weights of q and -q would
                // cancel to zero.
                if constexpr (kind == BlendedKind::kQuaternion)
                    out[i] = out[i] + alignedTo(out[i], in[i]) * weight;
                else
                    out[i] = out[i] + in[i] * weight;
            }
        }, output, weights, outputMask, input);
    });
}

// Call once, after the last input. The share given to the defaults is not written back to the
// weights, so a second call would add it again.
void ValueArrayComplete(ValueArray& output, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                        const ValueArray* defaults)
{
    ForEachBlendedKind([&]<BlendedKind kind>() {
        if constexpr (kind != BlendedKind::kInt)
        {
            auto* out = Values<kind>(output).Get();
            const float* accumulated = Values<kind>(weights).Get();
            if (defaults)
            {
                const auto* fallback = Values<kind>(*defaults).Get();
                ForEachMasked<kind>(outputMask, [&](uint32_t i) {
                    // The negated test also turns away a NaN weight. Totals of 1 or more are not
                    // scaled back down.
                    if (!(accumulated[i] < 1))
                        return;
                    // With a total of 0.3, an accumulated 0.3 and a default of 10, the result is
                    // 0.3 + 10 * 0.7 = 7.3.
                    const float missing = 1 - accumulated[i];
                    if constexpr (kind == BlendedKind::kQuaternion)
                        out[i] = out[i] + alignedTo(out[i], fallback[i]) * missing;
                    else
                        out[i] = out[i] + fallback[i] * missing;
                }, output, weights, *defaults);
            }
            // Weighted sums are not of unit length, so this runs with or without defaults. It is
            // bounded by the mask and output alone, so defaults with fewer quaternions do not
            // leave the rest unnormalised.
            if constexpr (kind == BlendedKind::kQuaternion)
                ForEachMasked<kind>(outputMask, [&](uint32_t i) { out[i] = normalizeSafe(out[i]); }, output);
        }
    });
}

namespace
{
// kCopy is an override at weight 1 or more: it writes the input itself, with no interpolation or
// normalising to round it. An additive layer stays additive at such weights.
enum class LayerMode
{
    kCopy,
    kOverride,
    kAdditive,
};
} // namespace

// Layers are applied in order with one pending mask, whose entries are set before the lowest layer
// for the values nothing has written yet.
void ValueArrayBlendLayer(const ValueArray& defaults, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& pendingMask, float weight)
{
    // The mode is chosen once, so the loops carry no test of it.
    const LayerMode layerMode = additive ? LayerMode::kAdditive : weight >= 1 ? LayerMode::kCopy : LayerMode::kOverride;
    ForEachBlendedKind([&]<BlendedKind kind>() {
        auto* out = Values<kind>(output).Get();
        const auto* in = Values<kind>(input).Get();
        const auto* fallback = Values<kind>(defaults).Get();
        uint8_t* pending = Values<kind>(pendingMask).Get();
        auto blend = [&]<LayerMode mode>() {
            ForEachMasked<kind>(inputMask, [&](uint32_t i) {
                // The base has to be read before the pending entry is cleared and the output
                // written. Even at weight 0 a pending value receives its default here, so later
                // layers can build on the output.
                const auto base = pending[i] ? fallback[i] : out[i];
                pending[i] = 0;
                // Ints are tested before the mode, so an additive layer also replaces an int and
                // never adds to it. For the rest, a base of 10 and an input of 2 give 6 when
                // overriding at 0.5 and 10.6 when adding at 0.3. An additive rotation multiplies
                // on the right of the base.
                if constexpr (kind == BlendedKind::kInt)
                    out[i] = weight > 0.5f ? in[i] : base;
                else if constexpr (mode == LayerMode::kCopy)
                    out[i] = in[i];
                else if constexpr (kind == BlendedKind::kQuaternion)
                    out[i] = mode == LayerMode::kAdditive ? normalizeSafe(qmul(base, qweighted(in[i], weight)))
                                                          : normalizeSafe(base + (alignedTo(base, in[i]) - base) * weight);
                else if constexpr (kind == BlendedKind::kFloat)
                    out[i] = mode == LayerMode::kAdditive ? base + weight * in[i] : weight * in[i] + (1 - weight) * base;
                else
                    out[i] = mode == LayerMode::kAdditive ? base + in[i] * weight : base + (in[i] - base) * weight;
            }, output, input, defaults, pendingMask);
        };
        // Turns the run-time mode into the template argument of the loop.
        switch (layerMode)
        {
            case LayerMode::kCopy: blend.template operator()<LayerMode::kCopy>(); break;
            case LayerMode::kOverride: blend.template operator()<LayerMode::kOverride>(); break;
            case LayerMode::kAdditive: blend.template operator()<LayerMode::kAdditive>(); break;
        }
    });
}

// Works in place. Scales are subtracted, not divided, which suits additive layers that add them
// back; ints keep their value.
void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    ForEachBlendedKind([&]<BlendedKind kind>() {
        if constexpr (kind != BlendedKind::kInt)
        {
            auto* value = Values<kind>(values).Get();
            const auto* from = Values<kind>(reference).Get();
            ForEachMasked<kind>(mask, [&](uint32_t i) {
                // The conjugate is the inverse only for a unit quaternion, so the reference
                // rotations must be normalised. With the inverse on the left, reference *
                // difference gives the value back.
                if constexpr (kind == BlendedKind::kQuaternion)
                    value[i] = normalizeSafe(qmul(qconj(from[i]), value[i]));
                else
                    value[i] = value[i] - from[i];
            }, values, reference);
        }
    });
}

void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& target,
                                     const ValueArrayMask& mask, float weight)
{
    ForEachBlendedKind([&]<BlendedKind kind>() {
        if constexpr (kind != BlendedKind::kInt)
        {
            auto* out = Values<kind>(target).Get();
            const auto* to = Values<kind>(a).Get();
            const auto* from = Values<kind>(b).Get();
            ForEachMasked<kind>(mask, [&](uint32_t i) {
                // The rotation from b to a is weighted and then applied on the right of the
                // target, the same side as an additive layer. A float of 2 in a and 1 in b adds
                // 0.5 at weight 0.5.
                if constexpr (kind == BlendedKind::kQuaternion)
                    out[i] = normalizeSafe(qmul(out[i], qweighted(qmul(qconj(from[i]), to[i]), weight)));
                else
                    out[i] = out[i] + (to[i] - from[i]) * weight;
            }, target, a, b);
        }
    });
}
} // namespace pelvaro
