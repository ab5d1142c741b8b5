#pragma once
// Rigidbody (class 54, a component): one dynamic kit actor that carries the shapes of the colliders
// on its game object and its descendants (up to the next body down), with the stored mass, drag,
// angular drag and gravity switch pushed to it, velocities and forces in the script force modes.
// Main thread.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Vector3.h"

class ClassRegistry;
namespace physicskit
{
class RigidDynamic;
}

// The script layer's force modes.
enum ScriptForceMode : int32_t
{
    kScriptForce = 0,
    kScriptImpulse = 1,
    kScriptVelocityChange = 2,
    kScriptAcceleration = 5,
};

class Rigidbody : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Rigidbody, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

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
    int32_t GetConstraints() const { return m_Constraints; }
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    bool GetDetectCollisions() const { return m_CollisionsEnabled; }
    uint8_t GetInterpolation() const { return m_Interpolate; }

    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    bool IsSleeping() const;
    void WakeUp();
    // Nothing out of the scene or for a zero vector; velocity change and acceleration are folded
    // into impulse and force by the stored mass.
    void AddForce(const Vector3f& force, int32_t mode);
    // The kit's mass and inertia again from the shapes.
    void UpdateMassDistribution();
    // The actor takes the transform's world position and rotation.
    void SyncPoseFromTransform();

protected:
    ~Rigidbody() override = default;

private:
    void ApplyReportBits(uint32_t mask);

    physicskit::RigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    bool m_CollisionsEnabled = true;
};
