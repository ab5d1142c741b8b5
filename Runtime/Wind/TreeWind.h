#pragma once
// TreeWind: the wind description a tree asset carries (a 1,376-byte parameter block that is
// stored as it is) followed by its simulation: the current direction and strength follow the
// last target over a smooth transition, ten oscillators run at speeds that depend on the
// strength, and every advance writes the 60 floats the tree shaders read as 15 vectors. A plain
// record: copying it whole gives an independent wind. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

// Every curve has ten points over strength 0..1; point i belongs to strength i / 9.
constexpr int32_t kTreeWindCurvePoints = 10;
using TreeWindCurve = float[kTreeWindCurvePoints];

// Where an effective strength w (0..1) falls on every curve: between points lower and upper
// at weight, lower = w x 9 truncated; from lower 9 on both are point 9.
struct TreeWindCurvePosition
{
    int32_t lower;
    int32_t upper;
    float weight;

    static TreeWindCurvePosition At(float strength);
    float operator()(const TreeWindCurve& curve) const
    {
        return curve[lower] * (1.0f - weight) + curve[upper] * weight;
    }
};

struct SBranchWindLevel
{
    TreeWindCurve m_afDistance = {};
    TreeWindCurve m_afDirectionAdherence = {};
    TreeWindCurve m_afWhip = {};
    float m_fTurbulence = 0.3f;
    float m_fTwitch = 0.75f;
    float m_fTwitchFreqScale = 0.3f;

