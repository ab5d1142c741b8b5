#include "Content/AnimationWriter.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace animationwriter
{
using namespace pelvaro;
using namespace pelvaro::animation;

namespace
{
void AppendFrame(std::vector<uint32_t>& words, float time, const std::vector<StreamedKey>& keys)
{
    words.push_back(std::bit_cast<uint32_t>(time));
    words.push_back(uint32_t(keys.size()));
    for (const StreamedKey& key : keys)
    {
        words.push_back(key.m_CurveIndex);
        for (float coefficient : key.m_Coefficients)
            words.push_back(std::bit_cast<uint32_t>(coefficient));
    }
}

// Copies values into a new array of the allocator; false when it gives out.
template <class T>
bool CopyArray(const std::vector<T>& values, uint32_t& count, OffsetPtr<T>& array, memory::Allocator& allocator)
{
    count = 0;
    array.Set(nullptr);
    if (values.empty())
        return true;
    T* elements = allocator.ConstructArray<T>(values.size());
    if (!elements)
        return false;
    std::copy(values.begin(), values.end(), elements);
    array.Set(elements);
    count = uint32_t(values.size());
    return true;
}
} // namespace

std::vector<uint32_t> WriteStreamedKeyStream(const std::vector<StreamedFrame>& frames)
{
    std::vector<uint32_t> words;
    for (const StreamedFrame& frame : frames)
        AppendFrame(words, frame.time, frame.keys);
    AppendFrame(words, std::numeric_limits<float>::infinity(), {StreamedKey{}});
    return words;
}

ClipMuscleConstant* CreateClipMuscleConstant(const ClipCurves& curves, memory::Allocator& allocator)
{
    auto* constant = allocator.Construct<ClipMuscleConstant>();
    Clip* clip = constant ? allocator.Construct<Clip>() : nullptr;
    auto* binding = clip ? allocator.Construct<ValueArrayConstant>() : nullptr;
    if (!binding)
        return nullptr;
    constant->m_Clip.Set(clip);
    clip->m_Binding.Set(binding);

    clip->m_StreamedClip.curveCount = curves.streamedCurveCount;
    DenseClip& dense = clip->m_DenseClip;
    dense.m_CurveCount = curves.denseCurveCount;
    dense.m_FrameCount = curves.denseFrameCount;
    dense.m_SampleRate = curves.denseSampleRate;
    dense.m_BeginTime = curves.denseBeginTime;
    const std::vector<uint32_t> keyStream =
        curves.streamedCurveCount ? WriteStreamedKeyStream(curves.streamedFrames) : std::vector<uint32_t>();
    if (!CopyArray(keyStream, clip->m_StreamedClip.m_DataSize, clip->m_StreamedClip.data, allocator) ||
        !CopyArray(curves.denseSamples, dense.m_SampleArraySize, dense.m_SampleArray, allocator) ||
        !CopyArray(curves.constants, clip->m_ConstantClip.m_DataSize, clip->m_ConstantClip.data, allocator) ||
        !CopyArray(curves.binding, binding->m_Count, binding->m_ValueArray, allocator) ||
        !CopyArray(curves.deltas, constant->m_ValueArrayDeltaCount, constant->m_ValueArrayDelta, allocator) ||
        !CopyArray(curves.referencePose, constant->m_ValueArrayReferencePoseCount,
                   constant->m_ValueArrayReferencePose, allocator))
        return nullptr;
    for (const auto& [slot, curve] : curves.humanoidCurves)
        if (slot >= 0 && slot < kHumanoidCurveCount)
            constant->m_IndexArray[slot] = curve;
    return constant;
}
} // namespace animationwriter
