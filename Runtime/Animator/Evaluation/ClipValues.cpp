/*
 * Sorts a clip's flat run of curve values into typed arrays of positions, rotations, scales,
 * floats and integers. Bindings give, for each array entry, the index of its first curve, and the
 * entry's other components follow it directly. One function does this for sampled values and
 * writes a mask of what it bound; the other reads a mask and fills start, stop and reference
 * arrays from the clip's stored deltas. Both check each binding against the values available, stop
 * at the shortest array involved, and use the same Euler conversion, so rotations agree between
 * them.
 */
#include "Runtime/Animator/Evaluation/ClipValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animator/Evaluation/TurnApproximations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::animation
{
using namespace math;

namespace
{
// Has to match the rows of both sign tables, since an order is checked against it before it
// indexes them.
constexpr int32_t kRotationOrderCount = 6;
// Per rotation order, the signs of the two halves of the quaternion product.
constexpr float4 kEulerSignH[kRotationOrderCount] = {{1, 1, 1, 1},  {1, 1, 1, 1},  {1, -1, 1, 1},
                                                     {1, 1, 1, 1},  {1, -1, 1, 1}, {1, -1, 1, 1}};
// Multiplying the three axis rotations in another order yields the same products of sines and
// cosines and changes only their signs, so a row of signs is all that an order needs.
constexpr float4 kEulerSignK[kRotationOrderCount] = {{-1, 1, -1, 1}, {1, 1, -1, -1}, {-1, 1, 1, 1},
                                                     {-1, 1, 1, -1}, {1, 1, -1, 1},  {1, 1, 1, -1}};

// The curve values a binding names, when all of them exist.
const float* CurvesAt(const ClipOutput& values, int16_t first, uint32_t count)
{
    // The sign is tested first because a negative index would wrap: -1 as unsigned plus 3 is 2,
    // which would pass the count test. With 11 values, three from index 8 fit and three from index
    // 9 do not.
    return first >= 0 && uint32_t(first) + count <= values.m_Count ? values.m_Values + first : nullptr;
}

// The same range rule for the start and stop deltas; null as well when the clip has no deltas.
const ValueDelta* DeltasAt(const ClipMuscleConstant& constant, int16_t first, uint32_t count)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return !deltas || first < 0 || uint32_t(first) + count > constant.m_ValueArrayDeltaCount ? nullptr
                                                                                             : deltas + first;
}

uint32_t Common(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return std::min({a, b, c, d});
}

int32_t OrderOf(const ClipValueBindings& bindings, uint32_t i)
{
    // Without an order table, or with an order outside the sign tables, order 0 is used.
    const int32_t order = bindings.m_RotationOrders ? bindings.m_RotationOrders[i] : 0;
    return order >= 0 && order < kRotationOrderCount ? order : 0;
}
} // namespace

float4 EulerToQuaternion(const float4& degrees, int32_t order)
{
    // Degrees to radians, halved because a quaternion holds half angles, then divided by 2 pi
    // because the sine and cosine take turns. In all it is 1/720, so 180 degrees becomes a quarter
    // turn.
    const float toTurns = 0.017453292f * 0.5f * 0.15915494f;
    const float ax = degrees.x * toTurns, ay = degrees.y * toTurns, az = degrees.z * toTurns;
    const float cx = cosineOfTurns(ax), cy = cosineOfTurns(ay), cz = cosineOfTurns(az);
    const float sx = sineOfTurns(ax), sy = sineOfTurns(ay), sz = sineOfTurns(az);
    const int32_t o = order >= 0 && order < kRotationOrderCount ? order : 0;
    // The products that go with the cosine of y, and below them those that go with its sine. For
    // (0, 90, 0) in order 0, first is (0, 0, 0, 1) and second (0, 1, 0, 0), which gives about (0,
    // 0.707, 0, 0.707). The result is not normalised afterwards.
    const float4 first{sx * cz, sx * sz, cx * sz, cx * cz};
    const float4 second{cx * sz, cx * cz, sx * cz, sx * sz};
    return kEulerSignH[o] * first * cy + kEulerSignK[o] * second * sy;
}

