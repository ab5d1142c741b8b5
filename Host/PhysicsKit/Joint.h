#pragma once
// Joints between two actors (or an actor and the world): fixed, revolute, six-degree (D6) and
// distance. A joint keeps every setting it is given and answers it; the scene turns the settings
// into one Bullet constraint before each step (made again only when a setting, an actor or an
// actor's mass frame changed) while each dynamic actor of the joint is in the scene's world, and
// after the step reads the constraint's force and torque on actor 0 to break it above its
// thresholds. Frames are local to their actor (the world for a missing one). Main thread; the
// step's task reads the thresholds and writes the forces.
#include <cstdint>

#include "Host/PhysicsKit/KitMath.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;
struct btJointFeedback;

namespace physicskit
{
class Physics;
class RigidActor;
class Scene;

enum JointKind : uint32_t
{
    kJointFixed,
    kJointRevolute,
    kJointD6,
    kJointDistance,
};

enum ConstraintFlag : uint32_t
{
    kConstraintBroken = 1,
    kConstraintProjectToActor0 = 2,
    kConstraintProjectToActor1 = 4,
    kConstraintProjection = 6,
    kConstraintCollisionEnabled = 8,
    kConstraintVisualization = 32,
    kConstraintDisablePreprocessing = 512,
};

// The largest float: a threshold that never breaks.
constexpr float kMaxFloat = 3.4028235e38f;

// The two actors of a joint (null for the world) and the joint's frame in each.
struct JointEnds
{
    RigidActor* actor0;
    Transform frame0;
    RigidActor* actor1;
    Transform frame1;
};

class Joint
{
public:
    JointKind getKind() const { return m_Kind; }
    // Null for the world. An actor of another physics object or the same actor twice is refused.
    void setActors(RigidActor* actor0, RigidActor* actor1);
    void getActors(RigidActor*& actor0, RigidActor*& actor1) const;
    // The frame of index 0 or 1 in its actor's space; a pose that is not valid is refused.
    void setLocalPose(uint32_t index, const Transform& pose);
    Transform getLocalPose(uint32_t index) const;
    // Each not NaN and zero or more; the largest float never breaks.
    void setBreakForce(float force, float torque);
    void getBreakForce(float& force, float& torque) const;
    void setConstraintFlag(ConstraintFlag flag, bool value);
    uint32_t getConstraintFlags() const { return m_Flags; }
    void setMinResponseThreshold(float threshold);
    float getMinResponseThreshold() const { return m_MinResponseThreshold; }
    // Kept and answered; the kit does not project.
    void setProjectionLinearTolerance(float tolerance);
    float getProjectionLinearTolerance() const { return m_ProjectionLinear; }
    void setProjectionAngularTolerance(float tolerance);
    float getProjectionAngularTolerance() const { return m_ProjectionAngular; }
    // The force and torque the last step's constraint applied on actor 0 (world axes); zero before.
    void getConstraintForce(Vec3& linear, Vec3& angular) const;
    Physics& getPhysics() const { return m_Physics; }
    // Leaves its scene's world and goes.
    void release();

    void* userData = nullptr;

    Joint(Physics& physics, JointKind kind, const JointEnds& ends);
    virtual ~Joint();

    // The scene's side, on the main thread before a step: the constraint in the world while the
    // joint can act there, made again when it is out of date.
    void prepareStep(Scene& scene, float stepLength);
    // The step's task, after Bullet's step: the forces read back; true when it broke now.
    bool checkBreak();
    bool actsIn(const Scene& scene) const { return m_Constraint && m_ConstraintScene == &scene; }
    // An actor that goes leaves the joint (its place becomes the world's).
    void forgetActor(RigidActor& actor);
    // An actor that leaves its scene takes the constraint out of the world until it is back.
    void actorLeftScene(const RigidActor& actor);
    void removeConstraint();
    uint32_t m_PhysicsSlot = 0;

protected:
    // After a setting changed: the next step makes the constraint again.
    void settingsChanged() { m_Stale = true; }
    bool acceptsValue(float value, const char* what) const;
    // A finite value of zero or more into the field (the next step makes the constraint again);
    // otherwise a report and the field kept.
    void setSetting(float& field, float value, const char* what);
    // The kind's Bullet constraint between the two bodies at the frames in their Bullet spaces.
    virtual btTypedConstraint* makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                              const btTransform& frame1, float stepLength) = 0;

private:
    // The Bullet body an end acts on and where the actor sits on it (a dynamic one's mass frame, a
    // static one's pose); false while it cannot take part.
    bool bulletBodyOf(const Scene& scene, uint32_t index, btRigidBody*& body, Transform& placement) const;
    btTransform bulletFrameOf(uint32_t index, const Transform& placement) const;

