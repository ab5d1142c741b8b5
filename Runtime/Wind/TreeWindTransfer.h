/*
 * Feeds a TreeWind member by member to whichever transfer function is passed in.
 * TreeWind::Transfer starts with m_sParams, SParams::Transfer hands on its two branch levels and
 * two leaf groups, and TransferCurve splits the curves into single floats on the way. The order of
 * the calls is the order of the bytes, so moving, adding or dropping one shifts what follows it
 * against data already stored.
 */
#pragma once
// The stored form of TreeWind: every float and flag as a node of its own, curves point by point
// ("m_afDistance_0" ... "m_afDistance_9"), so the binary stream is the 1,376-byte block back to
// back with no padding.
#include "Runtime/Wind/TreeWind.h"

// Joins string literals, so the prefix must itself be a literal: "m_afWhip" gives "m_afWhip_0" to
// "m_afWhip_9". The ten entries have to match kTreeWindCurvePoints: a smaller count fails to
// compile, a larger one leaves null names at the end without an error.
#define KV_TREE_WIND_CURVE_NAMES(prefix)                                                                        \
    {                                                                                                           \
        prefix "_0", prefix "_1", prefix "_2", prefix "_3", prefix "_4", prefix "_5", prefix "_6", prefix "_7", \
            prefix "_8", prefix "_9"                                                                            \
    }
// Stringizes the argument as spelled, so row must be a bare digit: 3 gives "Oscillation3_0" to
// "Oscillation3_9". These stored names lack the m_af of the field.
#define KV_TREE_WIND_OSCILLATION_ROW(row) KV_TREE_WIND_CURVE_NAMES("Oscillation" #row)

namespace TreeWindTransferDetail
{
using CurveNames = const char* const[kTreeWindCurvePoints];

// Takes the names by reference to an array, so a table of another length does not compile. A curve
// of ten points becomes ten separate floats, 40 bytes.
template <class TransferFunction>
void TransferCurve(TransferFunction& transfer, TreeWindCurve& curve, CurveNames& names)
{
    for (int32_t i = 0; i < kTreeWindCurvePoints; ++i)
        transfer.Transfer(curve[i], names[i]);
}
} // namespace TreeWindTransferDetail

