#pragma once
// The abstract body every humanoid shares: 24 human bones, 52 body muscles, two hands of five
// fingers with three phalanges and four finger muscles each, four limb goals and seven bones
// that may translate. The numbering is the one asset data (clips, avatars, masks) use.
#include <cstdint>

#include "Runtime/Animator/Evaluation/ValueTypes.h"

namespace pelvaro::human
{
enum HumanBone : int32_t
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kHumanBoneCount
};

inline constexpr int32_t kMuscleCount = 52;
inline constexpr int32_t kFingerCount = 5;
inline constexpr int32_t kPhalanxCount = 3;
inline constexpr int32_t kFingerMuscleCount = 4;
inline constexpr int32_t kHandBoneCount = kFingerCount * kPhalanxCount;
inline constexpr int32_t kHandMuscleCount = kFingerCount * kFingerMuscleCount;
inline constexpr int32_t kGoalCount = 4;
inline constexpr int32_t kTDoFCount = 7;

// Mass shares before normalisation (they sum to 82.5).
inline constexpr float kHumanBoneMass[kHumanBoneCount] = {12,  10,  10,  4, 4, 0.8f, 0.8f, 2.5f, 24, 1,   4, 0.5f,
                                                          0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
inline constexpr float kHumanBoneMassSum = 82.5f;

// The index must be below 5, 3, 4, 24 and 52 respectively.
const char* FingerName(int32_t finger);
const char* PhalanxName(int32_t phalanx);
const char* FingerMuscleName(int32_t fingerMuscle);
const char* HumanBoneName(int32_t bone);
const char* MuscleName(int32_t muscle);
// The human bone of a translation degree of freedom, -1 for 7 or more.
int32_t TDoFBone(int32_t index);
// The fixed goal-frame rotation of goal 0 to 3.
math::float4 GoalFrameRotation(int32_t goal);
// The muscles that drive a bone: first, second, third (-1 where none).
int32_t BoneMuscle(int32_t bone, int32_t which);
} // namespace pelvaro::human
