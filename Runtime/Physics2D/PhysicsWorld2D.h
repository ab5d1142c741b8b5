#pragma once
// The one 2D world of the process: the library's world and its static ground body, which carries
// the fixtures of every collider without a rigidbody. It exists from the Physics2DSettings class
// initialise to its clean-up and is replaced only after a scene unload that left it empty. Main
// thread.
#include "Runtime/Core/Math/Vector2.h"

class b2World;
class b2Body;
class CollisionListener2D;

class PhysicsWorld2D
{
public:
    // The world with the gravity and its ground body.
    static void CreateWorld(const Vector2f& gravity);
    // The ground body, then the world; both become null.
    static void DestroyWorld();
    // After a scene unload: a world that holds nothing but a ground body without fixtures or
    // joints is made again with the settings' gravity (the default gravity without settings).
    static void RecreateWorldIfEmpty();
};

// The world with gravity (0, -9.81) and the player loop's two 2D physics hooks.
void CreatePhysicsWorld2D();
// The world, and the hooks cleared.
void DestroyPhysicsWorld2D();

// Null outside the world's lifetime.
b2World* GetWorld2D();
b2Body* GetGroundBody2D();
// The contact records of the world; they outlive its recreation.
CollisionListener2D& GetCollisionListener2D();
