/*
 * Turns the module's joint definitions into Box2D joints and reads joints back in the module's own
 * types. A Create call checks the world's lock, fills a library definition, with FillBodies
 * setting the part the joint kinds share, and hands it to the world, which owns the result.
 * Springs arrive as frequency and damping ratio and become stiffness and damping from the bodies'
 * masses at that moment, so RefreshSpring has to run after a mass changes. Getters meant for one
 * joint kind cast unchecked and rely on the caller passing that kind.
 */
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DConversions.h"

namespace Box2DLayer
{
namespace
{
// Needs two different, non-null bodies. The owner travels as an integer that GetJointOwner casts
// back; a null owner comes back as null.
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
    // The library's CreateJoint asserts that the world is unlocked, so testing first gives a
    // caller inside a step a plain null.
    if (world.IsLocked())
        return nullptr;
    b2RevoluteJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    // The limits apply to B's angle minus A's minus this reference: with B at 1.0, A at 0.2 and a
    // reference of 0.5 the hinge stands at 0.3. The lower limit must not exceed the upper.
    def.referenceAngle = definition.referenceAngle;
    def.enableLimit = definition.enableLimit;
    def.lowerAngle = definition.lowerAngle;
    def.upperAngle = definition.upperAngle;
    def.enableMotor = definition.enableMotor;
    def.motorSpeed = definition.motorSpeed;
    def.maxMotorTorque = definition.maxMotorTorque;
    return world.CreateJoint(&def);
}

b2Joint* CreatePrismaticJoint(b2World& world, const JointBodies& bodies, const PrismaticJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2PrismaticJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    def.localAxisA = ToB2(definition.localAxisA);
    // The slider holds the bodies' relative angle at this value; the translation limits measure
    // anchor B's offset from anchor A along the axis.
    def.referenceAngle = definition.referenceAngle;
    def.enableLimit = definition.enableLimit;
    def.lowerTranslation = definition.lowerTranslation;
    def.upperTranslation = definition.upperTranslation;
    def.enableMotor = definition.enableMotor;
    def.motorSpeed = definition.motorSpeed;
    def.maxMotorForce = definition.maxMotorForce;
    return world.CreateJoint(&def);
}

b2Joint* CreateWheelJoint(b2World& world, const JointBodies& bodies, const WheelJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    // The library's travel limit stays at its default, off, so nothing but the suspension spring
    // resists movement along the axis.
    b2WheelJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    def.localAxisA = ToB2(definition.localAxisA);
    def.enableMotor = definition.enableMotor;
    def.motorSpeed = definition.motorSpeed;
    def.maxMotorTorque = definition.maxMotorTorque;
    // Stiffness is m * w * w and damping 2 * m * ratio * w, with w = 2 * pi * frequency and m = a
    // * b / (a + b) for masses a and b, or the one mass if the other is 0. Masses 2 and 2 at
    // frequency 1 and ratio 0.5 give m = 1, stiffness about 39.5 and damping about 6.28.
    b2LinearStiffness(def.stiffness, def.damping, definition.suspension.frequency, definition.suspension.dampingRatio,
                      bodies.bodyA, bodies.bodyB);
    return world.CreateJoint(&def);
}

b2Joint* CreateWeldJoint(b2World& world, const JointBodies& bodies, const WeldJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2WeldJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    def.referenceAngle = definition.referenceAngle;
    // The weld's spring acts on the angle, so this works from rotational inertias instead of
    // masses.
    b2AngularStiffness(def.stiffness, def.damping, definition.spring.frequency, definition.spring.dampingRatio,
                       bodies.bodyA, bodies.bodyB);
    return world.CreateJoint(&def);
}

b2Joint* CreateDistanceJoint(b2World& world, const JointBodies& bodies, const DistanceJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2DistanceJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    def.length = definition.length;
    // Zero stiffness turns the library's spring off, so for a rigid joint or a rope only the
    // length limits act.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    switch (definition.kind)
    {
    // Equal limits make the solver hold one exact length. For a length of 2, rigid allows just 2,
    // a rope anything up to 2, and a spring any stretch while it pulls back to 2.
    case DistanceKind::kRigid: def.minLength = def.maxLength = definition.length; break;
    case DistanceKind::kRope:
        // The library raises the minimum to its linear slop.
        def.minLength = 0.0f;
        def.maxLength = definition.length;
        break;
    case DistanceKind::kSpring:
        def.minLength = 0.0f;
        def.maxLength = b2_maxFloat;
        b2LinearStiffness(def.stiffness, def.damping, definition.spring.frequency, definition.spring.dampingRatio,
                          bodies.bodyA, bodies.bodyB);
        break;
    }
    return world.CreateJoint(&def);
}

b2Joint* CreateFrictionJoint(b2World& world, const JointBodies& bodies, const FrictionJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2FrictionJointDef def;
    FillBodies(def, bodies);
    def.localAnchorA = ToB2(definition.localAnchorA);
    def.localAnchorB = ToB2(definition.localAnchorB);
    def.maxForce = definition.maxForce;
    def.maxTorque = definition.maxTorque;
    return world.CreateJoint(&def);
}

b2Joint* CreateMotorJoint(b2World& world, const JointBodies& bodies, const MotorJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2MotorJointDef def;
    FillBodies(def, bodies);
    def.linearOffset = ToB2(definition.linearOffset);
    def.angularOffset = definition.angularOffset;
    def.maxForce = definition.maxForce;
    def.maxTorque = definition.maxTorque;
    // The share of the remaining offset error to remove in a step: at 0.3 an error of 1 unit asks
    // for 0.3, within the force and torque caps.
    def.correctionFactor = definition.correctionFactor;
    return world.CreateJoint(&def);
}

b2Joint* CreateMouseJoint(b2World& world, const JointBodies& bodies, const MouseJointDefinition& definition)
{
    if (world.IsLocked())
        return nullptr;
    b2MouseJointDef def;
    FillBodies(def, bodies);
    // With body B unrotated at (5, 0) and an anchor of (1, 0), the joint is made at (6, 0), from
    // which the library gets (1, 0) back. Making it at the final target would anchor whatever
    // point of B lies there.
    def.target = bodies.bodyB->GetWorldPoint(ToB2(definition.localAnchorB));
    def.maxForce = definition.maxForce;
    b2LinearStiffness(def.stiffness, def.damping, definition.spring.frequency, definition.spring.dampingRatio,
                      bodies.bodyA, bodies.bodyB);
    auto* joint = static_cast<b2MouseJoint*>(world.CreateJoint(&def));
    if (joint)
        joint->SetTarget(ToB2(definition.target));
    return joint;
}

// A distance joint is not asked how it was built: a non-zero frequency would make a rope springy,
// so pass only those made as springs. Joint kinds without a spring are left as they are.
void RefreshSpring(b2Joint& joint, const JointSpring& spring)
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    switch (joint.GetType())
    {
    case e_distanceJoint:
    {
        b2LinearStiffness(stiffness, damping, spring.frequency, spring.dampingRatio, joint.GetBodyA(), joint.GetBodyB());
        auto& distance = static_cast<b2DistanceJoint&>(joint);
        distance.SetStiffness(stiffness);
        distance.SetDamping(damping);
        break;
    }
    case e_mouseJoint:
    {
        b2LinearStiffness(stiffness, damping, spring.frequency, spring.dampingRatio, joint.GetBodyA(), joint.GetBodyB());
        auto& mouse = static_cast<b2MouseJoint&>(joint);
        mouse.SetStiffness(stiffness);
        mouse.SetDamping(damping);
        break;
    }
    case e_wheelJoint:
    {
        b2LinearStiffness(stiffness, damping, spring.frequency, spring.dampingRatio, joint.GetBodyA(), joint.GetBodyB());
        auto& wheel = static_cast<b2WheelJoint&>(joint);
        wheel.SetStiffness(stiffness);
        wheel.SetDamping(damping);
        break;
    }
    // Has to use the same angular formula as CreateWeldJoint, or a refresh would change the weld
    // even when the bodies had not changed.
    case e_weldJoint:
    {
        b2AngularStiffness(stiffness, damping, spring.frequency, spring.dampingRatio, joint.GetBodyA(), joint.GetBodyB());
        auto& weld = static_cast<b2WeldJoint&>(joint);
        weld.SetStiffness(stiffness);
        weld.SetDamping(damping);
        break;
    }
    default: break;
    }
}

