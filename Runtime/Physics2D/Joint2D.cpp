/*
 * Makes, remakes and destroys the library joint behind a joint component, and holds the anchor and
 * distance arithmetic that concrete types share. ReCreate runs DestroyJoint and then the
 * subclass's CreateJoint, which calls PrepareBodies, fills a definition and ends in AdoptJoint.
 * The configured mark links these steps: AdoptJoint sets it, destroying a live joint clears it,
 * and while it is clear anchors and lengths may be measured from the bodies' current poses.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// One above kLastJoint2DVersionWithoutMeasurements, so data written now keeps its measurement
// flags when read back.
constexpr int32_t kJoint2DVersion = 4;
constexpr uint32_t kConnectedBodyMetaFlags = 0x800;
constexpr uint32_t kHiddenMetaFlags = 0x1;
// Keeps the reciprocal of the step, by which reactions are scaled, at 10000 or less.
constexpr float kShortestReactionStep = 0.0001f;

// Every class that stores the joint base's fields.
constexpr const char* kJointClassNames[] = {
    "Joint2D",        "AnchoredJoint2D", "HingeJoint2D",    "SliderJoint2D",   "WheelJoint2D", "FixedJoint2D",
    "DistanceJoint2D", "SpringJoint2D",  "FrictionJoint2D", "RelativeJoint2D", "TargetJoint2D",
};

bool IsActiveRigidbody(const Rigidbody2D& rigidbody)
{
    const Kolvi::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

Vector3f LossyScaleOf(const Kolvi::Component& component)
{
    return component.GetGameObject().QueryTransform()->GetLossyScale();
}

// The scale taken off again; a zero scale leaves the value as it is.
float Unscaled(float value, float scale)
{
    return scale != 0.0f ? value / scale : value;
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

void Joint2D::InitializeClass()
{
    for (const char* className : kJointClassNames)
        GetRenameRegistry().RegisterFieldRename(className, "m_CollideConnected", "m_EnableCollision");
}

Joint2D::~Joint2D()
{
    // Takes the joint off the manager's list, which would otherwise keep a link into freed memory.
    m_BreakableLink.Unlink();
}

void Joint2D::Reset()
{
    Super::Reset();
    m_LastConnectedRigidBody = 0;
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = false;
    // Infinity means unbreakable: the registration and the threshold test both look for finite
    // values.
    m_BreakForce = INFINITY;
    m_BreakTorque = INFINITY;
}

void Joint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN threshold becomes 0 too: it could never be compared.
    m_BreakForce = std::max(0.0f, m_BreakForce);
    // The order of the arguments matters: std::max returns its first one when a comparison with
    // NaN fails, so swapping them would let NaN through. Infinity passes unchanged.
    m_BreakTorque = std::max(0.0f, m_BreakTorque);
}

template <class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kJoint2DVersion);
    const uint32_t connectedFlags = UsesConnectedBody() ? kConnectedBodyMetaFlags : kHiddenMetaFlags;
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody", connectedFlags);
    }
    else
    {
        transfer.Transfer(m_EnableCollision, "m_EnableCollision", connectedFlags);
        transfer.Align();
        transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody", connectedFlags);
        transfer.Transfer(m_BreakForce, "m_BreakForce", kHiddenMetaFlags);
        transfer.Transfer(m_BreakTorque, "m_BreakTorque", kHiddenMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Joint2D)

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t connected = m_ConnectedRigidBody.GetInstanceID();
    if (mode == kDefaultAwakeFromLoad || (mode & kInstantiateOrCreateFromCodeAwakeFromLoad))
    {
        // DestroyJoint leaves the mark alone when there is no live joint, so it is cleared here to
        // have the anchors measured afresh.
        m_Configured = false;
        // A different connected body makes the saved state, such as a hinge's reference angle,
        // meaningless, so it is discarded then.
        ReCreate(connected != m_LastConnectedRigidBody);
        if (mode == kDefaultAwakeFromLoad)
        {
            // A changed collision setting reaches the contacts that exist.
            if (Rigidbody2D* own = GetGameObject().QueryComponent<Rigidbody2D>())
                own->RefilterColliders();
            if (Rigidbody2D* other = GetConnectedRigidbody())
                other->RefilterColliders();
        }
    }
    // Updated only after the comparison above, which needs the previous id.
    m_LastConnectedRigidBody = connected;
}

void Joint2D::Deactivate(DeactivateOperation operation)
{
    m_Configured = false;
    // Only a coming destruction discards the saved state; after a mere deactivation the joint
    // returns with its old reference angle.
    DestroyJoint(operation == kWillDestroySingleComponentDeactivate || operation == kWillDestroyGameObjectDeactivate);
    Super::Deactivate(operation);
}

void Joint2D::AddToManager()
{
    ReCreate(false);
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint(false);
}

void Joint2D::ReCreate(bool discardSavedState)
{
    // Comes before the checks, so a disabled or inactive component ends up without a joint.
    DestroyJoint(discardSavedState);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->IsActive() && GetEnabled())
        CreateJoint();
}

void Joint2D::DestroyJoint(bool)
{
    if (!m_LiveJoint)
        return;
    m_Configured = false;
    // Without a world there is nothing to destroy the joint in, and the pointer is just dropped.
    if (b2World* world = GetWorld2D())
        Box2DLayer::DestroyJoint(*world, m_LiveJoint);
    m_LiveJoint = nullptr;
}

bool Joint2D::CanCreate() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive() || !GetWorld2D())
        return false;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    // No connected rigidbody is fine, since the ground body stands in; one that is named but
    // inactive blocks the joint.
    return !connected || IsActiveRigidbody(*connected);
}

b2Body* Joint2D::GetOwnBody() const
{
    Rigidbody2D* rigidbody = GetGameObject().QueryComponent<Rigidbody2D>();
    if (!rigidbody)
        return nullptr;
    rigidbody->CreateBody();
    return rigidbody->GetBody();
}

b2Body* Joint2D::GetConnectedBody() const
{
    Rigidbody2D* rigidbody = GetConnectedRigidbody();
    if (!rigidbody)
        return GetGroundBody2D();
    rigidbody->CreateBody();
    return rigidbody->GetBody();
}

float Joint2D::MeasureReferenceAngle() const
{
    // Both bodies are dereferenced, so call this only after PrepareBodies has succeeded. With the
    // own body at 0.5 and the connected one at 2.0 the result is 1.5.
    return Box2DLayer::GetAngle(*GetConnectedBody()) - Box2DLayer::GetAngle(*GetOwnBody());
}

Box2DLayer::JointBodies Joint2D::PrepareBodies()
{
    Box2DLayer::JointBodies bodies;
    if (!CanCreate())
        return bodies;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (!own || !other)
        return bodies;
    // Happens when the connected rigidbody is the one on this game object; the bodies go back
    // unfilled, which callers see as a null body A.
    if (own == other)
    {
        char text[512];
        std::snprintf(text, sizeof(text), "Cannot create 2D joint on '%s' as it connects to itself.\n",
                      GetGameObject().GetName());
        LogMessage(text, 0, "", 0, kLogModeWarning, GetInstanceID());
        return bodies;
    }
    // Filled only after every refusal above, so a non-null body A tells callers that both bodies
    // exist.
    bodies.bodyA = SwapsBodies() ? other : own;
    bodies.bodyB = SwapsBodies() ? own : other;
    bodies.collideConnected = m_EnableCollision;
    bodies.owner = this;
    return bodies;
}

void Joint2D::AdoptJoint(b2Joint* joint, const Box2DLayer::JointBodies& bodies, const Box2DLayer::JointSpring* spring)
{
    // Inside a step the library makes no joint; the next re-creation tries again.
    m_LiveJoint = joint;
    // Also cleared when no spring is given, so RefreshSpring never applies one left from an
    // earlier joint.
    m_Sprung = spring != nullptr;
    if (spring)
        m_Spring = *spring;
    // The library does not wake bodies when a joint is made, so sleeping ones would ignore it.
    Box2DLayer::SetAwake(*bodies.bodyA, true);
    Box2DLayer::SetAwake(*bodies.bodyB, true);
    UpdateBreakableRegistration();
    // Set even for a null joint. DestroyJoint then returns early and keeps the mark, so a retry
    // through ReCreate uses the anchors stored now instead of measuring again.
    m_Configured = true;
}

Vector2f Joint2D::GetReactionForce(float timeStep) const
{
    // Written as a negated >= so that a NaN step is refused too.
    if (!(timeStep >= kShortestReactionStep) || !m_LiveJoint)
        return Vector2f(0.0f, 0.0f);
    // The library multiplies its last impulse by the inverse step: an impulse of 0.4 over 0.02 s
    // gives a force of 20.
    return Box2DLayer::GetReactionForce(*m_LiveJoint, 1.0f / timeStep);
}

float Joint2D::GetReactionTorque(float timeStep) const
{
    if (!(timeStep >= kShortestReactionStep) || !m_LiveJoint)
        return 0.0f;
    return Box2DLayer::GetReactionTorque(*m_LiveJoint, 1.0f / timeStep);
}

bool Joint2D::ExceedsBreakThresholds(float timeStep) const
{
    if (std::isfinite(m_BreakForce))
    {
        const Vector2f force = GetReactionForce(timeStep);
        // Strictly greater: with a break force of 5 a reaction of (3, 4), length 5, holds, while a
        // longer one breaks.
        if (std::sqrt(force.x * force.x + force.y * force.y) > m_BreakForce)
            return true;
    }
    return std::isfinite(m_BreakTorque) && GetReactionTorque(timeStep) > m_BreakTorque;
}

void Joint2D::RefreshSpring()
{
    if (m_LiveJoint && m_Sprung)
        Box2DLayer::RefreshSpring(*m_LiveJoint, m_Spring);
}

void Joint2D::UpdateBreakableRegistration()
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!manager)
        return;
    // Runs at each adoption, so a threshold set since the last creation changes the listing then.
    if (std::isfinite(m_BreakForce) || std::isfinite(m_BreakTorque))
        manager->AddJoint(*this);
    else
        manager->RemoveJoint(*this);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
        transfer.Align();
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
        // Has to follow the transfer of the flag, which could otherwise overwrite the value forced
        // here.
        TurnOffMeasurementOfOldData(transfer, m_AutoConfigureConnectedAnchor);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(AnchoredJoint2D)

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Re-creating clears the configured mark, so with auto-configuration on the connected anchor
    // is measured again from the new anchor.
    if (GetLiveJoint())
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (GetLiveJoint())
        ReCreate(false);
}

void AnchoredJoint2D::ComputeLocalAnchors(Vector2f& localAnchorA, Vector2f& localAnchorB)
{
    const Vector3f ownScale = LossyScaleOf(*this);
    // Library bodies carry no scale, so it is applied here: an anchor of (0.5, 0) under a scale of
    // 2 becomes (1, 0).
    localAnchorA = Vector2f(m_Anchor.x * ownScale.x, m_Anchor.y * ownScale.y);
    const Rigidbody2D* connected = GetConnectedRigidbody();
    const Vector3f otherScale = connected ? LossyScaleOf(*connected) : Vector3f::one;
    if (!m_AutoConfigureConnectedAnchor || IsConfigured())
    {
        localAnchorB = Vector2f(m_ConnectedAnchor.x * otherScale.x, m_ConnectedAnchor.y * otherScale.y);
        return;
    }
    // Needs the own body to exist, hence PrepareBodies first. The connected anchor is placed on
    // this same world point, so the joint starts without pulling the bodies together.
    const Vector2f worldAnchor = Box2DLayer::GetWorldPoint(*GetOwnBody(), localAnchorA);
    if (!connected)
    {
        // The ground body sits at the origin unturned.
        localAnchorB = m_ConnectedAnchor = worldAnchor;
        return;
    }
    localAnchorB = Box2DLayer::GetLocalPoint(*GetConnectedBody(), worldAnchor);
    // Stored without the scale because the branch above multiplies it in again: a local 1.5 under
    // a scale of 3 is kept as 0.5 and later gives 1.5.
    m_ConnectedAnchor = Vector2f(Unscaled(localAnchorB.x, otherScale.x), Unscaled(localAnchorB.y, otherScale.y));
}

bool AnchoredJoint2D::PrepareDistance(Box2DLayer::JointBodies& bodies, Box2DLayer::DistanceJointDefinition& definition,
                                      bool measure, float& distance)
{
    bodies = PrepareBodies();
    if (!bodies.bodyA)
        return false;
    ComputeLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    if (measure && !IsConfigured())
    {
        const Vector2f d = Box2DLayer::GetWorldPoint(*GetConnectedBody(), definition.localAnchorB) -
                           Box2DLayer::GetWorldPoint(*GetOwnBody(), definition.localAnchorA);
        // Offsets of (3, 4) give a length of 5; coinciding anchors give the minimum, not 0. The
        // result goes back through the reference, so the caller's stored distance changes too.
        distance = ClampJointSetting(std::sqrt(d.x * d.x + d.y * d.y), kMinJointDistance, kJointSettingLimit);
    }
    definition.length = distance;
    return true;
}
