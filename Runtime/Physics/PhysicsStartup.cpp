/*
 * Starts and shuts down the physics kit and owns its global objects, all kept in one struct that
 * the getters read. Start-up goes from the foundation to the physics object, cooking and the main
 * scene, and only then connects the player loop and the scene unload callback; shutdown
 * disconnects these first and releases what depends on an object before the object itself. The
 * main scene can be released and created again while the rest stays, and the cloth scene is
 * created on first demand. The getters return null for what does not exist.
 */
#include "Runtime/Physics/PhysicsStartup.h"

#include <bit>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/CollisionFilter.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/KitJobDispatcher.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/WheelSetRegistry.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// Raw pointers owned by this file and released by hand; null means not created or already
// released, and the release functions test for that.
struct KitObjects
{
    physicskit::Foundation* foundation = nullptr;
    physicskit::Physics* physics = nullptr;
    physicskit::Cooking* cooking = nullptr;
    physicskit::Scene* scene = nullptr;
    physicskit::ControllerManager* controllers = nullptr;
    physicskit::Scene* clothScene = nullptr;
    WheelSetRegistry wheelSets;
};
KitObjects g_Kit;

const physicskit::Vec3 kSceneDefaultGravity{0.0f, -9.81f, 0.0f};
// 0.4 as the engine has always stored it: one unit below the nearest float.
const float kWakeCounterResetValue = std::bit_cast<float>(0x3ECCCCCCu);

void LogCouldNotLoadPhysics()
{
    LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeError, 0, 0, 0);
}

// The main scene's description; the cloth scene's differs in three members.
physicskit::SceneDesc MainSceneDescription(bool enableAdaptiveForce)
{
    // Takes the scale from the physics object, which therefore has to exist before this is called.
    physicskit::SceneDesc desc(g_Kit.physics->getTolerancesScale());
    desc.gravity = kSceneDefaultGravity;
    desc.cpuDispatcher = &GetKitJobDispatcher();
    desc.filterShader = &FilterCollisionPair;
    // Continuous collision detection is on in either case; the parameter only adds the adaptive
    // force bit.
    desc.flags = physicskit::kSceneEnableCCD | (enableAdaptiveForce ? physicskit::kSceneAdaptiveForce : 0u);
    desc.wakeCounterResetValue = kWakeCounterResetValue;
    return desc;
}

// The player loop's physics hooks, on the manager of slot 9 when there is one.
void FixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->FixedUpdate();
}

void ResetInterpolatedTransformsHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->ResetInterpolatedTransforms();
}

void InterpolateHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->Interpolate();
}

void ClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
    {
        manager->UpdateCloth();
        manager->FinishClothSkinning();
    }
}

// Installs or clears all four hooks together, so the player loop never runs with only some of them
// set.
void SetPlayerLoopHooks(bool installed)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.PhysicsPreRender = installed ? &ClothHook : nullptr;
    hooks.PhysicsFixedUpdate = installed ? &FixedUpdateHook : nullptr;
    hooks.PhysicsRestoreTransforms = installed ? &ResetInterpolatedTransformsHook : nullptr;
    hooks.PhysicsInterpolation = installed ? &InterpolateHook : nullptr;
}

// The callback list passes a number that is not needed here, hence the unnamed parameter.
void RecreateSceneAfterUnload(int32_t)
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RecreateSceneIfEmpty();
}

// Every live physic material lets its kit material go.
void ReleaseAllKitMaterials()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfClass(PhysicMaterial::kClassID, materials, false);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
}
} // namespace

// Failing to create the foundation or the physics object logs an error and returns early, before
// the callback and the hooks are in place. The raycast is installed by then, and CleanupPhysics
// copes with the objects that are still null.
void InitializePhysics()
{
    GetRenameRegistry().RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    InstallPhysicsRaycast();
    g_Kit.foundation = physicskit::CreateFoundation(kPhysicsKitVersion, GetKitAllocator(), GetKitErrorStream());
    if (!g_Kit.foundation)
    {
        LogCouldNotLoadPhysics();
        return;
    }
    // Starts from all error bits and takes out the debug and performance warnings, so the rest is
    // still reported.
    g_Kit.foundation->setErrorLevel(uint32_t(physicskit::kErrorMaskAll) &
                                    ~uint32_t(physicskit::kErrorDebugWarning | physicskit::kErrorPerfWarning));
    const physicskit::TolerancesScale scale{1.0f, 1000.0f, 10.0f};
    g_Kit.physics = physicskit::CreatePhysics(kPhysicsKitVersion, *g_Kit.foundation, scale, false);
    if (!g_Kit.physics)
    {
        LogCouldNotLoadPhysics();
        return;
    }
    physicskit::CookingParams cooking(scale);
    cooking.targetPlatform = physicskit::kCookingPlatformARM;
    // Lengths grow with the scale and areas with its square: at the length of 1 used here these
    // are 0.025 and 0.06, at a length of 2 they would be 0.05 and 0.24.
    cooking.skinWidth = 0.025f * scale.length;
    cooking.areaTestEpsilon = 0.06f * scale.length * scale.length;
    cooking.suppressTriangleMeshRemapTable = false;
    cooking.buildTriangleAdjacencies = false;
    cooking.meshPreprocessFlags = 0;
    cooking.meshWeldTolerance = 0.0f;
    cooking.meshSizePerformanceTradeOff = 0.55f;
    g_Kit.cooking = physicskit::CreateCooking(kPhysicsKitVersion, *g_Kit.foundation, cooking);
    CreatePhysicsScene(false);
    GlobalCallbacks::Get().sceneUnloaded.Register(&RecreateSceneAfterUnload);
    SetPlayerLoopHooks(true);
}