    static const char* GetTypeString() { return "SBranchWindLevel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SBranchWindLevel) == 132);

struct SWindGroup
{
    TreeWindCurve m_afRippleDistance = {};
    TreeWindCurve m_afTumbleFlip = {};
    TreeWindCurve m_afTumbleTwist = {};
    TreeWindCurve m_afTumbleDirectionAdherence = {};
    TreeWindCurve m_afTwitchThrow = {};
    float m_fTwitchSharpness = 20.0f;
    float m_fRollMaxScale = 1.0f;
    float m_fRollMinScale = 1.0f;
    float m_fRollSpeed = 0.3f;
    float m_fRollSeparation = 0.005f;
    float m_fLeewardScalar = 1.0f;

    static const char* GetTypeString() { return "SWindGroup"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SWindGroup) == 224);

// The oscillators, which are also the rows of the oscillation table.
enum TreeWindOscillator : int32_t
{
    kTreeWindOscGlobal = 0,
    kTreeWindOscBranch1,
    kTreeWindOscBranch2,
    kTreeWindOscLeaf1Ripple,
    kTreeWindOscLeaf1Tumble,
    kTreeWindOscLeaf1Twitch,
    kTreeWindOscLeaf2Ripple,
    kTreeWindOscLeaf2Tumble,
    kTreeWindOscLeaf2Twitch,
    kTreeWindOscFrondRipple,
    kTreeWindOscillatorCount
};

struct SParams
{
    float m_fStrengthResponse = 5.0f;
    float m_fDirectionResponse = 2.5f;
    float m_fAnchorOffset = 0.0f;
    float m_fAnchorDistanceScale = 1.0f;
    // Row r is the speed curve of oscillator r.
    float m_afOscillation[kTreeWindOscillatorCount][kTreeWindCurvePoints] = {};
    float m_fGlobalHeight = 50.0f;
    float m_fGlobalHeightExponent = 2.0f;
    TreeWindCurve m_afGlobalDistance = {};
    TreeWindCurve m_afGlobalDirectionAdherence = {};
    SBranchWindLevel m_sBranch[2];
    SWindGroup m_sLeaf[2];
    TreeWindCurve m_afFrondRippleDistance = {};
    float m_fFrondRippleTile = 10.0f;
    float m_fFrondRippleLightingScalar = 1.0f;
    float m_fRollingNoiseSize = 0.005f;
    float m_fRollingNoiseTwist = 9.0f;
    float m_fRollingNoiseTurbulence = 32.0f;
    float m_fRollingNoisePeriod = 0.4f;
    float m_fRollingNoiseSpeed = 0.05f;
    float m_fRollingBranchFieldMin = 0.5f;
    float m_fRollingBranchLightingAdjust = 0.5f;
    float m_fRollingBranchVerticalOffset = -0.5f;
    float m_fRollingLeafRippleMin = 0.5f;
    float m_fRollingLeafTumbleMin = 0.5f;
    float m_fGustFrequency = 0.0f;
    float m_fGustStrengthMin = 0.5f;
    float m_fGustStrengthMax = 1.0f;
    float m_fGustDurationMin = 1.0f;
    float m_fGustDurationMax = 4.0f;
    float m_fGustRiseScalar = 1.0f;
    float m_fGustFallScalar = 1.0f;

    static const char* GetTypeString() { return "SParams"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SParams) == 1332);

// The option flags, in stored order. Only the two branch-directional flags drive the simulation.
enum TreeWindOption : int32_t
{
    kTreeWindGlobalWind = 0,
    kTreeWindGlobalPreserveShape,
    kTreeWindBranchSimple1,
    kTreeWindBranchDirectional1,
    kTreeWindBranchDirectionalFrond1,
    kTreeWindBranchTurbulence1,
    kTreeWindBranchWhip1,
    kTreeWindBranchOscComplex1,
    kTreeWindBranchSimple2,
    kTreeWindBranchDirectional2,
    kTreeWindBranchDirectionalFrond2,
    kTreeWindBranchTurbulence2,
    kTreeWindBranchWhip2,
    kTreeWindBranchOscComplex2,
    kTreeWindLeafRippleVertexNormal1,
    kTreeWindLeafRippleComputed1,
    kTreeWindLeafTumble1,
    kTreeWindLeafTwitch1,
    kTreeWindLeafOcclusion1,
    kTreeWindLeafRippleVertexNormal2,
    kTreeWindLeafRippleComputed2,
    kTreeWindLeafTumble2,
    kTreeWindLeafTwitch2,
    kTreeWindLeafOcclusion2,
    kTreeWindFrondRippleOneSided,
    kTreeWindFrondRippleTwoSided,
    kTreeWindFrondRippleAdjustLighting,
    kTreeWindRolling,
    kTreeWindOptionCount
};

constexpr int32_t kTreeWindShaderValueCount = 60;
constexpr size_t kTreeWindParamsSize = 1376;

struct TreeWind
{
    TreeWind();

    // Takes over the other wind's parameter block; the simulation state stays.
    void CopyParams(const TreeWind& source);

    // Starts a direction and/or strength transition from where the wind is now; a target equal
    // to the last one (compared exactly) starts nothing.
    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    // Simulates up to time and fills the shader table; disabled, records the time and writes the
    // rest table only.
    void Advance(bool enabled, double time);
    void SetLastTime(double time) { m_LastTime = time; }
    bool IsChanging() const;
    const float* GetShaderValues() const { return m_ShaderValues; }
    // Adds the oscillator steps of the last advance to the caller's ten times.
    void AccumulateOscillation(float (&times)[kTreeWindOscillatorCount]) const;
    Vector3f ComputeBranchAnchor() const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "TreeWind"; }

    // The stored block.
    SParams m_sParams;
    float m_afBranchWindAnchor[3] = {};
    float m_fMaxBranchLevel1Length = 0.0f;
    bool m_abOptions[kTreeWindOptionCount] = {};

    // The simulation.
    float m_CurrentStrength = 0.0f;
    Vector3f m_CurrentDirection = Vector3f::xAxis;
    double m_LastTime = -1.0; // -1: never advanced
    float m_TargetStrength = 0.0f;
    double m_StrengthStartTime = 0.0;
    double m_StrengthEndTime = 0.0;
    float m_StartStrength = 0.0f;
    Vector3f m_TargetDirection = Vector3f::xAxis;
    Vector3f m_MiddleDirection = Vector3f::xAxis;
    double m_DirectionStartTime = 0.0;
    double m_DirectionEndTime = 0.0;
    Vector3f m_StartDirection = Vector3f::xAxis;
    float m_OscillatorSteps[kTreeWindOscillatorCount] = {};
    float m_OscillatorTimes[kTreeWindOscillatorCount] = {};
    float m_ShaderValues[kTreeWindShaderValueCount] = {};

private:
    void WriteRestValues();
    void WriteShaderValues(float strength, const TreeWindCurvePosition& lerp);
};

static_assert(offsetof(TreeWind, m_afBranchWindAnchor) == 1332 && offsetof(TreeWind, m_abOptions) == 1348);
static_assert(offsetof(TreeWind, m_CurrentStrength) == kTreeWindParamsSize);
