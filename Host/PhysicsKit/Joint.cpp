/*
 * Turns the kit's joint settings into Bullet constraints and keeps the two in step. Setters check
 * and store values; prepareStep, given a scene and its step length, resolves both ends to Bullet
 * bodies and has the joint type's makeConstraint build a new constraint when what the old one was
 * made from has changed. checkBreak then reads the solver's feedback and disables a constraint
 * loaded past its thresholds. A joint owns its constraint and feedback, and removeConstraint must
 * free them before a body they refer to goes away. CreateJoint registers each new joint with its
 * Physics, and release undoes that.
 */
#include "Host/PhysicsKit/Joint.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
constexpr float kHalfPi = 1.5707964f;

// Infinity passes here, unlike in IsFiniteNonNegative, so a break threshold or a drive's force
// limit can be unbounded.
bool NotNaNAndNonNegative(float value)
{
    return !std::isnan(value) && value >= 0.0f;
}

bool IsFiniteNonNegative(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

// Equal bounds pass as a range of one angle; an inverted range, such as lower 0.5 and upper 0.2,
// is refused.
bool IsValid(const JointAngularLimitPair& limit)
{
    return std::isfinite(limit.lower) && std::isfinite(limit.upper) && limit.lower <= limit.upper &&
           std::isfinite(limit.restitution) && std::isfinite(limit.bounceThreshold) &&
           IsFiniteNonNegative(limit.stiffness) && IsFiniteNonNegative(limit.damping) &&
           IsFiniteNonNegative(limit.contactDistance);
}

// Bullet's hinge and cone-twist constraints turn about their frames' Z and X axes; the kit's
// revolute joint about X: its frames are turned so that Bullet's Z is the kit's X.
btTransform HingeFrame(const btTransform& frame)
{
    // A quarter turn about Y carries Z (0, 0, 1) onto X (1, 0, 0). It multiplies on the right so
    // that it turns within the frame and leaves the frame's origin where it is.
    return frame * btTransform(btQuaternion(btVector3(0, 1, 0), kHalfPi));
}

// Bullet's force limits are impulses per step.
float ImpulseOverStep(float force, float stepLength)
{
    // A limit of 120 at a step of 1/60 becomes an impulse of 2. The cap is applied before the
    // product, so an infinite or huge limit still gives a finite impulse for steps shorter than 2.
    return std::min(force, kMaxFloat / 2.0f) * stepLength;
}

// One row along the line between the two frames' origins: a hard stop below the minimum or beyond
// the maximum (the tolerance as slack), or a spring and damper pulling back when the spring is on.
class DistanceConstraint final : public btTypedConstraint
{
public:
    // Copies the joint's settings, so a later change on the joint reaches the solver only through
    // a newly built constraint. Only the frames' origins are kept, since the distance between two
    // points does not depend on how the frames are turned.
    DistanceConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1, const btTransform& frame1,
                       const DistanceJoint& joint)
        : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, body0, body1),
          m_Pivot0(frame0.getOrigin()),
          m_Pivot1(frame1.getOrigin()),
          m_Min(joint.getMinDistance()),
          m_Max(joint.getMaxDistance()),
          m_Stiffness(joint.getStiffness()),
          m_Damping(joint.getDamping()),
          m_Tolerance(joint.getTolerance()),
          m_Flags(joint.getDistanceJointFlags())
    {
    }

    // Bullet asks for the row count before the rows themselves, so the stretch measured here is
    // the one getInfo2 works with. Between the limits, or with a spring that has neither stiffness
    // nor damping, the constraint asks for no row at all.
    void getInfo1(btConstraintInfo1* info) override
    {
        m_Stretch = outsideBy();
        const bool soft = (m_Flags & kDistanceSpringEnabled) != 0;
        const bool acts = m_Stretch != 0.0f && (!soft || m_Stiffness > 0.0f || m_Damping > 0.0f);
        info->m_numConstraintRows = acts ? 1 : 0;
        info->nub = acts ? 5 : 6;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        // The pivots are in body space. Applying only the rotation gives the arms from each centre
        // of mass in world directions, which the angular terms below need.
        const btVector3 arm0 = m_rbA.getCenterOfMassTransform().getBasis() * m_Pivot0;
        const btVector3 arm1 = m_rbB.getCenterOfMassTransform().getBasis() * m_Pivot1;
        const btVector3 line = (m_rbB.getCenterOfMassPosition() + arm1) - (m_rbA.getCenterOfMassPosition() + arm0);
        const btScalar length = line.length();
        const btVector3 normal = length > SIMD_EPSILON ? line / length : btVector3(1, 0, 0);
        // The row's velocity is the rate of the distance.
        for (int axis = 0; axis < 3; ++axis)
        {
            info->m_J1linearAxis[axis] = -normal[axis];
            info->m_J2linearAxis[axis] = normal[axis];
        }
        // A turn w moves the point at arm r along the normal n at n . (w x r) = w . (r x n), hence
        // the cross products. Body 0's is negated because its motion along the normal shortens the
        // distance.
        const btVector3 angular0 = -arm0.cross(normal);
        const btVector3 angular1 = arm1.cross(normal);
        for (int axis = 0; axis < 3; ++axis)
        {
            info->m_J1angularAxis[axis] = angular0[axis];
            info->m_J2angularAxis[axis] = angular1[axis];
        }
        // Stretched beyond the maximum the row only pulls; short of the minimum it only pushes.
        if (m_Stretch > 0.0f)
        {
            // With these axes a negative impulse draws the two points together and a positive one
            // drives them apart.
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0f;
        }
        else
        {
            info->m_lowerLimit[0] = 0.0f;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
        if (m_Flags & kDistanceSpringEnabled)
        {
            // Bullet's row mixing would fight a one-sided bound: the spring's impulse is fixed here,
            // implicit in the new rate (stable for stiff springs): dt (k x + (c + dt k) v') with
            // v' = v + impulse / effective mass.
            const btScalar stepLength = 1.0f / info->fps;
            // How much one unit of impulse along the row changes the rate of the distance: both
            // inverse masses plus what the turning of each body adds. A body of infinite mass adds
            // nothing.
            const btScalar inverseMass = m_rbA.getInvMass() + m_rbB.getInvMass() +
                                         angular0.dot(m_rbA.getInvInertiaTensorWorld() * angular0) +
                                         angular1.dot(m_rbB.getInvInertiaTensorWorld() * angular1);
            const btScalar rate = normal.dot(m_rbB.getVelocityInLocalPoint(arm1) - m_rbA.getVelocityInLocalPoint(arm0));
            // Putting v' into the formula above and solving for the impulse gives the division
            // below. With stiffness 100, no damping, a stretch of 0.1, a step of 0.01, inverse
            // mass 1 and no rate, stiff is 1 and the impulse is -0.01 * 10 / 1.01, about -0.099.
            const btScalar stiff = m_Damping + stepLength * m_Stiffness;
            btScalar impulse = -stepLength * (m_Stiffness * m_Stretch + stiff * rate) /
                               (1.0f + stepLength * stiff * inverseMass);
            // When the points already close quickly, damping can outweigh the spring and flip the
            // sign. With stiffness 100, damping 10, stretch 0.1, step 0.01 and rate -3, the
            // bracket is 10 - 33 = -23, which would push; the clamp makes it 0, so the spring
            // stays one-sided.
            impulse = m_Stretch > 0.0f ? std::min(impulse, btScalar(0)) : std::max(impulse, btScalar(0));
            // Equal bounds leave the solver a single impulse to settle on, whatever its iterations
            // ask for.
            info->m_lowerLimit[0] = info->m_upperLimit[0] = impulse;
            info->m_constraintError[0] = 0.0f;
            info->cfm[0] = 0.0f;
            return;
        }
        // Asks for a rate that takes back part of the error in each step. A stretch of 0.15 at 60
        // steps a second with an erp of 0.2 asks for -1.8, a closing motion; a negative stretch
        // asks for an opening one.
        info->m_constraintError[0] = -m_Stretch * info->fps * info->erp;
    }

    // btTypedConstraint requires both. The settings come from the joint at construction, so there
    // is nothing to set or read here.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    // Past the maximum (positive), short of the minimum (negative), else 0; the tolerance is slack.
    float outsideBy() const
    {
        const btVector3 point0 = m_rbA.getCenterOfMassTransform() * m_Pivot0;
        const btVector3 point1 = m_rbB.getCenterOfMassTransform() * m_Pivot1;
        const float distance = (point1 - point0).length();
        // With a maximum of 2 and a tolerance of 0.1, a distance of 2.05 gives 0 but 2.15 gives
        // 0.15: the tolerance decides when the row acts, while the stretch is measured from the
        // maximum itself.
        if ((m_Flags & kDistanceMaxEnabled) && distance > m_Max + m_Tolerance)
            return distance - m_Max;
        // Short of the minimum the result is negative, such as -0.2 for a distance of 0.8 against
        // a minimum of 1 with a small tolerance; getInfo2 picks the row's direction by this sign.
        if ((m_Flags & kDistanceMinEnabled) && distance < m_Min - m_Tolerance)
            return distance - m_Min;
        return 0.0f;
    }

    btVector3 m_Pivot0, m_Pivot1;
    float m_Min, m_Max, m_Stiffness, m_Damping, m_Tolerance;
    uint32_t m_Flags;
    // Written by getInfo1 and read by getInfo2.
    float m_Stretch = 0.0f;
};
} // namespace

