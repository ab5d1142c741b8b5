#pragma once
// The records one avatar's evaluation works in beside its constant: what the animator asks for
// this frame (input), what is kept from frame to frame (memory, whose blob image the recorder
// stores), scratch poses (workspace) and what the evaluation produces (output); the output of one
// evaluated animation playable; and the controller's clips with their sampling memories. Every
// create takes the allocator the matching destroy is given; every destroy accepts null. Any
// thread holding the records.
#include <cstdint>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ClipValues.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

class BlobWriter;

namespace pelvaro::animation
{
using human::HumanPose;
using skeleton::SkeletonAffinePose;

struct AvatarInput
{
    float m_DeltaTime = 0;
    // The body part of a running target match (2 to 5 the goals), -1 none.
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1;
    float m_FeetPivotActive = 1;
    bool m_StabilizeFeet = false;
    // The controller evaluation then gets no second human pose.
    bool m_SkipSecondHumanPose = false;
    bool m_LinearVelocityBlending = false;
    bool m_IKOnFeet = false;
};

struct alignas(16) AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot{0, 0, 0, 0};
    // The right foot's share of the pivot.
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AvatarX, "m_AvatarX");
        transfer.Transfer(m_LeftFootX, "m_LeftFootX");
        transfer.Transfer(m_RightFootX, "m_RightFootX");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_PivotWeight, "m_PivotWeight");
        transfer.Transfer(m_FirstEval, "m_FirstEval");
        transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
    }

    // The bytes of the blob image from an aligned start: the fields in order, transforms and the
    // pivot at 16, the weight at 4, the flags a byte each.
    uint64_t TransferBlobSize() const;
    // Writes that image as one region of the writer.
    void TransferBlobWrite(BlobWriter& writer) const;
};

inline constexpr int32_t kAvatarWorkspacePoseCount = 3;

struct alignas(16) AvatarWorkspace
{
    // Poses of the human skeleton, null unless the constant has a human and an avatar skeleton.
    skeleton::SkeletonPose* m_HumanPoses[kAvatarWorkspacePoseCount] = {};
    xform m_BodyX;
    bool m_RecomputeHints = false;
    bool m_EvaluateAvatarEnd = false;
    bool m_WriteWanted = false;
};

struct AvatarOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValuesMask = nullptr;
    // With a transform hierarchy and a human.
    skeleton::SkeletonPose* m_SkeletonPose = nullptr;
    // Without a transform hierarchy.
    SkeletonAffinePose* m_AffinePose = nullptr;
    // With a human, a root motion bone or root motion applied.
    MotionOutput* m_MotionOutput = nullptr;
    // With a human: the retarget step's pose and the controller's.
    HumanPose* m_SecondHumanPose = nullptr;
    HumanPose* m_HumanPose = nullptr;
};

struct AnimationNodeOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValuesMask = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_SecondHumanPose = nullptr;
};

// One clip of a controller as the evaluation sees it: its constant, the curves it uses and its
// curves' bindings to the controller's values (seven arrays and the integer table, owned).
struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr;
    uint32_t m_UsedCurveCount = 0;
    ClipValueBindings m_Bindings;
};

struct AnimationSet
{
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    uint32_t m_IndexCount = 0;
    int32_t* m_Indices = nullptr;
    ValueArrayConstant* m_ValuesConstant = nullptr;
    // Per layer, the values it writes; null until the builder sets them.
    ValueArrayMask** m_LayerMasks = nullptr;
    int32_t m_GravityWeightIndex = -1;
    // Set to 4 by the set builder.
    int32_t m_RootMotionIndex = -1;
    // Some clip has motion transform curves.
    bool m_HasMotionCurves = false;
};

struct AnimationSetClipMemories
{
    uint32_t m_ClipCount = 0;
    // Per clip entry, null for an entry without a clip.
    ClipMemory** m_Memories = nullptr;
    // Sized for the largest curve count.
    ClipOutput* m_Output = nullptr;
};

AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
// The values and their mask are the controller binding's to fill in.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool appliesRootMotion,
                                 memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

AnimationNodeOutput* CreateAnimationNodeOutput(const ValueArrayConstant& values, bool wantsMotion, bool hasHuman,
                                               bool onePose, memory::Allocator& allocator);
void DestroyAnimationNodeOutput(AnimationNodeOutput* output, memory::Allocator& allocator);
// Values, mask and motion output; with a human the pose under the mask, and the second pose
// when both records have one.
void CopyAnimationNodeOutput(const AnimationNodeOutput& source, AnimationNodeOutput& destination, bool hasMotion,
                             bool hasHuman, const human::HumanPoseMask& mask);

AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t indexCount,
                                 memory::Allocator& allocator);
// Also frees the layer masks, the entries' binding arrays and the values constant.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
// useEntryCurveCount: a memory samples the entry's used curves rather than all of its clip's.
AnimationSetClipMemories* CreateAnimationSetClipMemories(const AnimationSet& set, bool useEntryCurveCount,
                                                         memory::Allocator& allocator);
void DestroyAnimationSetClipMemories(AnimationSetClipMemories* memories, memory::Allocator& allocator);
} // namespace pelvaro::animation
