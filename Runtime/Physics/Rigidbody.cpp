/*
 * Keeps one dynamic kit actor in step with a game object's settings, transform and messages.
 * Create makes the actor or moves it in and out of the scene, AwakeFromLoad pushes the loaded
 * settings and the transform's pose to it, and ReleaseActor takes it apart. Most setters store
 * their value and forward it when there is an actor, so a value set earlier is kept for the actor
 * made later. Mass, centre, inertia and frozen axes meet in UpdateMassDistribution, which has to
 * run again after a change to one of them. Placement comes from explicit moves, transform messages
 * and root motion, and kinematic and moving bodies take different paths through each.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/RootMotionRecord.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kRigidbodyVersion = 2;
constexpr int32_t kFreezeRotationVersion = 1;
constexpr uint32_t kBodySettingMetaFlags = 0x800;
constexpr uint32_t kConstraintsMetaFlags = 0x400001;
// Masses are held between this value and kMaximumMass; SetMass also turns a NaN into this one.
constexpr float kMinimumMass = 1e-7f;
// Each component of an inertia set by hand has to be above this, otherwise SetInertiaTensor logs
// an error and leaves the actor's tensor alone.
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kMaximumMass = 1e9f;

// Picks the contact report bits for a body's shapes. Stay is tested first, so an object that
// handles both stay and enter/exit gets the stay variant, and one that handles neither gets 0.
uint32_t ReportBits(uint32_t mask)
{
    if (mask & kMaskHandlesCollisionStay)
        return kReportContactsWithStay;
    if (mask & kMaskHandlesCollisionEnterExit)
        return kReportContacts;
    return 0;
}

// A transform change made by animation evaluated in the physics step.
constexpr uint32_t kChangedByPhysicsAnimation = 0x10;
// Below this an explosion's radius or direction counts as none.
constexpr float kExplosionEpsilon = 1e-5f;

// Passes the change mask, carried as the message's integer, on to the body.
void HandleBodyTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    // Blended poses are for the eye only: the actors keep the simulated ones.
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager && manager->IsInterpolatingTransforms())
        return;
    static_cast<Rigidbody&>(receiver).OnTransformChanged(uint32_t(data.value.intValue), manager);
}

void HandleAnimatorMove(Object& receiver, int32_t, MessageData& data)
{
    // A message without a record is ignored.
    if (data.value.pointer)
        static_cast<Rigidbody&>(receiver).ApplyRootMotion(*static_cast<RootMotionRecord*>(data.value.pointer));
}

// The vector with the components of the frozen axes zeroed; the first axis's bit is given.
Vector3f WithoutFrozen(Vector3f vector, int32_t constraints, int32_t firstAxisBit)
{
    // With a first bit of 2 and constraints of 4, the shifted bits are 2, 4 and 8, so just the y
    // component is zeroed.
    for (int axis = 0; axis < 3; ++axis)
        if (constraints & (firstAxisBit << axis))
            vector[axis] = 0.0f;
    return vector;
}

// Calls visit for each shape of the actor, from a copy of the list made first (visit may change
// it): on the stack for up to 248 shapes, in a temporary block beyond.
template <class Visit>
void ForEachShape(const physicskit::RigidActor& actor, Visit&& visit)
{
    constexpr uint32_t kStackShapeCount = 248;
    const uint32_t count = actor.getNbShapes();
    physicskit::Shape* onStack[kStackShapeCount];
    std::vector<physicskit::Shape*> onHeap;
    physicskit::Shape** shapes = onStack;
    // 248 shapes still fit the stack array; 249 go to the vector, whose storage lasts until the
    // visits are done.
    if (count > kStackShapeCount)
    {
        onHeap.resize(count);
        shapes = onHeap.data();
    }
    actor.getShapes(shapes, count);
    for (uint32_t index = 0; index < count; ++index)
        visit(*shapes[index]);
}
} // namespace

void Rigidbody::Reset()
{
    Super::Reset();
    // These fields are written directly, so the setters below compare with the applied values
    // instead and rebuild the shapes only when an actor was using something else.
    m_Interpolate = 0;
    m_CollisionDetection = 0;
    m_CollisionsEnabled = true;
    SetConstraints(0);
    SetIsKinematic(false);
    SetCollisionDetectionMode(0);
    SetDetectCollisions(true);
    SetMass(1.0f);
    SetDrag(0.0f);
    SetAngularDrag(0.05f);
    SetUseGravity(true);
}

// Raises a loaded mass that is too small, zero, negative or NaN to the minimum. The upper limit is
// not applied here; the SetMass call in AwakeFromLoad does that once there is an actor.
void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // std::max keeps a NaN on its first side, so the comparison is the other way round.
    m_Mass = m_Mass >= kMinimumMass ? m_Mass : kMinimumMass;
}

// Stores the body's settings in a fixed order that must match the stored layout. Nothing here
// reaches the actor: AwakeFromLoad applies the values afterwards.
template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRigidbodyVersion);
    // The fields below are plain numbers and flags with no object references, so a remap has
    // nothing to do beyond the base class.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        return;
    }
    else
    {
        transfer.Transfer(m_Mass, "m_Mass", kBodySettingMetaFlags);
        transfer.Transfer(m_Drag, "m_Drag", kBodySettingMetaFlags);
        transfer.Transfer(m_AngularDrag, "m_AngularDrag", kBodySettingMetaFlags);
        transfer.Transfer(m_UseGravity, "m_UseGravity", kBodySettingMetaFlags);
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        // Padding follows the small fields above so that the next value starts aligned; leaving it
        // out would shift everything after it.
        transfer.Align();
        bool readConstraints = true;
        // Version 1 data holds one flag in place of the constraint bits. When it is set, all the
        // kFreezeRotations bits are taken over, and the newer field must then be skipped because
        // it is not in the data.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(kFreezeRotationVersion))
            {
                bool freezeRotation = false;
                transfer.Transfer(freezeRotation, "m_FreezeRotation");
                transfer.Align();
                m_Constraints = freezeRotation ? kFreezeRotations : 0;
                readConstraints = false;
            }
        if (readConstraints)
            transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlags);
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Rigidbody)

void Rigidbody::Create(bool inScene)
{
    physicskit::Physics* physics = GetKitPhysics();
    physicskit::Scene* scene = GetKitScene();
    // Does nothing without a kit or a scene, or when the actor is already where it is wanted, so
    // repeated calls are harmless. With no actor yet, even a call with false makes one, outside
    // the scene.
    if (!physics || !scene || (m_Actor && m_InScene == inScene))
        return;
    if (m_Actor)
    {
        // Moving in or out of the scene keeps the actor and its shapes.
        if (inScene)
            scene->addActor(*m_Actor);
        else
            scene->removeActor(*m_Actor, true);
        m_InScene = inScene;
    }
    else
    {
        m_Actor = physics->createRigidDynamic({});
        if (!m_Actor)
            return;
        // The way back from a kit actor to its body.
        m_Actor->userData = this;
        m_InScene = inScene;
        // The stored settings go straight to the kit here. The actor has no shapes yet, so there
        // is no mass distribution to work out.
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
        m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, m_IsKinematic);
        if (inScene)
            scene->addActor(*m_Actor);
    }
    // Entering the scene refreshes the report bits of the shapes from the messages the object
    // handles now, since they may have changed while the body was out.
    if (inScene)
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    // Must come after m_InScene is set, because the node exists only for bodies in the scene.
    UpdateInterpolationNode();
}

// Detaches each collider, then releases the actor and resets what depended on it. With reattach,
// the colliders are rebuilt at the end and told to ignore this body, so they can settle elsewhere.
void Rigidbody::ReleaseActor(bool reattach)
{
    if (!m_Actor)
    {
        m_DepthLink.Unlink();
        return;
    }
    // Remembered here because the shapes that lead to the colliders are gone by the time they are
    // reattached.
    std::vector<Collider*> colliders;
    // The wheels go first; their set goes with the last of them.
    if (m_WheelSet)
        for (uint32_t wheel = 0; m_WheelSet && wheel < m_WheelSet->getNbWheels(); ++wheel)
            if (WheelCollider* collider = static_cast<WheelCollider*>(m_WheelSet->mWheelsDynData.getUserData(wheel)))
            {
                collider->DestroyShape();
                colliders.push_back(collider);
            }
    // DestroyShape changes the actor's shape list, which is why the walk works from a copy.
    ForEachShape(*m_Actor, [&](physicskit::Shape& shape) {
        if (Collider* collider = static_cast<Collider*>(shape.userData))
        {
            collider->DestroyShape();
            colliders.push_back(collider);
        }
    });
    if (m_InScene)
        m_Actor->getScene()->removeActor(*m_Actor, true);
    m_Actor->release();
    m_Actor = nullptr;
    m_InScene = false;
    // No shape is left that was built with older values, so the current ones count as applied and
    // setting them again later rebuilds nothing.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedCollisionsEnabled = m_CollisionsEnabled;
    m_InterpolationNode.reset();
    m_DepthLink.Unlink();
    // Runs last, when m_Actor is already null and the body is out of the scene and the depth
    // order.
    if (reattach)
        for (Collider* collider : colliders)
            collider->RecreateIgnoring(this);
}

// Brings the actor in line with freshly loaded or changed fields. An actor that already existed
// still holds its old values, so every setting is sent again, then the pose, the colliders and the
// manager's lists.
void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject && gameObject->IsActive();
    // An inactive body gets an actor too, but one outside the scene.
    Create(active);
    if (!m_Actor)
        return;
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_CollisionsEnabled);
    if (!m_IsKinematic)
        m_PoseDrivenByTransform = false;
    // Active implies a game object, so GetGameObject can be used below.
    if (active)
    {
        SyncPoseFromTransform();
        // The colliders below move onto this body.
        MessageData none;
        if (Transform* transform = GetGameObject().QueryTransform())
            transform->BroadcastMessage(kForceRecreateCollider, none);
    }
    UpdateInterpolationNode();
    UpdateDepthOrdering();
}

// Takes the body out of the scene but keeps its actor, so that activating it again only has to add
// it back. The reports are cleared first so that none still refers to this body.
void Rigidbody::Deactivate(DeactivateOperation operation)
{
    if (PhysicsManager* manager = GetPhysicsManager())
    {
        manager->GetReports().RemoveTriggerPairsOfRigidbody(*this);
        manager->GetReports().DropPendingReportsOf(*this);
    }
    Super::Deactivate(operation);
    // A game object being destroyed keeps its actor until the clean-up releases it.
    if (operation != kWillDestroyGameObjectDeactivate)
        Create(false);
    m_DepthLink.Unlink();
}

// The colliders are not reattached here, and the actor goes before the base class cleans up.
void Rigidbody::Cleanup()
{
    ReleaseActor(false);
    Super::Cleanup();
}

// Called when the set of handled messages changes, and by Create on entering the scene. Without an
// actor there is nothing to mark; Create catches up later.
void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (!m_Actor)
        return;
    ApplyReportBits(mask);
    if (mask & kMaskHandlesTriggerStay)
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->GetReports().PromoteTriggerPairsOfRigidbody(*this);
}

// Rewrites the report bits in the filter data of every shape and keeps the layer bits beside them.
// The caller must make sure there is an actor.
void Rigidbody::ApplyReportBits(uint32_t mask)
{
    const uint32_t bits = ReportBits(mask);
    ForEachShape(*m_Actor, [bits](physicskit::Shape& shape) {
        physicskit::FilterData simulation = shape.getSimulationFilterData();
        // Masking first clears the old report bits; a plain OR would leave reports on after the
        // last handler had gone.
        simulation.word0 = (simulation.word0 & kFilterLayerMask) | bits;
        shape.setSimulationFilterData(simulation);
    });
}

// Limits the mass and applies it: 0 and NaN become 1e-7, and 2e9 becomes 1e9.
void Rigidbody::SetMass(float mass)
{
    m_Mass = std::isnan(mass) ? kMinimumMass : std::clamp(mass, kMinimumMass, kMaximumMass);
    if (!m_Actor)
        return;
    // An automatic inertia depends on the mass and has to be worked out again; one set by hand
    // stays as it is and only the mass changes.
    if (m_AutomaticInertia)
        UpdateMassDistribution();
    else
    {
        m_Actor->setMass(m_Mass);
        UpdateWheelSprungMasses();
    }
}

// The wheels' sprung masses are derived from the body's mass, so this follows each change of it.
void Rigidbody::UpdateWheelSprungMasses()
{
    if (m_WheelSet)
        WheelCollider::UpdateSprungMasses(*m_WheelSet, m_Mass);
}

// Reads the actor's own value when there is one; the stored field answers only before that.
float Rigidbody::GetMass() const
{
    return m_Actor ? m_Actor->getMass() : m_Mass;
}

// The wheels are updated even when ApplyMassDistribution returns early.
void Rigidbody::UpdateMassDistribution()
{
    ApplyMassDistribution();
    UpdateWheelSprungMasses();
}

// Works out mass, centre and inertia from the shapes, except for the parts set by hand. There are
// three cases: a kinematic body takes only the mass, a body with a solid shape is computed from
// its shapes, and one with triggers or no shapes gets fixed values.
void Rigidbody::ApplyMassDistribution()
{
    if (!m_Actor)
        return;
    if (m_Actor->isKinematic())
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_AutomaticInertia && !m_AutomaticCenterOfMass)
        return;
    bool solid = false;
    // One shape that is not a trigger is enough to make the body solid.
    ForEachShape(*m_Actor, [&solid](const physicskit::Shape& shape) {
        solid = solid || (shape.getFlags() & physicskit::kTriggerShape) == 0;
    });
    if (solid)
    {
        // Read before the update below, which overwrites both; they are what a centre or inertia
        // set by hand is restored from.
        const physicskit::Transform frame = m_Actor->getCMassLocalPose();
        const physicskit::Vec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        m_Actor->setMassAndUpdateInertia(m_Mass, m_AutomaticCenterOfMass ? nullptr : &frame.p);
        if (!m_AutomaticInertia)
        {
            // The set inertia first, so the shapes no longer turn the axes put back.
            m_Actor->setMassSpaceInertiaTensor(inertia);
            m_Actor->setCMassLocalPose({m_Actor->getCMassLocalPose().p, frame.q});
        }
    }
    else
    {
        // With no solid shape to derive it from, an automatic centre goes back to the body's
        // origin while the axes are kept.
        if (m_AutomaticCenterOfMass)
            m_Actor->setCMassLocalPose({{}, m_Actor->getCMassLocalPose().q});
        if (!m_AutomaticInertia)
            return;
        // Triggers alone carry no mass: a unit inertia keeps the body turnable.
        m_Actor->setMass(m_Mass);
        m_Actor->setMassSpaceInertiaTensor({1, 1, 1});
    }
    // The steps above can give a frozen axis its inertia back, so the locks are put on again
    // afterwards.
    if (m_Constraints != 0)
        ApplyConstraints();
}

// Replaces the frozen axes and rebuilds the mass distribution. The rebuild restores inertia that
// an earlier rotation lock had zeroed, before ApplyConstraints locks the axes frozen now.
void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    // Only bits being released wake the body: going from 6 to 2 releases 4, while going from 2 to
    // 6 releases none. A sleeping body would otherwise not react to its new freedom.
    if (m_Constraints & ~constraints)
        WakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

// Holds the frozen axes. A frozen position axis puts the centre of mass back where the transform
// has it and stops the velocity along it; a frozen rotation axis loses its inertia and its spin.
void Rigidbody::ApplyConstraints()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!m_Actor || !transform)
        return;
    const bool kinematic = m_Actor->isKinematic();
    const physicskit::Transform frame = m_Actor->getCMassLocalPose();
    const Vector3f localCentre = FromKit(frame.p);
    Vector3f transformPosition;
    Quaternionf transformRotation;
    transform->GetPositionAndRotation(transformPosition, transformRotation);
    const physicskit::Transform pose = m_Actor->getGlobalPose();
    const Quaternionf rotation = FromKit(pose.q);
    // Where the centre of mass would be if the actor stood exactly on the transform. Without
    // rotation, a local centre at y 1 and a transform at y 5 give 6; an actor that has sunk to 4.8
    // has its centre at 5.8, is set to 6 and ends at 5 again.
    const Vector3f heldCentre = transformPosition + RotateVectorByQuat(transformRotation, localCentre);
    Vector3f centre = FromKit(pose.p) + RotateVectorByQuat(rotation, localCentre);
    Vector3f velocity = GetVelocity();
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezePositionX << axis))
        {
            centre[axis] = heldCentre[axis];
            velocity[axis] = 0.0f;
        }
    // Velocities are written back only for moving bodies, here and for the spin below.
    if (!kinematic)
        m_Actor->setLinearVelocity(ToKit(velocity), false);
    if (m_Constraints & kFreezeRotations)
    {
        // The rotation bits lock the principal axes: the kit takes a zero inertia as infinite.
        const Quaternionf axes = rotation * FromKit(frame.q);
        // The spin expressed in the principal axes, because the inertia components being zeroed
        // belong to those axes and not to the world's.
        Vector3f turn = RotateVectorByQuat(Conjugate(axes), GetAngularVelocity());
        Vector3f inertia = FromKit(m_Actor->getMassSpaceInertiaTensor());
        bool locked = false;
        // An axis whose inertia is already zero is locked and is passed over, so a repeated call
        // writes nothing for it.
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & (kFreezeRotationX << axis)) && inertia[axis] > 0.0f)
            {
                inertia[axis] = 0.0f;
                turn[axis] = 0.0f;
                locked = true;
            }
        if (locked)
        {
            m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
            if (!kinematic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(axes, turn)), true);
        }
    }
    // The offset from origin to centre is taken off again, since the kit's pose places the origin
    // while the axes were held at the centre.
    m_Actor->setGlobalPose({ToKit(centre - RotateVectorByQuat(rotation, localCentre)), pose.q}, false);
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    m_AutomaticInertia = false;
    if (!(inertia.x > kFloatEpsilon && inertia.y > kFloatEpsilon && inertia.z > kFloatEpsilon))
    {
        LogMessage("Inertia tensor must be larger then zero in all coordinates.", 0, __FILE__, __LINE__, kLogModeError,
                   GetInstanceID());
        return;
    }
    if (m_Actor)
        m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f::zero;
}

// From here on the body's inertia counts as set by hand. The rotation is normalised and the centre
// of mass is kept.
void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticInertia = false;
    if (!m_Actor)
        return;
    // The inertia held first, so the shapes no longer turn the axes.
    m_Actor->setMassSpaceInertiaTensor(m_Actor->getMassSpaceInertiaTensor());
    m_Actor->setCMassLocalPose({m_Actor->getCMassLocalPose().p, ToKit(Normalize(rotation))});
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor ? FromKit(m_Actor->getCMassLocalPose().q) : Quaternionf::identity;
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    m_AutomaticCenterOfMass = false;
    if (!m_Actor)
        return;
    m_Actor->setCMassLocalPose({ToKit(center), m_Actor->getCMassLocalPose().q});
    // An automatic inertia has to be worked out again about the new centre.
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f::zero;
}

// Keeps one rule: the body has a node exactly while interpolation is on, it is in the scene and
// there is a manager. An existing node is left alone, so calling this often does not disturb it.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Interpolate != 0 && m_InScene && manager)
    {
        if (!m_InterpolationNode)
        {
            m_InterpolationNode = std::make_unique<InterpolationNode>(*this);
            m_InterpolationNode->link.InsertAfter(manager->GetInterpolatedBodies());
        }
        return;
    }
    m_InterpolationNode.reset();
}

// Marks a jump, so that it is not blended between the old and the new pose. A body without a node
// needs no mark.
void Rigidbody::SkipInterpolation()
{
    if (m_InterpolationNode)
        m_InterpolationNode->skip = 1;
}

// Files the body under its transform's depth with the manager. It is unlinked first, so a changed
// depth moves it, and a body out of the scene stays out of the order.
void Rigidbody::UpdateDepthOrdering()
{
    m_DepthLink.Unlink();
    PhysicsManager* manager = GetPhysicsManager();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (m_InScene && manager && transform)
        manager->SetRigidbodyDepth(m_DepthLink, transform->GetDepth());
}

// Rebuilds each shape through its collider; shapes that have none are left as they are.
void Rigidbody::RecreateShapes()
{
    if (!m_Actor)
        return;
    ForEachShape(*m_Actor, [](physicskit::Shape& shape) {
        if (Collider* collider = static_cast<Collider*>(shape.userData))
            collider->RecreateShape();
    });
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    // Compared with the applied mode and not the stored one: loading writes the stored field
    // directly, and the call from AwakeFromLoad would otherwise find no difference and leave the
    // old shapes.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    RecreateShapes();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    // Compared with the applied value for the same reason as the collision detection mode.
    if (detect == m_AppliedCollisionsEnabled)
        return;
    m_CollisionsEnabled = m_AppliedCollisionsEnabled = detect;
    RecreateShapes();
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetDrag() const
{
    return m_Actor ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor)
        m_Actor->setAngularDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor)
    {
        // A body that fell asleep without gravity would otherwise hang where it is after gravity
        // returns.
        if (use)
            WakeUp();
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Frozen axes are taken out first, so a caller cannot set a body moving along an axis it is
    // held on. Without an actor the velocity is dropped, not stored.
    if (m_Actor)
        m_Actor->setLinearVelocity(ToKit(WithoutFrozen(velocity, m_Constraints, kFreezePositionX)), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getLinearVelocity()) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->setAngularVelocity(ToKit(WithoutFrozen(velocity, m_Constraints, kFreezeRotationX)), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getAngularVelocity()) : Vector3f::zero;
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor && m_Actor->isSleeping();
}

// Does nothing for an actor outside a scene, so the setters may call this at any time.
void Rigidbody::WakeUp()
{
    if (m_Actor && m_Actor->getScene())
        m_Actor->wakeUp();
}

// Forces act only on a moving body in the scene. A zero vector is refused as well, so adding
// nothing each frame does not reach the kit and keep the body awake.
bool Rigidbody::AcceptsForce(const Vector3f& vector) const
{
    const bool zero = std::fabs(vector.x) == 0.0f && std::fabs(vector.y) == 0.0f && std::fabs(vector.z) == 0.0f;
    return m_Actor && m_InScene && !zero && !m_Actor->isKinematic();
}

// Turns a script mode into a kit mode and scales the force where needed, leaving just plain force
// and impulse. With a mass of 2, a velocity change of 3 becomes an impulse of 6, which again
// changes the velocity by 3. An unknown mode counts as a plain force.
physicskit::ForceMode Rigidbody::ConvertForceMode(int32_t mode, Vector3f& force) const
{
    switch (mode)
    {
    case kScriptImpulse:
        return physicskit::kImpulse;
    case kScriptVelocityChange:
        force = force * m_Mass;
        return physicskit::kImpulse;
    case kScriptAcceleration:
        force = force * m_Mass;
        return physicskit::kForce;
    default:
        return physicskit::kForce;
    }
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (!AcceptsForce(force))
        return;
    // A copy, because ConvertForceMode may scale it.
    Vector3f value = force;
    const physicskit::ForceMode kitMode = ConvertForceMode(mode, value);
    m_Actor->addForce(ToKit(value), kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    if (!AcceptsForce(torque))
        return;
    // Torques use the kit's own acceleration and velocity change modes: turning depends on the
    // inertia, so scaling by the mass as for forces would give the wrong result.
    physicskit::ForceMode kitMode = physicskit::kForce;
    if (mode == kScriptImpulse)
        kitMode = physicskit::kImpulse;
    else if (mode == kScriptVelocityChange)
        kitMode = physicskit::kVelocityChange;
    else if (mode == kScriptAcceleration)
        kitMode = physicskit::kAcceleration;
    m_Actor->addTorque(ToKit(torque), kitMode, true);
}

// Splits the push into a force through the centre of mass and the torque of its lever arm. A force
// of 10 along y, applied 1 along x from the centre, adds a torque of 10 about z.
void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode)
{
    if (!AcceptsForce(force) || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    Vector3f value = force;
    const physicskit::ForceMode kitMode = ConvertForceMode(mode, value);
    // The scaled value is used for both parts, so force and torque stay in the same units.
    m_Actor->addForce(ToKit(value), kitMode, true);
    // The kit's force modes map one to one onto its torque modes.
    m_Actor->addTorque(ToKit(Cross(position - GetWorldCenterOfMass(), value)), kitMode, true);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (!m_Actor)
        return Vector3f::zero;
    const physicskit::Transform pose = m_Actor->getGlobalPose();
    return FromKit(pose.p) + RotateVectorByQuat(FromKit(pose.q), FromKit(m_Actor->getCMassLocalPose().p));
}

// Finds the nearest point on the world bounding boxes of the shapes, triggers included, not on
// their true surfaces. A point inside a box is its own nearest point at distance 0. Without an
// actor or shapes, the answer is the centre of mass.
void Rigidbody::ClosestPointOnBody(const Vector3f& point, Vector3f& closest, float& squaredDistance) const
{
    closest = GetWorldCenterOfMass();
    squaredDistance = SqrMagnitude(point - closest);
    if (!m_Actor || m_Actor->getNbShapes() == 0)
        return;
    // Any finite distance beats this, so the centre of mass used as a fallback does not compete
    // with the shapes.
    squaredDistance = INFINITY;
    ForEachShape(*m_Actor, [&](const physicskit::Shape& shape) {
        const AABB bounds = ShapeWorldBounds(shape);
        const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
        const Vector3f nearest(std::clamp(point.x, low.x, high.x), std::clamp(point.y, low.y, high.y),
                               std::clamp(point.z, low.z, high.z));
        const float distance = SqrMagnitude(point - nearest);
        if (distance < squaredDistance)
        {
            squaredDistance = distance;
            closest = nearest;
        }
    });
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                                  int32_t mode)
{
    if (!m_InScene)
        return;
    // Lowering the origin gives the push more lift: a modifier of 2 makes an explosion at y 0 push
    // as if from y -2.
    const Vector3f pushFrom = position - Vector3f(0, upwardsModifier, 0);
    Vector3f closest;
    float squaredDistance = 0.0f;
    ClosestPointOnBody(position, closest, squaredDistance);
    // Only the point of attack is looked up again from the lowered origin; the fall-off keeps
    // using the distance from the real position.
    if (upwardsModifier != 0.0f)
    {
        float lowered = 0.0f;
        ClosestPointOnBody(pushFrom, closest, lowered);
    }
    // Falls off linearly to nothing at the radius: at distance 4 with a radius of 10, a force of
    // 100 becomes 60. A radius of about zero means full force at any distance.
    const float attenuation =
        radius <= kExplosionEpsilon ? 1.0f : 1.0f - std::clamp(std::sqrt(squaredDistance) / radius, 0.0f, 1.0f);
    Vector3f direction = closest - pushFrom;
    const float length = Magnitude(direction);
    if (length > kExplosionEpsilon)
    {
        direction = direction / length;
    }
    else
    {
        // From inside the body's boxes: towards the centre of mass, not normalised, or up.
        direction = GetWorldCenterOfMass() - pushFrom;
        if (Magnitude(direction) <= kExplosionEpsilon)
            direction = Vector3f::yAxis;
    }
    AddForceAtPosition(direction * (attenuation * force), closest, mode);
}

// Accepts a length within a hundredth of 1: 1.005 passes, 1.02 does not, and neither does a
// component that is not finite.
bool IsUnitQuaternion(const Quaternionf& q)
{
    const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    return finite && std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f;
}

// Switches between kinematic and moving. The steps around the flag are ordered: concave colliders
// are sent round before a body starts moving but after it has stopped, and the mass distribution
// follows the flag because it treats the two kinds differently.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    // Without an actor the stored flag is enough, as Create applies it.
    if (!m_Actor || m_Actor->isKinematic() == kinematic)
        return;
    // A triangle mesh may not ride a moving body: its collider leaves before the body starts to
    // move, and comes back once it has stopped.
    // The children are walked only when a collider could be sent round.
    Transform* transform = m_InScene ? GetGameObject().QueryTransform() : nullptr;
    // Asked once before the flag changes, so that both branches below act on the same answer.
    const bool recreateConcave = transform && CarriesConcaveMesh();
    MessageData none;
    if (recreateConcave && !kinematic)
        transform->BroadcastMessage(kForceRecreateCollider, none);
    m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, kinematic);
    if (recreateConcave && kinematic)
        transform->BroadcastMessage(kForceRecreateCollider, none);
    UpdateInterpolationNode();
    // The mass distribution applies the constraints too.
    UpdateMassDistribution();
    // The actor's own answer is taken over, so the field cannot differ from what the kit accepted.
    m_IsKinematic = m_Actor->isKinematic();
    m_PoseDrivenByTransform = false;
    if (!m_IsKinematic)
        WakeUp();
}

// Tells whether a non-convex mesh collider among this object and its children belongs to this
// body.
bool Rigidbody::CarriesConcaveMesh() const
{
    // Also the ones refused while the body moved: they belong here as soon as it stops.
    dynamic_array<Kolvi::Component*> colliders;
    CollectComponentsInChildren(GetGameObject(), false, MeshCollider::kClassID, colliders);
    for (Kolvi::Component* component : colliders)
    {
        const MeshCollider& collider = static_cast<const MeshCollider&>(*component);
        if (collider.GetConvex())
            continue;
        // A collider with a shape names its body directly; one without is asked which body it
        // would attach to.
        const Rigidbody* carrier = collider.GetShape() ? collider.GetRigidbody() : collider.FindNewAttachedRigidbody(nullptr);
        if (carrier == this)
            return true;
    }
    return false;
}

void Rigidbody::SetPose(const Vector3f& position, const Quaternionf& rotation)
{
    // The kit wants unit rotations; the engine's check allows a hundredth.
    m_Actor->setGlobalPose({ToKit(position), ToKit(Normalize(rotation))}, true);
}

// Sets where the next step should take a kinematic body; a null argument keeps that half. Does
// nothing outside the scene, and being in the scene implies that there is an actor.
void Rigidbody::SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation)
{
    if (!m_InScene)
        return;
    physicskit::Transform target;
    // Starting from a target already set lets calls add up: MovePosition followed by MoveRotation
    // before the step keeps the new position, which starting from the current pose would lose.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    if (position)
        target.p = ToKit(*position);
    if (rotation)
        target.q = ToKit(Normalize(*rotation));
    m_Actor->setKinematicTarget(target);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor ? FromKit(m_Actor->getGlobalPose().p) : Vector3f::zero;
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf::identity;
}

void Rigidbody::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    if (!m_Actor)
    {
        position = Vector3f::zero;
        rotation = Quaternionf::identity;
        return;
    }
    const physicskit::Transform pose = m_Actor->getGlobalPose();
    position = FromKit(pose.p);
    rotation = FromKit(pose.q);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    PlaceOrMove(&position, nullptr, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    PlaceOrMove(nullptr, &rotation, true);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    PlaceOrMove(&position, nullptr, false);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    PlaceOrMove(nullptr, &rotation, false);
}

// The shared path of the four setters above; a null argument leaves that half unchanged. A
// kinematic body gets a target, and when teleported its pose at once as well. A moving body has
// its pose set at once either way, but only a teleport skips interpolation, so a move still looks
// smooth.
void Rigidbody::PlaceOrMove(const Vector3f* position, const Quaternionf* rotation, bool teleport)
{
    if (rotation && !IsUnitQuaternion(*rotation))
    {
        LogMessage("Rotation quaternions must be unit length.", 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    if (!m_Actor)
        return;
    if (m_Actor->isKinematic())
    {
        SetKinematicTarget(position, rotation);
        m_PoseDrivenByTransform = false;
        // A kinematic move reaches the pose through the step.
        if (!teleport)
            return;
    }
    else if (teleport)
    {
        SkipInterpolation();
    }
    // The half that was not given is filled from the actor's current pose.
    SetPose(position ? *position : GetPosition(), rotation ? *rotation : GetRotation());
}

// Carries a change of the transform to the actor. A moving body is simply placed there, while a
// kinematic one also gets a target.
void Rigidbody::OnTransformChanged(uint32_t mask, const PhysicsManager* manager)
{
    if (!m_Actor)
        return;
    const bool kinematic = m_Actor->isKinematic();
    const bool messagesEnabled = !manager || manager->GetTransformMessagesEnabled();
    // While the step writes poses back, an awake moving body keeps the simulated pose.
    if (!kinematic && !messagesEnabled && !m_Actor->isSleeping())
        return;
    const Transform* transform = GetGameObject().QueryTransform();
    if (!transform)
        return;
    // A change of scale counts as a full change, so both position and rotation are read again.
    const bool full = ((mask & kPositionChanged) && (mask & kRotationChanged)) || (mask & kScaleChanged);
    // Starts from the actor's pose, so a change of position alone keeps the simulated rotation,
    // and the other way round.
    physicskit::Transform pose = m_Actor->getGlobalPose();
    if (full)
        pose = {ToKit(transform->GetPosition()), ToKit(transform->GetRotation())};
    else if (mask & kRotationChanged)
        pose.q = ToKit(transform->GetRotation());
    else if (mask & kPositionChanged)
        pose.p = ToKit(transform->GetPosition());
    else
        return;
    if (!kinematic)
    {
        m_Actor->setGlobalPose(pose, true);
        SkipInterpolation();
        return;
    }
    // A change from animation in the physics step sets only the target, so the body travels there
    // during the step instead of jumping.
    if (!(mask & kChangedByPhysicsAnimation))
        m_Actor->setGlobalPose(pose, true);
    // A full change replaces the whole target. A partial one goes through SetKinematicTarget,
    // which keeps the other half of a target set earlier.
    if (full)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
    }
    else if (mask & kRotationChanged)
    {
        const Quaternionf rotation = FromKit(pose.q);
        SetKinematicTarget(nullptr, &rotation);
    }
    else
    {
        const Vector3f position = FromKit(pose.p);
        SetKinematicTarget(&position, nullptr);
    }
    m_PoseDrivenByTransform = true;
}

// Puts the actor on the transform's pose, both halves at once, with no change mask or message
// state to consider.
void Rigidbody::SyncPoseFromTransform()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!m_Actor || !transform)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physicskit::Transform pose{ToKit(position), ToKit(rotation)};
    // The target is set along with the pose, so that an older target does not pull the body away
    // in the next step.
    if (m_Actor->isKinematic())
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        m_PoseDrivenByTransform = true;
    }
    m_Actor->setGlobalPose(pose, true);
}

// Applies the motion of an animation to the body and marks the record as handled, so that it is
// not applied twice. A kinematic body is placed directly; a moving one gets a velocity, so that it
// still collides on the way.
void Rigidbody::ApplyRootMotion(RootMotionRecord& record)
{
    if (!m_Actor || record.handled)
        return;
    if (m_Actor->isKinematic())
    {
        SetPosition(GetPosition() + record.deltaPosition);
        SetRotation(record.rotation);
    }
    else
    {
        // Taken before the body is turned below: velocities are blended in the frame it had at the
        // start.
        const Quaternionf rotation = GetRotation();
        const Quaternionf toLocal = Conjugate(rotation);
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the distance of a frame into a speed: 0.1 moved with an inverse delta of 50 gives
        // 5. Without a time manager the animation adds no speed.
        const float inverseDelta = time ? time->GetInvDeltaTime() : 0.0f;
        const Vector3f own = RotateVectorByQuat(toLocal, GetVelocity());
        const Vector3f animation = RotateVectorByQuat(toLocal, record.deltaPosition * inverseDelta);
        const float weight = record.gravityWeight;
        // Sideways motion comes from the animation alone, while the body's up axis is blended by
        // the gravity weight. With a weight of 0.25, an own speed of -4 and an animated speed of
        // 0, the result is -1; a weight of 1 keeps the body's own fall.
        const Vector3f local(animation.x, own.y * weight + (1.0f - weight) * animation.y, animation.z);
        const PhysicsManager* manager = GetPhysicsManager();
        if (manager && !(m_Actor->getActorFlags() & physicskit::kActorDisableGravity))
            AddForce(manager->GetGravity() * -(1.0f - weight), kScriptForce);
        SetVelocity(RotateVectorByQuat(rotation, local));
        MoveRotation(record.rotation);
    }
    record.handled = 1;
}

// Connects the two messages to their handlers for the whole class; each handler finds its body
// through the receiver.
void Rigidbody::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleBodyTransformChanged, kOnTransformChanged.parameterType);
    RegisterMessageHandler(kClassID, kOnAnimatorMoveBuiltin, &HandleAnimatorMove, kOnAnimatorMoveBuiltin.parameterType);
}
