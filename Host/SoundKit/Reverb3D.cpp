/*
 * Holds one reverb sphere and turns a listener position into a weight between 0 and 1, from the
 * distances the setter has already put in order.
 */
#include "Host/SoundKit/Reverb3D.h"

#include <algorithm>
#include <cmath>

namespace soundkit {

Result Reverb3D::SetActive(bool active)
{
    m_Active = active;
    return kOk;
}

Result Reverb3D::Set3DAttributes(const Vector3* position, float minDistance, float maxDistance)
{
    // The negated comparisons refuse NaN as well, and come before any store, so a refused call
    // changes nothing.
    if (!(minDistance >= 0) || !(maxDistance >= 0))
        return kErrInvalidParam;
    if (position)
        m_Position = *position;
    m_MinDistance = minDistance;
    m_MaxDistance = std::max(minDistance, maxDistance);
    return kOk;
}

void Reverb3D::Get3DAttributes(Vector3& position, float& minDistance, float& maxDistance) const
{
    position = m_Position;
    minDistance = m_MinDistance;
    maxDistance = m_MaxDistance;
}

Result Reverb3D::SetProperties(const ReverbProperties& properties)
{
    m_Properties = properties;
    return kOk;
}

float Reverb3D::WeightAt(const Vector3& listener) const
{
    if (!m_Active)
        return 0;
    const float dx = listener.x - m_Position.x, dy = listener.y - m_Position.y, dz = listener.z - m_Position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Tested first so that equal distances never reach the division as a zero span. With 10 and
    // 30, a listener at 15 weighs 15 / 20 = 0.75.
    if (distance <= m_MinDistance)
        return 1;
    if (distance >= m_MaxDistance)
        return 0;
    return (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
}

} // namespace soundkit
