#pragma once
// Colour over lifetime: the drawn colour of each particle times a colour of its age. A render-
// time step: it writes the frame's output colours, never the particles. The geometry job.
#include <cstddef>

#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    // colors[i] of [first, end) times the gradient at the particle's age.
    void UpdateRenderData(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end) const;

    MinMaxGradient gradient;
};
