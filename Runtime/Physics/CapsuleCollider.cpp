/*
 * Turns a radius, a total height, a centre and an axis in local units into the kit's capsule
 * geometry and pose. GetScaledDimensions is where the scale enters the dimensions: Create,
 * ScaleChanged and the radius and height setters take their numbers from it. The setters store the
 * value first and touch the kit shape if there is one, so AwakeFromLoad can also use them to push
 * freshly loaded values.
 */
#include "Runtime/Physics/CapsuleCollider.h"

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
// The kit never gets a zero radius or cylinder.
constexpr float kMinimumDimension = 1e-5f;
constexpr float kHalfSqrt2 = 0.70710677f;
} // namespace

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

void CapsuleCollider::ResetHook()
{
    AABB bounds;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateRendererAABB(*gameObject, bounds))
    {
        // Radius before height, because SetHeight derives the cylinder from the stored radius.
        // With an old radius of 0.5, a new one of 1 and a height of 4 at scale 1, the other order
        // would leave a cylinder of 3 instead of 2.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f::zero);
    }
    SetDirection(1);
    TransformChanged(kColliderChangedItself);
}

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kColliderDimensionMetaFlags);
    transfer.Transfer(m_Height, "m_Height", kColliderDimensionMetaFlags);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center", kVectorFieldNodeFlag);
}
KV_IMPLEMENT_OBJECT_TRANSFER(CapsuleCollider)

int32_t CapsuleCollider::GetAxis() const
{
    return m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 0;
}

// For axis Y, radius 0.5, height 1 and scale (2, 3, 1): height 3, radius 0.5 × max(1, 2) = 1,
// cylinder 3 - 2 = 1. At scale 1 the same values leave no cylinder, so it is raised to 1e-5 and
// the capsule is nearly a sphere.
std::pair<float, float> CapsuleCollider::GetScaledDimensions(const Vector3f& multiplier) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = Scale(transform ? transform->GetLossyScale() : Vector3f::one, multiplier);
    const int32_t axis = GetAxis();
    const float height = std::max(std::fabs(FiniteOrZero(m_Height) * scale[axis]), kMinimumDimension);
    const float radius = FiniteOrZero(m_Radius) *
                         std::max(std::fabs(scale[(axis + 1) % 3]), std::fabs(scale[(axis + 2) % 3]));
    const float cylinder = std::max(height - 2.0f * radius, kMinimumDimension);
    return {std::max(radius, kMinimumDimension), cylinder};
}

Quaternionf CapsuleCollider::GetAxisRotation() const
{
    switch (m_Direction)
    {
    // A quarter turn about Y takes X to -Z, and the one below about Z takes X to -Y. The sign does
    // not matter, as a capsule is the same from either end.
    case 2:
        return Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
    case 1:
        return Quaternionf(0.0f, 0.0f, -kHalfSqrt2, kHalfSqrt2);
    default:
        return Quaternionf::identity;
    }
}

Matrix4x4f CapsuleCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * GetAxisRotation());
    return matrix;
}

Matrix4x4f CapsuleCollider::GetWorldMatrix() const
{
    const Transform* transform = GetTransformPtr();
    return transform ? GetShapeWorldMatrix(*transform) : Matrix4x4f::identity;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (physicskit::Shape* shape = GetShape())
    {
        physicskit::CapsuleGeometry capsule = std::get<physicskit::CapsuleGeometry>(shape->getGeometry());
        capsule.radius = GetScaledDimensions().first;
        shape->setGeometry(capsule);
        UpdateRigidbodyMass();
    }
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (physicskit::Shape* shape = GetShape())
    {
        physicskit::CapsuleGeometry capsule = std::get<physicskit::CapsuleGeometry>(shape->getGeometry());
        // The kit wants half the cylinder without its caps: height 4 and radius 1 at scale 1 give
        // (4 - 2) / 2 = 1.
        capsule.halfHeight = GetScaledDimensions().second * 0.5f;
        shape->setGeometry(capsule);
        UpdateRigidbodyMass();
    }
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (GetShape())
        TransformChanged(kColliderChangedItself | kPositionAndRotationChanged);
}

void CapsuleCollider::Create(Rigidbody* ignore)
{
    DestroyShape();
    const auto [radius, cylinder] = GetScaledDimensions();
    FinalizeCreate(physicskit::CapsuleGeometry{radius, cylinder * 0.5f}, ignore);
}

void CapsuleCollider::ScaleChanged()
{
    const auto [radius, cylinder] = GetScaledDimensions();
    // Needs a shape: the pointer is used without a check.
    GetShape()->setGeometry(physicskit::CapsuleGeometry{radius, cylinder * 0.5f});
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetShape())
    {
        // Loading writes the fields directly, so a shape that already exists keeps its old
        // geometry until the setters push the values again.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kColliderChangedItself);
    }
    Super::AwakeFromLoad(mode);
}
