/*
 * Holds what the joints share: the anchor, axis and connected body, the kit joint's lifetime and
 * its two local frames. A derived Create makes the kit joint and passes it to FinalizeCreate,
 * which applies the common settings and calls SetupAxes where frames are needed. Setters store
 * first and then update an existing kit joint in place, except for a new connected body, which
 * goes through Create. DestroyJoint marks the frames dirty, so the next creation computes them
 * from the current fields.
 */
#include "Runtime/Physics/Joint.h"

#include <cmath>
#include <string>

#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace Kolvi
{
namespace
{
// A unit vector perpendicular to the unit axis.
Vector3f Perpendicular(const Vector3f& axis)
{
    // Picks the two components that cannot both be small: for a unit axis their squares add up to
    // at least about 0.5, so the division is never by zero. (1, 0, 0) gives (0, 1, 0), and (0, 0,
    // 1) gives (0, -1, 0).
    if (std::fabs(axis.z) > 0.70710677f)
    {
        const float length = std::sqrt(axis.y * axis.y + axis.z * axis.z);
        return Vector3f(0.0f, -axis.z / length, axis.y / length);
    }
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    return Vector3f(-axis.y / length, axis.x / length, 0.0f);
}

// The frame rotation whose columns are the axis, the normal and their cross product.
Quaternionf FrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    Matrix3x3f matrix;
    // The axis goes into the first column because the kit's hinge and twist turn about the frame's
    // X. The inputs must be unit and perpendicular, or the matrix is no rotation.
    matrix.SetColumns(axis, normal, Cross(axis, normal));
    Quaternionf q;
    MatrixToQuaternion(matrix, q);
    return NormalizeSafe(q);
}
} // namespace

float ToKitThreshold(float value)
{
    // Positive infinity, a joint that never breaks, becomes the kit's largest float; other values
    // pass unchanged.
    return std::isinf(value) && value > 0.0f ? physicskit::kMaxFloat : value;
}

// The axis made unit ((1, 0, 0) when too short) and the normal made unit and perpendicular to it.
void OrthonormaliseJointAxes(Vector3f& axis, Vector3f& normal)
{
    const float axisLength = Magnitude(axis);
    axis = axisLength > 1e-5f ? axis / axisLength : Vector3f(1.0f, 0.0f, 0.0f);
    // Takes away the part of the normal along the axis: axis (0, 2, 0) and normal (1, 1, 0) end as
    // (0, 1, 0) and (1, 0, 0). If nothing is left, the normal was zero or parallel to the axis,
    // and any perpendicular will do.
    normal = normal - axis * Dot(normal, axis);
    const float normalLength = Magnitude(normal);
    normal = normalLength < 1e-5f ? Perpendicular(axis) : normal / normalLength;
}

void Joint::Reset()
{
    Super::Reset();
    AABB bounds;
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateRendererAABB(*gameObject, bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    else
        m_Anchor = Vector3f::zero;
    m_ConnectedAnchor = Vector3f::zero;
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    // A kit joint made before the reset has frames of the old values.
    m_FramesDirty = true;
}

template <class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, kJointHeadWithAxis);
    TransferTail(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(Joint)

Rigidbody* Joint::GetOwnBody() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<Rigidbody>() : nullptr;
}

Rigidbody* Joint::ResolveConnectedBody() const
{
    // Null stands for the world in the callers here.
    return m_ConnectedBody.Dereference();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* own = GetOwnBody();
    // Compares ids, so the connected body need not be resolved. A joint from a body to itself is
    // dropped and connects to the world instead.
    if (own && m_ConnectedBody.GetInstanceID() == own->GetInstanceID())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Also runs for an object that is not active, where a kit joint left from before must go.
    if (GetGameObjectPtr() && GetGameObject().IsActive())
        Create();
    else
        DestroyJoint();
}

void Joint::Cleanup()
{
    // Before the base class, while the game object and its bodies can still be reached to wake
    // them.
    DestroyJoint();
    Super::Cleanup();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    DestroyJoint();
    Super::Deactivate(operation);
}

bool Joint::IsActiveWithKitJoint() const
{
    return m_KitJoint && GetGameObjectPtr() && GetGameObject().IsActive();
}