// Checks nothing itself, as CreateJoint has already refused bad ends, and builds no constraint:
// that waits for the first prepareStep.
Joint::Joint(Physics& physics, JointKind kind, const JointEnds& ends)
    : m_Physics(physics), m_Kind(kind), m_Actors{ends.actor0, ends.actor1}, m_LocalPoses{ends.frame0, ends.frame1}
{
}

Joint::~Joint()
{
    removeConstraint();
}

bool Joint::acceptsValue(float value, const char* what) const
{
    if (!IsFiniteNonNegative(value))
        KIT_REPORT(kErrorInvalidParameter, what);
    return IsFiniteNonNegative(value);
}

// A refused value leaves the field as it was and does not count as a change.
void Joint::setSetting(float& field, float value, const char* what)
{
    if (!acceptsValue(value, what))
        return;
    field = value;
    settingsChanged();
}

// The Physics must drop its record first, while the joint still exists. The joint is destroyed by
// the second call, so nothing may use it afterwards.
void Joint::release()
{
    m_Physics.forgetJoint(*this);
    m_Physics.getFoundation().destroy(this);
}

// A null actor stands for the world, so the checks skip it. On refusal neither end changes.
void Joint::setActors(RigidActor* actor0, RigidActor* actor1)
{
    if ((actor0 && actor0 == actor1) || (actor0 && &actor0->getPhysics() != &m_Physics) ||
        (actor1 && &actor1->getPhysics() != &m_Physics))
    {
        KIT_REPORT(kErrorInvalidParameter, "Joint::setActors: the actors are not valid.");
        return;
    }
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    settingsChanged();
}