void ClipOutputToValueArray(const ValueArray& defaults, const ClipOutput& values, const ClipValueBindings& bindings,
                            uint32_t integerStride, ValueArray& output, ValueArrayMask& mask, uint8_t unboundMask)
{
    // Writes both value and mask in either case, so an unbound entry receives its default and not
    // what the output held before. The mask is 1 for a bound entry and the caller's unboundMask
    // otherwise; make runs only on a pointer that is not null.
    const auto put = [&](auto& value, uint8_t& written, const auto& fallback, const auto* bound, auto make) {
        if (bound)
        {
            value = make(bound);
            written = 1;
        }
        else
        {
            value = fallback;
            written = unboundMask;
        }
    };
    for (uint32_t i = 0, n = Common(output.m_PositionCount, bindings.m_PositionCount, defaults.m_PositionCount,
                                    mask.m_PositionCount);
         i < n; ++i)
        put(output.m_PositionValues[i], mask.m_PositionValues[i], defaults.m_PositionValues[i],
            CurvesAt(values, bindings.m_PositionCurves[i], 3),
            [](const float* v) { return float4{v[0], v[1], v[2], 0}; });
    for (uint32_t i = 0, n = Common(output.m_QuaternionCount, bindings.m_QuaternionCount,
                                    defaults.m_QuaternionCount, mask.m_QuaternionCount);
         i < n; ++i)
    {
        // Quaternion curves win over Euler curves when both are bound. The lambda below repeats
        // the test on quaternion because the pointer it receives may lead to four components or to
        // three angles.
        const float* quaternion = CurvesAt(values, bindings.m_QuaternionCurves[i], 4);
        const float* euler = bindings.m_EulerCurves ? CurvesAt(values, bindings.m_EulerCurves[i], 3) : nullptr;
        const int32_t order = OrderOf(bindings, i);
        put(output.m_QuaternionValues[i], mask.m_QuaternionValues[i], defaults.m_QuaternionValues[i],
            quaternion ? quaternion : euler, [&](const float* v) {
                return quaternion ? float4{v[0], v[1], v[2], v[3]} : EulerToQuaternion({v[0], v[1], v[2], 0}, order);
            });
    }
    // Scales carry 1 in w where positions carry 0; the start, stop and reference arrays below keep
    // the same convention.
    for (uint32_t i = 0, n = Common(output.m_ScaleCount, bindings.m_ScaleCount, defaults.m_ScaleCount,
                                    mask.m_ScaleCount);
         i < n; ++i)
        put(output.m_ScaleValues[i], mask.m_ScaleValues[i], defaults.m_ScaleValues[i],
            CurvesAt(values, bindings.m_ScaleCurves[i], 3),
            [](const float* v) { return float4{v[0], v[1], v[2], 1}; });
    for (uint32_t i = 0, n = Common(output.m_FloatCount, bindings.m_FloatCount, defaults.m_FloatCount,
                                    mask.m_FloatCount);
         i < n; ++i)
        put(output.m_FloatValues[i], mask.m_FloatValues[i], defaults.m_FloatValues[i],
            CurvesAt(values, bindings.m_FloatCurves[i], 1), [](const float* v) { return v[0]; });
    for (uint32_t i = 0, n = Common(output.m_IntCount, bindings.m_IntCount, defaults.m_IntCount, mask.m_IntCount);
         i < n; ++i)
    {
        // The entry the curve value chooses, when it lies inside the table.
        const float* choice = CurvesAt(values, bindings.m_IntCurves[i], 1);
        const uint8_t* entry = nullptr;
        // The range is checked before the conversion, because turning a float outside it into an
        // unsigned integer is undefined; a NaN fails the first comparison. A fraction is dropped,
        // so 2.7 chooses entry 2.
        if (choice && *choice >= 0 && *choice < 4294967296.0f && bindings.m_IntegerTable)
        {
            // The product is taken in 64 bits so that a large choice cannot wrap back into the
            // table. With a stride of 8, choice 3 starts at byte 24 and needs a table of at least
            // 28 bytes.
            const uint64_t offset = uint64_t(uint32_t(*choice)) * integerStride;
            if (offset + sizeof(int32_t) <= bindings.m_IntegerTableSize)
                entry = bindings.m_IntegerTable + offset;
        }
        put(output.m_IntValues[i], mask.m_IntValues[i], defaults.m_IntValues[i], entry, [](const uint8_t* bytes) {
            int32_t value;
            // Copied bytewise, since the stride may place an entry at an address not aligned for
            // an integer.
            std::memcpy(&value, bytes, sizeof(value));
            return value;
        });
    }
}