float GetReferenceAngle(const b2Joint& joint)
{
    switch (joint.GetType())
    {
    case e_revoluteJoint: return static_cast<const b2RevoluteJoint&>(joint).GetReferenceAngle();
    case e_prismaticJoint: return static_cast<const b2PrismaticJoint&>(joint).GetReferenceAngle();
    case e_weldJoint: return static_cast<const b2WeldJoint&>(joint).GetReferenceAngle();
    default: return 0.0f;
    }
}

float GetDistanceMinLength(const b2Joint& joint)
{
    return static_cast<const b2DistanceJoint&>(joint).GetMinLength();
}

// A spring answers b2_maxFloat, the open limit CreateDistanceJoint gave it; a rigid joint answers
// the same as for its minimum.
float GetDistanceMaxLength(const b2Joint& joint)
{
    return static_cast<const b2DistanceJoint&>(joint).GetMaxLength();
}

Vector2f GetMotorLinearOffset(const b2Joint& joint)
{
    return FromB2(static_cast<const b2MotorJoint&>(joint).GetLinearOffset());
}

float GetMotorAngularOffset(const b2Joint& joint)
{
    return static_cast<const b2MotorJoint&>(joint).GetAngularOffset();
}

Vector2f GetMouseTarget(const b2Joint& joint)
{
    return FromB2(static_cast<const b2MouseJoint&>(joint).GetTarget());
}

