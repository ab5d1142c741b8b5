/*
 * Turns a wind's direction, strength and response curves into a table of shader values.
 * SetDirectionAndStrength starts timed transitions from the current state, and Advance moves them
 * to the given time, steps the oscillators and writes the table, with rest values if the wind is
 * disabled. New transitions start at m_LastTime, the time of the latest Advance, so both methods
 * must work on one clock. Positions on the ten-key curves come from TreeWindCurvePosition, which
 * expects a strength from 0 to 1.
 */
#include "Runtime/Wind/TreeWind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The progress of a transition at time; an empty transition is over at once.
float TransitionProgress(double start, double end, double time)
{
    // Without this check an empty transition could divide zero by zero and pass a NaN on.
    if (end == start)
        return 1.0f;
    return float(std::clamp((time - start) / (end - start), 0.0, 1.0));
}

float SmoothStep(float u)
{
    // Flat at both ends: 0.25 gives 0.15625, 0.5 stays 0.5 and 1 stays 1.
    return u * u * (3.0f - 2.0f * u);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    return NormalizeSafe(v, Vector3f::zero, 0.0f);
}

// The shader value of a twitch oscillator: a speed of (almost) 0 gives 0, not an infinity.
float TwitchSharpnessValue(float speed, float sharpness)
{
    constexpr float kSmallestSpeed = 1.1920929e-7f;
    // A speed of 2 with a sharpness of 3 gives 0.5 * 3 * 10 = 15.
    return speed < kSmallestSpeed ? 0.0f : (1.0f / speed) * sharpness * 10.0f;
}
} // namespace

TreeWindCurvePosition TreeWindCurvePosition::At(float strength)
{
    // Strength 0.5 falls at 4.5, half-way between keys 4 and 5. Strength 1 reaches key 9, where an
    // upper key of 10 would lie past the curve, so that key is used for both ends. A negative
    // strength would give a negative index.
    const int32_t lower = int32_t(strength * 9.0f);
    if (lower > 8)
        return {9, 9, 0.0f};
    return {lower, lower + 1, strength * 9.0f - float(lower)};
}

TreeWind::TreeWind() = default;

void TreeWind::CopyParams(const TreeWind& source)
{
    // Copies raw bytes from the start of the object, so the parameters must come first in the
    // class and be plain data. State beyond that size keeps its value.
    std::memcpy(static_cast<void*>(this), &source, kTreeWindParamsSize);
}

void TreeWind::SetDirectionAndStrength(const Vector3f& direction, float strength)
{
    // Setting the same target again must not restart a transition already under way.
    if (!(direction == m_TargetDirection))
    {
        m_TargetDirection = direction;
        // Starts from the direction reached so far, so a new target in mid-transition causes no
        // jump.
        m_StartDirection = m_CurrentDirection;
        m_DirectionStartTime = m_LastTime;
        m_MiddleDirection = NormalizeOrZero((m_CurrentDirection + direction) / 2.0f);
        // For unit vectors this is 0 for the same direction, 0.5 at a right angle and 1 for the
        // opposite one.
        const float change = 1.0f - (Dot(m_CurrentDirection, direction) + 1.0f) / 2.0f;
        const float response = m_sParams.m_fDirectionResponse;
        // Lasts from half the response up to all of it. A response of 4 and a right angle give 4 *
        // 0.5 + 2 * 0.5 = 3 seconds.
        const float duration = response * change + 0.5f * response * (1.0f - change);
        m_DirectionEndTime = m_LastTime + double(duration);
    }
    if (strength != m_TargetStrength)
    {
        m_StrengthStartTime = m_LastTime;
        m_StartStrength = m_CurrentStrength;
        // Measured from the strength reached so far: going from 0.2 to 0.6 with a response of 4
        // takes 1.6 + 1.2 = 2.8 seconds.
        const float change = std::fabs(strength - m_CurrentStrength);
        const float response = m_sParams.m_fStrengthResponse;
        const float duration = response * change + 0.5f * response * (1.0f - change);
        m_StrengthEndTime = m_LastTime + double(duration);
        m_TargetStrength = strength;
    }
}

