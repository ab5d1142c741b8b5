#pragma once
// Colour by speed: the drawn colour of each particle times a colour of its speed, mapped from
// range onto the gradient. A render-time step after colour over lifetime. The geometry job.
#include <cstddef>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
    // range.x at most range.y - 0.001.
    void CheckConsistency();

    // colors[i] of [first, end) times the gradient at the particle's speed position.
    void UpdateRenderData(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
    // The speeds (units per second, simulation space) that map to the gradient's start and end.
    Vector2f range{0.0f, 1.0f};
};