void Joint::getActors(RigidActor*& actor0, RigidActor*& actor1) const
{
    actor0 = m_Actors[0];
    actor1 = m_Actors[1];
}

void Joint::setLocalPose(uint32_t index, const Transform& pose)
{
    if (index > 1 || !pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Joint::setLocalPose: the pose is not valid.");
        return;
    }
    m_LocalPoses[index] = pose;
    settingsChanged();
}

// An index above 1 reads the second pose instead of running past the array.
Transform Joint::getLocalPose(uint32_t index) const
{
    return m_LocalPoses[std::min(index, 1u)];
}

// Both thresholds are checked before either is stored. The constraint need not be rebuilt for
// them, because checkBreak compares them with the load after the solve.
void Joint::setBreakForce(float force, float torque)
{
    if (!NotNaNAndNonNegative(force) || !NotNaNAndNonNegative(torque))
    {
        KIT_REPORT(kErrorInvalidParameter, "Joint::setBreakForce: the thresholds are not valid.");
        return;
    }
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void Joint::getBreakForce(float& force, float& torque) const
{
    force = m_BreakForce;
    torque = m_BreakTorque;
}

// The broken state lives in the same flags, so clearing kConstraintBroken here lets prepareStep
// build the constraint again.
void Joint::setConstraintFlag(ConstraintFlag flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag));
    settingsChanged();
}

void Joint::setMinResponseThreshold(float threshold)
{
    if (acceptsValue(threshold, "Joint::setMinResponseThreshold: the threshold is not valid."))
        m_MinResponseThreshold = threshold;
}