    Physics& m_Physics;
    JointKind m_Kind;
    RigidActor* m_Actors[2] = {};
    Transform m_LocalPoses[2];
    float m_BreakForce = kMaxFloat;
    float m_BreakTorque = kMaxFloat;
    uint32_t m_Flags = 0;
    float m_MinResponseThreshold = 0.0f;
    float m_ProjectionLinear = 1e10f;
    float m_ProjectionAngular = 3.1415927f;
    Vec3 m_Force, m_Torque;

    btTypedConstraint* m_Constraint = nullptr;
    btJointFeedback* m_Feedback = nullptr;
    Scene* m_ConstraintScene = nullptr;
    // What the constraint was made from: the settings stale or not, the bodies and placements.
    bool m_Stale = true;
    btRigidBody* m_MadeBodies[2] = {};
    Transform m_MadePlacements[2];
    float m_MadeStepLength = 0.0f;
};

class FixedJoint : public Joint
{
public:
    FixedJoint(Physics& physics, const JointEnds& ends) : Joint(physics, kJointFixed, ends) {}

protected:
    btTypedConstraint* makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                      const btTransform& frame1, float stepLength) override;
};

// An angular limit pair about an axis, radians.
struct JointAngularLimitPair
{
    float upper = 1.5707964f;
    float lower = -1.5707964f;
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.1f;
};

enum RevoluteJointFlag : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteDriveEnabled = 2,
    kRevoluteDriveFreeSpin = 4,
};

// Turns about the frames' X axes; its angle is actor 1's frame's turn relative to actor 0's.
class RevoluteJoint : public Joint
{
public:
    RevoluteJoint(Physics& physics, const JointEnds& ends) : Joint(physics, kJointRevolute, ends) {}
    // Lower not above upper, every value finite.
    void setLimit(const JointAngularLimitPair& limit);
    JointAngularLimitPair getLimit() const { return m_Limit; }
    // The rate of the angle the drive keeps (radians per second), and the force it may use.
    void setDriveVelocity(float velocity);
    float getDriveVelocity() const { return m_DriveVelocity; }
    void setDriveForceLimit(float limit);
    float getDriveForceLimit() const { return m_DriveForceLimit; }
    void setRevoluteJointFlag(RevoluteJointFlag flag, bool value);
    uint32_t getRevoluteJointFlags() const { return m_RevoluteFlags; }

protected:
    btTypedConstraint* makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                      const btTransform& frame1, float stepLength) override;

private:
    JointAngularLimitPair m_Limit;
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = kMaxFloat;
    uint32_t m_RevoluteFlags = 0;
};

enum D6Axis : uint32_t
{
    kD6X,
    kD6Y,
    kD6Z,
    kD6Twist,
    kD6Swing1,
    kD6Swing2,
    kD6AxisCount,
};

enum D6Motion : uint32_t
{
    kD6Locked,
    kD6Limited,
    kD6Free,
};

enum D6Drive : uint32_t
{
    kD6DriveX,
    kD6DriveY,
    kD6DriveZ,
    kD6DriveSwing,
    kD6DriveTwist,
    kD6DriveSlerp,
    kD6DriveCount,
};

struct JointLinearLimit
{
    float value = kMaxFloat;
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.01f;
};

