/*
 * Keeps four vectors and hands them to the Rigidbody on the same game object whenever its list
 * node is called. AddToManager links the node and RemoveFromManager unlinks it, so FixedUpdate
 * runs only in between. The setters just store, and the next step picks the new values up.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

ConstantForce::~ConstantForce()
{
    // The node is a member, so it has to be out of the list before its memory goes.
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f::zero;
}

template <class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
KV_IMPLEMENT_OBJECT_TRANSFER(ConstantForce)

void ConstantForce::FixedUpdate()
{
    // Looked up anew at each step, so a Rigidbody added or removed later is noticed.
    Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>();
    if (!body)
    {
        LogMessage("ConstantForce requires a Rigidbody component, but non is present.", 0, nullptr, 0, kLogModeError,
                   GetInstanceID());
        return;
    }
    // Each of these does nothing for a zero vector, a body outside the scene or a kinematic one.
    const Quaternionf rotation = body->GetRotation();
    body->AddForce(m_Force, 0);
    // The relative vectors are turned into world axes first: with the body turned 90 degrees about
    // Y, (0, 0, 10) is applied as (10, 0, 0).
    body->AddForce(RotateVectorByQuat(rotation, m_RelativeForce), 0);
    body->AddTorque(m_Torque, 0);
    body->AddTorque(RotateVectorByQuat(rotation, m_RelativeTorque), 0);
}
