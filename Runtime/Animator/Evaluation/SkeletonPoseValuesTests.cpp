/*
 * Checks both copy directions on a four-node skeleton whose map has an unbound node, a partly
 * bound one, a fully bound one and one with an index out of range. The fixture builds fresh
 * records for each test, so the tests may overwrite values and poses freely. Distinct starting
 * numbers show which source a result came from, or that nothing was written.
 */
#include "Runtime/Animator/Evaluation/SkeletonPoseValues.h"

#include <gtest/gtest.h>

#include "Runtime/Animator/Evaluation/SkeletonOperations.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;
using math::float4;
using math::xform;

// Nodes 0 (root), 1 under 0, 2 under 1, 3 under 0; two positions, one quaternion, one scale.
struct SkeletonPoseValuesTest : ::testing::Test
{
    SkeletonPoseValuesTest()
    {
        skeleton = skeleton::CreateSkeleton(4, 0, allocator);
        const int32_t parents[] = {-1, 0, 1, 0};
        for (int32_t i = 0; i < 4; ++i)
            skeleton->m_Node[i].m_ParentId = parents[i];
        defaults = skeleton::CreateSkeletonPose(*skeleton, allocator);
        output = skeleton::CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < 4; ++i)
        {
            // The x of each default is its node number, so a result of 3 can only be node 3's
            // default. The -1 in the output marks a node that was not filled.
            defaults->m_X[i].t = {float(i), 0, 0, 0};
            output->m_X[i].t = {-1, -1, -1, 0};
        }
        constant = CreateValueArrayConstant(kPositionType, 4, allocator);
        // The last number is the place among values of the same type: this is the second position,
        // while the quaternion and the scale below are each the first of theirs.
        constant->m_ValueArray[1] = {1, 0, kPositionType, 1};
        constant->m_ValueArray[2] = {2, 0, kQuaternionType, 0};
        constant->m_ValueArray[3] = {3, 0, kScaleType, 0};
        values = CreateValueArray(*constant, allocator);
        values->m_PositionValues[0] = {10, 0, 0, 0};
        values->m_PositionValues[1] = {20, 0, 0, 0};
        values->m_QuaternionValues[0] = {0, 1, 0, 0};
        values->m_ScaleValues[0] = {2, 2, 2, 2};
        // Node 1 its translation; node 2 all three parts; node 3 a translation index past the values.
        map[1].m_TIndex = 0;
        // Translation from position 1, rotation from quaternion 0, scale from scale 0. Entry 0 is
        // never set and stays unbound.
        map[2] = {1, 0, 0};
        map[3].m_TIndex = 9;
    }
    // This body runs before the members are destroyed, so the allocator is still there for the
    // records it made.
    ~SkeletonPoseValuesTest() override
    {
        skeleton::DestroySkeletonPose(defaults, allocator);
        skeleton::DestroySkeletonPose(output, allocator);
        skeleton::DestroySkeleton(skeleton, allocator);
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }

    memory::PelvaroAllocator allocator;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* defaults = nullptr;
    skeleton::SkeletonPose* output = nullptr;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    SkeletonTQSMap map[4];
    const int32_t identityMap[4] = {0, 1, 2, 3};
};
} // namespace

TEST_F(SkeletonPoseValuesTest, AChainFillsItsNodesFromTheValuesOrTheDefaults)
{
    // Fills node 1, then node 2, and ends before the root.
    SkeletonPoseFromValuesChain(*skeleton, *defaults, *values, map, 4, identityMap, *output, 2, 0);
    EXPECT_EQ(output->m_X[1].t, (float4{10, 0, 0, 0}));
    // Node 1 binds only its translation, so its rotation has to come from the defaults.
    EXPECT_EQ(output->m_X[1].q, defaults->m_X[1].q);
    EXPECT_EQ(output->m_X[2].t, (float4{20, 0, 0, 0}));
    EXPECT_EQ(output->m_X[2].q, (float4{0, 1, 0, 0}));
    EXPECT_EQ(output->m_X[2].s, (float4{2, 2, 2, 2}));
    EXPECT_EQ(output->m_X[0].t, (float4{-1, -1, -1, 0})) << "the stop node is not filled";
    EXPECT_EQ(output->m_X[3].t, (float4{-1, -1, -1, 0})) << "off the chain";

    // The node index map picks the map entry and default of another node.
    const int32_t swapped[4] = {0, 1, 3, 2};
    // Only node 2 lies above stop 1. It maps to 3, whose translation index 9 is past the two
    // positions, so default 3 is taken instead.
    SkeletonPoseFromValuesChain(*skeleton, *defaults, *values, map, 4, swapped, *output, 2, 1);
    EXPECT_EQ(output->m_X[2].t, defaults->m_X[3].t) << "entry 3's index lies past the values";

    // A chain whose node is its stop node changes nothing.
    const xform before = output->m_X[2];
    // A stray fill of node 2 would now put 99 into its translation.
    values->m_PositionValues[1] = {99, 0, 0, 0};
    SkeletonPoseFromValuesChain(*skeleton, *defaults, *values, map, 4, identityMap, *output, 2, 2);
    EXPECT_EQ(output->m_X[2], before);
}

TEST_F(SkeletonPoseValuesTest, APoseWritesItsNodesBoundPartsIntoTheValues)
{
    // The defaults serve as the source pose, so nodes 1 and 2 bring translations of x 1 and 2.
    skeleton::SkeletonPose& pose = *defaults;
    // Differs from the {0, 1, 0, 0} already in the values, so the check below proves a write.
    pose.m_X[2].q = {1, 0, 0, 0};
    ValuesFromSkeletonPose(*skeleton, pose, map, 4, *values);
    EXPECT_EQ(values->m_PositionValues[0], (float4{1, 0, 0, 0}));
    EXPECT_EQ(values->m_PositionValues[1], (float4{2, 0, 0, 0}));
    EXPECT_EQ(values->m_QuaternionValues[0], (float4{1, 0, 0, 0}));
    EXPECT_EQ(values->m_ScaleValues[0], pose.m_X[2].s);

    // A marker unlike node 1's translation of {1, 0, 0, 0}, which would replace it if the chain
    // included its stop node.
    values->m_PositionValues[0] = {5, 5, 5, 0};
    pose.m_X[2].t = {7, 0, 0, 0};
    ValuesFromSkeletonPoseChain(*skeleton, pose, map, 4, identityMap, *values, 2, 1);
    EXPECT_EQ(values->m_PositionValues[1], (float4{7, 0, 0, 0}));
    EXPECT_EQ(values->m_PositionValues[0], (float4{5, 5, 5, 0})) << "node 1 is the stop";
}
