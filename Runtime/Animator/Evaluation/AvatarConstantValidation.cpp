/*
 * Walks a loaded avatar constant from its skeletons outwards and returns the text of the first
 * fault, or null when none is found. CheckSkeleton establishes that a skeleton exists and that its
 * parents are ordered; the later steps rely on this when they dereference the skeleton and use its
 * node count as the bound for poses, maps and bones. The order of the steps therefore matters,
 * since an earlier one guards what a later one reads. Nothing is changed or allocated.
 */
#include "Runtime/Animator/Evaluation/AvatarConstantValidation.h"

#include <cmath>

namespace pelvaro::animation
{
namespace
{
using human::HumanBone;

// The hips and the limb bones that the limb solvers read without a check.
struct RequiredBone
{
    HumanBone bone;
    const char* fault;
};
// The table order decides which absent bone is named when several are. A bone outside the table
// may stay at -1.
const RequiredBone kRequiredBones[] = {
    {human::kHips, "the human bone Hips is absent"},
    {human::kLeftUpperLeg, "the human bone LeftUpperLeg is absent"},
    {human::kRightUpperLeg, "the human bone RightUpperLeg is absent"},
    {human::kLeftLowerLeg, "the human bone LeftLowerLeg is absent"},
    {human::kRightLowerLeg, "the human bone RightLowerLeg is absent"},
    {human::kLeftFoot, "the human bone LeftFoot is absent"},
    {human::kRightFoot, "the human bone RightFoot is absent"},
    {human::kLeftUpperArm, "the human bone LeftUpperArm is absent"},
    {human::kRightUpperArm, "the human bone RightUpperArm is absent"},
    {human::kLeftLowerArm, "the human bone LeftLowerArm is absent"},
    {human::kRightLowerArm, "the human bone RightLowerArm is absent"},
    {human::kLeftHand, "the human bone LeftHand is absent"},
    {human::kRightHand, "the human bone RightHand is absent"},
};

// -1 stands for no entry and passes even when count is 0; otherwise the range is 0 to count - 1.
// With count 4, -1 and 3 pass while -2 and 4 fail.
bool InRangeOrAbsent(int32_t index, uint32_t count)
{
    return index == -1 || (index >= 0 && uint32_t(index) < count);
}

const char* CheckSkeleton(const Skeleton* skeleton)
{
    if (!skeleton)
        return "a skeleton is missing";
    // An empty skeleton needs no arrays, so null ones are a fault only when there are nodes to
    // read.
    if (skeleton->m_Count > 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
        return "a skeleton's node or identifier array is missing";
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        const skeleton::Node& node = skeleton->m_Node[i];
        // Node 0 is the one root and each later node names a smaller index, so a forward loop
        // meets parents before children and no cycle can form. Node 3 may name 0, 1 or 2; 3, 5 or
        // -1 fails.
        if (i == 0 ? node.m_ParentId != -1 : node.m_ParentId < 0 || uint32_t(node.m_ParentId) >= i)
            return "a node's parent does not come before it";
        if (!InRangeOrAbsent(node.m_AxesId, skeleton->m_AxesCount))
            return "an axes id is out of range";
    }
    return nullptr;
}

const char* CheckPose(const SkeletonPose* pose, const Skeleton& skeleton)
{
    if (!pose)
        return "a pose is missing";
    // Spare entries are accepted: for 20 nodes a pose of 25 passes and one of 19 fails.
    return pose->m_Count < skeleton.m_Count ? "a pose has fewer entries than its skeleton" : nullptr;
}

const char* CheckIndexArray(uint32_t count, const int32_t* indices, uint32_t expectedCount, uint32_t range,
                            const char* lengthFault, const char* rangeFault)
{
    // The lengths must match exactly, so that a map which passes has one entry for each node of
    // the skeleton it is indexed by.
    if (count != expectedCount)
        return lengthFault;
    for (uint32_t i = 0; i < count; ++i)
        if (!InRangeOrAbsent(indices[i], range))
            return rangeFault;
    return nullptr;
}

const char* CheckHuman(const Human& human)
{
    if (const char* fault = CheckSkeleton(human.m_Skeleton.Get()))
        return fault;
    const Skeleton& skeleton = *human.m_Skeleton;
    if (const char* fault = CheckPose(human.m_SkeletonPose.Get(), skeleton))
        return fault;
    // A human without nodes passes here, before the checks below could demand the required bones
    // and hands.
    if (skeleton.m_Count == 0)
        return nullptr;
    float massSum = 0;
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        if (!InRangeOrAbsent(human.m_HumanBoneIndex[bone], skeleton.m_Count))
            return "a human bone index is out of range";
        if (!InRangeOrAbsent(human.m_ColliderIndex[bone], human.m_ColliderCount))
            return "a collider index is out of range";
        const float mass = human.m_HumanBoneMass[bone];
        // The comparison is negated because NaN compares false, which sends it here along with the
        // negatives; infinity needs its own test.
        if (!(mass >= 0) || std::isinf(mass))
            return "a bone mass share is negative or not a number";
        // Only present bones count, so a share of 0.5 on an absent bone cannot hide that the
        // present ones add up to 0.
        if (human.m_HumanBoneIndex[bone] != -1)
            massSum += mass;
    }
    for (const RequiredBone& required : kRequiredBones)
        if (human.m_HumanBoneIndex[required.bone] == -1)
            return required.fault;
    if (!(massSum > 0))
        return "the mass shares of the present bones are not above 0";
    for (const OffsetPtr<human::Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
    {
        if (hand->IsNull())
            return "a hand is missing";
        for (int32_t index : (*hand)->m_HandBoneIndex)
            if (!InRangeOrAbsent(index, skeleton.m_Count))
                return "a hand bone index is out of range";
    }
    return nullptr;
}
} // namespace

const char* ValidateAvatarConstant(const AvatarConstant& constant, const BlobTransferContext& context)
{
    if (context.fault)
        return context.fault;
    if (const char* fault = CheckSkeleton(constant.m_AvatarSkeleton.Get()))
        return fault;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    for (const SkeletonPose* pose : {constant.m_AvatarSkeletonPose.Get(), constant.m_DefaultPose.Get()})
        if (const char* fault = CheckPose(pose, avatarSkeleton))
            return fault;
    if (constant.m_Human.IsNull())
        return "the human is missing";
    if (const char* fault = CheckHuman(*constant.m_Human))
        return fault;
    if (constant.IsHuman())
    {
        const uint32_t humanCount = constant.m_Human->m_Skeleton->m_Count;
        if (const char* fault = CheckIndexArray(
                constant.m_HumanSkeletonIndexCount, constant.m_HumanSkeletonIndexArray.Get(), humanCount,
                avatarSkeleton.m_Count, "the human skeleton map's length differs from the human skeleton",
                "the human skeleton map names a node outside the avatar skeleton"))
            return fault;
        // The two maps run in opposite directions: with 20 human and 50 avatar nodes the first has
        // 20 entries from -1 to 49, this one 50 entries from -1 to 19.
        if (const char* fault = CheckIndexArray(
                constant.m_HumanSkeletonReverseIndexCount, constant.m_HumanSkeletonReverseIndexArray.Get(),
                avatarSkeleton.m_Count, humanCount, "the reverse map's length differs from the avatar skeleton",
                "the reverse map names a node outside the human skeleton"))
            return fault;
    }
    if (!InRangeOrAbsent(constant.m_RootMotionBoneIndex, avatarSkeleton.m_Count))
        return "the root motion bone is out of range";
    // This skeleton must exist even when no root motion bone is set. Its pose and map are looked
    // at only when such a bone is set and the constant is not human.
    if (const char* fault = CheckSkeleton(constant.m_RootMotionSkeleton.Get()))
        return fault;
    const Skeleton& rootMotionSkeleton = *constant.m_RootMotionSkeleton;
    if (constant.m_RootMotionBoneIndex != -1 && !constant.IsHuman())
    {
        if (const char* fault = CheckPose(constant.m_RootMotionSkeletonPose.Get(), rootMotionSkeleton))
            return fault;
        if (const char* fault = CheckIndexArray(
                constant.m_RootMotionSkeletonIndexCount, constant.m_RootMotionSkeletonIndexArray.Get(),
                rootMotionSkeleton.m_Count, avatarSkeleton.m_Count,
                "the root motion map's length differs from the root motion skeleton",
                "the root motion map names a node outside the avatar skeleton"))
            return fault;
    }
    return nullptr;
}
} // namespace pelvaro::animation
