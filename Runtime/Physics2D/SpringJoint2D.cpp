/*
 * Builds a distance joint that is either sprung or rigid, depending on m_Frequency. The setters
 * only store; CheckConsistency bounds the values and CreateJoint reads them when a joint is made.
 */
#include "Runtime/Physics2D/SpringJoint2D.h"

#include <type_traits>

#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
    m_AutoConfigureDistance = true;
    SetAutoConfigureConnectedAnchor(false);
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound keeps the length above zero: a stored 0 becomes 0.005.
    m_Distance = ClampJointSetting(m_Distance, kMinJointDistance, kJointSettingLimit);
    m_DampingRatio = ClampJointSetting(m_DampingRatio, 0.0f, 1.0f);
    // A negative frequency becomes 0, which CreateJoint treats as rigid.
    m_Frequency = ClampJointSetting(m_Frequency, 0.0f, kJointSettingLimit);
}

template <class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_AutoConfigureDistance, "m_AutoConfigureDistance");
        transfer.Align();
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        // Has to follow the read of m_AutoConfigureDistance, or the stored flag would overwrite
        // what is decided here.
        TurnOffMeasurementOfOldData(transfer, m_AutoConfigureDistance);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(SpringJoint2D)

void SpringJoint2D::CreateJoint()
{
    Box2DLayer::JointBodies bodies;
    Box2DLayer::DistanceJointDefinition definition;
    // Fills both bodies and definition; on false nothing may be created from them.
    if (!PrepareDistance(bodies, definition, m_AutoConfigureDistance, m_Distance))
        return;
    definition.spring = {m_Frequency, m_DampingRatio};
    // The older solver's spring of frequency 0 held the distance rigidly.
    const bool sprung = m_Frequency > 0.0f;
    definition.kind = sprung ? Box2DLayer::DistanceKind::kSpring : Box2DLayer::DistanceKind::kRigid;
    // A rigid joint has no frequency to keep, so it passes null. The pointer refers to a local and
    // is valid only during the call.
    AdoptJoint(Box2DLayer::CreateDistanceJoint(*GetWorld2D(), bodies, definition), bodies,
               sprung ? &definition.spring : nullptr);
}
