/*
 * Keeps the settings of a distance joint and builds the Box2D joint from them. Loaded values are
 * clamped before use, and CreateJoint picks between rope and rigid rod.
 */
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include <type_traits>

#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
    m_AutoConfigureDistance = true;
    // With both measurements on, the anchors would coincide and the distance would shrink to its
    // minimum of 0.005.
    SetAutoConfigureConnectedAnchor(false);
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointSetting(m_Distance, kMinJointDistance, kJointSettingLimit);
}

template <class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_AutoConfigureDistance, "m_AutoConfigureDistance");
        // Pads after the single-byte flag so that the float starts aligned; the stored layout
        // depends on it.
        transfer.Align();
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        transfer.Align();
        // Has to follow the transfer of the flag, which would otherwise overwrite the change.
        TurnOffMeasurementOfOldData(transfer, m_AutoConfigureDistance);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(DistanceJoint2D)

void DistanceJoint2D::CreateJoint()
{
    Box2DLayer::JointBodies bodies;
    Box2DLayer::DistanceJointDefinition definition;
    // With measuring on, m_Distance itself receives the measured length, so GetDistance reports it
    // afterwards.
    if (!PrepareDistance(bodies, definition, m_AutoConfigureDistance, m_Distance))
        return;
    definition.kind = m_MaxDistanceOnly ? Box2DLayer::DistanceKind::kRope : Box2DLayer::DistanceKind::kRigid;
    AdoptJoint(Box2DLayer::CreateDistanceJoint(*GetWorld2D(), bodies, definition), bodies);
}
