/*
 * Checks a clip's curve data part by part and returns the name of the first field found
 * inconsistent, or null. ValidateClipCurveData totals the clip's curves, runs the streamed, dense,
 * constant and binding checks in that order, then holds the humanoid slots against the same total.
 * The streamed and binding helpers test for an array that is counted but absent before they read
 * through it, so those tests must stay first.
 */
#include "Runtime/Animation/Constant/ClipValidation.h"

#include <cmath>

#include "Runtime/Animation/Constant/StreamedKeys.h"

namespace pelvaro::animation
{
namespace
{
const char* ValidateStreamedClip(const StreamedClip& streamed)
{
    if (streamed.m_DataSize > 0 && !streamed.data.Get())
        return "m_StreamedClip.data";
    StreamedKeyWalker walker(streamed);
    bool anyFrame = false;
    float lastTime = 0;
    while (walker.NextFrame())
    {
        anyFrame = true;
        lastTime = walker.GetFrameTime();
    }
    // A stream that stops before its frame at infinity was cut short in storage.
    const bool ended = !anyFrame || (std::isinf(lastTime) && lastTime > 0);
    // A stream without frames passes; damage met by the walker fails even when the last time read
    // was infinite.
    return walker.IsDamaged() || !ended ? "m_StreamedClip.data" : nullptr;
}

const char* ValidateDenseClip(const DenseClip& dense)
{
    // The sign is tested before the cast, which would turn -2 into a value near 2^64.
    if (dense.m_FrameCount < 0 ||
        uint64_t(dense.m_FrameCount) * dense.m_CurveCount != uint64_t(dense.m_SampleArraySize))
        return "m_DenseClip.m_SampleArraySize";
    if (dense.m_SampleArraySize > 0 && !dense.m_SampleArray.Get())
        return "m_DenseClip.m_SampleArray";
    return nullptr;
}

const char* ValidateBindings(const Clip& clip, uint64_t curveCount)
{
    const ValueArrayConstant* binding = clip.m_Binding.Get();
    if (!binding)
        return nullptr;
    const ValueConstant* values = binding->m_ValueArray.Get();
    if (binding->m_Count > 0 && !values)
        return "m_Binding.m_ValueArray";
    for (uint32_t i = 0; i < binding->m_Count; ++i)
        if (values[i].m_Index >= curveCount)
            return "m_Binding.m_ValueArray.m_Index";
    return nullptr;
}
} // namespace

const char* ValidateClipCurveData(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    // Three counts of up to 2^32 - 1 each: summed wide so a damaged one cannot wrap the total.
    const uint64_t curveCount = clip ? uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount +
                                           clip->m_ConstantClip.m_DataSize
                                     : 0;
    if (clip)
    {
        if (const char* fault = ValidateStreamedClip(clip->m_StreamedClip))
            return fault;
        if (const char* fault = ValidateDenseClip(clip->m_DenseClip))
            return fault;
        if (clip->m_ConstantClip.m_DataSize > 0 && !clip->m_ConstantClip.data.Get())
            return "m_ConstantClip.data";
        if (const char* fault = ValidateBindings(*clip, curveCount))
            return fault;
    }
    // Without a clip the total is 0, so only -1 passes; with 3 curves, 2 passes and 3 fails.
    for (int32_t index : constant.m_IndexArray)
        if (index < -1 || (index >= 0 && uint64_t(index) >= curveCount))
            return "m_IndexArray";
    return nullptr;
}
} // namespace pelvaro::animation
