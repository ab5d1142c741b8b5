#include "Runtime/Physics2D/Box2D/Box2DJoints.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DConversions.h"

namespace Box2DLayer
{
namespace
{
void FillBodies(b2JointDef& def, const JointBodies& bodies)
{
    def.bodyA = bodies.bodyA;
    def.bodyB = bodies.bodyB;
    def.collideConnected = bodies.collideConnected;
    def.userData.pointer = reinterpret_cast<uintptr_t>(bodies.owner);
}
} // namespace

b2Joint* CreateRevoluteJoint(b2World& world, const JointBodies& bodies, const RevoluteJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2RevoluteJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    def.referenceAngle = definition.referenceAngle;
    def.enableLimit = definition.enableLimit;
    def.lowerAngle = definition.lowerAngle;
    def.upperAngle = definition.upperAngle;
    def.enableMotor = definition.enableMotor;
    def.motorSpeed = definition.motorSpeed;
    def.maxMotorTorque = definition.maxMotorTorque;
    return world.CreateJoint(&def);
}

float GetRevoluteReferenceAngle(const b2Joint& joint)
{
    return static_cast<const b2RevoluteJoint&>(joint).GetReferenceAngle();
}

float GetRevoluteLowerLimit(const b2Joint& joint)
{
    return static_cast<const b2RevoluteJoint&>(joint).GetLowerLimit();
}

float GetRevoluteUpperLimit(const b2Joint& joint)
{
    return static_cast<const b2RevoluteJoint&>(joint).GetUpperLimit();
}

Joint2D* GetJointOwner(const b2Joint& joint)
{
    return reinterpret_cast<Joint2D*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

b2Body* GetJointBodyB(const b2Joint& joint)
{
    return const_cast<b2Joint&>(joint).GetBodyB();
}

Vector2f GetWorldAnchorA(const b2Joint& joint)
{
    return FromB2(joint.GetAnchorA());
}

Vector2f GetReactionForce(const b2Joint& joint, float inverseTimeStep)
{
    return FromB2(joint.GetReactionForce(inverseTimeStep));
}

float GetReactionTorque(const b2Joint& joint, float inverseTimeStep)
{
    return joint.GetReactionTorque(inverseTimeStep);
}

void AppendJointOwners(const b2Body& body, dynamic_array<Joint2D*>& owners)
{
    for (const b2JointEdge* edge = const_cast<b2Body&>(body).GetJointList(); edge; edge = edge->next)
        if (Joint2D* owner = GetJointOwner(*edge->joint))
            owners.push_back(owner);
}

Vector2f GetWorldPoint(const b2Body& body, const Vector2f& localPoint)
{
    return FromB2(body.GetWorldPoint(ToB2(localPoint)));
}

Vector2f GetLocalPoint(const b2Body& body, const Vector2f& worldPoint)
{
    return FromB2(body.GetLocalPoint(ToB2(worldPoint)));
}
} // namespace Box2DLayer
