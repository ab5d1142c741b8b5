#pragma once
// The first and second integrals from 0 over normalized time of a MinMaxCurve, built once for a
// procedural update: the multi-segment forms of its curves built from their keys (they hold every
// curve the optimized forms hold), constants integrated directly; the lower and upper forms mixed
// with a particle's random value as the value itself is.
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/PolynomialCurves.h"

class CurveIntegrals
{
public:
    explicit CurveIntegrals(const MinMaxCurve& curve);

    float Integral(float t, float r) const;
    float DoubleIntegral(float t, float r) const;

private:
    struct Forms
    {
        MultiSegmentPolynomial once;
        MultiSegmentPolynomial twice;
    };
    static void BuildForms(const AnimationCurve& curve, float scale, Forms& out);

    int16_t m_Mode;
    float m_Low = 0.0f;
    float m_High = 0.0f;
    Forms m_Lower;
    Forms m_Upper;
};
