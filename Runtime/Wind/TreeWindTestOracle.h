/*
 * Moves a wind's strength, direction and ten oscillators through time and fills the same shader
 * value table as the simulation under test. SetTarget starts the transitions at the last advanced
 * time, Advance moves them and rewrites the table, and Table and Steps give the results to
 * compare. The wind and the oracle agree only when both get the same calls in the same order.
 */
#pragma once
// A second, separately written model of the tree wind simulation, for the tests and the
// benchmark: it reads only the wind's parameter block and keeps its own state, and looks every
// curve up from the strength again instead of sharing one curve position.
#include <algorithm>
#include <array>
#include <cmath>

#include "Runtime/Wind/TreeWind.h"

class TreeWindTestOracle
{
public:
    // Keeps a pointer: the wind must outlive the oracle, and parameters changed later take effect
    // at the next call.
    explicit TreeWindTestOracle(const TreeWind& parameters) : m_Params(&parameters) {}

    void SetTarget(const float (&direction)[3], float strength)
    {
        const SParams& p = m_Params->m_sParams;
        // Compared with the last target, not with the current direction, so repeating a target
        // during a transition does not restart it.
        if (direction[0] != m_ToDirection[0] || direction[1] != m_ToDirection[1] || direction[2] != m_ToDirection[2])
        {
            float half[3];
            float dot = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                m_FromDirection[i] = m_Direction[i];
                m_ToDirection[i] = direction[i];
                half[i] = (m_Direction[i] + direction[i]) / 2.0f;
                dot += m_Direction[i] * direction[i];
            }
            // The middle of the turn. For opposite directions the sum is zero and the middle stays
            // a zero vector.
            Unit(half, m_HalfDirection);
            // How far the turn goes, for unit vectors: 0 for the same direction, 0.5 for a quarter
            // turn, 1 for a reversal.
            const float amount = 1.0f - (dot + 1.0f) / 2.0f;
            m_DirectionFrom = m_Time;
            // Between half the response and all of it: response 2 and a quarter turn give 2 * 0.5
            // + 1 * 0.5 = 1.5 s.
            m_DirectionTo = m_Time + double(p.m_fDirectionResponse * amount +
                                            0.5f * p.m_fDirectionResponse * (1.0f - amount));
        }
        if (strength != m_ToStrength)
        {
            // Not limited to 1: from 0 to 1.7 with response 3 takes 5.1 - 1.05 = 4.05 s.
            const float amount = std::fabs(strength - m_Strength);
            m_FromStrength = m_Strength;
            m_StrengthFrom = m_Time;
            m_StrengthTo = m_Time + double(p.m_fStrengthResponse * amount +
                                           0.5f * p.m_fStrengthResponse * (1.0f - amount));
            m_ToStrength = strength;
        }
    }

    void Advance(bool enabled, double time)
    {
        // -1 means never advanced, and the first step is then 0 however late the clock starts. A
        // target set before that has its transitions start at -1.
        const double step = m_Time == -1.0 ? 0.0 : time - m_Time;
        m_Time = time;
        // The time is recorded before this return, so the next step starts here. Steps, oscillator
        // times, strength and direction stay as they were.
        if (!enabled)
        {
            Rest();
            return;
        }
        const float dirU = Progress(m_DirectionFrom, m_DirectionTo, time);
        // The mean of linear and smoothstep progress: 0.25 gives (0.25 + 0.15625) / 2 = 0.203125.
        const float eased = (dirU + dirU * dirU * (3.0f - 2.0f * dirU)) * 0.5f;
        float mixed[3];
        for (int i = 0; i < 3; ++i)
        {
            // Two legs, start to middle and middle to target, each taking half of the eased
            // progress. At 0.203 the mix is about 59% start and 41% middle.
            if (eased < 0.5f)
                mixed[i] = m_FromDirection[i] * (1.0f - 2.0f * eased) + m_HalfDirection[i] * (2.0f * eased);
            else
                mixed[i] = m_HalfDirection[i] * (1.0f - 2.0f * (eased - 0.5f)) + m_ToDirection[i] * (2.0f * (eased - 0.5f));
        }
        Unit(mixed, m_Direction);
        const float strU = Progress(m_StrengthFrom, m_StrengthTo, time);
        const float smooth = strU * strU * (3.0f - 2.0f * strU);
        m_Strength = m_FromStrength * (1.0f - smooth) + m_ToStrength * smooth;
        // Limits the value for the curves and the table; m_Strength itself keeps going to a target
        // outside 0 to 1.
        float w = m_Strength > 1.0f ? 1.0f : m_Strength;
        // Written as a negation so that NaN ends up as 0 too.
        if (!(w > 0.0f))
            w = 0.0f;
        const SParams& p = m_Params->m_sParams;
        for (int k = 0; k < kTreeWindOscillatorCount; ++k)
        {
            m_Steps[k] = float(step * double(Sample(p.m_afOscillation[k], w)));
            m_Times[k] += m_Steps[k];
        }
        Fill(w);
    }

    const std::array<float, kTreeWindShaderValueCount>& Table() const { return m_Table; }
    const float* Steps() const { return m_Steps; }

