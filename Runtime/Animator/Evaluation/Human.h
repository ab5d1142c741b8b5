/*
 * Defines the records that tie the abstract human body to the nodes of one real skeleton, together
 * with the Transfer methods that give their stored form. Human is the root and reaches the
 * skeleton, pose, hands, handles and colliders through relative pointers, while the per-bone
 * tables are stored inline and indexed by human bone number. The limb solvers go through
 * m_HumanBoneIndex to find a node and read their twist factors from the same record. The order of
 * calls in each Transfer is the order of the stored data, so moving or inserting a field changes
 * the format.
 */
#pragma once
// The human constant: the human skeleton with its axes and reference pose, the map from the 24
// human bones to its nodes, the optional hands (15 finger bones each), attachment handles, bone
// colliders, bone masses and the retargeting settings. A blob record inside the avatar constant.
#include "Runtime/Animator/Evaluation/HumanBodyModel.h"
#include "Runtime/Animator/Evaluation/Skeleton.h"

namespace pelvaro::human
{
using math::xform;

struct Hand
{
    // One entry per finger bone, -1 until it is mapped.
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand();
    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferStaticArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }
};

struct alignas(16) Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "Handle"; }
    // The transform takes 12 words and the two indices take 2, which makes 56 bytes. The 16-byte
    // alignment rounds sizeof up to a multiple of 16, so sizeof cannot stand in for the stored
    // size.
    static constexpr uint64_t kStoredSize = 14 * 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

struct alignas(16) Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    // X has a lower and an upper limit; Y and Z have a single value each.
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;

    static const char* GetTypeString() { return "Collider"; }
    // Twelve words of transform plus eight scalar fields, 80 bytes.
    static constexpr uint64_t kStoredSize = 20 * 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    // Node index in m_Skeleton for each human bone, -1 where the rig lacks it. Check it before
    // indexing a pose, since optional bones are allowed to be missing.
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    int32_t m_ColliderIndex[kHumanBoneCount];
    float m_Scale = 1;
    // The twist factors give the part of a bone's own twist that it keeps when SolveHumanTwists
    // runs: 1 leaves it unchanged, 0 moves it on to the child bone, and 0.5 splits it.
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    Human();
    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        TransferBlobPtr(transfer, m_Skeleton, "m_Skeleton");
        TransferBlobPtr(transfer, m_SkeletonPose, "m_SkeletonPose");
        TransferBlobPtr(transfer, m_LeftHand, "m_LeftHand");
        TransferBlobPtr(transfer, m_RightHand, "m_RightHand");
        // The count travels with its array in one call, so it has no Transfer line of its own.
        TransferBlobArray(transfer, m_HandlesCount, m_Handles, "m_Handles");
        TransferBlobArray(transfer, m_ColliderCount, m_ColliderArray, "m_ColliderArray");
        TransferStaticArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
        TransferStaticArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
        TransferStaticArray(transfer, m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Transfer(m_HasTDoF, "m_HasTDoF");
        // Three one-byte flags leave the position off a word boundary; this pads it for whatever
        // is stored next.
        transfer.Align();
    }
};
} // namespace pelvaro::human
