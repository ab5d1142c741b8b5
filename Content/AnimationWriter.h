#pragma once
// Compiled animation constants made in code: a clip's key stream from its frames, and a whole
// muscle clip constant from its curves, built in the allocator given (as a read would place
// it), so tests and the demo content get clips without stored data.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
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
} // namespace animationwriter
