#pragma once
// What the layer tells the module about contacts, in the module's own terms: the two colliders of
// a fixture pair, whether either fixture is a sensor and whether the contact is enabled, and at
// pre-solve the contact's world manifold and the relative velocity at its first point. The
// world calls these from its step and when fixtures go; it also runs a sensor pass of its own
// after each step for the pairs the library never meets (an awake kinematic body's fixtures
// against static and kinematic ones, one of the two a sensor), reported exactly like contacts.
// Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

class Collider2D;
class b2Contact;
class b2Fixture;

namespace Box2DLayer
{
struct ContactPair
{
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    bool sensor = false;
    bool enabled = true;
    // The library's contact with its fixtures and child indices; the sensor pass's pairs have no
    // contact (null).
    b2Contact* contact = nullptr;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    int32_t childIndexA = 0;
    int32_t childIndexB = 0;
};

struct ContactManifold
{
    int32_t pointCount = 0;
    // From A towards B.
    Vector2f normal;
    Vector2f points[2];
    float separations[2] = {0.0f, 0.0f};
    // The velocity of B's body minus A's at the first point.
    Vector2f relativeVelocity;
    // What the library mixed from the two fixtures: the root of the product of the frictions, the
    // larger restitution.
    float friction = 0.0f;
    float restitution = 0.0f;
};

// A pair whose fixtures' bodies may be static, kinematic or dynamic.
struct FilterPair
{
    const Collider2D* colliderA = nullptr;
    const Collider2D* colliderB = nullptr;
    bool sensorA = false;
    bool sensorB = false;
    bool dynamicA = false;
    bool dynamicB = false;
};

class ContactEvents
{
public:
    virtual void BeginContact(const ContactPair& pair) = 0;
    virtual void EndContact(const ContactPair& pair) = 0;
    virtual void PreSolve(const ContactPair& pair, const ContactManifold& manifold) = 0;

protected:
    ~ContactEvents() = default;
};

class ContactFilter
{
public:
    virtual bool ShouldCollide(const FilterPair& pair) = 0;

protected:
    ~ContactFilter() = default;
};
} // namespace Box2DLayer