private:
    static void Unit(const float (&in)[3], float (&out)[3])
    {
        const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
        for (int i = 0; i < 3; ++i)
            out[i] = length == 0.0f ? 0.0f : in[i] / length;
    }
    static float Progress(double from, double to, double time)
    {
        // A transition of no length counts as finished; the division would be by zero.
        if (to == from)
            return 1.0f;
        return float(std::min(1.0, std::max(0.0, (time - from) / (to - from))));
    }
    static float Sample(const float* curve, float w)
    {
        // Ten points make nine intervals: 0.5 gives 4.5, halfway between points 4 and 5. At 1 the
        // last point is returned, as there is no point 10 to blend with.
        const float scaled = w * 9.0f;
        const int below = int(scaled);
        if (below >= 9)
            return curve[9];
        const float t = scaled - float(below);
        return curve[below] * (1.0f - t) + curve[below + 1] * t;
    }

    void Fill(float w)
    {
        const TreeWind& wind = *m_Params;
        const SParams& p = wind.m_sParams;
        std::array<float, kTreeWindShaderValueCount>& t = m_Table;
        t[0] = m_Direction[0];
        t[1] = m_Direction[1];
        t[2] = m_Direction[2];
        t[3] = w;
        t[4] = m_Times[0];
        t[5] = Sample(p.m_afGlobalDistance, w);
        t[6] = p.m_fGlobalHeight != 0.0f ? 1.0f / p.m_fGlobalHeight : 1.0f;
        t[7] = p.m_fGlobalHeightExponent;
        t[8] = m_Times[1];
        t[9] = Sample(p.m_sBranch[0].m_afDistance, w);
        t[10] = m_Times[2];
        t[11] = Sample(p.m_sBranch[1].m_afDistance, w);
        t[12] = p.m_sBranch[0].m_fTwitch;
        t[13] = p.m_sBranch[0].m_fTwitchFreqScale;
        t[14] = p.m_sBranch[1].m_fTwitch;
        t[15] = p.m_sBranch[1].m_fTwitchFreqScale;
        t[16] = Sample(p.m_sBranch[0].m_afWhip, w);
        t[17] = Sample(p.m_sBranch[1].m_afWhip, w);
        // The direction is tilted by the anchor offset, made unit length again and scaled before
        // it is added to the branch anchor.
        float lifted[3] = {m_Direction[0], m_Direction[1] + p.m_fAnchorOffset, m_Direction[2]};
        float unitLifted[3];
        Unit(lifted, unitLifted);
        float anchor[3];
        for (int i = 0; i < 3; ++i)
            anchor[i] = wind.m_afBranchWindAnchor[i] +
                        unitLifted[i] * (wind.m_fMaxBranchLevel1Length * p.m_fAnchorDistanceScale);
        const float anchorLength = std::sqrt(anchor[0] * anchor[0] + anchor[1] * anchor[1] + anchor[2] * anchor[2]);
        // The table holds the anchor as a unit vector plus its length; a zero anchor gives zeros.
        for (int i = 0; i < 3; ++i)
            t[20 + i] = anchorLength == 0.0f ? 0.0f : anchor[i] / anchorLength;
        t[23] = anchorLength;
        t[24] = Sample(p.m_afGlobalDirectionAdherence, w);
        // The length multiplies an adherence only under that group's own option, and both groups
        // use the same length.
        t[25] = Sample(p.m_sBranch[0].m_afDirectionAdherence, w) *
                (wind.m_abOptions[kTreeWindBranchDirectional1] ? wind.m_fMaxBranchLevel1Length : 1.0f);
        t[26] = Sample(p.m_sBranch[1].m_afDirectionAdherence, w) *
                (wind.m_abOptions[kTreeWindBranchDirectional2] ? wind.m_fMaxBranchLevel1Length : 1.0f);
        t[28] = p.m_sBranch[0].m_fTurbulence;
        t[29] = p.m_sBranch[1].m_fTurbulence;
        // Leaf group 1 owns oscillator rows 3 to 5, group 2 rows 6 to 8; the third row of each is
        // the twitch.
        FillLeaf(t.data() + 32, p.m_sLeaf[0], 3, w);
        FillLeaf(t.data() + 44, p.m_sLeaf[1], 6, w);
        t[56] = m_Times[9];
        t[57] = Sample(p.m_afFrondRippleDistance, w);
        t[58] = p.m_fFrondRippleTile;
        t[59] = p.m_fFrondRippleLightingScalar;
    }

    void FillLeaf(float* out, const SWindGroup& leaf, int firstRow, float w)
    {
        out[0] = m_Times[firstRow];
        out[1] = Sample(leaf.m_afRippleDistance, w);
        out[2] = leaf.m_fLeewardScalar;
        out[4] = m_Times[firstRow + 1];
        out[5] = Sample(leaf.m_afTumbleFlip, w);
        out[6] = Sample(leaf.m_afTumbleTwist, w);
        out[7] = Sample(leaf.m_afTumbleDirectionAdherence, w);
        out[8] = Sample(leaf.m_afTwitchThrow, w);
        const float speed = Sample(m_Params->m_sParams.m_afOscillation[firstRow + 2], w);
        // Sharpness 20 at speed 4 gives 50. A speed below 2^-23 gives 0 instead of a huge or
        // infinite value.
        out[9] = speed < std::ldexp(1.0f, -23) ? 0.0f : leaf.m_fTwitchSharpness * 10.0f / speed;
        out[10] = m_Times[firstRow + 2];
    }

    void Rest()
    {
        // Index 23 stays; so do the indices nothing ever writes.
        const float anchorLength = m_Table[23];
        std::array<float, kTreeWindShaderValueCount> rest{};
        rest[0] = rest[6] = rest[7] = rest[34] = rest[46] = rest[59] = 1.0f;
        // Carried over from the old table rather than zeroed, like the anchor length.
        for (int i : {18, 19, 27, 30, 31, 35, 43, 47, 55})
            rest[size_t(i)] = m_Table[size_t(i)];
        rest[23] = anchorLength;
        m_Table = rest;
    }

    const TreeWind* m_Params;
    float m_Strength = 0.0f;
    float m_Direction[3] = {1.0f, 0.0f, 0.0f};
    // These starting values have to match those of a new TreeWind: calm, facing +x, never
    // advanced.
    double m_Time = -1.0;
    float m_ToStrength = 0.0f;
    double m_StrengthFrom = 0.0;
    double m_StrengthTo = 0.0;
    float m_FromStrength = 0.0f;
    float m_ToDirection[3] = {1.0f, 0.0f, 0.0f};
    float m_HalfDirection[3] = {1.0f, 0.0f, 0.0f};
    double m_DirectionFrom = 0.0;
    double m_DirectionTo = 0.0;
    float m_FromDirection[3] = {1.0f, 0.0f, 0.0f};
    float m_Steps[kTreeWindOscillatorCount] = {};
    float m_Times[kTreeWindOscillatorCount] = {};
    std::array<float, kTreeWindShaderValueCount> m_Table{};
};
