/*
 * Moves humanoid goals, hands and poses between memory and a blob, with one specialisation for
 * each record. A pose passes its goals and both hands to the transfer as nested records, so their
 * layouts are part of its own. The order of the calls in a Transfer fixes the offsets in the
 * stream, and a checked read matches stored fields by the names given there.
 */
#pragma once
// The stored forms of the humanoid pose records in every transfer kind. The records are plain
// parts of a constant; their fixed arrays are "staticvector"s, written at their capacities and
// read keeping what fits. Stream sizes: a goal 76 bytes, a hand 148, a pose 1012.
#include "Runtime/Animator/Evaluation/BlobTransfer.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"

template <>
struct SerializeTraits<pelvaro::human::HumanGoal>
{
    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    // 48 bytes of transform, 16 of m_HintT and three 4-byte weights: 48 + 16 + 12 = 76.
    static constexpr uint64_t kStoredSize = 76;
    template <class TransferFunction>
    static void Transfer(pelvaro::human::HumanGoal& goal, TransferFunction& transfer)
    {
        transfer.Transfer(goal.m_X, "m_X");
        transfer.Transfer(goal.m_WeightT, "m_WeightT");
        transfer.Transfer(goal.m_WeightR, "m_WeightR");
        transfer.Transfer(goal.m_HintT, "m_HintT");
        transfer.Transfer(goal.m_HintWeightT, "m_HintWeightT");
    }
};

template <>
struct SerializeTraits<pelvaro::human::HandPose>
{
    static const char* GetTypeString() { return "HandPose"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    // 48 for the grab transform, 4 for the stored element count, 20 x 4 for the muscles and 4 x 4
    // for the last four floats: 148.
    static constexpr uint64_t kStoredSize = 148;
    template <class TransferFunction>
    static void Transfer(pelvaro::human::HandPose& hand, TransferFunction& transfer)
    {
        transfer.Transfer(hand.m_GrabX, "m_GrabX");
        pelvaro::TransferStaticArray(transfer, hand.m_DoFArray, "m_DoFArray");
        transfer.Transfer(hand.m_Override, "m_Override");
        transfer.Transfer(hand.m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(hand.m_InOut, "m_InOut");
        transfer.Transfer(hand.m_Grab, "m_Grab");
    }
};

template <>
struct SerializeTraits<pelvaro::human::HumanPose>
{
    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    // 80 bytes before the goals, 4 + 4 x 76 for the goals, 2 x 148 for the hands, 4 + 52 x 4 for
    // the muscles and 4 + 7 x 16 for the offsets: 80 + 308 + 296 + 212 + 116 = 1012. A field added
    // to a goal or a hand changes this sum as well.
    static constexpr uint64_t kStoredSize = 1012;
    template <class TransferFunction>
    static void Transfer(pelvaro::human::HumanPose& pose, TransferFunction& transfer)
    {
        transfer.Transfer(pose.m_RootX, "m_RootX");
        transfer.Transfer(pose.m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(pose.m_LookAtWeight, "m_LookAtWeight");
        pelvaro::TransferStaticArray(transfer, pose.m_GoalArray, "m_GoalArray");
        transfer.Transfer(pose.m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(pose.m_RightHandPose, "m_RightHandPose");
        pelvaro::TransferStaticArray(transfer, pose.m_DoFArray, "m_DoFArray");
        pelvaro::TransferStaticArray(transfer, pose.m_TDoFArray, "m_TDoFArray");
    }
};
