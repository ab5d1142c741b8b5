#pragma once
// The layer's world calls: making and ending the library's world with its static ground body,
// stepping it, gravity, and the questions the world record asks of its contents. Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Box2D/Box2DContacts.h"

class b2World;
class b2Body;

namespace Box2DLayer
{
// A world whose contacts reach the events and whose new pairs the filter decides (either may be
// null: no events, every pair the library admits).
b2World* CreateWorld(const Vector2f& gravity, ContactEvents* events, ContactFilter* filter);
void DestroyWorld(b2World* world);
// A static body at the origin: angle 0, no velocity or damping, sleeping allowed, awake, no user data.
b2Body* CreateGroundBody(b2World& world);
void DestroyBody(b2World& world, b2Body* body);

// The library's step, then the sensor pass over awake kinematic bodies.
void Step(b2World& world, float timeStep, int32_t velocityIterations, int32_t positionIterations);
// Inside a step the library refuses to add or remove bodies, fixtures and joints.
bool IsLocked(const b2World& world);

Vector2f GetGravity(const b2World& world);
void SetGravity(b2World& world, const Vector2f& gravity);
// Every sleeping dynamic body whose gravity scale is not 0, in the world's body order.
void WakeSleepingBodiesUnderGravity(b2World& world);

// At most the ground body, which has no fixture and no joint, and no joint in the world.
bool HoldsOnlyEmptyGroundBody(const b2World& world, const b2Body& ground);
int32_t GetBodyCount(const b2World& world);
} // namespace Box2DLayer