void Joint::setProjectionLinearTolerance(float tolerance)
{
    if (acceptsValue(tolerance, "Joint::setProjectionLinearTolerance: the tolerance is not valid."))
        m_ProjectionLinear = tolerance;
}

void Joint::setProjectionAngularTolerance(float tolerance)
{
    if (acceptsValue(tolerance, "Joint::setProjectionAngularTolerance: the tolerance is not valid."))
        m_ProjectionAngular = tolerance;
}

// Gives what checkBreak last read; while there is no enabled constraint these values stay as they
// were.
void Joint::getConstraintForce(Vec3& linear, Vec3& angular) const
{
    linear = m_Force;
    angular = m_Torque;
}

// Finds the Bullet body for one end and the placement that bulletFrameOf needs with it: identity
// for the world, the global pose for a static actor, the mass frame for a dynamic one. False means
// that this end cannot take part in the scene now, and the outputs are then not to be used.
bool Joint::bulletBodyOf(const Scene& scene, uint32_t index, btRigidBody*& body, Transform& placement) const
{
    const RigidActor* actor = m_Actors[index];
    placement = {};
    if (!actor)
    {
        body = &scene.fixedBody();
        return true;
    }
    if (actor->getScene() != &scene)
        return false;
    // A static actor is stood for by the scene's fixed body, so its own pose has to travel in the
    // placement.
    if (actor->getType() == kActorTypeRigidStatic)
    {
        body = &scene.fixedBody();
        placement = actor->getGlobalPose();
        return true;
    }
    if (!actor->m_InWorld)
        return false;
    body = &static_cast<const RigidDynamic*>(actor)->body();
    placement = actor->m_MassFrame;
    return true;
}

btTransform Joint::bulletFrameOf(uint32_t index, const Transform& placement) const
{
    const btTransform local = ToBullet(m_LocalPoses[index]);
    if (!m_Actors[index])
        return local;
    // A static actor's frame is in the world; a dynamic one's relative to its Bullet body, which
    // sits at the mass frame.
    if (m_Actors[index]->getType() == kActorTypeRigidStatic)
        return ToBullet(placement) * local;
    // The body's pose is the actor's pose times the mass frame, so the inverse of the mass frame
    // takes an actor-space frame into body space. Without turns, a mass frame at x = 1 and a joint
    // frame at x = 3 give x = 2.
    return ToBullet(placement).inverse() * local;
}

// Does nothing without a constraint, so it can be called from the destructor, on a rebuild and
// when an actor goes, in whatever order these come.
void Joint::removeConstraint()
{
    if (!m_Constraint)
        return;
    // The world must let go of the constraint before it is deleted, and the feedback goes after it
    // because the constraint holds a pointer to it. The first comes from new and the second from
    // the foundation, so each is freed in its own way.
    m_ConstraintScene->world().removeConstraint(m_Constraint);
    delete m_Constraint;
    m_Physics.getFoundation().destroy(m_Feedback);
    m_Constraint = nullptr;
    m_Feedback = nullptr;
    m_ConstraintScene = nullptr;
}

void Joint::forgetActor(RigidActor& actor)
{
    for (RigidActor*& mine : m_Actors)
        if (mine == &actor)
        {
            // Removed before the slot is cleared, since the constraint still refers to the actor's
            // body.
            removeConstraint();
            mine = nullptr;
            settingsChanged();
        }
}

// Unlike forgetActor this keeps the actor in its slot, so prepareStep can build the constraint
// again once the actor is back in a scene.
void Joint::actorLeftScene(const RigidActor& actor)
{
    if (m_Actors[0] == &actor || m_Actors[1] == &actor)
        removeConstraint();
}

