#pragma once
// A state's blend tree evaluated for the controller's current parameters: each inner node divides
// its weight among its children (one-parameter thresholds, three kinds of two-parameter blends,
// direct weights), and the leaves that carry weight come out with what playing them needs and the
// blend's duration. Nodes are visited once in array order (a child after its parent). A node whose
// parameters are missing, or whose data does not cover its children, gives its children no
// weight; child indices outside the tree or not after their parent are passed over. Freeform
// neighbour entries are trusted: a controller asset offers its constant for playing only after
// ValidateControllerConstant passed. Evaluation allocates nothing: the workspace is sized once
// for the largest tree. Any thread holding the records; the constants are read only.
#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

namespace pelvaro::animation
{
struct ClipMuscleConstant;

inline constexpr uint32_t kEmptyLeafClip = 0xFFFFFFFFu;

struct BlendTreeInput
{
    const ValueArrayConstant* m_Values = nullptr;
    const ValueArray* m_ValueArray = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0;
    uint32_t m_ClipIndex = kEmptyLeafClip;
    float m_ReverseDuration = 1;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    // The leaf's place among every leaf of the tree in node order, weighted or not.
    uint32_t m_LeafOrdinal = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_LeafCapacity = 0;
    float m_Duration = 0;
};

struct BlendTreeWorkspace
{
    uint32_t m_NodeCapacity = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    // Per child its polar (angle, magnitude offset) or cartesian offset from the input.
    math::float4* m_Coordinates = nullptr;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCapacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// clips: the controller's clip list by m_ClipID (entries may be null). A tree larger than the
// workspace, or with more weighted leaves than the output holds, gives what fits.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ClipMuscleConstant* const* clips, uint32_t clipCount);

// The weight function of an inner node of kinds 0 to 3 at (x, y) into childWeights (one a child);
// false when the node's data does not cover its children (nothing written).
bool ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                             float x, float y);
// One child's weight of a one-parameter node; thresholds ascending, x within them.
float ComputeBlend1dWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
} // namespace pelvaro::animation
