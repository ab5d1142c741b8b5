/*
 * Integrates the bounds of a MinMaxCurve in the constructor, so a later query costs one polynomial
 * evaluation per bound and, with two bounds, a mix by r. The mode settled at construction decides
 * which members are filled, and both queries switch on that same mode.
 */
#include "Runtime/Particles/Modules/CurveIntegrals.h"

void CurveIntegrals::BuildForms(const AnimationCurve& curve, float scale, Forms& out)
{
    out.once.Build(curve, scale);
    // The copy has to come before Integrate, which works in place: twice must start from the plain
    // curve, not from its first integral.
    out.twice = out.once;
    out.once.Integrate();
    out.twice.DoubleIntegrate();
}

CurveIntegrals::CurveIntegrals(const MinMaxCurve& curve) : m_Mode(curve.minMaxState)
{
    switch (m_Mode)
    {
        case kMinMaxCurve:
            BuildForms(curve.maxCurve, curve.scalar, m_Upper);
            break;
        case kMinMaxTwoCurves:
            BuildForms(curve.minCurve, curve.scalar, m_Lower);
            BuildForms(curve.maxCurve, curve.scalar, m_Upper);
            break;
        case kMinMaxTwoScalars:
            m_Low = MinMaxCurve::FirstKeyValue(curve.minCurve) * curve.scalar;
            m_High = MinMaxCurve::FirstKeyValue(curve.maxCurve) * curve.scalar;
            break;
        default:
            // Any other state becomes a scalar with equal bounds, so the mix gives the same
            // constant for every r.
            m_Mode = kMinMaxScalar;
            m_Low = m_High = curve.scalar;
    }
}

float CurveIntegrals::Integral(float t, float r) const
{
    switch (m_Mode)
    {
        case kMinMaxCurve:
            return m_Upper.once.EvaluateIntegrated(t);
        case kMinMaxTwoCurves:
            return MinMaxCurve::Lerp(m_Lower.once.EvaluateIntegrated(t), m_Upper.once.EvaluateIntegrated(t), r);
        default:
            return MinMaxCurve::Lerp(m_Low, m_High, r) * t;
    }
}

float CurveIntegrals::DoubleIntegral(float t, float r) const
{
    switch (m_Mode)
    {
        case kMinMaxCurve:
            return m_Upper.twice.EvaluateDoubleIntegrated(t);
        case kMinMaxTwoCurves:
            return MinMaxCurve::Lerp(m_Lower.twice.EvaluateDoubleIntegrated(t),
                                     m_Upper.twice.EvaluateDoubleIntegrated(t), r);
        default:
            // A constant c integrates twice to c * t^2 / 2: bounds 2 and 4 with r = 0.5 and t =
            // 0.5 give 3 * 0.25 * 0.5 = 0.375.
            return MinMaxCurve::Lerp(m_Low, m_High, r) * t * t * 0.5f;
    }
}