float GetSpringStiffness(const b2Joint& joint)
{
    switch (joint.GetType())
    {
    case e_distanceJoint: return static_cast<const b2DistanceJoint&>(joint).GetStiffness();
    case e_mouseJoint: return static_cast<const b2MouseJoint&>(joint).GetStiffness();
    case e_wheelJoint: return static_cast<const b2WheelJoint&>(joint).GetStiffness();
    case e_weldJoint: return static_cast<const b2WeldJoint&>(joint).GetStiffness();
    default: return 0.0f;
    }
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

// For a mouse joint the library gives the target here, and for a motor joint body A's position.
Vector2f GetWorldAnchorA(const b2Joint& joint)
{
    return FromB2(joint.GetAnchorA());
}

// The library keeps impulses, so the caller passes one over the step time: an impulse of 2 in a
// step of 0.02 gives 2 * 50 = 100.
Vector2f GetReactionForce(const b2Joint& joint, float inverseTimeStep)
{
    return FromB2(joint.GetReactionForce(inverseTimeStep));
}

float GetReactionTorque(const b2Joint& joint, float inverseTimeStep)
{
    return joint.GetReactionTorque(inverseTimeStep);
}

// The library puts a new joint at the head of a body's list, so the newest comes first. Ownerless
// joints are skipped, and an owner of several joints on this body is added once for each.
void AppendJointOwners(const b2Body& body, dynamic_array<Joint2D*>& owners)
{
    for (const b2JointEdge* edge = const_cast<b2Body&>(body).GetJointList(); edge; edge = edge->next)
        if (Joint2D* owner = GetJointOwner(*edge->joint))
            owners.push_back(owner);
}

// A body at (5, 0) turned by 90 degrees maps local (1, 0) to (5, 1); GetLocalPoint is the inverse.
Vector2f GetWorldPoint(const b2Body& body, const Vector2f& localPoint)
{
    return FromB2(body.GetWorldPoint(ToB2(localPoint)));
}

Vector2f GetLocalPoint(const b2Body& body, const Vector2f& worldPoint)
{
    return FromB2(body.GetLocalPoint(ToB2(worldPoint)));
}
} // namespace Box2DLayer