void TreeWind::Advance(bool enabled, double time)
{
    // A last time of -1 marks a wind not advanced before. Its first step is 0, or the oscillators
    // would leap by the whole clock time.
    const double elapsed = m_LastTime == -1.0 ? 0.0 : time - m_LastTime;
    // Stored before the enabled check, so a disabled period does not return as one huge step
    // later.
    m_LastTime = time;
    if (!enabled)
    {
        WriteRestValues();
        return;
    }

    // The direction eases through the half-way direction: the mean of linear and smooth steps.
    const float u = TransitionProgress(m_DirectionStartTime, m_DirectionEndTime, time);
    // A progress of 0.25 gives 0.125 + 0.078125 = 0.203125, which lies in the first half, about
    // 0.41 of the way to the middle direction.
    const float h = 0.5f * u + 0.5f * SmoothStep(u);
    Vector3f direction;
    if (h < 0.5f)
    {
        const float v = 2.0f * h;
        direction = m_StartDirection * (1.0f - v) + m_MiddleDirection * v;
    }
    else
    {
        const float v = 2.0f * (h - 0.5f);
        direction = m_MiddleDirection * (1.0f - v) + m_TargetDirection * v;
    }
    // A mix of two unit vectors is shorter than 1, so its length is restored; a zero mix stays
    // zero.
    m_CurrentDirection = NormalizeOrZero(direction);

    const float blend = SmoothStep(TransitionProgress(m_StrengthStartTime, m_StrengthEndTime, time));
    m_CurrentStrength = m_StartStrength * (1.0f - blend) + m_TargetStrength * blend;

    float strength = std::min(m_CurrentStrength, 1.0f);
    // Written as a negated test so that a NaN becomes 0 too. The curve lookup below therefore gets
    // a strength within 0 to 1.
    if (!(strength > 0.0f))
        strength = 0.0f;
    const TreeWindCurvePosition lerp = TreeWindCurvePosition::At(strength);
    for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
    {
        // The curve gives the oscillator's speed at this strength. Adding up speed times elapsed
        // time keeps the phase continuous when the speed changes: 0.5 seconds at speed 3 add 1.5.
        m_OscillatorSteps[k] = float(elapsed * double(lerp(m_sParams.m_afOscillation[k])));
        m_OscillatorTimes[k] += m_OscillatorSteps[k];
    }
    WriteShaderValues(strength, lerp);
}

bool TreeWind::IsChanging() const
{
    // Exact comparison works for a finite strength, because a finished transition weights the
    // start by 0 and the target by 1.
    return !(m_CurrentDirection == m_TargetDirection) || m_CurrentStrength != m_TargetStrength;
}

void TreeWind::AccumulateOscillation(float (&times)[kTreeWindOscillatorCount]) const
{
    // Adds the latest steps, not the totals, so a caller's sums run on smoothly when it changes to
    // another wind. Calling this twice after one Advance would count a step twice.
    for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
        times[k] += m_OscillatorSteps[k];
}

Vector3f TreeWind::ComputeBranchAnchor() const
{
    // The offset tilts the wind direction along y; normalising afterwards leaves the distance to
    // the branch length and its scale.
    const Vector3f up = NormalizeOrZero(Vector3f(m_CurrentDirection.x, m_CurrentDirection.y + m_sParams.m_fAnchorOffset,
                                                 m_CurrentDirection.z));
    const Vector3f anchor(m_afBranchWindAnchor[0], m_afBranchWindAnchor[1], m_afBranchWindAnchor[2]);
    return anchor + up * (m_fMaxBranchLevel1Length * m_sParams.m_fAnchorDistanceScale);
}

