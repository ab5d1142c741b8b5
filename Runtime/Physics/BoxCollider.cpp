#include "Runtime/Physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/SphereCollider.h"

namespace
{
std::vector<BoxCollider*>& AwakeBoxes()
{
    static std::vector<BoxCollider*> boxes;
    return boxes;
}

// Below this a local direction component counts as parallel to the slab.
constexpr float kParallelEpsilon = 1e-12f;
} // namespace

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = Vector3f(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_Listed)
    {
        AwakeBoxes().push_back(this);
        m_Listed = true;
    }
}

BoxCollider::~BoxCollider()
{
    if (m_Listed)
        std::erase(AwakeBoxes(), this);
}

const std::vector<BoxCollider*>& BoxCollider::GetAwakeBoxes()
{
    return AwakeBoxes();
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RayContact& contact) const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
    if (!transform)
        return false;
    // The world-to-local map is affine, so the ray's parameter is the world distance in both spaces.
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    const Vector3f origin = worldToLocal.MultiplyPoint3(ray.m_Origin);
    const Vector3f direction = worldToLocal.MultiplyVector3(ray.m_Direction);
    const Vector3f low = m_Center - m_Size * 0.5f, high = m_Center + m_Size * 0.5f;
    float enter = -INFINITY, exit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis], d = direction[axis];
        if (std::fabs(d) < kParallelEpsilon)
        {
            if (o < low[axis] || o > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - o) / d, t1 = (high[axis] - o) / d;
        // The face a ray enters by faces against it.
        float sign = -1.0f;
        if (t0 > t1)
        {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        exit = std::min(exit, t1);
        if (enter > exit)
            return false;
    }
    if (enterAxis < 0 || enter < 0.0f || enter > maxDistance)
        return false;
    contact.distance = enter;
    contact.point = ray.m_Origin + ray.m_Direction * enter;
    // A local face normal goes to world by the transpose of the world-to-local map.
    Vector3f normal(worldToLocal.Get(enterAxis, 0), worldToLocal.Get(enterAxis, 1), worldToLocal.Get(enterAxis, 2));
    contact.normal = NormalizeSafe(normal * enterSign, Vector3f::yAxis);
    return true;
}

void RegisterPhysicsClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<BoxCollider>(registry);
    RegisterClassCallbacksOf<SphereCollider>(registry);
}
