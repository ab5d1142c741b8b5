/*
 * Checks the pose operations on reproducible random poses, and the body model's tables and bone
 * calculations on small hand-made humans. RandomPose supplies seeded input, and ExpectXformNear
 * compares results that pass through rounding, while exact comparisons are used where an operation
 * should only copy, negate or swap. PlacedHuman builds a skeleton in which bone and node numbers
 * agree, so expected positions can be written straight from the bone number.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/HumanOperations.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"

namespace pelvaro::human
{
namespace
{
using namespace math;

// Fills the fields the pose operations work on; look-at, goal weights, hints and grab fields keep
// their defaults. The same seed gives the same pose on each run, so a failure can be repeated.
HumanPose RandomPose(uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1, 1);
    HumanPose pose;
    const auto randomX = [&] {
        // Braced lists are evaluated from left to right, so the draws reach the components in a
        // fixed order. The x scale lies between 0.9 and 1.1, which makes a lost scale noticeable.
        return xform{{unit(random), unit(random), unit(random), 0},
                     normalize4({unit(random), unit(random), unit(random), unit(random)}),
                     {1 + 0.1f * unit(random), 1, 1, 1}};
    };
    pose.m_RootX = randomX();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = randomX();
    for (float& muscle : pose.m_DoFArray)
        muscle = unit(random);
    for (int32_t i = 0; i < kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = unit(random);
        pose.m_RightHandPose.m_DoFArray[i] = unit(random);
    }
    for (float4& offset : pose.m_TDoFArray)
        offset = {unit(random), unit(random), unit(random), 0};
    return pose;
}

// Compares rotations component by component, so q and -q count as different although they turn
// alike. Callers must bring the signs together first where either may come out.
void ExpectXformNear(const xform& a, const xform& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR((&a.t.x)[i], (&b.t.x)[i], tolerance);
        EXPECT_NEAR((&a.q.x)[i], (&b.q.x)[i], tolerance);
        EXPECT_NEAR((&a.s.x)[i], (&b.s.x)[i], tolerance);
    }
}

TEST(HumanPose, FreshPoseAndFullMask)
{
    const HumanPose pose;
    EXPECT_EQ(pose.m_RootX, xform());
    EXPECT_EQ(pose.m_GoalArray[3].m_X, xform());
    // Index 51 is the last muscle, as goal 3 above is the last goal.
    EXPECT_EQ(pose.m_DoFArray[51], 0.0f);
    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(full.m_Words[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.m_Words[1], 0xFFFFFFFFu);
    EXPECT_EQ(full.m_Words[2], 3u);
    EXPECT_TRUE(HumanPoseMaskHasLeftFootGoal(full));
    EXPECT_TRUE(HumanPoseMaskHasRightFootGoal(full));
}

// Checks single elements after one mirror, then the whole round trip after two, because a mirror
// that did nothing would pass the round trip as well.
TEST(HumanPose, MirroringTwiceGivesThePoseBack)
{
    const HumanPose original = RandomPose(3);
    HumanPose pose = original;
    HumanPoseMirror(pose);
    // Muscles 34 and 43 open the two ranges that trade places, so the value moves over with its
    // sign intact, whereas muscle 1 stays put and is negated.
    EXPECT_EQ(pose.m_DoFArray[34], original.m_DoFArray[43]);
    EXPECT_EQ(pose.m_DoFArray[1], -original.m_DoFArray[1]);
    EXPECT_EQ(pose.m_TDoFArray[3].x, -original.m_TDoFArray[4].x);
    HumanPoseMirror(pose);
    ExpectXformNear(pose.m_RootX, original.m_RootX, 1e-6f);
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        // A rotation and its negation are the same; the half turns compose to either.
        xform goal = pose.m_GoalArray[g].m_X;
        if (dot4(goal.q, original.m_GoalArray[g].m_X.q) < 0)
            goal.q = goal.q * -1.0f;
        ExpectXformNear(goal, original.m_GoalArray[g].m_X, 1e-5f);
    }
    // Bitwise equality is fair here: negating and swapping floats loses nothing. The goals above
    // need a tolerance because their rotations are multiplied and normalised again.
    EXPECT_EQ(0, std::memcmp(pose.m_DoFArray, original.m_DoFArray, sizeof(pose.m_DoFArray)));
    EXPECT_EQ(0, std::memcmp(pose.m_LeftHandPose.m_DoFArray, original.m_LeftHandPose.m_DoFArray,
                             sizeof(pose.m_LeftHandPose.m_DoFArray)));
}

TEST(HumanPose, BlendMaskedDoesNothingForNoWeightAndCopiesForFullWeight)
{
    const HumanPose source = RandomPose(5);
    const HumanPose start = RandomPose(6);
    const HumanPoseMask full = FullHumanPoseMask();
    // NaN belongs in this list because it fails each ordered comparison, so the early return has
    // to be written to catch it.
    for (float weight : {0.0f, -1.0f, std::nanf("")})
    {
        HumanPose destination = start;
        HumanPoseBlendMasked(destination, source, full, weight);
        // The weight is streamed so that a failure tells which pass of the loop it came from.
        EXPECT_EQ(0, std::memcmp(&destination, &start, sizeof(HumanPose))) << weight;
    }
    // 2.5 must give the same as 1, a plain copy, and not overshoot the source.
    for (float weight : {1.0f, 2.5f})
    {
        HumanPose destination = start;
        HumanPoseBlendMasked(destination, source, full, weight);
        EXPECT_EQ(destination.m_RootX, source.m_RootX);
        EXPECT_EQ(destination.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X);
        EXPECT_EQ(0, std::memcmp(destination.m_DoFArray, source.m_DoFArray, sizeof(source.m_DoFArray)));
    }
    HumanPose half = start;
    HumanPoseMask musclesOnly;
    // A fresh mask has no bits set, so this turns on bit 1 + 7 = 8 alone. The checks on muscle 8
    // and the root below would catch a shifted bit or an ignored mask.
    musclesOnly.Set(kMaskFirstMuscle + 7, true);
    HumanPoseBlendMasked(half, source, musclesOnly, 0.5f);
    EXPECT_FLOAT_EQ(half.m_DoFArray[7], 0.5f * start.m_DoFArray[7] + 0.5f * source.m_DoFArray[7]);
    EXPECT_EQ(half.m_DoFArray[8], start.m_DoFArray[8]);
    EXPECT_EQ(half.m_RootX, start.m_RootX);
}

TEST(HumanPose, CopyMaskedWithoutTheRootResetsOnlyTheRoot)
{
    const HumanPose source = RandomPose(8);
    HumanPose destination = RandomPose(9);
    HumanPoseMask mask = FullHumanPoseMask();
    // With one bit cleared the mask no longer equals the full one, which sends HumanPoseCopyMasked
    // through its element-wise path instead of the plain copy.
    mask.Set(kMaskRoot, false);
    HumanPoseCopyMasked(destination, source, mask);
    EXPECT_EQ(destination.m_RootX, xform());
    EXPECT_EQ(destination.m_GoalArray[1].m_X, source.m_GoalArray[1].m_X);
    // Offset 6 uses bit 65, the highest in the mask, so this also covers the third word.
    EXPECT_EQ(destination.m_TDoFArray[6], source.m_TDoFArray[6]);
    HumanPose musclesOnly = RandomPose(10);
    const xform root = musclesOnly.m_RootX;
    HumanPoseCopy(musclesOnly, source, true);
    EXPECT_EQ(musclesOnly.m_RootX, root);
    EXPECT_EQ(musclesOnly.m_DoFArray[0], source.m_DoFArray[0]);
}

TEST(HumanPose, AccumulationFillsTheMissingWeightWithIdentity)
{
    HumanPose cleared;
    HumanPoseClearForAccumulation(cleared);
    // Nothing was accumulated, so the missing weight is 1 and the zero rotation has to become
    // identity.
    HumanPoseFinishAccumulation(cleared, 0);
    EXPECT_EQ(cleared.m_RootX.q, (float4{0, 0, 0, 1}));
    const HumanPose source = RandomPose(12);
    HumanPose sum;
    HumanPoseClearForAccumulation(sum);
    HumanPoseAccumulateWeighted(sum, source, 0.4f);
    HumanPoseFinishAccumulation(sum, 0.4f);
    // Weight 0.4 leaves 0.6 for identity, whose only nonzero component is w, and the sum is
    // normalised afterwards.
    const float4 expected = normalize4(source.m_RootX.q * 0.4f + float4{0, 0, 0, 0.6f});
    EXPECT_NEAR(sum.m_RootX.q.x, expected.x, 1e-6f);
    EXPECT_NEAR(sum.m_RootX.q.w, expected.w, 1e-6f);
    // Muscles are not normalised or filled up; the missing 0.6 simply counts as zero.
    EXPECT_FLOAT_EQ(sum.m_DoFArray[3], 0.4f * source.m_DoFArray[3]);
}

TEST(HumanPose, SubtractThenAddGivesTheFirstPoseBack)
{
    HumanPose a = RandomPose(14);
    HumanPose b = RandomPose(15);
    for (HumanPose* pose : {&a, &b})
    {
        // Unit scales limit the round trip to translation, rotation and muscles. Rotation combined
        // with uneven scale does not in general fold back into one translation, rotation and
        // scale.
        pose->m_RootX.s = kUnitScale;
        for (HumanGoal& goal : pose->m_GoalArray)
            goal.m_X.s = kUnitScale;
    }
    HumanPose difference;
    HumanPoseSubtract(difference, a, b);
    HumanPose sum;
    // b has to come first, because the difference is expressed in b's frame.
    HumanPoseAdd(sum, b, difference);
    ExpectXformNear(sum.m_RootX, a.m_RootX, 1e-5f);
    EXPECT_NEAR(sum.m_DoFArray[20], a.m_DoFArray[20], 1e-6f);
}

TEST(HumanBodyModel, TablesNamesAndConstants)
{
    float sum = 0;
    for (float mass : kHumanBoneMass)
        sum += mass;
    EXPECT_FLOAT_EQ(sum, 82.5f);
    const Human human;
    float shares = 0;
    for (float share : human.m_HumanBoneMass)
        shares += share;
    // The raw table adds up to 82.5, while a human holds shares of the whole that add up to 1.
    EXPECT_NEAR(shares, 1.0f, 1e-6f);
    // A new human has no bones assigned; -1 marks a bone as absent.
    EXPECT_EQ(human.m_HumanBoneIndex[5], -1);
    EXPECT_EQ(human.m_ArmStretch, 0.05f);
    // 7 is one past the last offset and must give -1 rather than a bone.
    EXPECT_EQ(TDoFBone(7), -1);
    EXPECT_EQ(TDoFBone(5), kLeftShoulder);
    // Comparing the bits demands this exact float, where a float comparison with a tolerance would
    // accept its neighbours.
    EXPECT_EQ(std::bit_cast<uint32_t>(GoalFrameRotation(2).x), 0x3F3504F7u);
    EXPECT_EQ(GoalFrameRotation(0), (float4{0.5f, -0.5f, 0.5f, 0.5f}));
    EXPECT_STREQ(HumanBoneName(15), "LeftLowerArm");
    EXPECT_STREQ(MuscleName(37), "Left Arm Front-Back");
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalanxName(1), "Intermediate");
    EXPECT_STREQ(FingerMuscleName(1), "Spread");
}

// A human whose bone b sits at node b, each at a position of its own.
struct PlacedHuman
{
    // Declared first, so it is built before and destroyed after the other members, which refer to
    // memory taken from it.
    memory::ChainedAllocator allocator;
    Human human;
    skeleton::SkeletonPose* global;
    PlacedHuman()
    {
        skeleton::Skeleton* skeleton = skeleton::CreateSkeleton(kHumanBoneCount, 0, allocator);
        human.m_Skeleton.Set(skeleton);
        global = skeleton::CreateSkeletonPose(*skeleton, allocator);
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            human.m_HumanBoneIndex[bone] = bone;
            // The square keeps midpoints apart from real bones: halfway between bones 13 and 17 is
            // (15, 229), while bone 15 itself sits at (15, 225).
            global->m_X[bone].t = {float(bone), float(bone * bone), 1, 0};
        }
    }
};

TEST(HumanBodyModel, LeftForearmMassPointUsesTheLeftUpperArm)
{
    PlacedHuman placed;
    const float4 left = HumanBoneMassPoint(placed.human, *placed.global, kLeftLowerArm);
    EXPECT_EQ(left, (placed.global->m_X[13].t + placed.global->m_X[17].t) * 0.5f);
    const float4 right = HumanBoneMassPoint(placed.human, *placed.global, kRightLowerArm);
    EXPECT_EQ(right, (placed.global->m_X[16].t + placed.global->m_X[18].t) * 0.5f);
    // The centre of mass weighs every present bone's mass point.
    float4 sum{0, 0, 0, 0};
    // Rebuilds the centre of mass independently as the share-weighted sum of the mass points. The
    // y values grow with the square of the bone number, hence the wider tolerance below.
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        sum = sum + HumanBoneMassPoint(placed.human, *placed.global, bone) * placed.human.m_HumanBoneMass[bone];
    const xform body = HumanComputeBodyX(placed.human, *placed.global);
    EXPECT_NEAR(body.t.y, sum.y, 1e-3f);
}

TEST(HumanBodyModel, MusclesOfAbsentShouldersMoveToTheArms)
{
    Human human;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human.m_HumanBoneIndex[bone] = bone;
    human.m_HumanBoneIndex[kLeftShoulder] = -1;
    human.m_HumanBoneIndex[kNeck] = -1;
    HumanPose pose;
    pose.m_DoFArray[35] = 1;
    pose.m_DoFArray[34] = 1;
    pose.m_DoFArray[6] = 0.5f;
    pose.m_DoFArray[44] = 1;
    // Moves the values inside the pose itself. The expected numbers show that a shoulder value is
    // rescaled for the arm, 1 becoming 0.28125 or 0.15, while the neck's 0.5 arrives unchanged.
    HumanMoveMusclesOfAbsentBones(human, pose);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], 0.28125f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], 0.15f);
    // The emptied source matters as much as the moved value, since leaving it would keep the same
    // motion in the pose twice.
    EXPECT_EQ(pose.m_DoFArray[34], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[35], 0.0f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[9], 0.5f);
    EXPECT_EQ(pose.m_DoFArray[6], 0.0f);
    // The right shoulder is present: its muscle stays.
    EXPECT_EQ(pose.m_DoFArray[44], 1.0f);
    // Muscle 46 is the right-hand partner of 37, nine places on, and must receive nothing.
    EXPECT_EQ(pose.m_DoFArray[46], 0.0f);
}

TEST(HumanBodyModel, FootHintLiesBelowTheKneeAlongTheFootUp)
{
    PlacedHuman placed;
    placed.human.m_Scale = 2;
    const float4 hint = HumanGoalHintPosition(placed.human, *placed.global, 0);
    EXPECT_EQ(hint, (placed.global->m_X[kLeftLowerLeg].t - float4{0, 0.5f, 0, 0}));
    // Goal 3 is a hand: its hint is the lower arm's own position, without the offset the foot
    // gets.
    EXPECT_EQ(HumanGoalHintPosition(placed.human, *placed.global, 3), placed.global->m_X[kRightLowerArm].t);
}
} // namespace
} // namespace pelvaro::human