// 3 curves x 10 points + 3 single values = 33 floats, 132 bytes a level.
template <class TransferFunction>
void SBranchWindLevel::Transfer(TransferFunction& transfer)
{
    using namespace TreeWindTransferDetail;
    static CurveNames distance = KV_TREE_WIND_CURVE_NAMES("m_afDistance");
    static CurveNames adherence = KV_TREE_WIND_CURVE_NAMES("m_afDirectionAdherence");
    static CurveNames whip = KV_TREE_WIND_CURVE_NAMES("m_afWhip");
    TransferCurve(transfer, m_afDistance, distance);
    TransferCurve(transfer, m_afDirectionAdherence, adherence);
    TransferCurve(transfer, m_afWhip, whip);
    transfer.Transfer(m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(m_fTwitch, "m_fTwitch");
    transfer.Transfer(m_fTwitchFreqScale, "m_fTwitchFreqScale");
}

// 5 curves x 10 points + 6 single values = 56 floats, 224 bytes a group.
template <class TransferFunction>
void SWindGroup::Transfer(TransferFunction& transfer)
{
    using namespace TreeWindTransferDetail;
    static CurveNames ripple = KV_TREE_WIND_CURVE_NAMES("m_afRippleDistance");
    static CurveNames flip = KV_TREE_WIND_CURVE_NAMES("m_afTumbleFlip");
    static CurveNames twist = KV_TREE_WIND_CURVE_NAMES("m_afTumbleTwist");
    static CurveNames adherence = KV_TREE_WIND_CURVE_NAMES("m_afTumbleDirectionAdherence");
    static CurveNames throwCurve = KV_TREE_WIND_CURVE_NAMES("m_afTwitchThrow");
    TransferCurve(transfer, m_afRippleDistance, ripple);
    TransferCurve(transfer, m_afTumbleFlip, flip);
    TransferCurve(transfer, m_afTumbleTwist, twist);
    TransferCurve(transfer, m_afTumbleDirectionAdherence, adherence);
    TransferCurve(transfer, m_afTwitchThrow, throwCurve);
    transfer.Transfer(m_fTwitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(m_fLeewardScalar, "m_fLeewardScalar");
}

// 333 floats, 1,332 bytes: 4 singles, 100 oscillation points, 2 singles, 20 global curve points, 2
// x 33 for the branches, 2 x 56 for the leaves, 10 frond points and 19 singles.
template <class TransferFunction>
void SParams::Transfer(TransferFunction& transfer)
{
    using namespace TreeWindTransferDetail;
    // Rows are matched to m_afOscillation by index. Their digits have to be written out, since the
    // macro works on source text and cannot take a loop variable.
    static CurveNames oscillation[kTreeWindOscillatorCount] = {
        KV_TREE_WIND_OSCILLATION_ROW(0), KV_TREE_WIND_OSCILLATION_ROW(1), KV_TREE_WIND_OSCILLATION_ROW(2),
        KV_TREE_WIND_OSCILLATION_ROW(3), KV_TREE_WIND_OSCILLATION_ROW(4), KV_TREE_WIND_OSCILLATION_ROW(5),
        KV_TREE_WIND_OSCILLATION_ROW(6), KV_TREE_WIND_OSCILLATION_ROW(7), KV_TREE_WIND_OSCILLATION_ROW(8),
        KV_TREE_WIND_OSCILLATION_ROW(9)};
    static CurveNames globalDistance = KV_TREE_WIND_CURVE_NAMES("m_afGlobalDistance");
    static CurveNames globalAdherence = KV_TREE_WIND_CURVE_NAMES("m_afGlobalDirectionAdherence");
    static CurveNames frondDistance = KV_TREE_WIND_CURVE_NAMES("m_afFrondRippleDistance");
    transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    // The ten points of one oscillator lie together: row 3, point 4 is "Oscillation3_4" and starts
    // 16 + (3 x 10 + 4) x 4 = 152 bytes into the parameters.
    for (int32_t row = 0; row < kTreeWindOscillatorCount; ++row)
        TransferCurve(transfer, m_afOscillation[row], oscillation[row]);
    transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    TransferCurve(transfer, m_afGlobalDistance, globalDistance);
    TransferCurve(transfer, m_afGlobalDirectionAdherence, globalAdherence);
    // The stored names count from 1 and the array from 0, for the leaf groups as well; the anchors
    // in TreeWind::Transfer count from 0 in both.
    transfer.Transfer(m_sBranch[0], "BranchLevel1");
    transfer.Transfer(m_sBranch[1], "BranchLevel2");
    transfer.Transfer(m_sLeaf[0], "LeafGroup1");
    transfer.Transfer(m_sLeaf[1], "LeafGroup2");
    TransferCurve(transfer, m_afFrondRippleDistance, frondDistance);
    transfer.Transfer(m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    transfer.Transfer(m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(m_fGustFallScalar, "m_fGustFallScalar");
}

// 1,332 bytes of parameters, three anchor floats and the maximum length make 1,348; 28 flags of
// one byte each bring the block to 1,376.
template <class TransferFunction>
void TreeWind::Transfer(TransferFunction& transfer)
{
    // A name's position is its index in m_abOptions. Swapping two strings keeps the binary layout
    // but files each flag under the other's name, and leaving one out makes the last entry null
    // without a compile error.
    static const char* const optionNames[kTreeWindOptionCount] = {
        "GLOBAL_WIND",
        "GLOBAL_PRESERVE_SHAPE",
        "BRANCH_SIMPLE_1",
        "BRANCH_DIRECTIONAL_1",
        "BRANCH_DIRECTIONAL_FROND_1",
        "BRANCH_TURBULENCE_1",
        "BRANCH_WHIP_1",
        "BRANCH_OSC_COMPLEX_1",
        "BRANCH_SIMPLE_2",
        "BRANCH_DIRECTIONAL_2",
        "BRANCH_DIRECTIONAL_FROND_2",
        "BRANCH_TURBULENCE_2",
        "BRANCH_WHIP_2",
        "BRANCH_OSC_COMPLEX_2",
        "LEAF_RIPPLE_VERTEX_NORMAL_1",
        "LEAF_RIPPLE_COMPUTED_1",
        "LEAF_TUMBLE_1",
        "LEAF_TWITCH_1",
        "LEAF_OCCLUSION_1",
        "LEAF_RIPPLE_VERTEX_NORMAL_2",
        "LEAF_RIPPLE_COMPUTED_2",
        "LEAF_TUMBLE_2",
        "LEAF_TWITCH_2",
        "LEAF_OCCLUSION_2",
        "FROND_RIPPLE_ONE_SIDED",
        "FROND_RIPPLE_TWO_SIDED",
        "FROND_RIPPLE_ADJUST_LIGHTING",
        "ROLLING",
    };
    transfer.Transfer(m_sParams, "m_sParams");
    transfer.Transfer(m_afBranchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(m_afBranchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(m_afBranchWindAnchor[2], "BranchWindAnchor2");
    transfer.Transfer(m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    // With the one-byte flags last, every float before them starts at a multiple of four bytes.
    for (int32_t i = 0; i < kTreeWindOptionCount; ++i)
        transfer.Transfer(m_abOptions[i], optionNames[i]);
}

#undef KV_TREE_WIND_OSCILLATION_ROW
#undef KV_TREE_WIND_CURVE_NAMES
