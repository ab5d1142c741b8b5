#pragma once
// The 2D physics module's entries in the engine's start-up: its class list, and its module
// callbacks that make the manager at engine initialisation (before the classes initialise, so
// the world made by the settings' class initialise has its manager) and end it at cleanup.
// Main thread.
class ClassRegistry;
struct RuntimeModuleCallbacks;

// Physics2DSettings, Rigidbody2D, PhysicsMaterial2D, Collider2D, CircleCollider2D,
// BoxCollider2D and EdgeCollider2D, in that order.
void RegisterPhysics2DClasses(ClassRegistry& registry);
// The initialise and cleanup callbacks below on the module lists.
void RegisterPhysics2DModule(RuntimeModuleCallbacks& callbacks);
void InitializePhysics2DModule();
void CleanupPhysics2DModule();
