/*
 * Checks where the split tree puts rectangles: which leaf Insert returns, where an area is cut,
 * when a leaf is taken whole and what Clear resets. Each test builds its own root with MakeRoot
 * and reads the nodes' public fields directly, so no state passes from one test to another.
 */
#include "Runtime/Textures/RectanglePackNode.h"

#include <gtest/gtest.h>

namespace
{
RectanglePackNode MakeRoot(float width, float height)
{
    // Returning by value moves the node at most; its unique_ptr children rule out a copy.
    RectanglePackNode root;
    root.width = width;
    root.height = height;
    return root;
}

void ExpectArea(const RectanglePackNode& node, float x, float y, float width, float height)
{
    EXPECT_EQ(node.x, x);
    EXPECT_EQ(node.y, y);
    EXPECT_EQ(node.width, width);
    EXPECT_EQ(node.height, height);
}
} // namespace

TEST(RectanglePackNode, RootSizedRectangleUsesTheRootAndLeavesNoRoom)
{
    RectanglePackNode root = MakeRoot(32, 16);
    EXPECT_EQ(root.Insert(false, 32, 16, 0), &root);
    EXPECT_TRUE(root.used);
    EXPECT_FALSE(root.firstChild);
    // The root is a used leaf without children, so even a 1 x 1 rectangle has nowhere to go.
    EXPECT_EQ(root.Insert(false, 1, 1, 0), nullptr);
}

TEST(RectanglePackNode, SplitsHeightFirstOnEqualRemaindersThenTheWidth)
{
    RectanglePackNode root = MakeRoot(64, 64);
    // 48 pixels are left both ways, so the tie cuts the height at 16 first; the 64 x 16 strip then
    // has only width to spare and is cut at x = 16.
    RectanglePackNode* first = root.Insert(false, 16, 16, 0);
    ASSERT_TRUE(root.firstChild && root.secondChild);
    ExpectArea(*root.firstChild, 0, 0, 64, 16);
    ExpectArea(*root.secondChild, 0, 16, 64, 48);
    const RectanglePackNode& strip = *root.firstChild;
    ASSERT_TRUE(strip.firstChild && strip.secondChild);
    ExpectArea(*strip.firstChild, 0, 0, 16, 16);
    ExpectArea(*strip.secondChild, 16, 0, 48, 16);
    EXPECT_EQ(first, strip.firstChild.get());
    EXPECT_TRUE(first->used);

    // The first leaf is taken, so the search goes on to the strip's 48 x 16 remainder before the
    // large lower area.
    RectanglePackNode* second = root.Insert(false, 16, 16, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 16);
    EXPECT_EQ(second->y, 0);
    EXPECT_TRUE(second->used);
}

TEST(RectanglePackNode, AlignRoundsTheSplitUpToFourPixels)
{
    struct Case
    {
        bool align;
        float expectedSplit;
    };
    for (const Case& c : {Case{true, 12}, Case{false, 11}})
    {
        RectanglePackNode root = MakeRoot(64, 64);
        ASSERT_NE(root.Insert(c.align, 10, 10, 1), nullptr);
        ASSERT_TRUE(root.secondChild);
        // Only the second part moves: 10 + 1 padding gives a first part of 11 either way, while
        // the second starts at 12 when aligned, leaving 52, or at 11, leaving 53.
        EXPECT_EQ(root.firstChild->height, 11) << c.align;
        EXPECT_EQ(root.secondChild->y, c.expectedSplit) << c.align;
        EXPECT_EQ(root.secondChild->height, 64 - c.expectedSplit) << c.align;
    }
}

TEST(RectanglePackNode, CloseFitsUseTheLeafAsItIs)
{
    struct Case
    {
        bool align;
        float leaf, w, p;
        bool fits;
        bool usedWhole;
    };
    // With padding 2 the limit is 4 spare pixels: 20 - 16 = 4 keeps the leaf whole, 21 - 16 = 5
    // splits it. Aligned, 3 spare pixels keep it whole and 4 do not.
    const Case cases[] = {
        {false, 16, 16.5f, 0, true, true},   // half a pixel over the free space still fits
        {false, 16, 16.6f, 0, false, false}, // more does not
        {false, 20, 16, 2, true, true},      // within twice the padding both ways
        {false, 21, 16, 2, true, false},     // one more pixel splits
        {true, 19, 16, 0, true, true},       // aligned: less than 4 pixels left both ways
        {true, 20, 16, 0, true, false},
    };
    for (const Case& c : cases)
    {
        RectanglePackNode root = MakeRoot(c.leaf, c.leaf);
        RectanglePackNode* node = root.Insert(c.align, c.w, c.w, c.p);
        EXPECT_EQ(node != nullptr, c.fits) << c.leaf << " " << c.w << " " << c.p;
        EXPECT_EQ(node == &root, c.usedWhole) << c.leaf << " " << c.w << " " << c.p;
    }
}

TEST(RectanglePackNode, ClearFreesTheTreeForANewPacking)
{
    RectanglePackNode root = MakeRoot(64, 64);
    ASSERT_NE(root.Insert(false, 16, 16, 0), nullptr);
    root.Clear();
    EXPECT_FALSE(root.firstChild);
    EXPECT_FALSE(root.used);
    // A root-sized rectangle fits only if both the split and the used mark are gone.
    EXPECT_EQ(root.Insert(false, 64, 64, 0), &root);
}

TEST(RectanglePackNode, FullTreeRefusesFurtherRectangles)
{
    RectanglePackNode root = MakeRoot(32, 32);
    // Four quarters fill the root; a fifth finds no leaf.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(root.Insert(false, 16, 16, 0), nullptr) << i;
    EXPECT_EQ(root.Insert(false, 16, 16, 0), nullptr);
    EXPECT_EQ(root.Insert(false, 1, 1, 0), nullptr);
}
