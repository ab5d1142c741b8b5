#pragma once
// Compiled animation constants made in code: a clip's key stream from its frames, a whole
// muscle clip constant from its curves, and a controller constant from its layers, states and
// parameters, built in the allocator given (as a read would place them), so tests and the demo
// content get clips and controllers without stored data.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"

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
} // namespace animationwriter