void Joint::UpdateFrames(uint32_t flags)
{
    // Without an active kit joint the setters only store. The flags name the half of the frames to
    // recompute; the other half keeps its values.
    if (IsActiveWithKitJoint())
        SetupAxes(flags);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateFrames(kJointFrameOrientations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateFrames(kJointFramePositions);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    UpdateFrames(kJointFramePositions);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    UpdateFrames(kJointFrameBoth);
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    Rigidbody* own = GetOwnBody();
    // Id 0 means no body and is accepted, which ties the joint to the world. A refused body leaves
    // the earlier connection in place.
    if (own && body.GetInstanceID() != 0 && body.GetInstanceID() == own->GetInstanceID())
        LogMessage("It is illegal for a joint to connect a rigid body to itself.", 0, nullptr, 0, kLogModeError, 0);
    else
        m_ConnectedBody = body;
    if (GetGameObjectPtr() && GetGameObject().IsActive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes both thresholds in one call, so each of the two setters sends the other's
    // stored value along.
    if (m_KitJoint)
        m_KitJoint->setBreakForce(ToKitThreshold(m_BreakForce), ToKitThreshold(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_KitJoint)
        m_KitJoint->setBreakForce(ToKitThreshold(m_BreakForce), ToKitThreshold(m_BreakTorque));
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value;
    if (m_KitJoint)
        m_KitJoint->setConstraintFlag(physicskit::kConstraintCollisionEnabled, value);
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value;
    if (!m_KitJoint)
        return;
    // The kit's flag disables preprocessing, hence the negation.
    m_KitJoint->setConstraintFlag(physicskit::kConstraintDisablePreprocessing, !value);
    m_KitJoint->setMinResponseThreshold(value ? 0.0f : 1e-8f);
}

void Joint::GetConstraintForce(Vector3f& linear, Vector3f& angular) const
{
    physicskit::Vec3 force, torque;
    if (m_KitJoint)
        m_KitJoint->getConstraintForce(force, torque);
    linear = FromKit(force);
    angular = FromKit(torque);
}

void Joint::DestroyJoint()
{
    if (!m_KitJoint)
        return;
    m_KitJoint->release();
    // Cleared at once after the release, so no later call can reach the released joint.
    m_KitJoint = nullptr;
    m_FramesDirty = true;
    // Bodies that fell asleep while the joint held them must wake to move freely.
    if (Rigidbody* connected = ResolveConnectedBody())
        connected->WakeUp();
    if (Rigidbody* own = GetOwnBody())
        own->WakeUp();
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = *GetGameObject().QueryTransform();
    // Axis and normal are worked out in the object's own space and turned into world space at the
    // end.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    anchor = transform.TransformPoint(m_Anchor);
    // Perpendicular to both the axis and the anchor: axis (1, 0, 0) with anchor (0, 1, 0) gives
    // (0, 0, 1). A zero anchor, or one along the axis, gives zero, and the next call then picks a
    // perpendicular.
    normal = Cross(axis, m_Anchor);
    OrthonormaliseJointAxes(axis, normal);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

Vector3f Joint::CalculateConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = ResolveConnectedBody();
    const Transform* connectedTransform = connected ? connected->GetGameObject().QueryTransform() : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = GetGameObject().QueryTransform()->TransformPoint(m_Anchor);
        // Automatic mode overwrites the stored anchor, in the connected body's space or, without
        // one, in world space. An unrotated, unscaled object at (0.5, 1, 0) with anchor (-0.5, 0,
        // 0) stores (0, 1, 0). The return value is a world point in both modes.
        m_ConnectedAnchor = connectedTransform ? connectedTransform->InverseTransformPoint(world) : world;
        return world;
    }
    return connectedTransform ? connectedTransform->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupAxes(uint32_t flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const uint32_t own = m_OwnActorIndex;
    // The own index is 0 or 1, so this is the opposite side.
    const uint32_t other = 1 - own;
    const auto frameOn = [&](const Transform& transform, const Vector3f& point, physicskit::Transform frame) {
        // A kit pose has a position and a rotation but no scale, so the offset is taken in world
        // units and only turned into the transform's axes.
        if (flags & kJointFramePositions)
            frame.p = ToKit(transform.InverseTransformDirection(point - transform.GetPosition()));
        if (flags & kJointFrameOrientations)
            frame.q = ToKit(FrameRotation(transform.InverseTransformDirection(axis),
                                          transform.InverseTransformDirection(normal)));
        return frame;
    };
    m_KitJoint->setLocalPose(own, frameOn(*GetGameObject().QueryTransform(), anchor, m_KitJoint->getLocalPose(own)));
    physicskit::Transform otherFrame = m_KitJoint->getLocalPose(other);
    if (Rigidbody* connected = ResolveConnectedBody())
        otherFrame = frameOn(*connected->GetGameObject().QueryTransform(), connectedAnchor, otherFrame);
    else
    {
        // With the world on the other side its frame is in world space, so the values go in as
        // they are.
        if (flags & kJointFramePositions)
            otherFrame.p = ToKit(connectedAnchor);
        if (flags & kJointFrameOrientations)
            otherFrame.q = ToKit(FrameRotation(axis, normal));
    }
    m_KitJoint->setLocalPose(other, otherFrame);
}

physicskit::RigidDynamic* Joint::PrepareOwnActor()
{
    Rigidbody* own = GetOwnBody();
    if (!own)
    {
        // Create can run many times for the same joint, so the error is told once per object.
        if (!m_ToldMissingBody)
        {
            const std::string text =
                "Joint on '" + std::string(GetGameObject().GetName()) + "' has no Rigidbody; no joint is created.";
            LogMessage(text.c_str(), 0, nullptr, 0, kLogModeError, GetInstanceID());
            m_ToldMissingBody = true;
        }
        return nullptr;
    }
    own->Create(true);
    // SetupAxes measures the frames from the Transform, so the actor must have the same pose
    // before they are used.
    own->SyncPoseFromTransform();
    return own->GetActor();
}

physicskit::RigidDynamic* Joint::PrepareConnectedActor() const
{
    Rigidbody* connected = ResolveConnectedBody();
    // Null makes the kit attach this side to the world.
    if (!connected || !connected->GetGameObjectPtr() || !connected->GetGameObject().IsActive())
        return nullptr;
    connected->Create(true);
    connected->SyncPoseFromTransform();
    return connected->GetActor();
}

void Joint::FinalizeCreate(uint32_t ownActorIndex)
{
    if (!m_KitJoint)
        return;
    // Set before SetupAxes, which uses it to tell the two sides apart.
    m_OwnActorIndex = ownActorIndex;
    m_KitJoint->setBreakForce(ToKitThreshold(m_BreakForce), ToKitThreshold(m_BreakTorque));
    // Leads from the kit's joint back to this object.
    m_KitJoint->userData = this;
    // Called with its own stored value to pass it on to the new kit joint.
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_KitJoint->setConstraintFlag(physicskit::kConstraintCollisionEnabled, m_EnableCollision);
    m_KitJoint->setConstraintFlag(physicskit::kConstraintVisualization, false);
    physicskit::RigidActor* wanted[2] = {};
    // With index 1 the own actor is second and the connected one first.
    wanted[ownActorIndex] = PrepareOwnActor();
    wanted[1 - ownActorIndex] = PrepareConnectedActor();
    physicskit::RigidActor* actors[2] = {};
    m_KitJoint->getActors(actors[0], actors[1]);
    // Local poses are relative to their actors, so changed actors need new frames.
    if (actors[0] != wanted[0] || actors[1] != wanted[1])
    {
        m_KitJoint->setActors(wanted[0], wanted[1]);
        SetupAxes(kJointFrameBoth);
    }
    // Covers unchanged actors whose frames are out of date, as after Reset or when
    // HingeJoint::Create has built a new joint.
    if (m_FramesDirty)
    {
        SetupAxes(kJointFrameBoth);
        m_FramesDirty = false;
    }
}

void FixedJoint::Reset()
{
    Super::Reset();
    // After the base class, which may have moved the anchor to the top of the bounds.
    m_Anchor = Vector3f::zero;
}

template <class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, kJointHeadBodyOnly);
    TransferTail(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(FixedJoint)

void FixedJoint::Create()
{
    // Nothing is finalized unless a kit joint is there; the own actor is on side 0.
    if (EnsureKitJoint<physicskit::FixedJoint>())
        FinalizeCreate(0);
}
} // namespace Kolvi
