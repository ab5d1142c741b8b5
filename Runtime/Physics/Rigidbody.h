#pragma once
// Rigidbody (class 54, a component): one dynamic kit actor that carries the shapes of the colliders
// on its game object and its descendants (up to the next body down), with the stored mass, drag,
// angular drag, gravity and kinematic switches pushed to it; velocities, forces, torques and
// explosions in the script force modes; teleports and kinematic moves; the freeze constraints; the
// centre of mass and inertia from the shapes or set; the transform's moves pushed into the actor
// ("OnTransformChanged") and an animation's root motion driving it ("OnAnimatorMoveBuiltin").
// Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "Host/PhysicsKit/Vehicle.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class ClassRegistry;
class PhysicsManager;
struct RootMotionRecord;
namespace physicskit
{
class RigidDynamic;
enum ForceMode : int32_t;
}

// Freeze bits of the constraints: positions along and rotations about the world axes X, Y, Z.
enum RigidbodyConstraints : int32_t
{
    kFreezePositionX = 0x02,
    kFreezeRotationX = 0x10,
    kFreezeRotations = 0x70,
};

// The script layer's force modes.
enum ScriptForceMode : int32_t
{
    kScriptForce = 0,
    kScriptImpulse = 1,
    kScriptVelocityChange = 2,
    kScriptAcceleration = 5,
};

class Rigidbody;

// An interpolating body's record in the physics manager's list: the pose before the step, and
// whether the step's interpolation skips the body (it was teleported since).
struct InterpolationNode
{
    explicit InterpolationNode(Rigidbody& owner) : link(this), body(&owner) {}
    ListNode<InterpolationNode> link;
    Vector3f previousPosition = Vector3f::zero;
    Quaternionf previousRotation = Quaternionf::identity;
    Rigidbody* body;
    int32_t skip = 1;
};

// Finite and of length 1 within 0.01.
bool IsUnitQuaternion(const Quaternionf& q);

