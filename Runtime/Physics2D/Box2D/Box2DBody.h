#pragma once
// The layer's body calls: a rigidbody's library body made from its settings, its pose,
// velocities, flags and forces, the colliders owning its fixtures, the mass data of the module's
// rule, and the rigid wheel joints that freeze a position axis. A body's user data is its
// Rigidbody2D (null for the ground body). Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class b2World;
class b2Body;
class b2Joint;
class Collider2D;
class Rigidbody2D;

namespace Box2DLayer
{
enum class BodyType : int32_t
{
    kStatic = 0,
    kKinematic = 1,
    kDynamic = 2,
};

struct BodyDefinition
{
    BodyType type = BodyType::kDynamic;
    Vector2f position;
    float angle = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float gravityScale = 1.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    Rigidbody2D* owner = nullptr;
};

b2Body* CreateBody(b2World& world, const BodyDefinition& definition);
Rigidbody2D* GetBodyOwner(const b2Body& body);

Vector2f GetPosition(const b2Body& body);
float GetAngle(const b2Body& body);
void SetTransform(b2Body& body, const Vector2f& position, float angle);
Vector2f GetLinearVelocity(const b2Body& body);
void SetLinearVelocity(b2Body& body, const Vector2f& velocity);
// Radians per second.
float GetAngularVelocity(const b2Body& body);
void SetAngularVelocity(b2Body& body, float velocity);
Vector2f GetWorldCenter(const b2Body& body);
// The velocity of the body at a world point.
Vector2f GetLinearVelocityAt(const b2Body& body, const Vector2f& worldPoint);
Vector2f GetLocalCenter(const b2Body& body);
float GetMass(const b2Body& body);
// About the centre of mass.
float GetRotationalInertia(const b2Body& body);

BodyType GetType(const b2Body& body);
void SetType(b2Body& body, BodyType type);
bool IsAwake(const b2Body& body);
void SetAwake(b2Body& body, bool awake);
bool IsEnabled(const b2Body& body);
bool IsFixedRotation(const b2Body& body);
void SetFixedRotation(b2Body& body, bool fixedRotation);
float GetGravityScale(const b2Body& body);
void SetGravityScale(b2Body& body, float scale);
void SetLinearDamping(b2Body& body, float damping);
void SetAngularDamping(b2Body& body, float damping);
void SetBullet(b2Body& body, bool bullet);
void SetSleepingAllowed(b2Body& body, bool allowed);

void ApplyForceToCenter(b2Body& body, const Vector2f& force);
// At a world point, waking the body.
void ApplyForce(b2Body& body, const Vector2f& force, const Vector2f& point);
void ApplyLinearImpulse(b2Body& body, const Vector2f& impulse, const Vector2f& point);
// The force on each dynamic body of the list at its centre of mass, waking it; one call for a
// whole field of bodies.
void ApplyForceAtWorldCenters(b2Body* const* bodies, size_t count, const Vector2f& force);
void ApplyLinearImpulseToCenter(b2Body& body, const Vector2f& impulse);
void ApplyTorque(b2Body& body, float torque);
void ApplyAngularImpulse(b2Body& body, float impulse);

// The distinct colliders owning the body's fixtures, sorted by address, appended.
void AppendFixtureOwners(const b2Body& body, dynamic_array<Collider2D*>& owners);
bool HasFixtures(const b2Body& body);

// The shapes of the body's non-sensor fixtures at their owners' densities (the library's
// fixtures carry density 0): the summed mass, the mass-weighted centre and the inertia about
// the body origin.
struct ShapeMassSum
{
    float mass = 0.0f;
    Vector2f weightedCenter;
    float inertiaAboutOrigin = 0.0f;
};
using FixtureDensity = float (*)(const Collider2D& owner);
ShapeMassSum SumShapeMass(const b2Body& body, FixtureDensity density);
// The mass, centre and inertia about the centre handed to a dynamic body; refused (false) for
// another body type and while the world steps.
bool SetMassData(b2Body& body, float mass, const Vector2f& localCenter, float inertiaAboutCenter);

// A rigid wheel joint from the ground body to the body, anchored at the body's world centre of
// mass, along which the body may move alone; it collides with the ground.
b2Joint* CreatePositionConstraintJoint(b2World& world, b2Body& ground, b2Body& body, const Vector2f& axis);
void DestroyJoint(b2World& world, b2Joint* joint);
// The number of joints on the body.
int32_t GetJointCount(const b2Body& body);
// A joint's first body and its world anchor on the second.
b2Body* GetJointBodyA(const b2Joint& joint);
Vector2f GetJointAnchor(const b2Joint& joint);
} // namespace Box2DLayer
