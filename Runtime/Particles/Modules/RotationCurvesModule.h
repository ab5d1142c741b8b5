#pragma once
// What the two rotation modules share: an angular velocity curve about z, and with separateAxes
// one about x and one about y as well, stored in that order after the module's "enabled".
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class RotationCurvesModule : public ParticleSystemModule
{
public:
    RotationCurvesModule() : ParticleSystemModule(false) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    // The curve each axis x, y, z turns by: the one curve for all without separateAxes.
    void GetAxisCurves(MinMaxCurve* (&curves)[3])
    {
        curves[0] = separateAxes ? &x : &curve;
        curves[1] = separateAxes ? &y : &curve;
        curves[2] = &curve;
    }

    MinMaxCurve x;
    MinMaxCurve y;
    // About z, and about every axis without separateAxes.
    MinMaxCurve curve;
    bool separateAxes = false;
};
