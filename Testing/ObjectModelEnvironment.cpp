#include "Testing/ObjectModelEnvironment.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRuleTables.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"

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

void DestroyRootHierarchies()
{
    std::vector<int32_t> roots;
    for (const auto& bucket : *GetInstanceIDMap())
        if (auto* gameObject = dynamic_cast<Kolvi::GameObject*>(bucket.value))
            if (const Transform* transform = gameObject->QueryTransform(); transform && !transform->GetParent())
                roots.push_back(gameObject->GetInstanceID());
    for (const int32_t instanceID : roots)
        if (auto* gameObject = dynamic_cast<Kolvi::GameObject*>(GetInstanceIDMap()->Find(instanceID)))
            DestroyGameObjectHierarchy(*gameObject);
}

Kolvi::GameObject* FindLiveGameObject(const std::string& name)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfClass(kClassID_GameObject, gameObjects, false);
    for (Object* object : gameObjects)
        if (name == object->GetName())
            return static_cast<Kolvi::GameObject*>(object);
    return nullptr;
}

void AddHierarchyObjects(Kolvi::GameObject& gameObject, std::vector<std::pair<int64_t, Object*>>& objects)
{
    objects.emplace_back(int64_t(objects.size() + 1), &gameObject);
    for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
        objects.emplace_back(int64_t(objects.size() + 1), &gameObject.GetComponentAtIndex(index));
    const Transform& transform = *gameObject.QueryTransform();
    for (int32_t index = 0; index < transform.GetChildCount(); ++index)
        AddHierarchyObjects(transform.GetChild(index).GetGameObject(), objects);
}

void DestroyAllLiveObjects()
{
    std::vector<std::pair<int32_t, bool>> live;  // instance identifier, is a game object
    std::unordered_set<const Kolvi::Component*> liveComponents;
    for (const auto& bucket : *GetInstanceIDMap())
    {
        live.emplace_back(bucket.value->GetInstanceID(), dynamic_cast<Kolvi::GameObject*>(bucket.value) != nullptr);
        if (const auto* component = dynamic_cast<const Kolvi::Component*>(bucket.value))
            liveComponents.insert(component);
    }
    // Every component leaves its game object while all are still alive, last first, as the
    // engine's own destruction of a game object does: a clean-up that queries a game object then
    // never finds a sibling already destroyed. A game object still listing a component a test
    // destroyed on its own is left as it is: taking entries off tells every other entry.
    for (const auto& [instanceID, isGameObject] : live)
    {
        auto* gameObject = isGameObject ? dynamic_cast<Kolvi::GameObject*>(GetInstanceIDMap()->Find(instanceID)) : nullptr;
        if (!gameObject)
            continue;
        bool allAlive = true;
        for (int32_t i = 0; i < gameObject->GetComponentCount() && allAlive; ++i)
            allAlive = liveComponents.count(&gameObject->GetComponentAtIndex(i)) != 0;
        if (allAlive)
            while (gameObject->GetComponentCount() > 0)
                gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
    }
    // Game objects go last, after the components that pointed at them.
    std::stable_partition(live.begin(), live.end(), [](const auto& object) { return !object.second; });
    // Each is looked up again: an object's clean-up may already have destroyed others it owns (a
    // text mesh its hidden mesh).
    for (const auto& [instanceID, isGameObject] : live)
        if (Object* object = GetInstanceIDMap()->Find(instanceID))
            Object::DestroySingle(object);
}