class Rigidbody : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Rigidbody, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The handlers of "OnTransformChanged" and "OnAnimatorMoveBuiltin".
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // A mass below 1e-7, NaN included, becomes 1e-7.
    void CheckConsistency() override;
    void Cleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    void SupportedMessagesDidChange(uint32_t mask) override;

    // Makes the actor when there is none, or moves it into or out of the scene.
    void Create(bool inScene);
    // The colliders' shapes go first; with reattach each one is made again on the next body up or
    // on a static actor of its own.
    void ReleaseActor(bool reattach);
    physicskit::RigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }

    // Clamped to 1e-7..1e9; NaN stores 1e-7.
    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const;
    void SetAngularDrag(float drag);
    float GetAngularDrag() const;
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    // The kit's flag, read back; the colliders' masses and the transform's hold on the pose follow.
    void SetIsKinematic(bool kinematic);
    // Set while the transform drives a kinematic body's pose (the step then writes nothing back).
    bool IsPoseDrivenByTransform() const { return m_PoseDrivenByTransform; }
    int32_t GetConstraints() const { return m_Constraints; }
    // Clearing a bit wakes the body; the mass distribution follows (and the constraints with it).
    void SetConstraints(int32_t constraints);
    // A frozen position axis keeps the transform's centre of mass and loses its velocity; a frozen
    // rotation axis of the principal axes gets no inertia (the kit locks it) and loses its turn.
    void ApplyConstraints();
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // A mode other than the one the shapes were made with remakes them (1 and 2 continuous).
    void SetCollisionDetectionMode(int32_t mode);
    bool GetDetectCollisions() const { return m_CollisionsEnabled; }
    // Remakes the shapes when it differs from what they were made with.
    void SetDetectCollisions(bool detect);
    // Every component above 1.1920929e-7, else "Inertia tensor must be larger then zero in all
    // coordinates." and no change; the shapes no longer set the inertia either way.
    void SetInertiaTensor(const Vector3f& inertia);
    Vector3f GetInertiaTensor() const;
    bool GetAutomaticInertia() const { return m_AutomaticInertia; }
    // The principal axes relative to the body; set, the shapes no longer turn them.
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    // Relative to the body; set, the shapes no longer move it (the inertia is taken about it).
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    bool GetAutomaticCenterOfMass() const { return m_AutomaticCenterOfMass; }
    uint8_t GetInterpolation() const { return m_Interpolate; }

    // Frozen components are zeroed (the positions' for the velocity, the rotations' for the
    // angular velocity).
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    bool IsSleeping() const;
    void WakeUp();
    // Nothing out of the scene or for a zero vector; velocity change and acceleration are folded
    // into impulse and force by the stored mass.
    void AddForce(const Vector3f& force, int32_t mode);
    // As AddForce, also without the body's mass for velocity change and acceleration.
    void AddTorque(const Vector3f& torque, int32_t mode);
    // The force at a world point: also the torque about the centre of mass.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode);
    // Pushes from the position, weakened with the distance up to the radius (none within 1e-5),
    // the point of push lowered by the upwards modifier.
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int32_t mode);
    // The nearest point of the shapes' world boxes (the centre of mass without shapes) and its
    // squared distance.
    void ClosestPointOnBody(const Vector3f& point, Vector3f& closest, float& squaredDistance) const;
    // The centre of mass in world space.
    Vector3f GetWorldCenterOfMass() const;

    // Teleports: a kinematic body's target too; a non-unit rotation logs "Rotation quaternions
    // must be unit length." and changes nothing.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // Both, from one reading of the actor's pose.
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // A kinematic body's target, else its pose.
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    // The manager in its slot, if any, as the handler found it.
    void OnTransformChanged(uint32_t mask, const PhysicsManager* manager);
    // A kinematic body is teleported by the record; a moving one takes the animation's velocity
    // over the time manager's step, keeping its own vertical velocity by the gravity weight (the
    // rest of gravity cancelled by a force), and turns to the record's rotation. A handled record
    // is left alone; the record is marked handled.
    void ApplyRootMotion(RootMotionRecord& record);

    // The kit's mass and inertia again from the shapes.
    void UpdateMassDistribution();
    // With interpolation on and in the scene: a node in the manager's list; else none.
    void UpdateInterpolationNode();
    InterpolationNode* GetInterpolationNode() const { return m_InterpolationNode.get(); }
    // Out of its depth list, then, in the scene, into the one of its transform's depth.
    void UpdateDepthOrdering();
    bool IsInDepthList() const { return m_DepthLink.IsLinked(); }
    // The actor takes the transform's world position and rotation.
    void SyncPoseFromTransform();

    // The kit vehicle of the wheel colliders on it and below it, null without one.
    physicskit::VehicleNoDrive* GetWheelSet() const { return m_WheelSet; }
    void SetWheelSet(physicskit::VehicleNoDrive* wheelSet) { m_WheelSet = wheelSet; }
    // One record per wheel of the set, written by the kit each fixed step; kept until a new set
    // replaces it.
    std::vector<physicskit::WheelQueryResult>& GetWheelResults() { return m_WheelResults; }
    const std::vector<physicskit::WheelQueryResult>& GetWheelResults() const { return m_WheelResults; }
    // The set's place in the wheel-set registry, -1 without a set.
    int32_t GetWheelSetIndex() const { return m_WheelSetIndex; }
    void SetWheelSetIndex(int32_t index) { m_WheelSetIndex = index; }

protected:
    ~Rigidbody() override = default;

private:
    void ApplyMassDistribution();
    // The wheels' sprung masses after the mass changed.
    void UpdateWheelSprungMasses();
    // A concave mesh collider on its actor, or one refused there while the body was not kinematic.
    bool CarriesConcaveMesh() const;
    void ApplyReportBits(uint32_t mask);
    // Each collider on the actor makes its shape again.
    void RecreateShapes();
    // In the scene, not zero and not kinematic.
    bool AcceptsForce(const Vector3f& vector) const;
    // The kit's mode for a force, the stored mass folded into the force where the mode asks.
    physicskit::ForceMode ConvertForceMode(int32_t mode, Vector3f& force) const;
    // In the scene: the pending target (or the pose) with the given position and rotation replaced.
    void SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation);
    // The teleports and moves: the given parts replace the pose's (a kinematic body's target's;
    // a kinematic move stops there, a moving body's teleport skips its interpolation).
    void PlaceOrMove(const Vector3f* position, const Quaternionf* rotation, bool teleport);
    void SetPose(const Vector3f& position, const Quaternionf& rotation);
    // A moving body's teleport: the step's interpolation leaves it out.
    void SkipInterpolation();

    ListNode<Rigidbody> m_DepthLink{this};
    physicskit::RigidDynamic* m_Actor = nullptr;
    std::unique_ptr<InterpolationNode> m_InterpolationNode;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_CollisionsEnabled = true;
    bool m_AppliedCollisionsEnabled = true;
    bool m_AutomaticInertia = true;
    bool m_AutomaticCenterOfMass = true;
    bool m_PoseDrivenByTransform = false;
    physicskit::VehicleNoDrive* m_WheelSet = nullptr;
    std::vector<physicskit::WheelQueryResult> m_WheelResults;
    int32_t m_WheelSetIndex = -1;
};
