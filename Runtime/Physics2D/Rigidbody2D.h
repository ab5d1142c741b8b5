#pragma once
// Rigidbody2D (class 50, a component): one body of the 2D world, made while its game object is
// active and destroyed on deactivation, carrying the fixtures of the colliders on its game object
// and below it (up to the next rigidbody). Its mass is always m_Mass; the colliders' densities
// place the centre of mass and spread the inertia, or give the mass under auto-mass. Freezing a
// position axis adds a rigid wheel joint to the ground body, freezing rotation the library's
// fixed rotation. Main thread.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class b2Body;
class b2Joint;
class ClassRegistry;
class Collider2D;
class Rigidbody2D;
namespace Kolvi
{
class GameObject;
}

// m_Constraints bits.
constexpr int32_t kFreezePositionX = 1;
constexpr int32_t kFreezePositionY = 2;
constexpr int32_t kFreezeRotation = 4;

// m_Interpolate values.
constexpr uint8_t kInterpolateNone = 0;
constexpr uint8_t kInterpolate = 1;
constexpr uint8_t kExtrapolate = 2;

// A world pose of a transform.
struct Pose2D
{
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
};

// What the fixed step and the per-frame interpolation keep of one rigidbody: the pose before
// and after the last step, the pose last taken from or written to the transform, and whether
// the manager is writing this body's transform right now.
struct Rigidbody2DMotion
{
    explicit Rigidbody2DMotion(Rigidbody2D& owner) : link(this), body(&owner) {}

    // The previous pose := the current pose, and the poses valid.
    void StorePreviousPose()
    {
        previous = current;
        poseValid = true;
    }
    // Not valid; with copy the previous and current poses := the last written pose.
    void ResetPoses(bool copy)
    {
        poseValid = false;
        if (copy)
            previous = current = lastWritten;
    }

    ListNode<Rigidbody2DMotion> link;
    Rigidbody2D* body;
    Pose2D previous;
    Pose2D current;
    Pose2D lastWritten;
    bool writingTransform = false;
    bool poseValid = false;
};

class Rigidbody2D : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Rigidbody2D, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The handlers of "OnTransformChanged" and "OnLayersChanged".
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Mass within 0.0001..1000000, drags within 0..1000000, gravity scale within +-1000000 (a NaN
    // the default), an interpolation above 2 none, a sleeping mode above 2 start awake, a
    // detection above 1 discrete.
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    // Makes the body at the transform's pose when there is none.
    void CreateBody();
    b2Body* GetBody() const { return m_Body; }

    // Under auto-mass logs "Mass cannot be set on the rigid-body when it is using auto-mass." and
    // changes nothing; otherwise clamped, stored and given to the body.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool autoMass);
    // Clamped; reaches the body when it differs from the body's by more than 0.000001, waking it
    // unless the new scale is 0.
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    // The attached colliders rebuilt first; a body made kinematic stops.
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    // 0 never sleeps, 1 starts awake, 2 starts asleep.
    void SetSleepingMode(uint8_t mode);
    uint8_t GetSleepingMode() const { return m_SleepingMode; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetInterpolation(uint8_t interpolate);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    // Clamped to 0..1000000 (NaN gives the default) and given to the body.
    void SetLinearDrag(float drag);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    uint8_t GetCollisionDetection() const { return m_CollisionDetection; }

    void SetSleeping(bool sleep);
    // A body exists and is not awake.
    bool IsSleeping() const;
    // A body exists and takes part in the simulation.
    bool IsSimulated() const;
    // (0, 0) and 0 without a body; degrees per second.
    Vector2f GetVelocity() const;
    float GetAngularVelocity() const;

    // Mode 0 a force, 1 an impulse; only on a dynamic body, which wakes.
    void AddForce(const Vector2f& force, int32_t mode);
    void AddTorque(float torque, int32_t mode);
    // The force in the body's own axes, turned by its angle now.
    void AddRelativeForce(const Vector2f& force, int32_t mode);

    // The distinct colliders owning the body's fixtures, by address.
    void GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    // Every enabled attached collider re-filters its fixtures, then the body wakes.
    void RefilterColliders();
    // Every enabled collider of the game object and its active descendants rebuilds.
    void RecreateCollidersInHierarchy();
    // The module's mass data rule on the body, then the constraint joints at the new centre.
    void RecomputeMassData();
    // Fixed rotation, and the freeze joints rebuilt (removed when destroying).
    void UpdateConstraints(bool destroying);
    // The body back at the origin at rest, its joints made again.
    void ResetInvalidPose();
    // Every joint component on the body makes its joint again (the anchors and the measured
    // settings follow the new pose and scale).
    void RecreateJoints();
    void TransformChanged(uint32_t mask);

    Rigidbody2DMotion& GetMotion() { return m_Motion; }
    ListNode<Rigidbody2D>& GetDepthLink() { return m_DepthLink; }
    // The position-constraint joints; null when absent.
    b2Joint* GetFreezeJoint(int32_t index) const { return m_FreezeJoints[index]; }

protected:
    ~Rigidbody2D() override = default;

private:
    void DestroyBody(DeactivateOperation operation);
    // The rule's mass, centre and inertia on a dynamic body.
    void ApplyMassRule();
    float GetBodyAngleFromTransform(Pose2D& pose) const;

    ListNode<Rigidbody2D> m_DepthLink{this};
    Rigidbody2DMotion m_Motion{*this};
    b2Body* m_Body = nullptr;
    b2Joint* m_FreezeJoints[2] = {nullptr, nullptr};
    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    int32_t m_Constraints = 0;
    bool m_IsKinematic = false;
    bool m_UseAutoMass = false;
    uint8_t m_Interpolate = kInterpolateNone;
    uint8_t m_SleepingMode = 1;
    uint8_t m_CollisionDetection = 0;
};

// The Rigidbody2D (exactly class 50) of the game object when it is not the one to ignore and its
// game object is active, else the first such of its ancestors; null without one.
Rigidbody2D* FindAttachedRigidbody2D(const Kolvi::GameObject& gameObject, const Rigidbody2D* ignore);