// Has to run before the scene's solve, so that the solver sees current settings and frames. A
// scene that holds neither actor leaves the joint alone, as its constraint may belong to another
// scene.
void Joint::prepareStep(Scene& scene, float stepLength)
{
    const bool ours = (m_Actors[0] && m_Actors[0]->getScene() == &scene) ||
                      (m_Actors[1] && m_Actors[1]->getScene() == &scene);
    if (!ours)
        return;
    btRigidBody* bodies[2];
    Transform placements[2];
    // The order matters: the bodies are compared only after both lookups have succeeded and filled
    // them. They are equal when both ends resolve to the fixed body, as with a static actor joined
    // to the world, and then there is nothing to move.
    const bool acts = !(m_Flags & kConstraintBroken) && bulletBodyOf(scene, 0, bodies[0], placements[0]) &&
                      bulletBodyOf(scene, 1, bodies[1], placements[1]) && !(bodies[0] == bodies[1]);
    if (!acts)
    {
        removeConstraint();
        return;
    }
    // Rebuilding discards the impulses the solver carries from step to step, so an unchanged
    // constraint is kept. The placements catch a static actor that was moved or a mass frame that
    // changed; the step length counts because a revolute drive's impulse is derived from it.
    const bool same = m_Constraint && !m_Stale && m_ConstraintScene == &scene && m_MadeStepLength == stepLength &&
                      bodies[0] == m_MadeBodies[0] && bodies[1] == m_MadeBodies[1] &&
                      placements[0] == m_MadePlacements[0] && placements[1] == m_MadePlacements[1];
    if (same)
        return;
    removeConstraint();
    m_Constraint = makeConstraint(*bodies[0], bulletFrameOf(0, placements[0]), *bodies[1],
                                  bulletFrameOf(1, placements[1]), stepLength);
    m_Feedback = m_Physics.getFoundation().create<btJointFeedback>("JointFeedback");
    // The constraint is not in the world yet, so it is deleted directly. With m_Constraint null
    // again, the next prepareStep makes another attempt.
    if (!m_Feedback)
    {
        delete m_Constraint;
        m_Constraint = nullptr;
        return;
    }
    m_Constraint->setJointFeedback(m_Feedback);
    // Bullet's second argument turns collision between the two linked bodies off, hence the
    // inverted flag.
    scene.world().addConstraint(m_Constraint, !(m_Flags & kConstraintCollisionEnabled));
    m_ConstraintScene = &scene;
    m_Stale = false;
    m_MadeStepLength = stepLength;
    for (int index = 0; index < 2; ++index)
    {
        m_MadeBodies[index] = bodies[index];
        m_MadePlacements[index] = placements[index];
    }
}

// Meant for after the solve, when the feedback holds that step's load. Returns true only in the
// call that breaks the joint, as the disabled constraint ends later calls at the first test.
bool Joint::checkBreak()
{
    if (!m_Constraint || !m_Constraint->isEnabled())
        return false;
    m_Force = FromBullet(m_Feedback->m_appliedForceBodyA);
    m_Torque = FromBullet(m_Feedback->m_appliedTorqueBodyA);
    const float force = m_Feedback->m_appliedForceBodyA.length();
    const float torque = m_Feedback->m_appliedTorqueBodyA.length();
    // A load equal to the threshold still holds: with a break force of 100, 100 stays and 100.1
    // breaks. An infinite threshold is never exceeded.
    if (force <= m_BreakForce && torque <= m_BreakTorque)
        return false;
    m_Flags |= kConstraintBroken;
    // Only disabled here; the broken flag makes the next prepareStep for its scene remove it.
    m_Constraint->setEnabled(false);
    return true;
}

btTypedConstraint* FixedJoint::makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                              const btTransform& frame1, float)
{
    return new btFixedConstraint(body0, body1, frame0, frame1);
}

void RevoluteJoint::setLimit(const JointAngularLimitPair& limit)
{
    if (!IsValid(limit))
    {
        KIT_REPORT(kErrorInvalidParameter, "RevoluteJoint::setLimit: the limit is not valid.");
        return;
    }
    m_Limit = limit;
    settingsChanged();
}

// Either sign is accepted, since the sign is the direction of the turn.
void RevoluteJoint::setDriveVelocity(float velocity)
{
    if (!std::isfinite(velocity))
    {
        KIT_REPORT(kErrorInvalidParameter, "RevoluteJoint::setDriveVelocity: the velocity is not valid.");
        return;
    }
    m_DriveVelocity = velocity;
    settingsChanged();
}

void RevoluteJoint::setDriveForceLimit(float limit)
{
    setSetting(m_DriveForceLimit, limit, "RevoluteJoint::setDriveForceLimit: the limit is not valid.");
}

