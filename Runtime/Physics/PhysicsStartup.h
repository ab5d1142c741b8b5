#pragma once
// The physics module's kit objects, one of each per process: the foundation, the physics object,
// the cooking object, the main scene with its character-controller manager and its wheel-set
// registry (WheelSetRegistry.h, prepared and emptied with the scene), and the cloth scene made on
// demand. The kit starts when the
// PhysicsManager class initialises at engine start and stops at its clean-up. Main thread.
#include "Host/PhysicsKit/Controller.h"
#include "Host/PhysicsKit/Cooking.h"
#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/Scene.h"

// The kit version the module asks for.
constexpr uint32_t kPhysicsKitVersion = physicskit::kKitVersion;

// Starts the kit on the engine's allocator, log and job workers and makes the main scene; when the
// kit gives no foundation or no physics object it logs "Couldn't load physics" and the module runs
// without the kit (every kit-dependent operation is skipped).
void InitializePhysics();
// Releases every physic material's kit material, the scenes, cooking, physics and the foundation.
void CleanupPhysics();
// The main scene, gravity (0, -9.81, 0), continuous collision on and adaptive force as asked; the
// kit's material 0 made on the first call.
void CreatePhysicsScene(bool enableAdaptiveForce);
void ReleasePhysicsScene();

// Null before start-up, after a failed one and after shutdown.
physicskit::Foundation* GetKitFoundation();
physicskit::Physics* GetKitPhysics();
physicskit::Scene* GetKitScene();
// The main scene's character-controller manager, made and released with the scene.
physicskit::ControllerManager* GetKitControllerManager();
physicskit::Cooking* GetKitCooking();
// The kit's material 0, the material of every shape without a physic material.
physicskit::Material* GetDefaultKitMaterial();
// The cloth scene made from the main scene's description with gravity (0, 0, 0), the kit's own
// pair flags and no scene flags, then given the gravity; null without the kit.
physicskit::Scene* GetOrCreateClothScene(const physicskit::Vec3& gravity);
// The cloth scene when one was made, else null; its release forgets it.
physicskit::Scene* GetExistingClothScene();
void ReleaseClothScene();
