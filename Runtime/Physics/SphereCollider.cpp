#include "Runtime/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr float kMinimumRadius = 1e-5f;
} // namespace

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::ResetHook()
{
    AABB bounds;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateRendererAABB(*gameObject, bounds))
    {
        SetRadius(std::max({bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z}));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f::zero);
}

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kColliderDimensionMetaFlags);
    transfer.Transfer(m_Center, "m_Center", kVectorFieldNodeFlag);
}
KV_IMPLEMENT_OBJECT_TRANSFER(SphereCollider)

float SphereCollider::GetScaledRadius() const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = transform ? transform->GetLossyScale() : Vector3f::one;
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::max(std::fabs(FiniteOrZero(m_Radius) * largest), kMinimumRadius);
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform ? transform->TransformPoint(m_Center) : m_Center;
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (physicskit::Shape* shape = GetShape())
    {
        shape->setGeometry(physicskit::SphereGeometry{GetScaledRadius()});
        UpdateRigidbodyMass();
    }
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (GetShape())
        TransformChanged(kColliderChangedItself | kPositionAndRotationChanged);
}

void SphereCollider::Create(Rigidbody* ignore)
{
    DestroyShape();
    FinalizeCreate(physicskit::SphereGeometry{GetScaledRadius()}, ignore);
}

void SphereCollider::ScaleChanged()
{
    GetShape()->setGeometry(physicskit::SphereGeometry{GetScaledRadius()});
}

Matrix4x4f SphereCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    return GetShapeWorldMatrixAt(transform, m_Center);
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetShape())
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}