void RevoluteJoint::setRevoluteJointFlag(RevoluteJointFlag flag, bool value)
{
    m_RevoluteFlags = value ? (m_RevoluteFlags | flag) : (m_RevoluteFlags & ~uint32_t(flag));
    settingsChanged();
}

btTypedConstraint* RevoluteJoint::makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                                 const btTransform& frame1, float stepLength)
{
    auto* hinge = new btHingeConstraint(body0, body1, HingeFrame(frame0), HingeFrame(frame1));
    // Bullet's hinge angle is actor 0's turn relative to actor 1: the kit's with its sign inverted.
    if (m_RevoluteFlags & kRevoluteLimitEnabled)
        hinge->setLimit(-m_Limit.upper, -m_Limit.lower);
    if (m_RevoluteFlags & kRevoluteDriveEnabled)
        hinge->enableAngularMotor(true, -m_DriveVelocity, ImpulseOverStep(m_DriveForceLimit, stepLength));
    return hinge;
}

// The range checks rely on kD6Free being the last motion and keep the axis within the m_Motions
// array.
void D6Joint::setMotion(D6Axis axis, D6Motion motion)
{
    if (axis >= kD6AxisCount || motion > kD6Free)
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setMotion: the axis or motion is not valid.");
        return;
    }
    m_Motions[axis] = motion;
    settingsChanged();
}

// kMaxFloat has its own test, so it is accepted whatever IsPositiveFinite makes of it.
void D6Joint::setLinearLimit(const JointLinearLimit& limit)
{
    if (!IsPositiveFinite(limit.value) && limit.value != kMaxFloat)
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setLinearLimit: the limit is not valid.");
        return;
    }
    m_LinearLimit = limit;
    settingsChanged();
}

void D6Joint::setTwistLimit(const JointAngularLimitPair& limit)
{
    if (!IsValid(limit))
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setTwistLimit: the limit is not valid.");
        return;
    }
    m_TwistLimit = limit;
    settingsChanged();
}

// Both angles must lie strictly between zero and half a turn; a swing that allows no motion is
// expressed by locking its axis instead.
void D6Joint::setSwingLimit(const JointLimitCone& limit)
{
    if (!IsPositiveFinite(limit.yAngle) || !IsPositiveFinite(limit.zAngle) || limit.yAngle >= 3.1415927f ||
        limit.zAngle >= 3.1415927f || !IsFiniteNonNegative(limit.contactDistance))
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setSwingLimit: the limit is not valid.");
        return;
    }
    m_SwingLimit = limit;
    settingsChanged();
}

// The force limit may be infinite, but stiffness and damping must be finite.
void D6Joint::setDrive(D6Drive index, const D6JointDrive& drive)
{
    if (index >= kD6DriveCount || !IsFiniteNonNegative(drive.stiffness) || !IsFiniteNonNegative(drive.damping) ||
        !NotNaNAndNonNegative(drive.forceLimit))
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setDrive: the drive is not valid.");
        return;
    }
    m_Drives[index] = drive;
    settingsChanged();
}

void D6Joint::setDrivePosition(const Transform& pose)
{
    if (!pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setDrivePosition: the pose is not valid.");
        return;
    }
    m_DrivePosition = pose;
    settingsChanged();
}

void D6Joint::setDriveVelocity(const Vec3& linear, const Vec3& angular)
{
    if (!linear.isFinite() || !angular.isFinite())
    {
        KIT_REPORT(kErrorInvalidParameter, "D6Joint::setDriveVelocity: the velocity is not valid.");
        return;
    }
    m_DriveLinearVelocity = linear;
    m_DriveAngularVelocity = angular;
    settingsChanged();
}

void D6Joint::getDriveVelocity(Vec3& linear, Vec3& angular) const
{
    linear = m_DriveLinearVelocity;
    angular = m_DriveAngularVelocity;
}

// True for a ball joint with limits: no linear motion, no free angular axis and no drive that
// acts. Each angular axis may be limited or locked, a locked one becoming a span of zero in
// makeConstraint.
bool D6Joint::isConeTwist() const
{
    for (uint32_t axis = kD6X; axis <= kD6Z; ++axis)
        if (m_Motions[axis] != kD6Locked)
            return false;
    for (uint32_t axis = kD6Twist; axis <= kD6Swing2; ++axis)
        if (m_Motions[axis] == kD6Free)
            return false;
    for (const D6JointDrive& drive : m_Drives)
        if (drive.stiffness > 0.0f || drive.damping > 0.0f)
            return false;
    return true;
}

