#pragma once
// The small clip the constant tests share: one curve of each encoding (streamed 0 with one key,
// dense 1 over two frames, constant 2), each bound as a float with a delta, humanoid slot 13 on
// curve 2. Made by the content writer.
#include "Content/AnimationWriter.h"

namespace pelvaro::animation::testing
{
inline animationwriter::ClipCurves SmallClipCurves()
{
    animationwriter::ClipCurves curves;
    curves.streamedCurveCount = 1;
    curves.streamedFrames = {{0.f, {StreamedKey{0, {0, 0, 1, 0.5f}}}}};
    curves.denseCurveCount = 1;
    curves.denseFrameCount = 2;
    curves.denseSampleRate = 30;
    curves.denseSamples = {0.25f, 0.5f};
    curves.constants = {2};
    for (uint32_t i = 0; i < 3; ++i)
    {
        curves.binding.push_back({100 + i, 200 + i, kFloatType, i});
        curves.deltas.push_back({float(i), float(i) + 0.5f});
    }
    curves.humanoidCurves = {{13, 2}};
    return curves;
}
} // namespace pelvaro::animation::testing
