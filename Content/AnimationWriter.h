#pragma once
// Compiled animation constants made in code: a clip's key stream from its frames, a whole
// muscle clip constant from its curves, a controller constant from its layers, states and
// parameters, and a skeleton, its pose and a human avatar constant from their nodes, built in the
// allocator given (as a read would place them), so tests and the demo content get clips,
// controllers and avatars without stored data.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"
#include "Runtime/Animator/Evaluation/HumanBodyModel.h"
#include "Runtime/Animator/Evaluation/Skeleton.h"

namespace pelvaro::animation
{
struct AvatarConstant;
}

namespace animationwriter
{
struct StreamedFrame
{
    float time = 0;
    std::vector<pelvaro::animation::StreamedKey> keys; // at least one
};

// The frames in the given (ascending) order, then the closing frame at positive infinity that
// holds one zero key of curve 0.
std::vector<uint32_t> WriteStreamedKeyStream(const std::vector<StreamedFrame>& frames);

struct ClipCurves
{
    uint32_t streamedCurveCount = 0;
    std::vector<StreamedFrame> streamedFrames;
    uint32_t denseCurveCount = 0;
    int32_t denseFrameCount = 0;
    float denseSampleRate = 0;
    float denseBeginTime = 0;
    std::vector<float> denseSamples; // frame after frame
    std::vector<float> constants;
    std::vector<pelvaro::ValueConstant> binding;             // one per curve, in curve order
    std::vector<pelvaro::animation::ValueDelta> deltas;      // empty or one per curve
    std::vector<float> referencePose;                        // empty or one per curve
    std::vector<std::pair<int32_t, int32_t>> humanoidCurves; // slot, curve number
};

// A default constant with these curves; null when the allocator gives out.
pelvaro::animation::ClipMuscleConstant* CreateClipMuscleConstant(const ClipCurves& curves,
                                                                 pelvaro::memory::Allocator& allocator);

struct ConditionDescription
{
    uint32_t mode = pelvaro::animation::kConditionIf;
    uint32_t parameterID = 0;
    float threshold = 0;
};

struct TransitionDescription
{
    uint32_t destinationState = 0;
    bool hasExitTime = false;
    float exitTime = 0.9f;
    float duration = 0;
    std::vector<ConditionDescription> conditions;
};

// A state plays one blend tree: a single clip as one leaf, several as a one-parameter blend of
// leaves at thresholds 0, 1, 2, ..., or, given a position for each clip, a simple directional
// two-parameter blend of them. Each leaf plays its clip at the clip's own length.
struct StateDescription
{
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    std::vector<uint32_t> clips; // indices into the controller's clip list
    uint32_t blendParameterID = pelvaro::animation::kNoIndex;
    uint32_t blendParameterYID = pelvaro::animation::kNoIndex;
    std::vector<Vector2f> positions; // empty, or one a clip
    float speed = 1;
    // A humanoid's feet reach for the clips' foot goals.
    bool ikOnFeet = true;
    std::vector<TransitionDescription> transitions;
};

struct LayerDescription
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    int32_t blendingMode = pelvaro::animation::kLayerBlendOverride;
    float defaultWeight = 1;
    std::vector<pelvaro::animation::SkeletonMaskElement> skeletonMask;
};

struct ParameterDescription
{
    uint32_t id = 0;
    uint32_t type = pelvaro::kFloatType; // float, int, bool or trigger
    float defaultValue = 0;
};

struct ControllerDescription
{
    std::vector<LayerDescription> layers;
    std::vector<std::vector<StateDescription>> stateMachines;
    std::vector<ParameterDescription> parameters;
};

// Every part from the allocator given; null when it gives out.
pelvaro::animation::ControllerConstant* CreateControllerConstant(const ControllerDescription& description,
                                                                 pelvaro::memory::Allocator& allocator);

// A node: its path below the root ("/"-joined names, "" for the root; the identifier is the
// path's CRC-32), its parent (-1 for node 0 only, else an earlier node), its local transform in
// the skeleton's pose and its axes (an index into the skeleton's axes, or -1).
struct SkeletonNodeDescription
{
    std::string path;
    int32_t parent = -1;
    pelvaro::math::xform localX;
    int32_t axes = -1;
};

struct SkeletonDescription
{
    std::vector<SkeletonNodeDescription> nodes;
    std::vector<pelvaro::skeleton::Axes> axes;
};

// The identifier of a path below the root: its CRC-32, 0 for "".
uint32_t SkeletonPathID(const std::string& path);
// Null when the allocator gives out or a node's parent or axes are out of order or range.
pelvaro::skeleton::Skeleton* CreateSkeleton(const SkeletonDescription& description,
                                            pelvaro::memory::Allocator& allocator);
// The nodes' local transforms, one a node; null when the allocator gives out.
pelvaro::skeleton::SkeletonPose* CreateSkeletonPose(const SkeletonDescription& description,
                                                    pelvaro::memory::Allocator& allocator);

// A humanoid whose avatar and human skeletons are the same nodes: the skeleton's pose is the
// avatar's pose, default pose and the human's reference pose.
struct HumanAvatarDescription
{
    SkeletonDescription skeleton;
    int32_t boneNodes[pelvaro::human::kHumanBoneCount]; // the node of each human bone, or -1
    float scale = 1;
    float armStretch = 0.05f;
    float legStretch = 0.05f;
    float feetSpacing = 0;
};

// The human's root is the body transform (centre of mass and body rotation) of the reference pose;
// its bone masses are the body model's shares; both hands are present without finger bones; the
// root motion skeleton is empty. Null when the skeleton's description is unsound or the allocator
// gives out.
pelvaro::animation::AvatarConstant* CreateHumanAvatarConstant(const HumanAvatarDescription& description,
                                                              pelvaro::memory::Allocator& allocator);
} // namespace animationwriter
