/*
 * Copies the modules that affect a system's look, then uses the copies to turn a range of
 * particles into colours, sizes and sheet frames. The particle buffer is only read; each module
 * changes the output arrays in place.
 */
#include "Runtime/Particles/Rendering/ParticleRenderModules.h"

#include <algorithm>

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleBuffer.h"

ParticleRenderModules::ParticleRenderModules(const ParticleSystemModules& modules)
    : color(modules.color),
      colorBySpeed(modules.colorBySpeed),
      size(modules.size),
      sizeBySpeed(modules.sizeBySpeed),
      uv(modules.uv)
{
}

void EvaluateRenderData(ParticleRenderModules& modules, const ParticleBuffer& buffer, ColorRGBA32* colors,
                        float* sizes, float* frames, size_t first, size_t end)
{
    // Outputs are indexed by particle, not from the start of the range, so the arrays must reach
    // up to end.
    std::copy(buffer.color.data() + first, buffer.color.data() + end, colors + first);
    std::copy(buffer.size.data() + first, buffer.size.data() + end, sizes + first);
    if (modules.color.enabled)
        modules.color.UpdateRenderData(buffer, colors, first, end);
    // Works on what the colour module left in the array, so swapping the steps could change the
    // result.
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.UpdateRenderData(buffer, colors, first, end);
    if (modules.size.enabled)
        modules.size.UpdateRenderData(buffer, sizes, first, end);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.UpdateRenderData(buffer, sizes, first, end);
    if (!frames)
        return;
    if (modules.uv.enabled)
        modules.uv.UpdateRenderData(buffer, frames, first, end);
    else
        std::fill(frames + first, frames + end, 0.0f);
}