// Chooses between two Bullet constraints: the cone-twist one where isConeTwist allows it, else the
// general six-axis one, which can also leave axes free, limit linear motion and carry springs.
btTypedConstraint* D6Joint::makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                           const btTransform& frame1, float)
{
    const auto span = [&](D6Axis axis, float angle) { return m_Motions[axis] == kD6Locked ? 0.0f : angle; };
    if (isConeTwist())
    {
        // Bullet's twist range is symmetric: actor 0's frame turns to the middle of the kit's range.
        const float middle = 0.5f * (m_TwistLimit.lower + m_TwistLimit.upper);
        // A limited twist from -0.2 to 1.0 has its middle at 0.4, and the span passed below is
        // half its width, 0.6, to either side.
        const btTransform turned = frame0 * btTransform(btQuaternion(btVector3(1, 0, 0), middle));
        auto* cone = new btConeTwistConstraint(body0, body1, turned, frame1);
        // Bullet takes the swing about Z first and the one about Y second, so Swing2 comes before
        // Swing1.
        cone->setLimit(span(kD6Swing2, m_SwingLimit.zAngle), span(kD6Swing1, m_SwingLimit.yAngle),
                       span(kD6Twist, 0.5f * (m_TwistLimit.upper - m_TwistLimit.lower)), 1.0f, 0.5f);
        return cone;
    }
    auto* d6 = new btGeneric6DofSpring2Constraint(body0, body1, frame0, frame1);
    // The kit's axis values are used directly as Bullet's indices, linear 0 to 2 and angular 3 to
    // 5, so the order of D6Axis must not change. Bullet reads equal limits as locked and a lower
    // limit above the upper one, as in 1 and -1, as free.
    for (int axis = int(kD6X); axis <= int(kD6Z); ++axis)
    {
        const float limit = m_LinearLimit.value;
        if (m_Motions[axis] == kD6Locked)
            d6->setLimit(axis, 0.0f, 0.0f);
        else if (m_Motions[axis] == kD6Limited)
            d6->setLimit(axis, -limit, limit);
        else
            d6->setLimit(axis, 1.0f, -1.0f);
    }
    const auto angular = [&](D6Axis axis, float lower, float upper) {
        const int index = int(axis);
        if (m_Motions[axis] == kD6Locked)
            d6->setLimit(index, 0.0f, 0.0f);
        else if (m_Motions[axis] == kD6Limited)
            d6->setLimit(index, lower, upper);
        else
            d6->setLimit(index, 1.0f, -1.0f);
    };
    angular(kD6Twist, m_TwistLimit.lower, m_TwistLimit.upper);
    // Bullet's middle axis stays short of a quarter turn.
    const float swingY = std::min(m_SwingLimit.yAngle, kHalfPi - 0.01f);
    // A swing limit of 2.0 is cut to about 1.5608, while one of 1.2 passes unchanged.
    angular(kD6Swing1, -swingY, swingY);
    angular(kD6Swing2, -m_SwingLimit.zAngle, m_SwingLimit.zAngle);
    const Quat& q = m_DrivePosition.q;
    // Indexed by axis like the limits. For a turn about a single axis, twice the atan2 gives back
    // its angle: a twist of 0.5 has x = sin 0.25 and w = cos 0.25, and so a target of 0.5.
    const float targets[6] = {m_DrivePosition.p.x, m_DrivePosition.p.y, m_DrivePosition.p.z,
                              2.0f * std::atan2(q.x, q.w), 2.0f * std::atan2(q.y, q.w), 2.0f * std::atan2(q.z, q.w)};
    const auto spring = [&](int index, const D6JointDrive& drive) {
        // A drive with neither stiffness nor damping leaves its axis without a spring; damping
        // alone is enough to enable one.
        if (drive.stiffness <= 0.0f && drive.damping <= 0.0f)
            return;
        d6->enableSpring(index, true);
        // The false turns off Bullet's own lowering of stiffness and damping for long steps, so
        // the values act as they were set.
        d6->setStiffness(index, drive.stiffness, false);
        d6->setDamping(index, drive.damping, false);
        d6->setEquilibriumPoint(index, targets[index]);
    };
    spring(kD6X, m_Drives[kD6DriveX]);
    spring(kD6Y, m_Drives[kD6DriveY]);
    spring(kD6Z, m_Drives[kD6DriveZ]);
    spring(kD6Twist, m_Drives[kD6DriveTwist]);
    // One swing drive serves both swing axes, each with its own target angle.
    spring(kD6Swing1, m_Drives[kD6DriveSwing]);
    spring(kD6Swing2, m_Drives[kD6DriveSwing]);
    return d6;
}

