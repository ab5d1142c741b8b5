#pragma once
// The modules that change how particles look rather than how they move, copied for a geometry
// job when it is prepared, and the render-time step that applies them to a frame's output:
// colour, colour by speed, size, size by speed, then the texture sheet.
#include <cstddef>

#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/UVModule.h"

struct ParticleSystemModules;

struct ParticleRenderModules
{
    ParticleRenderModules() = default;
    explicit ParticleRenderModules(const ParticleSystemModules& modules);

    ColorModule color;
    ColorBySpeedModule colorBySpeed;
    SizeModule size;
    SizeBySpeedModule sizeBySpeed;
    UVModule uv;
};

// colors and sizes of [first, end) from the particles' own, then changed by the enabled modules
// in their order; frames (when given) the sheet positions, 0 without the sheet module.
void EvaluateRenderData(ParticleRenderModules& modules, const ParticleBuffer& buffer, ColorRGBA32* colors,
                        float* sizes, float* frames, size_t first, size_t end);
