/*
 * Keeps a Box2D body in step with the component's settings and its Transform. The settings live in
 * members; CreateBody reads them together, and the setters store a value and push it on when a
 * body exists. Mass, type and shape changes go through RecomputeMassData, which applies the mass
 * rule and then renews the joints that freeze an axis. Transform messages move the body and
 * rebuild what depends on its pose. DestroyBody lets colliders, contacts and joints go first and
 * the body last.
 */
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Physics2D/Box2D/Box2DWorld.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"

namespace
{
constexpr int32_t kRigidbody2DVersion = 2;
constexpr int32_t kFixedAngleVersion = 1;
constexpr uint32_t kAutoMassMetaFlags = 1;
constexpr uint32_t kConstraintsMetaFlags = 0x400001;
constexpr float kMinMass = 0.0001f;
constexpr float kMaxBodyValue = 1000000.0f;
// Smaller differences count as no change, so setting the same scale again does not wake the body.
constexpr float kGravityScaleTolerance = 0.000001f;
constexpr float kInterpolatedMoveTolerance = 0.0001f;

void HandleBodyTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody2D&>(receiver).TransformChanged(uint32_t(data.GetInt()));
}

void HandleBodyLayersChanged(Object& receiver, int32_t, MessageData&)
{
    // Box2D does not update contacts between sleeping bodies, so the body is woken for the new
    // layer to show in them.
    if (b2Body* body = static_cast<Rigidbody2D&>(receiver).GetBody())
        Box2DLayer::SetAwake(*body, true);
}

float DensityOfCollider(const Collider2D& collider)
{
    return collider.GetFixtureDensity();
}

// Null when the component has no game object.
Transform* BodyTransformOf(const Kolvi::Component& component)
{
    const Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}
} // namespace

void Rigidbody2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleBodyTransformChanged, kOnTransformChanged.parameterType);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleBodyLayersChanged, kOnLayersChanged.parameterType);
}

template <class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Set before the fields, because the read below asks for the stored version.
    transfer.SetVersion(kRigidbody2DVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_UseAutoMass, "m_UseAutoMass", kAutoMassMetaFlags);
        transfer.Align();
        transfer.Transfer(m_Mass, "m_Mass", kAutoMassMetaFlags);
        transfer.Transfer(m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_GravityScale, "m_GravityScale");
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Transfer(m_SleepingMode, "m_SleepingMode");
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
        transfer.Align();
        transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlags);
        // Runs after m_Constraints has been read, so the old lock changes the rotation bit and
        // leaves the position bits alone.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersionAtMost(kFixedAngleVersion))
            {
                // Older data kept only the rotation lock; a missing field leaves the bits as read.
                StoredField<bool> fixedAngle;
                transfer.Transfer(fixedAngle, "m_FixedAngle");
                if (fixedAngle.present)
                    m_Constraints = fixedAngle.value ? (m_Constraints | kFreezeRotation)
                                                     : (m_Constraints & ~kFreezeRotation);
            }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Rigidbody2D)

void Rigidbody2D::Reset()
{
    Super::Reset();
    // These assignments touch members only; a live body takes the values when a setter or
    // AwakeFromLoad pushes them.
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_IsKinematic = false;
    m_UseAutoMass = false;
    m_Constraints = 0;
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampOrDefault(m_Mass, kMinMass, kMaxBodyValue, 1.0f);
    m_LinearDrag = ClampOrDefault(m_LinearDrag, 0.0f, kMaxBodyValue, 0.0f);
    m_AngularDrag = ClampOrDefault(m_AngularDrag, 0.0f, kMaxBodyValue, 0.05f);
    m_GravityScale = ClampOrDefault(m_GravityScale, -kMaxBodyValue, kMaxBodyValue, 1.0f);
    // An unknown mode goes back to the default instead of the nearest valid one, as modes are not
    // a scale: a sleeping mode of 7 becomes 1, not 2.
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode > 2)
        m_SleepingMode = 1;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

