#include "Runtime/Animator/Evaluation/ClipSampling.h"

#include <algorithm>
#include <limits>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"

namespace pelvaro::animation
{
namespace
{
// Stored counts are bounded by the stored data before anything is allocated for them: a stream
// keys each of its curves in five words at least, a dense curve has a sample in every frame, a
// constant is one float. A sound clip's counts lie within; a damaged one samples no more curves
// than its data could hold.
uint32_t StreamedCurveCapacity(const Clip& clip)
{
    return std::min<uint32_t>(clip.m_StreamedClip.curveCount,
                              uint32_t(clip.m_StreamedClip.m_DataSize / kStreamedKeyWords));
}

uint32_t CurveCapacity(const Clip& clip)
{
    const uint64_t held = uint64_t(StreamedCurveCapacity(clip)) + clip.m_DenseClip.m_SampleArraySize +
                          clip.m_ConstantClip.m_DataSize;
    return uint32_t(std::min<uint64_t>(clip.GetCurveCount(), held));
}

uint32_t StreamedCurves(const Clip& clip, const ClipMemory& memory)
{
    return std::min(clip.m_StreamedClip.curveCount, memory.m_StreamedCurveCount);
}

// Moves the key cache to the time: the frames up to it, from the cached place on, or from the
// start for an earlier time (with every key forgotten, as in a fresh memory).
void AdvanceStream(const Clip& clip, float time, ClipMemory& memory)
{
    if (time == memory.m_CachedTime)
        return;
    if (time < memory.m_CachedTime)
    {
        std::fill(memory.m_KeyCache, memory.m_KeyCache + size_t(memory.m_StreamedCurveCount) * kStreamedKeyCacheFloats,
                  0.0f);
        memory.m_CachedTime = -std::numeric_limits<float>::infinity();
        memory.m_CachedPosition = 0;
    }
    StreamedKeyWalker walker(clip.m_StreamedClip, memory.m_CachedPosition, StreamedCurves(clip, memory));
    for (;;)
    {
        const size_t frameStart = walker.GetPosition();
        if (!walker.NextFrame() || walker.GetFrameTime() > time)
        {
            memory.m_CachedPosition = uint32_t(frameStart);
            break;
        }
        for (uint32_t k = 0; k < walker.GetKeyCount(); ++k)
        {
            const StreamedKey key = walker.GetKey(k);
            float* entry = memory.m_KeyCache + size_t(key.m_CurveIndex) * kStreamedKeyCacheFloats;
            entry[0] = walker.GetFrameTime();
            std::copy(key.m_Coefficients, key.m_Coefficients + 4, entry + 1);
        }
    }
    memory.m_CachedTime = time;
}

float StreamedValue(const float* entry, float time)
{
    const float u = time - entry[0];
    return ((entry[1] * u + entry[2]) * u + entry[3]) * u + entry[4];
}

// The two frames around a dense time and the fraction between them; none when the sample
// array does not hold every frame whole.
struct DenseFrames
{
    const float* first = nullptr;
    const float* second = nullptr;
    float fraction = 0;
};

DenseFrames FramesAt(const DenseClip& dense, float time)
{
    const float* samples = dense.m_SampleArray.Get();
    const uint64_t frames = dense.m_FrameCount > 0 ? uint64_t(dense.m_FrameCount) : 0;
    if (!samples || frames == 0 || frames * dense.m_CurveCount > dense.m_SampleArraySize)
        return {};
    const int32_t last = dense.m_FrameCount - 1;
    const float frame = (time - dense.m_BeginTime) * dense.m_SampleRate;
    int32_t first = 0, second = 0;
    float fraction = 0;
    // A frame at or below -1 (or not a number) holds frame 0, one at or past the last holds the
    // last; between them the integer part (0 just below frame 0, the fraction negative).
    if (frame >= float(last))
        first = second = last;
    else if (frame > -1.0f)
    {
        first = int32_t(frame);
        second = std::min(first + 1, last);
        fraction = frame - float(first);
    }
    return {samples + size_t(first) * dense.m_CurveCount, samples + size_t(second) * dense.m_CurveCount, fraction};
}

float DenseValue(const DenseFrames& frames, uint32_t curve)
{
    if (!frames.first)
        return 0.0f;
    return frames.first[curve] + frames.fraction * (frames.second[curve] - frames.first[curve]);
}
} // namespace

ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = allocator.Construct<ClipMemory>();
    if (!memory)
        return nullptr;
    const uint32_t streamed = StreamedCurveCapacity(clip);
    if (streamed > 0)
    {
        memory->m_KeyCache = allocator.ConstructArray<float>(size_t(streamed) * kStreamedKeyCacheFloats);
        if (!memory->m_KeyCache)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
    }
    memory->m_StreamedCurveCount = streamed;
    memory->m_CachedTime = -std::numeric_limits<float>::infinity();
    const uint64_t before = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
    memory->m_ConstantCount =
        uint32_t(std::min<uint64_t>(curveCount > before ? curveCount - before : 0, clip.m_ConstantClip.m_DataSize));
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    allocator.Deallocate(memory->m_KeyCache);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(const Clip& clip, memory::Allocator& allocator)
{
    ClipOutput* output = allocator.Construct<ClipOutput>();
    if (!output)
        return nullptr;
    const uint32_t count = CurveCapacity(clip);
    if (count > 0)
    {
        output->m_Values = allocator.ConstructArray<float>(count);
        if (!output->m_Values)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_Count = count;
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip ? clip->GetCurveCount() : 0;
}

void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output)
{
    float* values = output.m_Values;
    const uint32_t count = output.m_Count;
    const uint32_t streamedCurves = clip.m_StreamedClip.curveCount;
    const uint32_t streamed = std::min(StreamedCurves(clip, memory), count);
    if (streamed > 0)
    {
        AdvanceStream(clip, time, memory);
        for (uint32_t i = 0; i < streamed; ++i)
            values[i] = StreamedValue(memory.m_KeyCache + size_t(i) * kStreamedKeyCacheFloats, time);
    }
    const DenseClip& dense = clip.m_DenseClip;
    const uint32_t denseStart = std::min(streamedCurves, count);
    const uint32_t denseCurves = std::min(dense.m_CurveCount, count - denseStart);
    if (denseCurves > 0)
    {
        const DenseFrames frames = FramesAt(dense, time);
        for (uint32_t i = 0; i < denseCurves; ++i)
            values[denseStart + i] = DenseValue(frames, i);
    }
    const uint32_t constantStart = denseStart + denseCurves;
    const uint32_t constants =
        std::min({memory.m_ConstantCount, clip.m_ConstantClip.m_DataSize, count - constantStart});
    if (constants > 0)
        std::copy(clip.m_ConstantClip.data.Get(), clip.m_ConstantClip.data.Get() + constants, values + constantStart);
}

float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t curve)
{
    const uint32_t streamedCurves = clip.m_StreamedClip.curveCount;
    if (curve < streamedCurves)
    {
        if (curve >= memory.m_StreamedCurveCount)
            return 0.0f;
        AdvanceStream(clip, time, memory);
        return StreamedValue(memory.m_KeyCache + size_t(curve) * kStreamedKeyCacheFloats, time);
    }
    curve -= streamedCurves;
    if (curve < clip.m_DenseClip.m_CurveCount)
        return DenseValue(FramesAt(clip.m_DenseClip, time), curve);
    curve -= clip.m_DenseClip.m_CurveCount;
    return curve < clip.m_ConstantClip.m_DataSize ? clip.m_ConstantClip.data[curve] : 0.0f;
}
} // namespace pelvaro::animation
