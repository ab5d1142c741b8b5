#include "Runtime/Player/Modules/RaycastBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(AabbIntersectsAnyBox, NoBoxesNeverIntersect)
{
    const MinMaxAABB box{Vector3f(-1, -1, -1), Vector3f(1, 1, 1)};
    const AABB inside{Vector3f::zero, Vector3f::one};
    EXPECT_FALSE(AabbIntersectsAnyBox(box, &inside, 0));
}

TEST(AabbIntersectsAnyBox, TestsEachBoxInTurn)
{
    const MinMaxAABB box{Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    struct Case
    {
        std::vector<AABB> boxes;
        bool intersects;
    };
    const Case cases[] = {
        {{{Vector3f(5, 5, 5), Vector3f(1, 1, 1)}}, false},
        // Apart on one axis only.
        {{{Vector3f(1, 1, 4), Vector3f(1, 1, 0.5f)}}, false},
        // Touching faces count.
        {{{Vector3f(3, 1, 1), Vector3f(1, 1, 1)}}, true},
        {{{Vector3f(9, 9, 9), Vector3f(1, 1, 1)}, {Vector3f(1, 1, 1), Vector3f(0.1f, 0.1f, 0.1f)}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AabbIntersectsAnyBox(box, c.boxes.data(), c.boxes.size()), c.intersects);
}

TEST(AabbIntersectsAnyBox, SwappedCornersGiveTheSameBox)
{
    const MinMaxAABB swapped{Vector3f(2, 2, 2), Vector3f(0, 0, 0)};
    const AABB nearby{Vector3f(2.5f, 1, 1), Vector3f(0.6f, 0.1f, 0.1f)};
    EXPECT_TRUE(AabbIntersectsAnyBox(swapped, &nearby, 1));
}

TEST(BoundsOfBoxPairs, EmptyGivesTheInvertedBox)
{
    const MinMaxAABB bounds = BoundsOfBoxPairs(nullptr, 0);
    const float infinity = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(bounds.m_Min[axis], infinity);
        EXPECT_EQ(bounds.m_Max[axis], -infinity);
    }
}

TEST(BoundsOfBoxPairs, HoldsBothPointsOfEveryEntry)
{
    const PaddedPointPair pairs[] = {
        {Vector3f(1, 5, -2), 0, Vector3f(-3, 0, 0), 0},
        {Vector3f(0, -1, 7), 0, Vector3f(2, 2, 2), 0},
    };
    const MinMaxAABB bounds = BoundsOfBoxPairs(pairs, 2);
    EXPECT_EQ(bounds.m_Min, Vector3f(-3, -1, -2));
    EXPECT_EQ(bounds.m_Max, Vector3f(2, 5, 7));
}
