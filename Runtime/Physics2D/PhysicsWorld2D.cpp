/*
 * Owns the process-wide Box2D world and connects it to the player loop. Start-up builds the world
 * and then installs two hooks that forward to the physics manager; shutdown clears the hooks
 * before the world goes. The listener and filter are statics handed to the world by address, so
 * they serve a recreated world too.
 */
#include "Runtime/Physics2D/PhysicsWorld2D.h"

#include "Runtime/Physics2D/Box2D/Box2DWorld.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/ContactFilter2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
const Vector2f kDefaultGravity(0.0f, -9.81f);

struct WorldRecord
{
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
};
WorldRecord g_World;
CollisionListener2D g_Listener;
ContactFilter2D g_Filter;

void FixedUpdatePhysics2D()
{
    // The hook can run while there is no manager; the step is then skipped.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->FixedUpdate();
}

void InterpolatePhysics2D()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->InterpolateRigidbodies();
}
} // namespace

void PhysicsWorld2D::CreateWorld(const Vector2f& gravity)
{
    // Call this with no world present: both pointers are overwritten without releasing what they
    // held.
    g_World.world = Box2DLayer::CreateWorld(gravity, &g_Listener, &g_Filter);
    g_World.groundBody = Box2DLayer::CreateGroundBody(*g_World.world);
}

void PhysicsWorld2D::DestroyWorld()
{
    // Makes a second call harmless, since the ground body below needs a live world.
    if (!g_World.world)
        return;
    Box2DLayer::DestroyBody(*g_World.world, g_World.groundBody);
    Box2DLayer::DestroyWorld(g_World.world);
    // Marks refer to contacts of the world just destroyed and must not carry over to the next one.
    g_Listener.ForgetMarkedContacts();
    g_World = WorldRecord();
}

void PhysicsWorld2D::RecreateWorldIfEmpty()
{
    if (!g_World.world || !Box2DLayer::HoldsOnlyEmptyGroundBody(*g_World.world, *g_World.groundBody))
        return;
    // Gravity is read afresh here, so a world first made with the default picks up the settings'
    // value.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    DestroyWorld();
    CreateWorld(settings ? settings->GetGravity() : kDefaultGravity);
}

void CreatePhysicsWorld2D()
{
    PhysicsWorld2D::CreateWorld(kDefaultGravity);
    GetPlayerLoopHooks().Physics2DFixedUpdate = &FixedUpdatePhysics2D;
    GetPlayerLoopHooks().Physics2DInterpolation = &InterpolatePhysics2D;
}

void DestroyPhysicsWorld2D()
{
    GetPlayerLoopHooks().Physics2DFixedUpdate = nullptr;
    GetPlayerLoopHooks().Physics2DInterpolation = nullptr;
    PhysicsWorld2D::DestroyWorld();
}

b2World* GetWorld2D()
{
    return g_World.world;
}

b2Body* GetGroundBody2D()
{
    return g_World.groundBody;
}

CollisionListener2D& GetCollisionListener2D()
{
    return g_Listener;
}
