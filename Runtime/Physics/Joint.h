#pragma once
// Kolvi::Joint (class 57, abstract): ties the Rigidbody of its game object to a connected body, or
// to the world without one, through one kit joint whose user data is the Joint. It keeps the
// anchors, the axis, the break thresholds and the collision and preprocessing switches, computes
// both joint frames from them and attaches the two actors. A game object without a Rigidbody gets
// no kit joint (logged once). Kolvi::FixedJoint (class 138) holds the two bodies as they are.
// Breaking is the kit's: the physics manager's reports send "OnJointBreak" and destroy the
// component. Main thread.
#include <limits>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

class Rigidbody;
namespace physicskit
{
class Joint;
class RigidDynamic;
struct Transform;
} // namespace physicskit

namespace Kolvi
{
// The largest float but one: what consistency checks clamp to.
constexpr float kJointMaxValue = 3.4028233e38f;

enum JointFrameFlags : uint32_t
{
    kJointFrameOrientations = 1,
    kJointFramePositions = 2,
    kJointFrameBoth = 3,
};

class Joint : public Component
{
    KV_DECLARE_OBJECT_CLASS(Joint, Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Joint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Cleanup() override;
    void Deactivate(DeactivateOperation operation) override;

    physicskit::Joint* GetKitJoint() const { return m_KitJoint; }
    // The Rigidbody of the own game object, or null.
    Rigidbody* GetOwnBody() const;

    const Vector3f& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const Vector3f& anchor);
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetConnectedAnchor(const Vector3f& anchor);
    const Vector3f& GetAxis() const { return m_Axis; }
    void SetAxis(const Vector3f& axis);
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool value);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    // The own body is refused with an error; the joint is made again while the object is active,
    // whether or not the value changed.
    void SetConnectedBody(PPtr<Rigidbody> body);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnableCollision(bool value);
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    void SetEnablePreprocessing(bool value);
    // The force and torque of the kit's last step (zero without a kit joint).
    void GetConstraintForce(Vector3f& linear, Vector3f& angular) const;

    // The world anchor, axis and normal of the joint frame.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // The world position of the connected anchor; with auto-configure, m_ConnectedAnchor follows
    // the own anchor.
    Vector3f CalculateConnectedAnchor(bool autoConfigure);
    void DestroyJoint();

protected:
    ~Joint() override = default;
    // Makes (or rebuilds) the kit joint, pushes the settings, then FinalizeCreate.
    virtual void Create() = 0;
    // When active with a kit joint: SetupAxes(flags).
    virtual void UpdateFrames(uint32_t flags);
    // Break thresholds, user data, flags, both actors; frames when new or when the actors changed.
    void FinalizeCreate(uint32_t ownActorIndex);
    void SetupAxes(uint32_t flags);
    // The own actor when the object has a body, made and placed at its transform; else null and the
    // message (once).
    physicskit::RigidDynamic* PrepareOwnActor();
    // The connected body's actor when it resolves and its object is active, made and placed.
    physicskit::RigidDynamic* PrepareConnectedActor() const;
    // The kit joint, made of the kind between the two actors when there is none yet; null without
    // the kit or an own body.
    template <class KitJoint>
    KitJoint* EnsureKitJoint();
    bool IsActiveWithKitJoint() const;
    Rigidbody* ResolveConnectedBody() const;
    enum JointHead
    {
        kJointHeadBodyOnly,
        kJointHeadWithoutAxis,
        kJointHeadWithAxis,
    };
    // Defined in JointTransfer.h.
    template <class TransferFunction>
    void TransferHead(TransferFunction& transfer, JointHead head);
    template <class TransferFunction>
    void TransferTail(TransferFunction& transfer);

    physicskit::Joint* m_KitJoint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f::zero;
    Vector3f m_ConnectedAnchor = Vector3f::zero;
    Vector3f m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    bool m_FramesDirty = true;
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    PPtr<Rigidbody> m_ConnectedBody;
    uint32_t m_OwnActorIndex = 0;
    bool m_ToldMissingBody = false;
};

class FixedJoint : public Joint
{
    KV_DECLARE_OBJECT_CLASS(FixedJoint, Joint)
    KV_DECLARE_OBJECT_TRANSFER
public:
    FixedJoint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Reset() override;

protected:
    ~FixedJoint() override = default;
    void Create() override;
};

// The largest float for an infinite threshold (the kit's never-break value).
float ToKitThreshold(float value);
// The axis made unit ((1, 0, 0) when too short), the normal unit and perpendicular to it.
void OrthonormaliseJointAxes(Vector3f& axis, Vector3f& normal);
} // namespace Kolvi
