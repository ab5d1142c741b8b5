#pragma once
// Sampling a clip's curves at a time: the per-playable memory that keeps the key stream's place
// (the time sampled last, the next unread frame and each streamed curve's current cubic), the
// output of one float a curve, and the evaluation of every curve at once or of one. Sampling at
// a later time walks only the frames passed since; an earlier time walks the stream again from
// its start. The walk stops at the stream's end or at damage (its curves keep their last keys);
// dense frames that the sample array does not hold whole give 0, as do curves past the clip's.
// The memory and output never hold more curves than the clip's stored data could (a damaged
// count samples fewer). Full evaluation allocates nothing. Any thread holding the memory and
// output.
#include <cstdint>

#include "Runtime/Animation/Constant/Clip.h"
#include "Runtime/Animator/Evaluation/Allocator.h"

namespace pelvaro::animation
{
struct ClipMuscleConstant;

inline constexpr uint32_t kStreamedKeyCacheFloats = 5;

struct ClipMemory
{
    // Per streamed curve: the time of the frame that delivered its key, then a, b, c, d.
    float* m_KeyCache = nullptr;
    uint32_t m_StreamedCurveCount = 0;
    float m_CachedTime = 0;
    // The word where the next unread frame of the stream starts.
    uint32_t m_CachedPosition = 0;
    // The constants a full evaluation copies.
    uint32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
    uint32_t m_Count = 0;
};

// curveCount: the curves the caller needs, at least the streamed and dense ones; the constants
// among them are copied by full evaluation (never more than the clip has). Null when memory runs
// out.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
// One float a curve of the clip, all 0.
ClipOutput* CreateClipOutput(const Clip& clip, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);

// Streamed curves first, then dense ones (between the two frames around the time; before frame
// 0 by less than a frame they extrapolate, earlier they hold frame 0, after the last frame they
// hold it), then the memory's constants.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output);
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t curve);
} // namespace pelvaro::animation
