#include "Runtime/Physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Host/PhysicsKit/Shape.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
std::vector<BoxCollider*>& AwakeBoxes()
{
    static std::vector<BoxCollider*> boxes;
    return boxes;
}

// Below this a local direction component counts as parallel to the slab.
constexpr float kParallelEpsilon = 1e-12f;
constexpr int32_t kBoxColliderVersion = 2;
// The kit never gets a zero extent: the single-precision epsilon at least.
constexpr float kMinimumHalfExtent = 1.1920929e-7f;
} // namespace

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f::one;
    m_Center = Vector3f::zero;
}

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBoxColliderVersion);
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        if (!transfer.IsCurrentVersion())
        {
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents", kColliderDimensionMetaFlags);
            m_Size = extents * 2.0f;
            transfer.Transfer(m_Center, "m_Center", kVectorFieldNodeFlag);
            return;
        }
    }
    transfer.Transfer(m_Size, "m_Size", kColliderDimensionMetaFlags);
    transfer.Transfer(m_Center, "m_Center", kVectorFieldNodeFlag);
}
KV_IMPLEMENT_OBJECT_TRANSFER(BoxCollider)

Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& multiplier) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = transform ? transform->GetLossyScale() : Vector3f::one;
    Vector3f half;
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = std::max(std::fabs(scale[axis] * multiplier[axis] * FiniteOrZero(m_Size[axis]) * 0.5f),
                              kMinimumHalfExtent);
    return half;
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (physicskit::Shape* shape = GetShape())
    {
        shape->setGeometry(physicskit::BoxGeometry{ToKit(GetScaledHalfExtents())});
        UpdateRigidbodyMass();
    }
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (GetShape())
        TransformChanged(kColliderChangedItself | kPositionAndRotationChanged);
}

void BoxCollider::Create(Rigidbody* ignore)
{
    DestroyShape();
    FinalizeCreate(physicskit::BoxGeometry{ToKit(GetScaledHalfExtents())}, ignore);
}

void BoxCollider::ScaleChanged()
{
    GetShape()->setGeometry(physicskit::BoxGeometry{ToKit(GetScaledHalfExtents())});
}

Matrix4x4f BoxCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    return GetShapeWorldMatrixAt(transform, m_Center);
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetShape())
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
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
    const Vector3f half(std::fabs(m_Size.x) * 0.5f, std::fabs(m_Size.y) * 0.5f, std::fabs(m_Size.z) * 0.5f);
    const Vector3f low = m_Center - half, high = m_Center + half;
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
    RegisterClassCallbacksOf<Collider>(registry, &Collider::InitializeClass);
    RegisterClassCallbacksOf<Rigidbody>(registry, &Rigidbody::InitializeClass);
    RegisterClassCallbacksOf<BoxCollider>(registry);
    RegisterClassCallbacksOf<CapsuleCollider>(registry);
    RegisterClassCallbacksOf<SphereCollider>(registry);
}
