#pragma once
// Size by speed: the drawn size of each particle times a curve of its speed mapped from range,
// never below 0. A render-time step after size over lifetime. The geometry job.
#include <cstddef>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
    // range.x at most range.y - 0.001.
    void CheckConsistency();

    // sizes[i] of [first, end) times max(the curve at the particle's speed position, 0).
    void UpdateRenderData(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end);

    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};
