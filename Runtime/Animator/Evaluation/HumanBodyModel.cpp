/*
 * Holds the fixed tables of the human body model and the lookups that read them. Muscles, bones
 * and fingers are plain numbers, so the position of an entry in a table is its meaning and must
 * stay in step with the enum and counts in the header. The bone-to-muscle table links the two main
 * numberings: a bone number picks a row, and its entries index the muscle names. Apart from the
 * translation bone and goal lookups, the functions index straight into their table and rely on the
 * caller for the range.
 */
#include "Runtime/Animator/Evaluation/HumanBodyModel.h"

#include <bit>


namespace pelvaro::human
{
namespace
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
// Spread sits between the first and second stretch, so a finger muscle number is not a phalanx
// number: the second stretch is 2, not 1.
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
// In the order of the HumanBone enum, so kSpine, which is 7, gives "Spine".
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw"};
// The order is trunk, head and face, then left leg, right leg, left arm, right arm. Left leg
// muscles start at 18 and right ones at 26, so the two sides differ by 8. For the arms, which
// start at 34 and 43, they differ by 9: the left forearm stretch is 39 and the right one 48.
const char* const kMuscleNames[kMuscleCount] = {"Spine Front-Back",
                                                "Spine Left-Right",
                                                "Spine Twist Left-Right",
                                                "Chest Front-Back",
                                                "Chest Left-Right",
                                                "Chest Twist Left-Right",
                                                "Neck Nod Down-Up",
                                                "Neck Tilt Left-Right",
                                                "Neck Turn Left-Right",
                                                "Head Nod Down-Up",
                                                "Head Tilt Left-Right",
                                                "Head Turn Left-Right",
                                                "Left Eye Down-Up",
                                                "Left Eye In-Out",
                                                "Right Eye Down-Up",
                                                "Right Eye In-Out",
                                                "Jaw Close",
                                                "Jaw Left-Right",
                                                "Left Upper Leg Front-Back",
                                                "Left Upper Leg In-Out",
                                                "Left Upper Leg Twist In-Out",
                                                "Left Lower Leg Stretch",
                                                "Left Lower Leg Twist In-Out",
                                                "Left Foot Up-Down",
                                                "Left Foot Twist In-Out",
                                                "Left Toes Up-Down",
                                                "Right Upper Leg Front-Back",
                                                "Right Upper Leg In-Out",
                                                "Right Upper Leg Twist In-Out",
                                                "Right Lower Leg Stretch",
                                                "Right Lower Leg Twist In-Out",
                                                "Right Foot Up-Down",
                                                "Right Foot Twist In-Out",
                                                "Right Toes Up-Down",
                                                "Left Shoulder Down-Up",
                                                "Left Shoulder Front-Back",
                                                "Left Arm Down-Up",
                                                "Left Arm Front-Back",
                                                "Left Arm Twist In-Out",
                                                "Left Forearm Stretch",
                                                "Left Forearm Twist In-Out",
                                                "Left Hand Down-Up",
                                                "Left Hand In-Out",
                                                "Right Shoulder Down-Up",
                                                "Right Shoulder Front-Back",
                                                "Right Arm Down-Up",
                                                "Right Arm Front-Back",
                                                "Right Arm Twist In-Out",
                                                "Right Forearm Stretch",
                                                "Right Forearm Twist In-Out",
                                                "Right Hand Down-Up",
                                                "Right Hand In-Out"};
// First, second and third muscle of each bone.
const int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1}, {31, 32, -1}, {0, 1, 2},
    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1}, {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40},
    {48, -1, 49}, {41, 42, -1}, {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1}};
// These bones may translate as well as rotate. The position in this list is the translation index,
// which has nothing to do with the bone's own number.
const int32_t kTDoFBones[kTDoFCount] = {kSpine, kChest, kNeck, kLeftUpperLeg, kRightUpperLeg, kLeftShoulder,
                                        kRightShoulder};
// Four units in the last place above the square root of one half.
const float kGoalFrameHalf = std::bit_cast<float>(0x3F3504F7u);
} // namespace

// The name functions return pointers to string literals, which live as long as the program and
// must not be freed.
const char* FingerName(int32_t finger)
{
    return kFingerNames[finger];
}
const char* PhalanxName(int32_t phalanx)
{
    return kPhalanxNames[phalanx];
}
const char* FingerMuscleName(int32_t fingerMuscle)
{
    return kFingerMuscleNames[fingerMuscle];
}
const char* HumanBoneName(int32_t bone)
{
    return kHumanBoneNames[bone];
}
const char* MuscleName(int32_t muscle)
{
    return kMuscleNames[muscle];
}

int32_t TDoFBone(int32_t index)
{
    // A negative index also gives -1, so a caller can probe an index without checking it first.
    return index >= 0 && index < kTDoFCount ? kTDoFBones[index] : -1;
}

math::float4 GoalFrameRotation(int32_t goal)
{
    // Goals 0 and 1 are the feet, 2 and 3 the left and right hand, matching the limb table in
    // SetGoalEndRotation. Both feet share one frame, but the hands need one each.
    switch (goal)
    {
    case 0:
    case 1:
        // A unit quaternion, as four squares of 0.5 add up to 1. Its w of 0.5 means a turn of 120
        // degrees about the diagonal (1, -1, 1).
        return {0.5f, -0.5f, 0.5f, 0.5f};
    case 2:
        // With w at zero this is a half turn about the diagonal between x and z.
        return {kGoalFrameHalf, 0, kGoalFrameHalf, 0};
    default:
        // A quarter turn about y. A goal outside 0 to 3 ends up here too.
        return {0, kGoalFrameHalf, 0, kGoalFrameHalf};
    }
}

int32_t BoneMuscle(int32_t bone, int32_t which)
{
    // Needs a bone from 0 to 23 and a slot from 0 to 2. Empty slots are not closed up: the left
    // lower arm gives 39, -1, 40, stretch first and twist third, so a loop over the slots must
    // skip -1 rather than stop at it. Each of the 52 muscles belongs to exactly one bone.
    return kBoneMuscles[bone][which];
}

} // namespace pelvaro::human