// Returns the angle and also fills the caller's pose with the full 3D position and rotation, of
// which the body keeps only x, y and the turn around z. The component must have a Transform, since
// it is dereferenced unchecked.
float Rigidbody2D::GetBodyAngleFromTransform(Pose2D& pose) const
{
    const Transform& transform = *BodyTransformOf(*this);
    pose.position = transform.GetPosition();
    pose.rotation = transform.GetRotation();
    return ZAngleOfRotation(pose.rotation);
}

void Rigidbody2D::CreateBody()
{
    // Without the module (a content tool's object model) nothing simulates: no body.
    if (m_Body || !GetWorld2D() || !GetPhysics2DManager())
        return;
    Box2DLayer::BodyDefinition definition;
    definition.type = m_IsKinematic ? Box2DLayer::BodyType::kKinematic : Box2DLayer::BodyType::kDynamic;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    // Mode 0 forbids sleeping, 1 allows it and starts awake, 2 allows it and starts asleep.
    definition.allowSleep = m_SleepingMode != 0;
    definition.awake = m_SleepingMode != 2;
    definition.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    definition.bullet = m_CollisionDetection == 1;
    definition.gravityScale = m_GravityScale;
    definition.owner = this;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->IsActive())
    {
        // Must come before the next line, which reads the position this call stores in
        // lastWritten.
        definition.angle = GetBodyAngleFromTransform(m_Motion.lastWritten);
        definition.position = Vector2f(m_Motion.lastWritten.position.x, m_Motion.lastWritten.position.y);
    }
    m_Body = Box2DLayer::CreateBody(*GetWorld2D(), definition);
    // Needed even before there are fixtures: it gives the body its mass and creates the freeze
    // joints, which need an existing body.
    RecomputeMassData();
    m_Motion.ResetPoses(true);
    GetPhysics2DManager()->AddRigidbody(*this);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // An inactive object gets no body here; the test of m_Body keeps a second awake from making
    // another.
    if (gameObject && gameObject->IsActive() && !m_Body)
        CreateBody();
    // Pushes the members to a body that already exists, since they may have changed without a
    // setter being called.
    if (m_Body && (mode & (1 | kInstantiateOrCreateFromCodeAwakeFromLoad)) == 0)
    {
        // SetMass refuses with a warning while the mass is automatic, so that case recomputes
        // directly.
        if (m_UseAutoMass)
            RecomputeMassData();
        else
            SetMass(m_Mass);
        SetLinearDrag(m_LinearDrag);
        SetAngularDrag(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        m_Motion.ResetPoses(true);
        Box2DLayer::SetBullet(*m_Body, m_CollisionDetection == 1);
        SetSleepingMode(m_SleepingMode);
    }
    // This body may now be the nearest one above colliders that were built on something else, so
    // they are rebuilt to find it.
    if (mode & kInstantiateOrCreateFromCodeAwakeFromLoad)
        RecreateCollidersInHierarchy();
    if (mode == kDefaultAwakeFromLoad || (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 0x10)))
        RefilterColliders();
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    DestroyBody(operation);
}

void Rigidbody2D::DestroyBody(DeactivateOperation operation)
{
    if (!m_Body)
        return;
    if (Box2DLayer::HasFixtures(*m_Body))
    {
        // Collected first, because recreating or destroying fixtures changes the body's own list
        // during the walk.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        const Kolvi::GameObject* gameObject = GetGameObjectPtr();
        // A still active object means that just this component is going. Its colliders then live
        // on and are rebuilt with this body ignored, so they can attach to one further up;
        // otherwise their fixtures are simply destroyed.
        const bool rigidbodyAlone = gameObject && gameObject->IsActive();
        for (Collider2D* collider : colliders)
        {
            if (rigidbodyAlone)
                collider->Recreate(false, this);
            else
                collider->DestroyFixtures(false);
        }
    }
    GetCollisionListener2D().RemoveRigidbodyContacts(*this);
    // Passing true removes the freeze joints without making new ones. Left to the library, they
    // would end with the body and m_FreezeJoints would keep dangling pointers.
    UpdateConstraints(true);
    // The library would end the joints with the body; their components let go first.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    Box2DLayer::AppendJointOwners(*m_Body, joints);
    // Tells the joints whether the component or object is being destroyed or merely deactivated.
    const bool destroying =
        operation == kWillDestroySingleComponentDeactivate || operation == kWillDestroyGameObjectDeactivate;
    for (Joint2D* joint : joints)
        joint->DestroyJoint(destroying);
    Box2DLayer::DestroyBody(*GetWorld2D(), m_Body);
    // Cleared so that a second call returns at the top and the setters go back to storing values.
    m_Body = nullptr;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbody(*this);
}

