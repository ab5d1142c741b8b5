#pragma once
// The runtime form of an avatar: the skeleton of the character's whole hierarchy with its pose
// and default pose, the optional human with the maps between its skeleton and the avatar's, and
// the root motion bone of a generic character. Stored with version 3; older versions are
// upgraded by the checked read.
#include "Runtime/Animator/Evaluation/Human.h"

namespace pelvaro::animation
{
using human::Human;
using math::xform;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    static constexpr int32_t kVersion = 3;
    static const char* GetTypeString() { return "AvatarConstant"; }

    // Set when the human's skeleton has at least one node.
    bool IsHuman() const { return !m_Human.IsNull() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count > 0; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        TransferBlobPtr(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
        TransferBlobPtr(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        TransferBlobPtr(transfer, m_DefaultPose, "m_DefaultPose");
        TransferBlobArray(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        TransferBlobPtr(transfer, m_Human, "m_Human");
        TransferBlobArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        TransferBlobArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray,
                          "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        TransferBlobPtr(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
        TransferBlobPtr(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        TransferBlobArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray,
                          "m_RootMotionSkeletonIndexArray");
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            UpgradeStoredVersion(transfer);
    }

private:
    void UpgradeStoredVersion(CheckedReadTransfer& transfer);
};

// The parts are the caller's (each may be null); the index arrays are made here.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator);
// Frees the three index arrays and the record; null is ignored.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

// The old field names that files of older versions store.
void RegisterAvatarConstantRenames(RenameRegistry& renames);
} // namespace pelvaro::animation