void CleanupPhysics()
{
    // The callback and the hooks go first, so that nothing calls into the manager through them
    // while the kit is taken apart.
    GlobalCallbacks::Get().sceneUnloaded.Unregister(&RecreateSceneAfterUnload);
    SetPlayerLoopHooks(false);
    RemovePhysicsRaycast();
    if (g_Kit.physics)
    {
        // The materials let go of their kit materials while the physics object still exists; it is
        // released further down.
        ReleaseAllKitMaterials();
        ReleasePhysicsScene();
        if (g_Kit.cooking)
            g_Kit.cooking->release();
        g_Kit.physics->release();
    }
    // Outside the test of physics, because the foundation exists on its own when creating the
    // physics object failed.
    if (g_Kit.foundation)
        g_Kit.foundation->release();
    // Sets every pointer back to null, so the getters do not hand out released objects.
    g_Kit = KitObjects();
}

// Needs the physics object. It overwrites the scene pointers without releasing what they held, so
// ReleasePhysicsScene has to come first when a scene exists.
void CreatePhysicsScene(bool enableAdaptiveForce)
{
    g_Kit.scene = g_Kit.physics->createScene(MainSceneDescription(enableAdaptiveForce));
    if (!g_Kit.scene)
        return;
    g_Kit.scene->setGravity(kSceneDefaultGravity);
    g_Kit.controllers = physicskit::CreateControllerManager(*g_Kit.scene);
    g_Kit.wheelSets.Prepare(*g_Kit.scene);
    g_Kit.clothScene = nullptr;
    // Made only when the kit has no material yet, so creating the scene again does not add
    // another. The result is not stored, as GetDefaultKitMaterial finds it as the kit's first
    // material.
    if (!GetDefaultKitMaterial())
        g_Kit.physics->createMaterial(0.6f, 0.6f, 0.0f);
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->UpdateDefaultMaterial();
}

// Does nothing without a cloth scene. The pointer is cleared so that GetOrCreateClothScene makes a
// new one when next asked.
void ReleaseClothScene()
{
    if (g_Kit.clothScene)
    {
        g_Kit.clothScene->fetchResults(false);
        g_Kit.clothScene->release();
        g_Kit.clothScene = nullptr;
    }
}

// The wheel sets and the controller manager were made on the main scene, so they go before it. The
// physics object, cooking and materials stay.
void ReleasePhysicsScene()
{
    ReleaseClothScene();
    g_Kit.wheelSets.Release();
    if (g_Kit.controllers)
    {
        g_Kit.controllers->release();
        g_Kit.controllers = nullptr;
    }
    if (g_Kit.scene)
    {
        g_Kit.scene->release();
        g_Kit.scene = nullptr;
    }
}

WheelSetRegistry& GetWheelSetRegistry()
{
    return g_Kit.wheelSets;
}

physicskit::Foundation* GetKitFoundation()
{
    return g_Kit.foundation;
}

physicskit::Physics* GetKitPhysics()
{
    return g_Kit.physics;
}

physicskit::Scene* GetKitScene()
{
    return g_Kit.scene;
}

physicskit::ControllerManager* GetKitControllerManager()
{
    return g_Kit.controllers;
}

physicskit::Cooking* GetKitCooking()
{
    return g_Kit.cooking;
}

// Asks for a single material starting at index 0; the result stays null when there is no physics
// object or no material.
physicskit::Material* GetDefaultKitMaterial()
{
    physicskit::Material* material = nullptr;
    if (g_Kit.physics)
        g_Kit.physics->getMaterials(&material, 1, 0);
    return material;
}

physicskit::Scene* GetExistingClothScene()
{
    return g_Kit.clothScene;
}

// The gravity is used only when the scene is created: a later call with another value returns the
// existing scene unchanged.
physicskit::Scene* GetOrCreateClothScene(const physicskit::Vec3& gravity)
{
    // Without the physics object this returns the null pointer, since no cloth scene can exist
    // then.
    if (g_Kit.clothScene || !g_Kit.physics)
        return g_Kit.clothScene;
    physicskit::SceneDesc desc = MainSceneDescription(false);
    desc.gravity = {0.0f, 0.0f, 0.0f};
    desc.filterShader = nullptr;
    desc.flags = 0;
    g_Kit.clothScene = g_Kit.physics->createScene(desc);
    if (g_Kit.clothScene)
        g_Kit.clothScene->setGravity(gravity);
    return g_Kit.clothScene;
}