void DistanceJoint::setMinDistance(float distance)
{
    setSetting(m_MinDistance, distance, "DistanceJoint::setMinDistance: the distance is not valid.");
}

void DistanceJoint::setMaxDistance(float distance)
{
    setSetting(m_MaxDistance, distance, "DistanceJoint::setMaxDistance: the distance is not valid.");
}

void DistanceJoint::setStiffness(float stiffness)
{
    setSetting(m_Stiffness, stiffness, "DistanceJoint::setStiffness: the stiffness is not valid.");
}

void DistanceJoint::setDamping(float damping)
{
    setSetting(m_Damping, damping, "DistanceJoint::setDamping: the damping is not valid.");
}

void DistanceJoint::setTolerance(float tolerance)
{
    setSetting(m_Tolerance, tolerance, "DistanceJoint::setTolerance: the tolerance is not valid.");
}

// Bits other than the three known flags are dropped.
void DistanceJoint::setDistanceJointFlags(uint32_t flags)
{
    m_DistanceFlags = flags & (kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled);
    settingsChanged();
}

// Worked out from the actors' current poses and not from the constraint, so it also answers for a
// joint that is broken or not in a scene.
float DistanceJoint::getDistance() const
{
    RigidActor* actors[2];
    getActors(actors[0], actors[1]);
    btVector3 points[2];
    for (uint32_t index = 0; index < 2; ++index)
    {
        const btTransform local = ToBullet(getLocalPose(index));
        // Without an actor the local pose is already in the world.
        points[index] = (actors[index] ? ToBullet(actors[index]->getGlobalPose()) * local : local).getOrigin();
    }
    return float((points[1] - points[0]).length());
}

btTypedConstraint* DistanceJoint::makeConstraint(btRigidBody& body0, const btTransform& frame0, btRigidBody& body1,
                                                 const btTransform& frame1, float)
{
    return new DistanceConstraint(body0, frame0, body1, frame1, *this);
}

// Refuses two null ends, one actor at both ends, invalid frames and actors of another Physics,
// each with a report and a null result. A failed allocation also gives null, so callers must check
// for it. Only a joint that was really made is handed to the Physics.
template <class JointType>
JointType* CreateJoint(Physics& physics, RigidActor* actor0, const Transform& frame0, RigidActor* actor1,
                       const Transform& frame1)
{
    if ((!actor0 && !actor1) || actor0 == actor1 || !frame0.isValid() || !frame1.isValid() ||
        (actor0 && &actor0->getPhysics() != &physics) || (actor1 && &actor1->getPhysics() != &physics))
    {
        KIT_REPORT(kErrorInvalidParameter, "CreateJoint: the actors or frames are not valid.");
        return nullptr;
    }
    JointType* joint = physics.getFoundation().create<JointType>("Joint", physics, JointEnds{actor0, frame0, actor1, frame1});
    if (joint)
        physics.keepJoint(*joint);
    return joint;
}
// The template's body is visible only in this source file, so each joint type needs its
// instantiation here; a new type without one would fail to link in its callers.
template FixedJoint* CreateJoint<FixedJoint>(Physics&, RigidActor*, const Transform&, RigidActor*, const Transform&);
template RevoluteJoint* CreateJoint<RevoluteJoint>(Physics&, RigidActor*, const Transform&, RigidActor*,
                                                   const Transform&);
template D6Joint* CreateJoint<D6Joint>(Physics&, RigidActor*, const Transform&, RigidActor*, const Transform&);
template DistanceJoint* CreateJoint<DistanceJoint>(Physics&, RigidActor*, const Transform&, RigidActor*,
                                                   const Transform&);
} // namespace physicskit
