#include "Testing/ObjectModelEnvironment.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRuleTables.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
SceneRootList* g_ActiveScene = nullptr;

SceneRootList* GetTestActiveScene()
{
    return g_ActiveScene;
}
} // namespace

ObjectModelEnvironment::ObjectModelEnvironment(ExtraRegistration registerExtraClasses)
{
    g_ActiveScene = &m_ActiveScene;
    SceneRootsHooks hooks;
    hooks.getActiveScene = &GetTestActiveScene;
    SetSceneRootsHooks(hooks);

    InitializeClassSystem();
    ClassRegistry& registry = *GetClassRegistry();
    RegisterCoreClasses(registry);
    if (registerExtraClasses)
        registerExtraClasses(registry);
    registry.InitializeClasses();
    InitializeMessages();
    registry.CallClassInitializers();
    registry.CallClassPostInitializers();
    BuildMessageTables();
}

ObjectModelEnvironment::~ObjectModelEnvironment()
{
    // The rule tables follow the classes this environment registered.
    ResetComponentRuleTables();
    GetClassRegistry()->CleanupClasses();
    CleanupClassSystem();
    SetSceneRootsHooks(SceneRootsHooks());
    g_ActiveScene = nullptr;
}

void DestroyAllLiveObjects()
{
    std::vector<Object*> live;
    for (const auto& bucket : *GetInstanceIDMap())
        live.push_back(bucket.value);
    // Game objects go last: a component's clean-up may still message its game object (a visible
    // renderer leaving the scene does), as when a game object is destroyed with its components.
    std::stable_partition(live.begin(), live.end(),
                          [](Object* object) { return dynamic_cast<Kolvi::GameObject*>(object) == nullptr; });
    for (Object* object : live)
        Object::DestroySingle(object);
}
