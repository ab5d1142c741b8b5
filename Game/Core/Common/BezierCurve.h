#pragma once
// One cubic curve by a start, a start handle offset, an end handle offset and an end. Callers may
// change the four vectors at any time; the next evaluation sees the change.
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class BezierCurve final : public sr::Object
{
    KV_CLASS(BezierCurve, sr::Object)
public:
    BezierCurve() = default;
    BezierCurve(const KolviEngine::Vector3& start, const KolviEngine::Vector3& startOffset,
                const KolviEngine::Vector3& endOffset, const KolviEngine::Vector3& end);

    // t is not clamped.
    KolviEngine::Vector3 GetPoint(float t);

    KolviEngine::Vector3 start, startOffset, endOffset, end;

private:
    // The coefficients follow the four vectors as last seen (all zero before the first call).
    void Refresh();

    KolviEngine::Vector3 m_Start, m_StartOffset, m_EndOffset, m_End;
    KolviEngine::Vector3 m_A, m_B, m_C;
};
} // namespace GameCore
