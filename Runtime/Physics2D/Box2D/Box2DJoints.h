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

// A spring given as the older solver took it: it keeps its frequency whatever the bodies' masses,
// since its stiffness is derived again from them (RefreshSpring). A frequency of 0 is rigid.
struct JointSpring
{
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
};

// A slider along localAxisA (unit, in A's space); the motor in units per second.
struct PrismaticJointDefinition
{
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    Vector2f localAxisA{1.0f, 0.0f};
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerTranslation = 0.0f;
    float upperTranslation = 0.0f;
    bool enableMotor = false;
    float motorSpeed = 0.0f;
    float maxMotorForce = 0.0f;
};

// A wheel on a sprung axis; the motor in radians per second.
struct WheelJointDefinition
{
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    Vector2f localAxisA{1.0f, 0.0f};
    bool enableMotor = false;
    float motorSpeed = 0.0f;
    float maxMotorTorque = 0.0f;
    JointSpring suspension;
};

// A weld, springy about its angle unless the frequency is 0.
struct WeldJointDefinition
{
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    float referenceAngle = 0.0f;
    JointSpring spring;
};

b2Joint* CreateRevoluteJoint(b2World& world, const JointBodies& bodies, const RevoluteJointDefinition& definition);
b2Joint* CreatePrismaticJoint(b2World& world, const JointBodies& bodies, const PrismaticJointDefinition& definition);
b2Joint* CreateWheelJoint(b2World& world, const JointBodies& bodies, const WheelJointDefinition& definition);
b2Joint* CreateWeldJoint(b2World& world, const JointBodies& bodies, const WeldJointDefinition& definition);
// The stiffness and damping of a wheel's suspension or a weld's spring from the bodies' masses now.
void RefreshSpring(b2Joint& joint, const JointSpring& spring);
// The reference angle of a hinge, slider or weld (body B's angle minus A's at creation), radians.
float GetReferenceAngle(const b2Joint& joint);
float GetSpringStiffness(const b2Joint& joint);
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
