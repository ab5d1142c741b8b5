#pragma once
// The per-frame built-in values of time and colour space that shaders read.
#include "Runtime/GfxDevice/GfxDevice.h"

namespace ShaderLang
{
// What the time manager reports: the current time and the frame's delta times in seconds.
struct ShaderTimeValues
{
    double time = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};
// The player installs its time manager's query; without one the time and deltas are 0.
using ShaderTimeQuery = ShaderTimeValues (*)();
void SetShaderTimeQuery(ShaderTimeQuery query);

// Writes _Time, _SinTime, _CosTime, _PiTime and kolvi_DeltaTime for the time (the current time
// when negative; deltas clamped to [0.005, 0.2]) and the colour-space constants of the colour
// space in force.
void UpdateTimeValues(GfxDevice& device, float time);
} // namespace ShaderLang
