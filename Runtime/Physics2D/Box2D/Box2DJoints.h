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

// Two anchors at a distance: rigid (min = max = length), a rope (only the maximum) or a spring
// about the length.
enum class DistanceKind : int32_t
{
    kRigid = 0,
    kRope = 1,
    kSpring = 2,
};

struct DistanceJointDefinition
{
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    float length = 1.0f;
    DistanceKind kind = DistanceKind::kRigid;
    JointSpring spring;
};

struct FrictionJointDefinition
{
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    float maxForce = 0.0f;
    float maxTorque = 0.0f;
};

// Body B driven towards the offsets in body A's space (radians).
struct MotorJointDefinition
{
    Vector2f linearOffset;
    float angularOffset = 0.0f;
    float maxForce = 0.0f;
    float maxTorque = 0.0f;
    float correctionFactor = 0.3f;
};

// Body B's point localAnchorB pulled towards the world target.
struct MouseJointDefinition
{
    Vector2f target;
    Vector2f localAnchorB;
    float maxForce = 0.0f;
    JointSpring spring;
};

b2Joint* CreateRevoluteJoint(b2World& world, const JointBodies& bodies, const RevoluteJointDefinition& definition);
b2Joint* CreatePrismaticJoint(b2World& world, const JointBodies& bodies, const PrismaticJointDefinition& definition);
b2Joint* CreateWheelJoint(b2World& world, const JointBodies& bodies, const WheelJointDefinition& definition);
b2Joint* CreateWeldJoint(b2World& world, const JointBodies& bodies, const WeldJointDefinition& definition);
b2Joint* CreateDistanceJoint(b2World& world, const JointBodies& bodies, const DistanceJointDefinition& definition);
b2Joint* CreateFrictionJoint(b2World& world, const JointBodies& bodies, const FrictionJointDefinition& definition);
b2Joint* CreateMotorJoint(b2World& world, const JointBodies& bodies, const MotorJointDefinition& definition);
// The library derives the local anchor from the target: the joint is made aiming at the anchor's
// world point and then given its target.
b2Joint* CreateMouseJoint(b2World& world, const JointBodies& bodies, const MouseJointDefinition& definition);
// The stiffness and damping of a wheel's suspension, a weld's, distance spring's or mouse joint's
// spring from the bodies' masses now.
void RefreshSpring(b2Joint& joint, const JointSpring& spring);
// The reference angle of a hinge, slider or weld (body B's angle minus A's at creation), radians.
float GetReferenceAngle(const b2Joint& joint);
float GetSpringStiffness(const b2Joint& joint);
// A distance joint's limits (a rope's minimum is the library's linear slop).
float GetDistanceMinLength(const b2Joint& joint);
float GetDistanceMaxLength(const b2Joint& joint);
Vector2f GetMotorLinearOffset(const b2Joint& joint);
float GetMotorAngularOffset(const b2Joint& joint);
Vector2f GetMouseTarget(const b2Joint& joint);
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