void Rigidbody2D::SetMass(float mass)
{
    // A value set here would be overwritten by the next ApplyMassRule, so it is refused and m_Mass
    // stays as it was.
    if (m_UseAutoMass)
    {
        LogMessage("Mass cannot be set on the rigid-body when it is using auto-mass.", 0, "", 0, kLogModeWarning,
                   GetInstanceID());
        return;
    }
    // The current mass is the fallback here, where CheckConsistency falls back to 1.
    m_Mass = ClampOrDefault(mass, kMinMass, kMaxBodyValue, m_Mass);
    RecomputeMassData();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass)
{
    m_UseAutoMass = autoMass;
    // The colliders carry the density the switch asks for.
    RecreateCollidersInHierarchy();
    // Has to follow the rebuild, because the mass is summed over the new fixtures. Switching
    // automatic mass off keeps the last computed value in m_Mass.
    RecomputeMassData();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = ClampOrDefault(drag, 0.0f, kMaxBodyValue, 0.0f);
    if (m_Body)
        Box2DLayer::SetLinearDamping(*m_Body, m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampOrDefault(drag, 0.0f, kMaxBodyValue, 0.05f);
    if (m_Body)
        Box2DLayer::SetAngularDamping(*m_Body, m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampOrDefault(scale, -kMaxBodyValue, kMaxBodyValue, m_GravityScale);
    if (!m_Body || std::fabs(m_GravityScale - Box2DLayer::GetGravityScale(*m_Body)) <= kGravityScaleTolerance)
        return;
    Box2DLayer::SetGravityScale(*m_Body, m_GravityScale);
    // Box2D applies no gravity to a sleeping body, so a resting one must wake to start falling.
    // With a scale of 0 there is nothing to wake it for.
    if (m_GravityScale != 0.0f)
        Box2DLayer::SetAwake(*m_Body, true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (!m_Body)
        return;
    // Copied out before the loop, as each Recreate replaces fixtures on this body. The rebuild
    // comes before the type test, so it happens even when the type stays the same.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->Recreate(true, nullptr);
    const Box2DLayer::BodyType type = kinematic ? Box2DLayer::BodyType::kKinematic : Box2DLayer::BodyType::kDynamic;
    if (Box2DLayer::GetType(*m_Body) == type)
        return;
    Box2DLayer::SetType(*m_Body, type);
    // The library resets the mass data when the type changes, so the component's own rule is
    // applied again.
    RecomputeMassData();
    if (kinematic)
    {
        // A kinematic body keeps its velocity in Box2D and would drift on at its last speed.
        Box2DLayer::SetLinearVelocity(*m_Body, Vector2f(0.0f, 0.0f));
        if (!Box2DLayer::IsFixedRotation(*m_Body))
            Box2DLayer::SetAngularVelocity(*m_Body, 0.0f);
    }
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_SleepingMode = mode;
    // A live body takes over just the permission to sleep; starting asleep, mode 2, matters in
    // CreateBody alone.
    if (m_Body)
        Box2DLayer::SetSleepingAllowed(*m_Body, mode != 0);
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    if (!m_Body)
        return;
    UpdateConstraints(false);
}

void Rigidbody2D::SetInterpolation(uint8_t interpolate)
{
    m_Interpolate = interpolate;
    // Registered again so that the manager meets the body with its new mode.
    if (Physics2DManager* manager = GetPhysics2DManager(); manager && m_Body)
        manager->AddRigidbody(*this);
}

void Rigidbody2D::SetSleeping(bool sleep)
{
    if (m_Body)
        Box2DLayer::SetAwake(*m_Body, !sleep);
}

bool Rigidbody2D::IsSleeping() const
{
    // False without a body, so "not sleeping" does not mean that a body is awake.
    return m_Body && !Box2DLayer::IsAwake(*m_Body);
}

bool Rigidbody2D::IsSimulated() const
{
    return m_Body && Box2DLayer::IsEnabled(*m_Body);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    return m_Body ? Box2DLayer::GetLinearVelocity(*m_Body) : Vector2f(0.0f, 0.0f);
}

float Rigidbody2D::GetAngularVelocity() const
{
    // Box2D works in radians per second; callers get degrees per second.
    return m_Body ? Box2DLayer::GetAngularVelocity(*m_Body) * kRad2Deg : 0.0f;
}

void Rigidbody2D::AddForce(const Vector2f& force, int32_t mode)
{
    if (!m_Body || Box2DLayer::GetType(*m_Body) != Box2DLayer::BodyType::kDynamic)
        return;
    // Mode 1 changes the velocity at once; any other value is a force that acts over the next
    // step.
    if (mode == 1)
        Box2DLayer::ApplyLinearImpulseToCenter(*m_Body, force);
    else
        Box2DLayer::ApplyForceToCenter(*m_Body, force);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int32_t mode)
{
    if (!m_Body)
        return;
    // Turns the force from the body's space into the world's: at 90 degrees (1, 0) becomes (0, 1).
    // AddForce then rejects bodies that are not dynamic.
    const float angle = Box2DLayer::GetAngle(*m_Body);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    AddForce(Vector2f(c * force.x - s * force.y, s * force.x + c * force.y), mode);
}

void Rigidbody2D::AddTorque(float torque, int32_t mode)
{
    if (!m_Body || Box2DLayer::GetType(*m_Body) != Box2DLayer::BodyType::kDynamic)
        return;
    if (mode == 1)
        Box2DLayer::ApplyAngularImpulse(*m_Body, torque);
    else
        Box2DLayer::ApplyTorque(*m_Body, torque);
}

// Appends without clearing, and leaves the list as it is when there is no body.
void Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    if (m_Body)
        Box2DLayer::AppendFixtureOwners(*m_Body, colliders);
}

void Rigidbody2D::RefilterColliders()
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    // Covers a missing body too: nothing is appended then, so the last line does not dereference
    // null.
    if (colliders.empty())
        return;
    // Colliders used by an effector are re-filtered by the effector's refresh.
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && !collider->GetUsedByEffector())
            collider->Refilter();
    Box2DLayer::SetAwake(*m_Body, true);
}

