// The engine side of KolviEngine.Random: every call steps the process-wide xorshift128 generator.
#include <cmath>

#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace
{
// 0 to 1 with both ends reachable: 23 bits of a step over the float nearest to 1/8388607.
float RandomUnitFloat()
{
    // The divisor equals the mask 0x7FFFFF rather than 2^23, so a draw with all 23 bits set gives
    // exactly 1.
    constexpr float kInverseMantissaMax = 1.0f / 8388607.0f;
    return float(GetProcessRandom().Get() & 0x7FFFFFu) * kInverseMantissaMax;
}

// t = 1 gives min, t = 0 gives max.
float RandomInRange(float min, float max)
{
    // One generator step for each call. With min -1 and max 1, t = 0.25 gives -0.25 + 0.75 = 0.5.
    const float t = RandomUnitFloat();
    return min * t + (1.0f - t) * max;
}

constexpr float kRandomTwoPi = 6.2831855f;

// Equal bands of z cover equal areas of a sphere, so an even z and an even angle spread the points
// evenly. Takes two steps, z first.
Vector3f RandomOnUnitSphere()
{
    const float z = RandomInRange(-1.0f, 1.0f);
    const float angle = RandomInRange(0.0f, kRandomTwoPi);
    const float radius = std::sqrt(1.0f - z * z);
    return Vector3f(radius * std::cos(angle), radius * std::sin(angle), z);
}
} // namespace

float ICALL_Random_get_value()
{
    return RandomUnitFloat();
}

float ICALL_Random_Range(float min, float max)
{
    return RandomInRange(min, max);
}

int32_t ICALL_Random_RandomRangeInt(int32_t min, int32_t max)
{
    // Equal bounds return before the generator is touched: no step is used up, and the remainder
    // below never divides by zero.
    if (min == max)
        return min;
    const uint32_t step = GetProcessRandom().Get();
    // Unsigned arithmetic keeps the width exact even when max - min exceeds the signed range. Min
    // is included and max is not: -5 and 5 give a width of 10, so -5 to 4.
    if (min < max)
        return int32_t(uint32_t(min) + step % (uint32_t(max) - uint32_t(min)));
    // Reversed bounds count down from min, with max still left out: 5 and 0 give 5 to 1.
    return int32_t(uint32_t(min) - step % (uint32_t(min) - uint32_t(max)));
}

void ICALL_Random_INTERNAL_get_onUnitSphere(KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(RandomOnUnitSphere());
}

void ICALL_Random_INTERNAL_get_insideUnitSphere(KolviEngine::Vector3* value)
{
    // Volume grows with the cube of the radius, so the cube root of an even draw fills the ball
    // evenly: 0.125 becomes radius 0.5. The direction's two steps come before the radius's one.
    const Vector3f onSphere = RandomOnUnitSphere();
    *value = ToScriptVector3(onSphere * std::pow(RandomUnitFloat(), 0.33333334f));
}

void ICALL_Random_INTERNAL_get_rotation(KolviEngine::Quaternion* value)
{
    // Named locals fix the order of the four steps; as constructor arguments they could be
    // evaluated in any order.
    const float x = RandomInRange(-1.0f, 1.0f);
    const float y = RandomInRange(-1.0f, 1.0f);
    const float z = RandomInRange(-1.0f, 1.0f);
    const float w = RandomInRange(-1.0f, 1.0f);
    // A quaternion and its negation are the same rotation, so flipping the sign when w is negative
    // changes only which of the two is returned.
    Quaternionf rotation = NormalizeSafe(Quaternionf(x, y, z, w));
    if (rotation.w < 0.0f)
        rotation = -rotation;
    *value = ToScriptQuaternion(rotation);
}
