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
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kRigidbodyVersion = 2;
constexpr int32_t kFreezeRotationVersion = 1;
constexpr uint32_t kBodySettingMetaFlags = 0x800;
constexpr uint32_t kConstraintsMetaFlags = 0x400001;
constexpr int32_t kFreezeAllRotations = 0x70;
constexpr float kMinimumMass = 1e-7f;
constexpr float kMaximumMass = 1e9f;

uint32_t ReportBits(uint32_t mask)
{
    if (mask & kMaskHandlesCollisionStay)
        return kReportContactsWithStay;
    if (mask & kMaskHandlesCollisionEnterExit)
        return kReportContacts;
    return 0;
}

std::vector<physicskit::Shape*> ShapesOf(const physicskit::RigidActor& actor)
{
    std::vector<physicskit::Shape*> shapes(actor.getNbShapes());
    actor.getShapes(shapes.data(), uint32_t(shapes.size()));
    return shapes;
}
} // namespace

void Rigidbody::Reset()
{
    Super::Reset();
    m_Interpolate = 0;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_CollisionDetection = 0;
    m_CollisionsEnabled = true;
    SetMass(1.0f);
    SetDrag(0.0f);
    SetAngularDrag(0.05f);
    SetUseGravity(true);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // std::max keeps a NaN on its first side, so the comparison is the other way round.
    m_Mass = m_Mass >= kMinimumMass ? m_Mass : kMinimumMass;
}

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRigidbodyVersion);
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
        transfer.Align();
        bool readConstraints = true;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(kFreezeRotationVersion))
            {
                bool freezeRotation = false;
                transfer.Transfer(freezeRotation, "m_FreezeRotation");
                transfer.Align();
                m_Constraints = freezeRotation ? kFreezeAllRotations : 0;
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
        m_Actor->userData = this;
        m_InScene = inScene;
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
        if (inScene)
            scene->addActor(*m_Actor);
    }
    if (inScene)
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

void Rigidbody::ReleaseActor(bool reattach)
{
    if (!m_Actor)
        return;
    std::vector<Collider*> colliders;
    for (physicskit::Shape* shape : ShapesOf(*m_Actor))
        if (Collider* collider = static_cast<Collider*>(shape->userData))
        {
            collider->DestroyShape();
            colliders.push_back(collider);
        }
    if (m_InScene)
        m_Actor->getScene()->removeActor(*m_Actor, true);
    m_Actor->release();
    m_Actor = nullptr;
    m_InScene = false;
    if (reattach)
        for (Collider* collider : colliders)
            collider->RecreateIgnoring(this);
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject && gameObject->IsActive();
    Create(active);
    if (!m_Actor)
        return;
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    if (active)
    {
        SyncPoseFromTransform();
        // The colliders below move onto this body.
        MessageData none;
        if (Transform* transform = GetGameObject().QueryTransform())
            transform->BroadcastMessage(kForceRecreateCollider, none);
    }
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // A game object being destroyed keeps its actor until the clean-up releases it.
    if (operation != kWillDestroyGameObjectDeactivate)
        Create(false);
}

void Rigidbody::Cleanup()
{
    ReleaseActor(false);
    Super::Cleanup();
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor)
        ApplyReportBits(mask);
}

void Rigidbody::ApplyReportBits(uint32_t mask)
{
    const uint32_t bits = ReportBits(mask);
    for (physicskit::Shape* shape : ShapesOf(*m_Actor))
    {
        physicskit::FilterData simulation = shape->getSimulationFilterData();
        simulation.word0 = (simulation.word0 & kFilterLayerMask) | bits;
        shape->setSimulationFilterData(simulation);
    }
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = std::isnan(mass) ? kMinimumMass : std::clamp(mass, kMinimumMass, kMaximumMass);
    if (m_Actor)
        UpdateMassDistribution();
}

float Rigidbody::GetMass() const
{
    return m_Actor ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::UpdateMassDistribution()
{
    // The kit takes the inertia from the solid shapes whenever the mass or the shapes change.
    if (m_Actor)
        m_Actor->setMass(m_Mass);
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
        if (use)
            WakeUp();
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->setLinearVelocity(ToKit(velocity), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getLinearVelocity()) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->setAngularVelocity(ToKit(velocity), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getAngularVelocity()) : Vector3f::zero;
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    if (m_Actor && m_Actor->getScene())
        m_Actor->wakeUp();
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (!m_Actor || !m_InScene || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f))
        return;
    physicskit::ForceMode kitMode = physicskit::kForce;
    Vector3f value = force;
    switch (mode)
    {
    case kScriptImpulse:
        kitMode = physicskit::kImpulse;
        break;
    case kScriptVelocityChange:
        kitMode = physicskit::kImpulse;
        value = force * m_Mass;
        break;
    case kScriptAcceleration:
        value = force * m_Mass;
        break;
    default:
        break;
    }
    m_Actor->addForce(ToKit(value), kitMode, true);
}

void Rigidbody::SyncPoseFromTransform()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!m_Actor || !transform)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_Actor->setGlobalPose({ToKit(position), ToKit(rotation)}, true);
}