void Rigidbody2D::RecreateCollidersInHierarchy()
{
    Transform* root = BodyTransformOf(*this);
    if (!root)
        return;
    // An explicit stack walks the hierarchy depth first without recursion.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        const Kolvi::GameObject& gameObject = transform->GetGameObject();
        // Also skips everything below the inactive object, as its children are not pushed.
        if (!gameObject.IsActive())
            continue;
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Kolvi::Component& component = gameObject.GetComponentAtIndex(i);
            auto* collider = dynamic_cast<Collider2D*>(&component);
            // Colliders under another rigidbody further down are rebuilt as well; the walk does
            // not stop there.
            if (collider && collider->GetEnabled())
                collider->Recreate(false, nullptr);
        }
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            pending.push_back(&transform->GetChild(i));
    }
}

void Rigidbody2D::RecomputeMassData()
{
    if (!m_Body)
        return;
    // The mass rule dereferences m_Body unchecked, so it relies on the test above.
    // UpdateConstraints then renews the freeze joints for the new mass data.
    ApplyMassRule();
    UpdateConstraints(false);
}

void Rigidbody2D::ApplyMassRule()
{
    // The library already gives static and kinematic bodies no mass.
    if (Box2DLayer::GetType(*m_Body) == Box2DLayer::BodyType::kDynamic)
    {
        // Sums mass, mass-weighted centre and inertia about the body's origin over the shapes,
        // using each collider's own density.
        const Box2DLayer::ShapeMassSum sum = Box2DLayer::SumShapeMass(*m_Body, &DensityOfCollider);
        float total = sum.mass;
        Vector2f center(0.0f, 0.0f);
        // Mass 1 at x = 0 and mass 3 at x = 4 sum to 12, and 12 / 4 puts the centre at 3. Without
        // any mass the centre stays at the origin and the total becomes 1, which keeps the
        // division by total below defined.
        if (total > 0.0f)
            center = sum.weightedCenter * (1.0f / total);
        else
            total = 1.0f;
        if (m_UseAutoMass)
        {
            // The computed mass replaces the stored one, and with total equal to m_Mass the factor
            // m_Mass / total below becomes 1.
            m_Mass = ClampOrDefault(total, kMinMass, kMaxBodyValue, 1.0f);
            total = m_Mass;
        }
        float inertia = 0.0f;
        if (!Box2DLayer::IsFixedRotation(*m_Body))
        {
            const float squaredCenter = center.x * center.x + center.y * center.y;
            // The parallel axis theorem moves the inertia from the origin to the centre of mass,
            // then scales it to the wanted mass: inertia 40, total 4 and a centre 3 away give 40 -
            // 36 = 4, and a mass of 8 doubles that to 8. Shapes without inertia get 1, because
            // Box2D cannot turn a body whose inertia is 0.
            inertia = sum.inertiaAboutOrigin > 0.0f
                          ? (sum.inertiaAboutOrigin - total * squaredCenter) * (m_Mass / total)
                          : 1.0f;
        }
        Box2DLayer::SetMassData(*m_Body, m_Mass, center, inertia);
    }
    // Springs keep their frequency: their stiffness follows the masses.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    // Outside the dynamic branch, because a switch to kinematic changes the mass the springs work
    // against too.
    Box2DLayer::AppendJointOwners(*m_Body, joints);
    for (Joint2D* joint : joints)
        joint->RefreshSpring();
}

