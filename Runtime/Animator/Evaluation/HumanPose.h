#pragma once
// A humanoid's retargetable pose at one instant: a root transform, four limb goals, two hand
// poses, 52 muscles and 7 translation offsets, with the operations the playables combine poses
// with. Plain functions on caller-owned records: none allocates, locks or fails.
#include <cstdint>

#include "Runtime/Animator/Evaluation/HumanBodyModel.h"

namespace pelvaro::human
{
using math::float4;
using math::xform;

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float4 m_HintT{0, 0, 0, 0};
    float m_HintWeightT = 0;
};

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandMuscleCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition{0, 0, 0, 0};
    float4 m_LookAtWeight{0, 0, 0, 0};
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kMuscleCount] = {};
    float4 m_TDoFArray[kTDoFCount] = {};
};

// 66 bits in three words: 0 the root, 1-52 muscle i at i + 1, 53-56 goal g at 53 + g, 57 and 58
// the left and right hand muscles, 59-65 translation offset k at 59 + k.
struct HumanPoseMask
{
    uint32_t m_Words[3] = {};

    bool Test(int32_t bit) const { return (m_Words[bit / 32] >> (bit % 32)) & 1u; }
    void Set(int32_t bit, bool on)
    {
        const uint32_t flag = 1u << (bit % 32);
        m_Words[bit / 32] = on ? m_Words[bit / 32] | flag : m_Words[bit / 32] & ~flag;
    }
    friend bool operator==(const HumanPoseMask&, const HumanPoseMask&) = default;
};

inline constexpr int32_t kMaskRoot = 0;
inline constexpr int32_t kMaskFirstMuscle = 1;
inline constexpr int32_t kMaskFirstGoal = 53;
inline constexpr int32_t kMaskLeftHand = 57;
inline constexpr int32_t kMaskRightHand = 58;
inline constexpr int32_t kMaskFirstTDoF = 59;

HumanPoseMask FullHumanPoseMask();
inline bool HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoal);
}
inline bool HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoal + 1);
}

void HandPoseCopyMuscles(const HandPose& source, HandPose& destination);
void HumanPoseReset(HumanPose& pose);
void HumanPoseClearForAccumulation(HumanPose& pose);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly);
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseSubtract(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseScale(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseAccumulateWeighted(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseFinishAccumulation(HumanPose& pose, float totalWeight);
void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
void HumanPoseMirror(HumanPose& pose);
// A rotation mirrored across the body's left-right plane, componentwise.
inline constexpr float4 kMirrorRotation{1, -1, -1, 1};
// A goal's transform as HumanPoseMirror mirrors it (goals 0 and 1 the feet, 2 and 3 the hands);
// the exchange of left and right is the caller's.
xform MirrorGoalX(const xform& goal, int32_t index);
} // namespace pelvaro::human
