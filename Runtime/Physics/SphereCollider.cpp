#include "Runtime/Physics/SphereCollider.h"

#include <cmath>

void SphereCollider::SetRadius(float radius)
{
    m_Radius = std::fabs(radius);
}
