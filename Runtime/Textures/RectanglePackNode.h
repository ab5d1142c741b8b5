#pragma once
// One node of the binary split tree the atlas packer places rectangles with: a leaf is free or
// holds one rectangle at its corner; an inner node owns the two parts its area was split into.
//
// The atlas packer's binary split tree. Insert walks to a free leaf large enough (half a pixel over
// the free space minus padding still fits), uses it as it is when it is at most twice the padding
// larger both ways (or, aligned, less than 4 pixels), else splits it (the height first when no more
// width than height is left; aligned splits rounded up to multiples of 4) and goes on in the first
// part. Children are owned; Clear frees them.
#include <memory>

class RectanglePackNode
{
public:
    // The leaf that receives a w x h rectangle (at the leaf's x, y), or null when it fits nowhere
    // below this node. p is the padding kept right of and above each rectangle; with align the
    // split positions are rounded up to multiples of 4 pixels, keeping compressed blocks whole.
    RectanglePackNode* Insert(bool align, float w, float h, float p);

    // Frees the children and marks the node free again.
    void Clear();

    std::unique_ptr<RectanglePackNode> firstChild;
    std::unique_ptr<RectanglePackNode> secondChild;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool used = false;
};
