/*
 * Creates, steps and tears down the physics world and reads simple facts from it. The world is
 * really a LayerWorld, whose sensorPass runs after the library's step and is told of a body's
 * fixtures before they go, so these calls need a world made by CreateWorld.
 */
#include "Runtime/Physics2D/Box2D/Box2DWorld.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DWorldInternals.h"

namespace Box2DLayer
{
b2World* CreateWorld(const Vector2f& gravity, ContactEvents* events, ContactFilter* filter)
{
    return new LayerWorld(b2Vec2(gravity.x, gravity.y), events, filter);
}

void DestroyWorld(b2World* world)
{
    // The cast matters, since b2World's destructor is not virtual.
    delete static_cast<LayerWorld*>(world);
}

b2Body* CreateGroundBody(b2World& world)
{
    const b2BodyDef definition;
    return world.CreateBody(&definition);
}

void DestroyBody(b2World& world, b2Body* body)
{
    // The library frees the fixtures along with the body, so sensorPass has to be told while they
    // are still valid.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        static_cast<LayerWorld&>(world).sensorPass.Forget(*fixture);
    world.DestroyBody(body);
}

void Step(b2World& world, float timeStep, int32_t velocityIterations, int32_t positionIterations)
{
    world.Step(timeStep, velocityIterations, positionIterations);
    static_cast<LayerWorld&>(world).sensorPass.Run(world);
}

bool IsLocked(const b2World& world)
{
    return world.IsLocked();
}

Vector2f GetGravity(const b2World& world)
{
    const b2Vec2 gravity = world.GetGravity();
    return Vector2f(gravity.x, gravity.y);
}

void SetGravity(b2World& world, const Vector2f& gravity)
{
    world.SetGravity(b2Vec2(gravity.x, gravity.y));
}

void WakeSleepingBodiesUnderGravity(b2World& world)
{
    // Gravity does not move a body whose gravity scale is 0, so it may sleep on.
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
}

bool HoldsOnlyEmptyGroundBody(const b2World& world, const b2Body& ground)
{
    // The count does not show which body is left, so ground must belong to this world.
    return world.GetBodyCount() <= 1 && world.GetJointCount() == 0 && ground.GetFixtureList() == nullptr &&
           ground.GetJointList() == nullptr;
}

int32_t GetBodyCount(const b2World& world)
{
    return world.GetBodyCount();
}
} // namespace Box2DLayer