void Rigidbody2D::UpdateConstraints(bool destroying)
{
    if (!m_Body)
        return;
    b2World& world = *GetWorld2D();
    const bool fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    if (Box2DLayer::IsFixedRotation(*m_Body) != fixedRotation)
    {
        // The library resets the mass data on the switch.
        Box2DLayer::SetFixedRotation(*m_Body, fixedRotation);
        // Calls the rule directly, as RecomputeMassData would come back into this method.
        ApplyMassRule();
    }
    // Old joints go first on every call, so repeated calls do not stack locks and a cleared
    // constraint bit loses its joint.
    for (b2Joint*& joint : m_FreezeJoints)
        if (joint)
        {
            Box2DLayer::DestroyJoint(world, joint);
            joint = nullptr;
        }
    if (destroying)
        return;
    // The vector is the direction that stays free: freezing X passes the Y axis, freezing Y passes
    // the X axis. The other end is the ground body, so the lock holds in world space. With both
    // bits set, two joints pin the body together.
    if (m_Constraints & kFreezePositionX)
        m_FreezeJoints[0] =
            Box2DLayer::CreatePositionConstraintJoint(world, *GetGroundBody2D(), *m_Body, Vector2f(0.0f, 1.0f));
    if (m_Constraints & kFreezePositionY)
        m_FreezeJoints[1] =
            Box2DLayer::CreatePositionConstraintJoint(world, *GetGroundBody2D(), *m_Body, Vector2f(1.0f, 0.0f));
}

void Rigidbody2D::ResetInvalidPose()
{
    if (!m_Body)
        return;
    Box2DLayer::SetTransform(*m_Body, Vector2f(0.0f, 0.0f), 0.0f);
    if (Box2DLayer::GetType(*m_Body) != Box2DLayer::BodyType::kStatic)
    {
        // A velocity left from before would carry the body away from the origin in the next step.
        Box2DLayer::SetLinearVelocity(*m_Body, Vector2f(0.0f, 0.0f));
        if (!Box2DLayer::IsFixedRotation(*m_Body))
            Box2DLayer::SetAngularVelocity(*m_Body, 0.0f);
    }
    RecreateJoints();
}