// A swing cone of two half-angles (radians) about the frames' Y and Z axes.
struct JointLimitCone
{
    float yAngle = 1.5707964f;
    float zAngle = 1.5707964f;
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.1f;
};

struct D6JointDrive
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = kMaxFloat;
    // Acceleration rather than force.
    bool isAcceleration = false;
};

// Six axes of actor 1's frame relative to actor 0's, each locked, limited or free (all locked at
// first). Simulated by Bullet's cone-twist constraint when the linear axes are locked and the
// angular ones limited without drives, else by its six-degree spring constraint.
class D6Joint : public Joint
{
public:
    D6Joint(Physics& physics, const JointEnds& ends) : Joint(physics, kJointD6, ends) {}
    void setMotion(D6Axis axis, D6Motion motion);
    D6Motion getMotion(D6Axis axis) const { return m_Motions[axis]; }
    void setLinearLimit(const JointLinearLimit& limit);
    JointLinearLimit getLinearLimit() const { return m_LinearLimit; }
    void setTwistLimit(const JointAngularLimitPair& limit);
    JointAngularLimitPair getTwistLimit() const { return m_TwistLimit; }
    void setSwingLimit(const JointLimitCone& limit);
    JointLimitCone getSwingLimit() const { return m_SwingLimit; }
    void setDrive(D6Drive index, const D6JointDrive& drive);
    D6JointDrive getDrive(D6Drive index) const { return m_Drives[index]; }
    void setDrivePosition(const Transform& pose);
    Transform getDrivePosition() const { return m_DrivePosition; }
    void setDriveVelocity(const Vec3& linear, const Vec3& angular);
    void getDriveVelocity(Vec3& linear, Vec3& angular) const;

protected:
    btTypedConstraint* makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                      const btTransform& frame1, float stepLength) override;

private:
    bool isConeTwist() const;
    D6Motion m_Motions[kD6AxisCount] = {};
    JointLinearLimit m_LinearLimit;
    JointAngularLimitPair m_TwistLimit;
    JointLimitCone m_SwingLimit;
    D6JointDrive m_Drives[kD6DriveCount];
    Transform m_DrivePosition;
    Vec3 m_DriveLinearVelocity, m_DriveAngularVelocity;
};

enum DistanceJointFlag : uint32_t
{
    kDistanceMaxEnabled = 2,
    kDistanceMinEnabled = 4,
    kDistanceSpringEnabled = 8,
};

// Keeps the distance between the two frames' origins between a minimum and a maximum (each when
// its flag is set, the tolerance as slack); with the spring flag a spring and a damper pull it back
// instead of a hard stop.
class DistanceJoint : public Joint
{
public:
    DistanceJoint(Physics& physics, const JointEnds& ends) : Joint(physics, kJointDistance, ends) {}
    // Each finite and zero or more (refused with a report otherwise).
    void setMinDistance(float distance);
    float getMinDistance() const { return m_MinDistance; }
    void setMaxDistance(float distance);
    float getMaxDistance() const { return m_MaxDistance; }
    void setStiffness(float stiffness);
    float getStiffness() const { return m_Stiffness; }
    void setDamping(float damping);
    float getDamping() const { return m_Damping; }
    void setTolerance(float tolerance);
    float getTolerance() const { return m_Tolerance; }
    void setDistanceJointFlags(uint32_t flags);
    uint32_t getDistanceJointFlags() const { return m_DistanceFlags; }
    // Between the two frames' origins, from the actors' current poses.
    float getDistance() const;

protected:
    btTypedConstraint* makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                      const btTransform& frame1, float stepLength) override;

private:
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Stiffness = 0.0f;
    float m_Damping = 0.0f;
    float m_Tolerance = 0.025f;
    uint32_t m_DistanceFlags = kDistanceMaxEnabled;
};
// A new joint; null and a report without an actor, with the same actor twice, an actor of
// another physics object or a frame that is not valid.
template <class JointType>
JointType* CreateJoint(Physics& physics, RigidActor* actor0, const Transform& frame0, RigidActor* actor1,
                       const Transform& frame1);
} // namespace physicskit
