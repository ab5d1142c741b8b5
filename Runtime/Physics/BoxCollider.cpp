/*
 * Holds a box collider's size and centre and carries them into the kit's shape. The fields are the
 * source: the setters store the plain value first and touch the shape only if there is one, while
 * Create builds a new shape from them. Scale never enters the stored size, only the half extents
 * worked out for the kit. Loading writes the fields directly, so AwakeFromLoad sends them through
 * the setters again. The callbacks of the physics classes are registered at the end.
 */
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Host/PhysicsKit/Shape.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kBoxColliderVersion = 2;
// The kit never gets a zero extent: the single-precision epsilon at least.
constexpr float kMinimumHalfExtent = 1.1920929e-7f;
} // namespace

// Sets the fields alone; ResetHook goes through the setters, so an existing shape follows.
void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f::one;
    m_Center = Vector3f::zero;
}

void BoxCollider::ResetHook()
{
    AABB bounds;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateRendererAABB(*gameObject, bounds))
    {
        // The bounds hold half lengths: an extent of (1, 2, 0.5) makes a size of (2, 4, 1).
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f::one);
    SetCenter(Vector3f::zero);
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
            // Older data holds half extents: (0.5, 1, 0.5) becomes a size of (1, 2, 1). Starting
            // from half the current size means that a value the read leaves alone comes back
            // unchanged.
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
    // A mirrored axis has a negative scale, hence the absolute value: scale -2, multiplier 1 and
    // size 3 give a half extent of 3. A size of zero ends at the minimum.
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = std::max(std::fabs(scale[axis] * multiplier[axis] * FiniteOrZero(m_Size[axis]) * 0.5f),
                              kMinimumHalfExtent);
    return half;
}

// There is no early return for an equal size: AwakeFromLoad passes m_Size itself to bring the
// shape up to date.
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
    // The centre is not part of the box geometry, so a new one is handled as a change of the
    // shape's pose.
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
    // Expects a shape to exist. The geometry is worked out afresh from m_Size, so repeated scale
    // changes do not build up.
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
}

void RegisterPhysicsClasses(ClassRegistry& registry)
{
    // The second argument is the class's own InitializeClass, handed over for some of the classes;
    // the others register without one.
    RegisterClassCallbacksOf<Collider>(registry, &Collider::InitializeClass);
    RegisterClassCallbacksOf<Rigidbody>(registry, &Rigidbody::InitializeClass);
    RegisterClassCallbacksOf<BoxCollider>(registry);
    RegisterClassCallbacksOf<CapsuleCollider>(registry);
    RegisterClassCallbacksOf<SphereCollider>(registry);
    RegisterClassCallbacksOf<Kolvi::Joint>(registry);
    RegisterClassCallbacksOf<Kolvi::HingeJoint>(registry);
    RegisterClassCallbacksOf<MeshCollider>(registry, &MeshCollider::InitializeClass);
    RegisterClassCallbacksOf<Kolvi::FixedJoint>(registry);
    RegisterClassCallbacksOf<CharacterController>(registry, &CharacterController::InitializeClass);
    RegisterClassCallbacksOf<ConstantForce>(registry);
    RegisterClassCallbacksOf<Kolvi::CharacterJoint>(registry);
    RegisterClassCallbacksOf<Kolvi::SpringJoint>(registry);
    RegisterClassCallbacksOf<Kolvi::ConfigurableJoint>(registry);
    RegisterClassCallbacksOf<WheelCollider>(registry);
    RegisterClassCallbacksOf<Cloth>(registry);
}
