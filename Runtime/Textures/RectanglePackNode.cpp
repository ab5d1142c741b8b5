/*
 * Packs rectangles into an area by splitting it into a binary tree. Insert searches the tree for a
 * free leaf, cuts it until one piece fits closely and marks that piece used, returning null when
 * nothing fits. The tree owns the returned node.
 */
#include "Runtime/Textures/RectanglePackNode.h"

#include <cstdint>

namespace {
// With align, rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
int32_t SplitOffset(float extent, bool align)
{
    int32_t offset = int32_t(extent);
    return align ? (offset + 3) & ~3 : offset;
}
} // namespace

RectanglePackNode* RectanglePackNode::Insert(bool align, float w, float h, float p)
{
    RectanglePackNode* node = this;
    // Inner nodes: the first child's subtree first, then on down the second child's.
    while (node->firstChild)
    {
        if (RectanglePackNode* found = node->firstChild->Insert(align, w, h, p))
            return found;
        node = node->secondChild.get();
    }
    // A free leaf: use it when it fits closely enough, else split off the part that fits.
    while (true)
    {
        if (node->used || node->width - p + 0.5f < w || node->height - p + 0.5f < h)
            return nullptr;
        const float dw = node->width - w;
        const float dh = node->height - h;
        if ((dw <= 2.0f * p && dh <= 2.0f * p) || (align && dw < 4.0f && dh < 4.0f))
        {
            node->used = true;
            return node;
        }
        node->firstChild = std::make_unique<RectanglePackNode>();
        node->secondChild = std::make_unique<RectanglePackNode>();
        RectanglePackNode& first = *node->firstChild;
        RectanglePackNode& second = *node->secondChild;
        // Cuts along the side with more room to spare, then goes on in the first part. For 30x20
        // with p = 1 in 64x64, the spare 34 and 44 cut the height to 21, then the width to 31;
        // both spares are now 1 and the leaf is taken.
        if (dw <= dh)
        {
            const float k = float(SplitOffset(h + p, align));
            first.x = node->x;
            first.y = node->y;
            first.width = node->width;
            first.height = (node->y + h + p) - node->y;
            second.x = node->x;
            second.y = node->y + k;
            second.width = node->width;
            second.height = (node->y + node->height) - (node->y + k);
        }
        else
        {
            const float k = float(SplitOffset(w + p, align));
            first.x = node->x;
            first.y = node->y;
            first.width = (node->x + w + p) - node->x;
            first.height = node->height;
            second.x = node->x + k;
            second.y = node->y;
            second.width = (node->x + node->width) - (node->x + k);
            second.height = node->height;
        }
        node = &first;
    }
}

// Nodes returned from below this one become invalid; its own position and size stay, so it can be
// filled again.
void RectanglePackNode::Clear()
{
    firstChild.reset();
    secondChild.reset();
    used = false;
}
