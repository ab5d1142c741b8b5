/*
 * Links an avatar's parts into one record and builds the index maps between its skeletons.
 * Creation makes either the two human maps or the root motion map, depending on which parts it is
 * given. The upgrade runs at the end of a checked read and fills in what versions 1 and 2 did not
 * store, with memory from the transfer's blob context. Both paths set an array and its count
 * together, so a count above zero goes with an array that exists.
 */
#include "Runtime/Animator/Evaluation/AvatarConstant.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animator/Evaluation/SkeletonOperations.h"

namespace pelvaro::animation
{
namespace
{
// Null stands for a zero count as well as for a failed allocation, so callers look at the count to
// tell them apart. The zeros are valid node indices, not "no node", so a caller has to write every
// entry or fill in -1 first.
int32_t* CreateIndexArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    auto* indices = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * count, alignof(int32_t)));
    if (indices)
        std::memset(indices, 0, sizeof(int32_t) * count);
    return indices;
}

void SetIndexArray(uint32_t& count, OffsetPtr<int32_t>& array, int32_t* indices, uint32_t wanted)
{
    array.Set(indices);
    // A null array forces the count to 0, so loops bounded by the count never touch it.
    count = indices ? wanted : 0;
}

// Needs the human, its skeleton and the avatar skeleton to be set, as it dereferences all three.
// The map goes from human node to avatar node, the reverse from avatar node to human node.
bool BuildHumanMaps(AvatarConstant& constant, memory::Allocator& allocator)
{
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    const Skeleton& humanSkeleton = *constant.m_Human->m_Skeleton;
    int32_t* map = CreateIndexArray(humanSkeleton.m_Count, allocator);
    int32_t* reverse = CreateIndexArray(avatarSkeleton.m_Count, allocator);
    if ((humanSkeleton.m_Count && !map) || (avatarSkeleton.m_Count && !reverse))
        return false;
    if (map)
        skeleton::BuildSkeletonIndexMap(map, humanSkeleton, avatarSkeleton);
    // The reverse map takes the forward map as input, so that one has to be filled first.
    if (reverse)
        skeleton::BuildReverseIndexMap(reverse, map, humanSkeleton, avatarSkeleton);
    SetIndexArray(constant.m_HumanSkeletonIndexCount, constant.m_HumanSkeletonIndexArray, map, humanSkeleton.m_Count);
    SetIndexArray(constant.m_HumanSkeletonReverseIndexCount, constant.m_HumanSkeletonReverseIndexArray, reverse,
                  avatarSkeleton.m_Count);
    return true;
}
} // namespace

// Null means that the record itself could not be allocated. When memory runs out for a map, the
// constant is still returned and the counts of that map stay 0.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    AvatarConstant* constant = allocator.Construct<AvatarConstant>();
    if (!constant)
        return nullptr;
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // The human takes precedence: the root motion map is made only without a human skeleton. A
    // human skeleton of zero nodes still takes this branch and gets a reverse map of the avatar's
    // length.
    if (human && human->m_Skeleton.Get() && avatarSkeleton)
        BuildHumanMaps(*constant, allocator);
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton && avatarSkeleton)
    {
        int32_t* map = CreateIndexArray(rootMotionSkeleton->m_Count, allocator);
        if (map)
            skeleton::BuildSkeletonIndexMap(map, *rootMotionSkeleton, *avatarSkeleton);
        SetIndexArray(constant->m_RootMotionSkeletonIndexCount, constant->m_RootMotionSkeletonIndexArray, map,
                      rootMotionSkeleton->m_Count);
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    // The arrays go before the record because the pointers to them live in it. A generic constant
    // has null human arrays, so the allocator must accept null. The skeletons, poses and human
    // passed in at creation are left alone.
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(constant);
}

// The steps build on each other: a version 1 record passes both tests, a version 2 record only the
// second. Without an allocator, an avatar skeleton or its pose, the record stays as read.
void AvatarConstant::UpgradeStoredVersion(CheckedReadTransfer& transfer)
{
    BlobTransferContext& context = GetBlobContext(transfer);
    if (!context.allocator || m_AvatarSkeleton.IsNull() || m_AvatarSkeletonPose.IsNull())
        return;
    memory::Allocator& allocator = *context.allocator;
    const Skeleton& avatarSkeleton = *m_AvatarSkeleton;
    if (transfer.IsVersionAtMost(1) && m_RootMotionBoneIndex != -1)
    {
        Skeleton* copy = skeleton::CreateSkeleton(avatarSkeleton.m_Count, avatarSkeleton.m_AxesCount, allocator);
        SkeletonPose* pose = copy ? skeleton::CreateSkeletonPose(*copy, allocator) : nullptr;
        int32_t* indices = CreateIndexArray(avatarSkeleton.m_Count, allocator);
        // A null pose also covers a failed skeleton copy, since the pose is only made from a copy.
        if (!pose || (avatarSkeleton.m_Count && !indices))
        {
            context.Report(kFaultOutOfMemory);
            return;
        }
        skeleton::CopySkeleton(avatarSkeleton, *copy);
        skeleton::CopySkeletonPose(*m_AvatarSkeletonPose, *pose);
        // The copy has the avatar's nodes in the same order, so each node maps to itself.
        for (uint32_t i = 0; i < avatarSkeleton.m_Count; ++i)
            indices[i] = int32_t(i);
        m_RootMotionSkeleton.Set(copy);
        m_RootMotionSkeletonPose.Set(pose);
        SetIndexArray(m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray, indices, avatarSkeleton.m_Count);
    }
    if (transfer.IsVersionAtMost(2) && IsHuman())
    {
        const uint32_t count = avatarSkeleton.m_Count;
        int32_t* reverse = CreateIndexArray(count, allocator);
        if (count && !reverse)
        {
            context.Report(kFaultOutOfMemory);
            return;
        }
        // The stored map may be shorter than the human skeleton: only its entries count, and
        // only those naming an avatar node.
        std::fill_n(reverse, count, -1);
        // Turns the map around: with four avatar nodes, a stored map of 2, 0, -1 gives the reverse
        // 1, -1, 0, -1. If two human nodes name the same avatar node, the later one wins.
        for (uint32_t i = 0; i < m_HumanSkeletonIndexCount; ++i)
        {
            const int32_t node = m_HumanSkeletonIndexArray[i];
            if (node >= 0 && uint32_t(node) < count)
                reverse[node] = int32_t(i);
        }
        SetIndexArray(m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray, reverse, count);
    }
}

void RegisterAvatarConstantRenames(RenameRegistry& renames)
{
    // The stored name comes first and the current one second, under the type string that
    // GetTypeString returns.
    renames.RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    renames.RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}
} // namespace pelvaro::animation
