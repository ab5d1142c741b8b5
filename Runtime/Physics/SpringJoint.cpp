#include "Runtime/Physics/SpringJoint.h"

#include <algorithm>

#include "Host/PhysicsKit/Joint.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/JointTransfer.h"

namespace Kolvi
{
namespace
{
// NaN stays: the comparisons are false for it.
float ClampSpringValue(float value, float least = 0.0f)
{
    if (value < least)
        return least;
    if (value > kJointMaxValue)
        return kJointMaxValue;
    return value;
}

physicskit::DistanceJoint* AsDistanceJoint(physicskit::Joint* joint)
{
    return static_cast<physicskit::DistanceJoint*>(joint);
}
} // namespace

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
    m_Tolerance = 0.025f;
}

void SpringJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Spring = ClampSpringValue(m_Spring);
    m_Damper = ClampSpringValue(m_Damper);
    m_MinDistance = ClampSpringValue(m_MinDistance);
    m_MaxDistance = ClampSpringValue(m_MaxDistance);
    m_Tolerance = ClampSpringValue(m_Tolerance, 1e-20f);
}

template <class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferHead(transfer, kJointHeadWithoutAxis);
    transfer.Transfer(m_Spring, "m_Spring", kJointFieldMetaFlags);
    transfer.Transfer(m_Damper, "m_Damper", kJointFieldMetaFlags);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kJointFieldMetaFlags);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kJointFieldMetaFlags);
    transfer.Transfer(m_Tolerance, "m_Tolerance", kJointFieldMetaFlags);
    TransferTail(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(SpringJoint)

void SpringJoint::SetSpring(float spring)
{
    m_Spring = ClampSpringValue(spring);
    if (m_KitJoint)
        AsDistanceJoint(m_KitJoint)->setStiffness(m_Spring);
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = ClampSpringValue(damper);
    if (m_KitJoint)
        AsDistanceJoint(m_KitJoint)->setDamping(m_Damper);
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = ClampSpringValue(distance);
    if (m_KitJoint)
        UpdateDistances();
}

void SpringJoint::UpdateDistances()
{
    physicskit::DistanceJoint& joint = *AsDistanceJoint(m_KitJoint);
    if (joint.getMinDistance() >= m_MaxDistance)
    {
        joint.setMinDistance(m_MaxDistance);
        joint.setMaxDistance(m_MinDistance);
    }
    else
    {
        joint.setMinDistance(m_MinDistance);
        joint.setMaxDistance(m_MaxDistance);
    }
}

void SpringJoint::Create()
{
    physicskit::DistanceJoint* made = EnsureKitJoint<physicskit::DistanceJoint>();
    if (!made)
        return;
    physicskit::DistanceJoint& joint = *made;
    joint.setStiffness(m_Spring);
    joint.setDamping(m_Damper);
    joint.setTolerance(m_Tolerance);
    UpdateDistances();
    joint.setDistanceJointFlags(joint.getDistanceJointFlags() | physicskit::kDistanceMaxEnabled |
                                physicskit::kDistanceMinEnabled | physicskit::kDistanceSpringEnabled);
    FinalizeCreate(0);
}
} // namespace Kolvi