void Rigidbody2D::RecreateJoints()
{
    if (!m_Body)
        return;
    // Collected first, because recreating a joint changes the body's joint list.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    Box2DLayer::AppendJointOwners(*m_Body, joints);
    for (Joint2D* joint : joints)
        joint->ReCreate(false);
}

void Rigidbody2D::TransformChanged(uint32_t mask)
{
    Physics2DManager* managerPtr = GetPhysics2DManager();
    if (!m_Body || !managerPtr)
        return;
    Physics2DManager& manager = *managerPtr;
    // The manager turns transform messages off around its own writes, so a message that still
    // arrives then stems from one of them.
    const bool managerWriting = !manager.GetTransformMessagesEnabled();
    // Ignores the echo of this body's own write, and any write by the manager while the simulation
    // drives the body. Kinematic and sleeping bodies still follow, for instance when a parent was
    // moved.
    if (managerWriting &&
        (m_Motion.writingTransform ||
         (Box2DLayer::GetType(*m_Body) == Box2DLayer::BodyType::kDynamic && Box2DLayer::IsAwake(*m_Body))))
        return;
    if (mask & kParentChanged)
        manager.AddRigidbody(*this);
    const Transform& transform = *BodyTransformOf(*this);
    const Vector3f position = transform.GetPosition();
    bool moved = (mask & kPositionChanged) != 0;
    // With interpolation the Transform can differ slightly from the last written pose, so a move
    // counts only above 0.0001 on x or y: 0.00005 is ignored, 0.001 is not.
    if (moved && m_Motion.poseValid && m_Interpolate == kInterpolate)
        moved = std::fabs(position.x - m_Motion.lastWritten.position.x) > kInterpolatedMoveTolerance ||
                std::fabs(position.y - m_Motion.lastWritten.position.y) > kInterpolatedMoveTolerance;
    // For a change of scale alone the pose is left untouched and just the joints are rebuilt.
    if ((mask & (kPositionChanged | kRotationChanged)) == 0)
    {
        if (mask & kScaleChanged)
            RecreateJoints();
        return;
    }
    // Stored after the comparison above, which needs the previous position.
    m_Motion.lastWritten.position = position;
    m_Motion.lastWritten.rotation = transform.GetRotation();
    // Starts from the body's own pose, so a message about rotation alone does not pull the
    // position from the Transform, and the other way round.
    Vector2f target = Box2DLayer::GetPosition(*m_Body);
    float angle = Box2DLayer::GetAngle(*m_Body);
    if (mask & kPositionChanged)
        target = Vector2f(position.x, position.y);
    if (mask & kRotationChanged)
        angle = ZAngleOfRotation(m_Motion.lastWritten.rotation);
    if ((mask & kRotationChanged) || moved)
    {
        Box2DLayer::SetTransform(*m_Body, target, angle);
        RefilterColliders();
        // The freeze joints were made at the old pose and would drag the body back, so they are
        // made again here.
        UpdateConstraints(false);
        RecreateJoints();
    }
    else if (mask & kScaleChanged)
        RecreateJoints();
    // A move from outside the manager is a jump, so the kept poses are reset instead of blended
    // across it. Rotation alone does not count as moved.
    if (!managerWriting && moved)
        m_Motion.ResetPoses(true);
}

// Looks at the object itself first and then up through its parents, so the nearest rigidbody wins;
// null when there is none.
Rigidbody2D* FindAttachedRigidbody2D(const Kolvi::GameObject& gameObject, const Rigidbody2D* ignore)
{
    for (const Transform* transform = gameObject.QueryTransform(); transform; transform = transform->GetParent())
    {
        const Kolvi::GameObject& owner = transform->GetGameObject();
        auto* rigidbody = static_cast<Rigidbody2D*>(owner.QueryComponentExact(Rigidbody2D::kClassID));
        // An ignored or inactive candidate does not end the search. A body being destroyed can
        // thus be passed over in favour of the next one above it.
        if (rigidbody && rigidbody != ignore && owner.IsActive())
            return rigidbody;
    }
    return nullptr;
}
