/*
 * Packs a quaternion curve into three bit vectors (key time steps stored as differences,
 * rotations, and quantised slopes) and rebuilds the curve from them. The slopes are laid out as
 * every in slope followed by every out slope, or as in slopes alone when the two agree at each
 * key. No flag records which: the reader tells them apart by the slope count, so packing and
 * unpacking must keep to the same layout.
 */
#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include <cmath>


namespace
{
constexpr uint32_t kSlopeFloats = 4;

// Truncated hundredths of a second; negative and non-number times count as 0, times beyond the
// integer range as its largest value.
uint32_t KeyTimeSteps(float time, float base)
{
    const float steps = (time - base) * kKeyTimeSteps;
    // Negated so that a time that is not a number, for which any comparison is false, also returns
    // 0.
    if (!(steps > 0.0f))
        return 0;
    // The bound is 2 to the power 32, exact as a float; converting that or more to uint32_t would
    // be undefined.
    if (steps >= 4294967296.0f)
        return UINT32_MAX;
    return uint32_t(steps);
}

// Compared component by component, so a slope that is not a number differs from itself.
bool SlopesDiffer(const KeyframeTpl<Quaternionf>& key)
{
    return !(key.inSlope.x == key.outSlope.x && key.inSlope.y == key.outSlope.y &&
             key.inSlope.z == key.outSlope.z && key.inSlope.w == key.outSlope.w);
}

void StoreQuaternion(float* out, const Quaternionf& q)
{
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

Quaternionf LoadQuaternion(const float* in)
{
    return Quaternionf(in[0], in[1], in[2], in[3]);
}
} // namespace

void PackKeyTimes(PackedBitVector& vector, const AnimationCurveQuat& curve)
{
    const int32_t count = curve.GetKeyCount();
    // Starting from 0 means only negative times move the base: a first key at 0.5 s keeps its 50
    // steps. fmin passes over a time that is not a number.
    float base = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        base = std::fmin(base, curve.GetKey(i).time);
    dynamic_array<uint32_t> deltas(size_t(count), kMemTempAlloc);
    uint32_t previous = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Times 0.5, 1.0 and 0.25 give steps 50, 100 and 25, stored as 50, 50 and 4294967221;
        // summed modulo 2^32 they return 50, 100 and 25.
        const uint32_t steps = KeyTimeSteps(curve.GetKey(i).time, base);
        // Times out of order wrap around here and back again in the running sum.
        deltas[size_t(i)] = steps - previous;
        previous = steps;
    }
    vector.PackInts(deltas.data(), count);
}

// Fills in only the times, and both failures return before a key is written.
bool UnpackKeyTimes(const PackedBitVector& vector, KeyframeTpl<Quaternionf>* keys, uint32_t keyCount)
{
    if (vector.m_NumItems != keyCount)
        return false;
    dynamic_array<uint32_t> deltas(size_t(keyCount), kMemTempAlloc);
    if (keyCount && !vector.UnpackInts(deltas.data()))
        return false;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < keyCount; ++i)
    {
        sum += deltas[i];
        // Scaled in double, since a float cannot hold every step count above 2^24.
        keys[i].time = float(double(sum) * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::CompressQuaternionCurve(const std::string& path, const AnimationCurveQuat& curve)
{
    const int32_t count = curve.GetKeyCount();
    PackKeyTimes(m_Times, curve);

    dynamic_array<Quaternionf> values(size_t(count), kMemTempAlloc);
    // One key with differing slopes makes the whole curve store its out slopes.
    bool keepOutSlopes = false;
    for (int32_t i = 0; i < count; ++i)
    {
        values[size_t(i)] = curve.GetKey(i).value;
        keepOutSlopes = keepOutSlopes || SlopesDiffer(curve.GetKey(i));
    }
    PackRotations(m_Values, values.data(), count);

    // Three keys take 12 floats, or 24 with the out slopes starting at float 12.
    const size_t keyFloats = keepOutSlopes ? 2 * kSlopeFloats : kSlopeFloats;
    dynamic_array<float> slopes(size_t(count) * keyFloats, kMemTempAlloc);
    for (int32_t i = 0; i < count; ++i)
    {
        StoreQuaternion(&slopes[size_t(i) * kSlopeFloats], curve.GetKey(i).inSlope);
        if (keepOutSlopes)
            StoreQuaternion(&slopes[(size_t(count) + size_t(i)) * kSlopeFloats], curve.GetKey(i).outSlope);
    }
    PackFloats(m_Slopes, slopes.data(), 1, sizeof(float), int32_t(slopes.size()), kCompressedSlopeBits, false,
               FloatQuantiser::kReciprocalOfRange);

    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = path;
}

// The curve is assigned only after every check and unpack has succeeded, so a false return leaves
// it as it was.
bool CompressedAnimationCurve::DecompressQuaternionCurve(AnimationCurveQuat& curve) const
{
    // The rotations take 32 bits each, so checking them against their bytes bounds the key count
    // before anything is allocated.
    const uint64_t n = m_Times.m_NumItems;
    if (m_Values.m_NumItems != n || uint64_t(m_Values.m_Data.size()) < n * 4)
        return false;
    // For three keys 24 items mean both slopes and 12 mean in slopes alone; other counts are
    // refused. With no keys both counts are 0 and the choice has no effect.
    const bool hasOutSlopes = m_Slopes.m_NumItems == n * 2 * kSlopeFloats;
    if (!hasOutSlopes && m_Slopes.m_NumItems != n * kSlopeFloats)
        return false;

    dynamic_array<KeyframeTpl<Quaternionf>> keys(size_t(n), kMemTempAlloc);
    // The rotations and then the slopes share one scratch block: a decompression makes three.
    static_assert(sizeof(Quaternionf) == 4 * sizeof(float));
    dynamic_array<float> unpacked(size_t(n) * 4 + size_t(m_Slopes.m_NumItems), kMemTempAlloc);
    Quaternionf* values = reinterpret_cast<Quaternionf*>(unpacked.data());
    float* slopes = unpacked.data() + size_t(n) * 4;
    if (!UnpackKeyTimes(m_Times, keys.data(), uint32_t(n)))
        return false;
    // A curve without keys skips the unpacking and is still assigned, empty, with its infinity
    // modes.
    if (n && (!UnpackRotations(m_Values, values) || !UnpackFloats(m_Slopes, slopes, 1, sizeof(float))))
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        keys[i].value = values[i];
        keys[i].inSlope = LoadQuaternion(&slopes[i * kSlopeFloats]);
        keys[i].outSlope = hasOutSlopes ? LoadQuaternion(&slopes[(n + i) * kSlopeFloats]) : keys[i].inSlope;
    }
    curve.Assign(keys.begin(), keys.end());
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    return true;
}
