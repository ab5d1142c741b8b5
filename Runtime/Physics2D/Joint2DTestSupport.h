#pragma once
// For the joint tests: components added at run time as a script adds them, a body with a box
// and one joint of a class, and stored anchored joints read as loading reads them.
#include <string>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

template <class T>
T& AddAtRunTime(Kolvi::GameObject& gameObject)
{
    std::string error;
    return *static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, error));
}

// Gravity off unless asked.
template <class Joint>
Joint& JointedBody(const char* name, const Vector3f& position, bool gravity = false)
{
    Kolvi::GameObject& object =
        Physics2DTest::Make(name, {"Transform", "Rigidbody2D", "BoxCollider2D", Joint::kClassName}, position);
    if (!gravity)
        object.QueryComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    return *object.QueryComponent<Joint>();
}

// A stored anchored joint of the class and version; Fields transfers the class's own part.
template <class Fields>
struct StoredJoint : Fields, StoredBehaviourPart
{
    static constexpr const char* kClassName = Fields::kClassName;
    int32_t version = 4;
    const char* collisionName = "m_EnableCollision";
    bool enableCollision = false;
    PPtr<Rigidbody2D> connected;
    float breakForce = INFINITY;
    float breakTorque = INFINITY;
    bool autoConfigure = true;
    Vector2f anchor;
    Vector2f connectedAnchor;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TransferBehaviourPart(transfer);
        transfer.Transfer(enableCollision, collisionName);
        transfer.Align();
        transfer.Transfer(connected, "m_ConnectedRigidBody");
        transfer.Transfer(breakForce, "m_BreakForce");
        transfer.Transfer(breakTorque, "m_BreakTorque");
        transfer.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor");
        transfer.Align();
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(connectedAnchor, "m_ConnectedAnchor");
        Fields::TransferOwn(transfer);
    }
};

template <class Joint, class Fields>
Joint& ReadJoint(StoredJoint<Fields>& stored)
{
    Joint* joint = CreateObject<Joint>(kMemBaseObject);
    joint->Reset();
    ReadCheckedFromStoredLayout(*joint, stored);
    joint->CheckConsistency();
    return *joint;
}