void ValueArraysFromClipDeltas(const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                               const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    const float* pose = constant.m_ValueArrayReferencePose.Get();
    // Zero without a reference pose, which makes the test in read fail and the start value stand
    // in.
    const uint32_t poseCount = pose ? constant.m_ValueArrayReferencePoseCount : 0;
    // The count values from the curve on: start and stop from the deltas, the reference from the
    // reference pose when it holds them, else the start. False when the deltas do not.
    const auto read = [&](int16_t first, uint32_t count, float* from, float* to, float* base) {
        // Fails before anything is written, so callers may use their local arrays only after a
        // true result.
        const ValueDelta* deltas = DeltasAt(constant, first, count);
        if (!deltas)
            return false;
        // Decided for the group as a whole: with 5 pose values, three curves from index 3 would
        // need 6, so all three take their start values instead of mixing the two sources.
        const bool hasPose = uint32_t(first) + count <= poseCount;
        for (uint32_t k = 0; k < count; ++k)
        {
            from[k] = deltas[k].m_Start;
            to[k] = deltas[k].m_Stop;
            base[k] = hasPose ? pose[first + k] : from[k];
        }
        return true;
    };
    // An entry that is masked off, or whose deltas are missing, is left as it was in all three
    // arrays. No default is written here, so whatever the caller put there remains.
    const auto vectors = [&](uint32_t n, const uint8_t* on, const int16_t* curves, float4* s, float4* e, float4* r,
                             float w) {
        for (uint32_t i = 0; i < n; ++i)
        {
            float a[3], b[3], c[3];
            if (on[i] && read(curves[i], 3, a, b, c))
            {
                s[i] = {a[0], a[1], a[2], w};
                e[i] = {b[0], b[1], b[2], w};
                r[i] = {c[0], c[1], c[2], w};
            }
        }
    };
    vectors(std::min({mask.m_PositionCount, bindings.m_PositionCount, start.m_PositionCount, stop.m_PositionCount,
                      reference.m_PositionCount}),
            mask.m_PositionValues.Get(), bindings.m_PositionCurves, start.m_PositionValues.Get(),
            stop.m_PositionValues.Get(), reference.m_PositionValues.Get(), 0);
    vectors(std::min({mask.m_ScaleCount, bindings.m_ScaleCount, start.m_ScaleCount, stop.m_ScaleCount,
                      reference.m_ScaleCount}),
            mask.m_ScaleValues.Get(), bindings.m_ScaleCurves, start.m_ScaleValues.Get(), stop.m_ScaleValues.Get(),
            reference.m_ScaleValues.Get(), 1);
    const uint32_t quaternions = std::min({mask.m_QuaternionCount, bindings.m_QuaternionCount,
                                           start.m_QuaternionCount, stop.m_QuaternionCount,
                                           reference.m_QuaternionCount});
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        float a[4], b[4], c[4];
        // Quaternion curves are tried first, as for sampled values; Euler curves are read only
        // when the deltas hold no quaternion for the entry.
        if (read(bindings.m_QuaternionCurves[i], 4, a, b, c))
        {
            start.m_QuaternionValues[i] = {a[0], a[1], a[2], a[3]};
            stop.m_QuaternionValues[i] = {b[0], b[1], b[2], b[3]};
            reference.m_QuaternionValues[i] = {c[0], c[1], c[2], c[3]};
        }
        // Euler curves hold angles: their values are turned into rotations in the value's order.
        else if (bindings.m_EulerCurves && read(bindings.m_EulerCurves[i], 3, a, b, c))
        {
            const int32_t order = OrderOf(bindings, i);
            start.m_QuaternionValues[i] = EulerToQuaternion({a[0], a[1], a[2], 0}, order);
            stop.m_QuaternionValues[i] = EulerToQuaternion({b[0], b[1], b[2], 0}, order);
            reference.m_QuaternionValues[i] = EulerToQuaternion({c[0], c[1], c[2], 0}, order);
        }
    }
    const uint32_t floats = std::min({mask.m_FloatCount, bindings.m_FloatCount, start.m_FloatCount,
                                      stop.m_FloatCount, reference.m_FloatCount});
    for (uint32_t i = 0; i < floats; ++i)
    {
        float a, b, c;
        // The mask is tested first, and a, b and c are set only when read succeeds, so the body
        // never uses them unset.
        if (mask.m_FloatValues[i] && read(bindings.m_FloatCurves[i], 1, &a, &b, &c))
        {
            start.m_FloatValues[i] = a;
            stop.m_FloatValues[i] = b;
            reference.m_FloatValues[i] = c;
        }
    }
}
} // namespace pelvaro::animation
