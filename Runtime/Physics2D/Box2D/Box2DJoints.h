#pragma once
// The layer's joint calls for the joint components: a joint between two bodies from the module's
// definition (null while the world steps), its reaction, its owner, the joint components on a
// body, and the body points the anchors are measured with. A joint's user data is its Joint2D
// (null for a rigidbody's own freeze joints). Main thread.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class b2World;
class b2Body;
class b2Joint;
class Joint2D;

namespace Box2DLayer
{
// What every joint definition carries.
struct JointBodies
{
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    bool collideConnected = false;
    Joint2D* owner = nullptr;
};

// A hinge: radians, motor speed in radians per second.
struct RevoluteJointDefinition
{
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerAngle = 0.0f;
    float upperAngle = 0.0f;
    bool enableMotor = false;
    float motorSpeed = 0.0f;
    float maxMotorTorque = 0.0f;
};

b2Joint* CreateRevoluteJoint(b2World& world, const JointBodies& bodies, const RevoluteJointDefinition& definition);
// The angle of body B minus body A's, radians.
float GetRevoluteReferenceAngle(const b2Joint& joint);
float GetRevoluteLowerLimit(const b2Joint& joint);
float GetRevoluteUpperLimit(const b2Joint& joint);

Joint2D* GetJointOwner(const b2Joint& joint);
b2Body* GetJointBodyB(const b2Joint& joint);
Vector2f GetWorldAnchorA(const b2Joint& joint);
Vector2f GetReactionForce(const b2Joint& joint, float inverseTimeStep);
float GetReactionTorque(const b2Joint& joint, float inverseTimeStep);
// The joint components on the body's joints, in the body's joint order, appended.
void AppendJointOwners(const b2Body& body, dynamic_array<Joint2D*>& owners);

Vector2f GetWorldPoint(const b2Body& body, const Vector2f& localPoint);
Vector2f GetLocalPoint(const b2Body& body, const Vector2f& worldPoint);
} // namespace Box2DLayer
