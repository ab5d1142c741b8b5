#pragma once
// A clip compiled for evaluation: its curves (Clip), time range and loop switches, the root and
// foot transforms and the humanoid pose change that root motion starts from, each curve's value
// at the start and stop, a per-curve reference pose, and for each of the 155 humanoid curves the
// clip curve that animates it (-1 for none). Stored with version 2; a checked read of version 1
// data takes the loop switch from the loop blend.
#include <cstdint>

#include "Runtime/Animation/Constant/Clip.h"
#include "Runtime/Animation/Constant/PoseTransfer.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"

namespace pelvaro::animation
{
using human::HumanPose;
using math::float4;
using math::xform;

// Stored as its two floats in order (see the layout below), so arrays of it move as one block.
struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static constexpr uint64_t kStoredSize = 8;
};
} // namespace pelvaro::animation

template <>
struct FloatFieldLayout<pelvaro::animation::ValueDelta>
    : MemberFloatFields<pelvaro::animation::ValueDelta, &pelvaro::animation::ValueDelta::m_Start,
                        &pelvaro::animation::ValueDelta::m_Stop>
{
    static constexpr const char* kTypeName = "ValueDelta";
    static constexpr const char* kNames[] = {"m_Start", "m_Stop"};
};

namespace pelvaro::animation
{

struct alignas(16) ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed{0, 0, 0, 0};
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kHumanoidCurveCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static constexpr int32_t kVersion = 2;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        TransferBlobPtr(transfer, m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferStaticArray(transfer, m_IndexArray, "m_IndexArray");
        TransferBlobArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, "m_ValueArrayDelta");
        TransferBlobArray(transfer, m_ValueArrayReferencePoseCount, m_ValueArrayReferencePose,
                          "m_ValueArrayReferencePose");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        // Version 1 had no loop switch of its own: the loop blend stood for both.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersionAtMost(1))
                m_LoopTime = m_LoopBlend;
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        transfer.Align();
    }
};
} // namespace pelvaro::animation
