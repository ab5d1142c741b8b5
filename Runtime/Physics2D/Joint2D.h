#pragma once
// Joint2D (class 230, abstract, a behaviour) ties the body of the Rigidbody2D on its game object
// to the body of m_ConnectedRigidBody, or to the world's ground body without one, through one
// library joint made while it is enabled and active and made again whenever what it depends on
// changes (no setting of a live joint is changed in place). With a finite break force or torque
// it is on the manager's joint list, which breaks it after a step whose reaction exceeds one:
// "OnJointBreak2D" goes to its game object and the component is destroyed.
// AnchoredJoint2D (class 229, abstract) adds an anchor on each body; the connected one can be
// measured from the bodies' poses at creation. Main thread.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"

class b2Body;
class b2Joint;
class Rigidbody2D;

// The joints' stored data before version 4 lacked the measurements that are on by default now.
constexpr int32_t kLastJoint2DVersionWithoutMeasurements = 3;

// A measurement flag that data of such a version read is turned off (checked reads only).
template <class TransferFunction>
void TurnOffMeasurementOfOldData(TransferFunction& transfer, bool& measure)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (transfer.IsVersionAtMost(kLastJoint2DVersionWithoutMeasurements))
            measure = false;
}

class Joint2D : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Joint2D, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Joint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // "m_CollideConnected" is read as "m_EnableCollision" for every joint class.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Negative break thresholds become 0.
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    // The joint destroyed, then made again when enabled on an active game object.
    void ReCreate(bool discardSavedState);
    // Without a live joint nothing happens (the configured mark stays).
    virtual void DestroyJoint(bool discardSavedState);

    // (0, 0) and 0 for a step below 0.0001 or without a live joint.
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;
    // A reaction force longer than a finite break force, or else a reaction torque above a finite
    // break torque (with its sign: a negative torque never breaks).
    bool ExceedsBreakThresholds(float timeStep) const;
    // On the manager's joint list when either threshold is finite, off it otherwise.
    void UpdateBreakableRegistration();
    // A sprung live joint's stiffness derived again from its bodies' masses.
    void RefreshSpring();

    b2Joint* GetLiveJoint() const { return m_LiveJoint; }
    ListNode<Joint2D>& GetBreakableLink() { return m_BreakableLink; }
    void SetConnectedBody(Rigidbody2D* rigidbody) { m_ConnectedRigidBody = rigidbody; }
    Rigidbody2D* GetConnectedRigidbody() const { return m_ConnectedRigidBody.Dereference(); }
    void SetEnableCollision(bool enable) { m_EnableCollision = enable; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    float GetBreakTorque() const { return m_BreakTorque; }

protected:
    ~Joint2D() override;

    // Each joint type fills its definition and hands it on through CreateFromDefinition.
    virtual void CreateJoint() = 0;
    // True when the own body must be the library's body B.
    virtual bool SwapsBodies() const { return false; }
    virtual bool UsesConnectedBody() const { return true; }
    void AddToManager() override;
    void RemoveFromManager() override;

    // Whether a joint may be made now: an active game object and, when one is named, an active
    // connected rigidbody.
    bool CanCreate() const;
    // The bodies of the joint in the library's order, with collision and owner; null bodies when
    // the joint connects its body to itself (logged) or cannot be made.
    Box2DLayer::JointBodies PrepareBodies();
    // Stores the joint made from the prepared bodies (with the spring it was made with, if any),
    // wakes both bodies and marks the joint configured.
    void AdoptJoint(b2Joint* joint, const Box2DLayer::JointBodies& bodies,
                    const Box2DLayer::JointSpring* spring = nullptr);
    // The own rigidbody's body, made when missing.
    b2Body* GetOwnBody() const;
    // The connected rigidbody's body (made when missing), else the ground body.
    b2Body* GetConnectedBody() const;
    bool IsConfigured() const { return m_Configured; }
    // The connected body's angle minus the own body's, radians.
    float MeasureReferenceAngle() const;

private:
    ListNode<Joint2D> m_BreakableLink{this};
    b2Joint* m_LiveJoint = nullptr;
    Box2DLayer::JointSpring m_Spring;
    bool m_Sprung = false;
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    float m_BreakForce = 0.0f;
    float m_BreakTorque = 0.0f;
    int32_t m_LastConnectedRigidBody = 0;
    bool m_EnableCollision = false;
    bool m_Configured = false;
};

class AnchoredJoint2D : public Joint2D
{
    KV_DECLARE_OBJECT_CLASS(AnchoredJoint2D, Joint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AnchoredJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Anchors with a non-finite component become (0, 0).
    void CheckConsistency() override;
    void Reset() override;

    // Stored; a live joint is made again.
    void SetAnchor(const Vector2f& anchor);
    void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure) { m_AutoConfigureConnectedAnchor = autoConfigure; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }

protected:
    ~AnchoredJoint2D() override = default;

    // The anchors scaled by the bodies' lossy scales; while auto-configuring and not configured
    // the connected anchor is measured from the own anchor's world point (and stored unscaled).
    void ComputeLocalAnchors(Vector2f& localAnchorA, Vector2f& localAnchorB);
    // For a distance or spring joint: the bodies, the anchors and the length, which while
    // measuring and not yet configured is the distance between the anchors' world points (within
    // 0.005..1000000, stored into distance), else the stored distance. False when no joint can
    // be made.
    bool PrepareDistance(Box2DLayer::JointBodies& bodies, Box2DLayer::DistanceJointDefinition& definition,
                         bool measure, float& distance);

private:
    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
    bool m_AutoConfigureConnectedAnchor = true;
};