void TreeWind::WriteShaderValues(float strength, const TreeWindCurvePosition& lerp)
{
    const SParams& p = m_sParams;
    const SBranchWindLevel& b1 = p.m_sBranch[0];
    const SBranchWindLevel& b2 = p.m_sBranch[1];
    const SWindGroup& l1 = p.m_sLeaf[0];
    const SWindGroup& l2 = p.m_sLeaf[1];
    // The indices are a fixed layout with gaps: 18, 19, 27, 30, 31, 35, 43, 47 and 55 are not
    // written here.
    float* v = m_ShaderValues;

    v[0] = m_CurrentDirection.x;
    v[1] = m_CurrentDirection.y;
    v[2] = m_CurrentDirection.z;
    v[3] = strength;
    v[4] = m_OscillatorTimes[kTreeWindOscGlobal];
    v[5] = lerp(p.m_afGlobalDistance);
    // Stored as a reciprocal, with 1 standing in for a height of 0 to avoid an infinity.
    v[6] = p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight;
    v[7] = p.m_fGlobalHeightExponent;
    v[8] = m_OscillatorTimes[kTreeWindOscBranch1];
    v[9] = lerp(b1.m_afDistance);
    v[10] = m_OscillatorTimes[kTreeWindOscBranch2];
    v[11] = lerp(b2.m_afDistance);
    v[12] = b1.m_fTwitch;
    v[13] = b1.m_fTwitchFreqScale;
    v[14] = b2.m_fTwitch;
    v[15] = b2.m_fTwitchFreqScale;
    v[16] = lerp(b1.m_afWhip);
    v[17] = lerp(b2.m_afWhip);

    const Vector3f anchor = ComputeBranchAnchor();
    const float anchorLength = Magnitude(anchor);
    // An anchor at the origin has no direction, and dividing by its length would give NaN.
    const Vector3f anchorDirection = anchorLength == 0.0f ? Vector3f::zero : anchor / anchorLength;
    v[20] = anchorDirection.x;
    v[21] = anchorDirection.y;
    v[22] = anchorDirection.z;
    v[23] = anchorLength;

    v[24] = lerp(p.m_afGlobalDirectionAdherence);
    v[25] = lerp(b1.m_afDirectionAdherence);
    // With the option on, an adherence of 0.5 and a branch length of 2 give 1.
    if (m_abOptions[kTreeWindBranchDirectional1])
        v[25] *= m_fMaxBranchLevel1Length;
    v[26] = lerp(b2.m_afDirectionAdherence);
    if (m_abOptions[kTreeWindBranchDirectional2])
        v[26] *= m_fMaxBranchLevel1Length;
    v[28] = b1.m_fTurbulence;
    v[29] = b2.m_fTurbulence;

    const SWindGroup* groups[2] = {&l1, &l2};
    const int32_t firstOscillator[2] = {kTreeWindOscLeaf1Ripple, kTreeWindOscLeaf2Ripple};
    for (int32_t g = 0; g < 2; ++g)
    {
        const SWindGroup& leaf = *groups[g];
        // Relies on the three oscillators of a leaf group being consecutive: osc, osc + 1 and osc
        // + 2.
        const int32_t osc = firstOscillator[g];
        // The groups fill blocks of 12 floats, the first from index 32 and the second from 44.
        float* out = v + 32 + 12 * g;
        out[0] = m_OscillatorTimes[osc];
        out[1] = lerp(leaf.m_afRippleDistance);
        out[2] = leaf.m_fLeewardScalar;
        out[4] = m_OscillatorTimes[osc + 1];
        out[5] = lerp(leaf.m_afTumbleFlip);
        out[6] = lerp(leaf.m_afTumbleTwist);
        out[7] = lerp(leaf.m_afTumbleDirectionAdherence);
        out[8] = lerp(leaf.m_afTwitchThrow);
        // Uses the speed of the oscillator whose time goes into out[10], so the two values belong
        // together.
        out[9] = TwitchSharpnessValue(lerp(p.m_afOscillation[osc + 2]), leaf.m_fTwitchSharpness);
        out[10] = m_OscillatorTimes[osc + 2];
    }

    v[56] = m_OscillatorTimes[kTreeWindOscFrondRipple];
    v[57] = lerp(p.m_afFrondRippleDistance);
    v[58] = p.m_fFrondRippleTile;
    v[59] = p.m_fFrondRippleLightingScalar;
}

// Resets only the table. Oscillator times and transitions are kept, so a wind enabled again goes
// on from them.
void TreeWind::WriteRestValues()
{
    // Index 23 (the anchor length) keeps its value; the never-written indices stay 0.
    float* v = m_ShaderValues;
    v[0] = 1.0f;
    // The end of each fill is exclusive: this one clears 1 to 5 and leaves 6 for the factor set
    // next.
    std::fill(v + 1, v + 6, 0.0f);
    v[6] = 1.0f;
    v[7] = 1.0f;
    std::fill(v + 8, v + 18, 0.0f);
    std::fill(v + 20, v + 23, 0.0f);
    std::fill(v + 24, v + 27, 0.0f);
    v[28] = 0.0f;
    v[29] = 0.0f;
    // The same two block starts that WriteShaderValues computes, so both places must change
    // together.
    for (float* leaf : {v + 32, v + 44})
    {
        leaf[0] = 0.0f;
        leaf[1] = 0.0f;
        leaf[2] = 1.0f;
        std::fill(leaf + 4, leaf + 11, 0.0f);
    }
    std::fill(v + 56, v + 59, 0.0f);
    v[59] = 1.0f;
}
