/*
 * Thin free functions over Box2D bodies and joints, turning the module's vectors and enums into
 * the library's on the way in and back on the way out; they keep no state of their own. The real
 * work is in the mass path. Fixtures are created with density 0, so SumShapeMass gathers mass from
 * the owners' densities, and SetMassData hands a finished result to the body. That has to happen
 * again after a change of type or of the fixed rotation flag, because the library then recomputes
 * mass from its own fixtures.
 */
#include "Runtime/Physics2D/Box2D/Box2DBody.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DConversions.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"

namespace Box2DLayer
{
b2Body* CreateBody(b2World& world, const BodyDefinition& definition)
{
    b2BodyDef def;
    // A plain cast works because BodyType has the same values as b2BodyType: static 0, kinematic
    // 1, dynamic 2. GetType and SetType rely on the same match.
    def.type = b2BodyType(definition.type);
    def.position = ToB2(definition.position);
    def.angle = definition.angle;
    def.linearDamping = definition.linearDamping;
    def.angularDamping = definition.angularDamping;
    def.gravityScale = definition.gravityScale;
    def.allowSleep = definition.allowSleep;
    def.awake = definition.awake;
    def.fixedRotation = definition.fixedRotation;
    def.bullet = definition.bullet;
    def.enabled = true;
    // The owner travels as an integer in the user data, and GetBodyOwner casts it back. The body
    // does not own the object behind it.
    def.userData.pointer = reinterpret_cast<uintptr_t>(definition.owner);
    return world.CreateBody(&def);
}

Rigidbody2D* GetBodyOwner(const b2Body& body)
{
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

Vector2f GetPosition(const b2Body& body)
{
    return FromB2(body.GetPosition());
}

float GetAngle(const b2Body& body)
{
    return body.GetAngle();
}

void SetTransform(b2Body& body, const Vector2f& position, float angle)
{
    body.SetTransform(ToB2(position), angle);
}

Vector2f GetLinearVelocity(const b2Body& body)
{
    return FromB2(body.GetLinearVelocity());
}

void SetLinearVelocity(b2Body& body, const Vector2f& velocity)
{
    body.SetLinearVelocity(ToB2(velocity));
}

float GetAngularVelocity(const b2Body& body)
{
    return body.GetAngularVelocity();
}

void SetAngularVelocity(b2Body& body, float velocity)
{
    body.SetAngularVelocity(velocity);
}

Vector2f GetWorldCenter(const b2Body& body)
{
    return FromB2(body.GetWorldCenter());
}

Vector2f GetLocalCenter(const b2Body& body)
{
    return FromB2(body.GetLocalCenter());
}

float GetMass(const b2Body& body)
{
    return body.GetMass();
}

float GetRotationalInertia(const b2Body& body)
{
    const b2Vec2 center = body.GetLocalCenter();
    // Box2D reports inertia about the body origin, so the parallel axis term comes off. With mass
    // 2, centre (3, 0) and a reported 19, the result is 19 - 2 * 9 = 1.
    return body.GetInertia() - body.GetMass() * b2Dot(center, center);
}

BodyType GetType(const b2Body& body)
{
    return BodyType(body.GetType());
}

// A real change makes Box2D recompute the mass from fixtures of density 0, so values given earlier
// to SetMassData are lost and must be set again.
void SetType(b2Body& body, BodyType type)
{
    body.SetType(b2BodyType(type));
}

bool IsAwake(const b2Body& body)
{
    return body.IsAwake();
}

void SetAwake(b2Body& body, bool awake)
{
    body.SetAwake(awake);
}

bool IsEnabled(const b2Body& body)
{
    return body.IsEnabled();
}

bool IsFixedRotation(const b2Body& body)
{
    return body.IsFixedRotation();
}

// Changing the flag also zeroes the angular velocity and resets the mass data, as a change of type
// does.
void SetFixedRotation(b2Body& body, bool fixedRotation)
{
    body.SetFixedRotation(fixedRotation);
}

float GetGravityScale(const b2Body& body)
{
    return body.GetGravityScale();
}

void SetGravityScale(b2Body& body, float scale)
{
    body.SetGravityScale(scale);
}

void SetLinearDamping(b2Body& body, float damping)
{
    body.SetLinearDamping(damping);
}

void SetAngularDamping(b2Body& body, float damping)
{
    body.SetAngularDamping(damping);
}

void SetBullet(b2Body& body, bool bullet)
{
    body.SetBullet(bullet);
}

void SetSleepingAllowed(b2Body& body, bool allowed)
{
    body.SetSleepingAllowed(allowed);
}

void ApplyForceToCenter(b2Body& body, const Vector2f& force)
{
    // The true wakes the body; a sleeping one would otherwise ignore the force. Forces act over
    // the next step, while the impulses below change the velocity at once.
    body.ApplyForceToCenter(ToB2(force), true);
}

Vector2f GetLinearVelocityAt(const b2Body& body, const Vector2f& worldPoint)
{
    return FromB2(body.GetLinearVelocityFromWorldPoint(ToB2(worldPoint)));
}

void ApplyForce(b2Body& body, const Vector2f& force, const Vector2f& point)
{
    body.ApplyForce(ToB2(force), ToB2(point), true);
}

void ApplyForceAtWorldCenters(b2Body* const* bodies, size_t count, const Vector2f& force)
{
    const b2Vec2 libraryForce = ToB2(force);
    // Acting at the centre of mass, the force adds no torque. Entries must not be null.
    for (size_t i = 0; i < count; ++i)
        if (bodies[i]->GetType() == b2_dynamicBody)
            bodies[i]->ApplyForce(libraryForce, bodies[i]->GetWorldCenter(), true);
}

void ApplyLinearImpulse(b2Body& body, const Vector2f& impulse, const Vector2f& point)
{
    body.ApplyLinearImpulse(ToB2(impulse), ToB2(point), true);
}

void ApplyLinearImpulseToCenter(b2Body& body, const Vector2f& impulse)
{
    body.ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void ApplyTorque(b2Body& body, float torque)
{
    body.ApplyTorque(torque, true);
}

void ApplyAngularImpulse(b2Body& body, float impulse)
{
    body.ApplyAngularImpulse(impulse, true);
}

void AppendFixtureOwners(const b2Body& body, dynamic_array<Collider2D*>& owners)
{
    // Taken before anything is appended, so the sort and the duplicate removal leave the caller's
    // earlier entries alone. With 2 entries present and fixture owners B, A, B, the list ends as
    // the 2 old ones, then A, B.
    const size_t first = owners.size();
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
        owners.push_back(GetFixtureOwner(*fixture));
    // std::unique drops only neighbouring duplicates, so the sort must come first. Duplicates are
    // normal: CreateEdgeFixtures gives one owner two fixtures.
    std::sort(owners.begin() + first, owners.end());
    owners.resize_uninitialized(size_t(std::unique(owners.begin() + first, owners.end()) - owners.begin()));
}

bool HasFixtures(const b2Body& body)
{
    return body.GetFixtureList() != nullptr;
}

ShapeMassSum SumShapeMass(const b2Body& body, FixtureDensity density)
{
    ShapeMassSum sum;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor())
            continue;
        // The owner is dereferenced, so a non-sensor fixture needs one.
        const float fixtureDensity = density(*GetFixtureOwner(*fixture));
        if (fixtureDensity == 0.0f)
            continue;
        b2MassData shapeMass;
        fixture->GetShape()->ComputeMass(&shapeMass, fixtureDensity);
        sum.mass += shapeMass.mass;
        // The centre stays multiplied by mass. Masses 1 at (0, 0) and 3 at (4, 0) give mass 4 and
        // (12, 0); dividing gives the centre (3, 0). The mass can be 0, so test it before
        // dividing.
        sum.weightedCenter = sum.weightedCenter + FromB2(shapeMass.center) * shapeMass.mass;
        // ComputeMass gives inertia about the body origin for each shape, so the values add up
        // without any shift.
        sum.inertiaAboutOrigin += shapeMass.I;
    }
    return sum;
}

bool SetMassData(b2Body& body, float mass, const Vector2f& localCenter, float inertiaAboutCenter)
{
    if (body.GetWorld()->IsLocked() || body.GetType() != b2_dynamicBody)
        return false;
    // Example: mass 2, centre (3, 0) and inertia 1 give I = 1 + 2 * 9 = 19; the library takes the
    // 18 off again. The mass should be above 0, since Box2D replaces anything else with 1.
    b2MassData data;
    data.mass = mass;
    data.center = ToB2(localCenter);
    // The library takes the inertia about the body origin.
    data.I = inertiaAboutCenter + mass * b2Dot(data.center, data.center);
    body.SetMassData(&data);
    return true;
}

b2Joint* CreatePositionConstraintJoint(b2World& world, b2Body& ground, b2Body& body, const Vector2f& axis)
{
    b2WheelJointDef def;
    // The anchor is the centre of mass at this moment, so the body is held at its present position
    // across the axis. The axis is fixed in the ground body, and rotation stays free.
    def.Initialize(&ground, &body, body.GetWorldCenter(), ToB2(axis));
    // Box2D's default of false would stop contacts between the two joined bodies.
    def.collideConnected = true;
    def.enableMotor = false;
    def.maxMotorTorque = 0.0f;
    def.motorSpeed = 0.0f;
    // No spring along the axis: the body slides freely along it and not at all across it.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    return world.CreateJoint(&def);
}

void DestroyJoint(b2World& world, b2Joint* joint)
{
    // The joint pointer is dead after this, and the library wakes both bodies it joined.
    world.DestroyJoint(joint);
}

int32_t GetJointCount(const b2Body& body)
{
    int32_t count = 0;
    for (const b2JointEdge* edge = const_cast<b2Body&>(body).GetJointList(); edge; edge = edge->next)
        ++count;
    return count;
}

b2Body* GetJointBodyA(const b2Joint& joint)
{
    return const_cast<b2Joint&>(joint).GetBodyA();
}

Vector2f GetJointAnchor(const b2Joint& joint)
{
    return FromB2(joint.GetAnchorB());
}
} // namespace Box2DLayer
