#pragma once
// Size over lifetime: the drawn size of each particle times a curve of its age, never below 0.
// A render-time step. The geometry job.
#include <cstddef>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }

    // sizes[i] of [first, end) times max(the curve at the particle's age, 0).
    void UpdateRenderData(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end);

    MinMaxCurve curve;
};
