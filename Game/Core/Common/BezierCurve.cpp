/*
 * Evaluates a cubic Bézier curve in polynomial form, working out the coefficients again only when
 * one of the four public vectors differs from its last seen copy.
 */
#include "Game/Core/Common/BezierCurve.h"

#include "Game/Core/Common/GameAssembly.h"

namespace GameCore
{
using KolviEngine::Vector3;

KV_REFLECT(BezierCurve, kCoreNamespace, "BezierCurve", kGameAssembly)
{
    KV_F(start);
    KV_F(startOffset);
    KV_F(endOffset);
    KV_F(end);
}

BezierCurve::BezierCurve(const Vector3& start_, const Vector3& startOffset_, const Vector3& endOffset_, const Vector3& end_)
    : start(start_), startOffset(startOffset_), endOffset(endOffset_), end(end_)
{
}

void BezierCurve::Refresh()
{
    if (start == m_Start && startOffset == m_StartOffset && endOffset == m_EndOffset && end == m_End)
        return;
    // Each offset is relative to its own end. Evenly spaced values 0, 1, 2, 3 give m_C = 3 and m_B
    // = m_A = 0, a straight line.
    const Vector3 p0 = start, p1 = start + startOffset, p2 = end + endOffset, p3 = end;
    m_C = (p1 - p0) * 3.0f;
    m_B = (p2 - p1) * 3.0f - m_C;
    m_A = p3 - p0 - m_C - m_B;
    m_Start = start;
    m_StartOffset = startOffset;
    m_EndOffset = endOffset;
    m_End = end;
}

Vector3 BezierCurve::GetPoint(float t)
{
    Refresh();
    return m_A * (t * t * t) + m_B * (t * t) + m_C * t + start;
}
} // namespace GameCore
