/*
 * Engine code reaches the script runtime through one installed bridge; with none installed, method
 * lookups give null and messages reach nobody. A twin is created by the bridge outside the
 * identifier lock and bound under it, so when threads compete the first bind wins. The three
 * delivery functions share one step, SendMessageToBehaviours, which finds the method per behaviour
 * and calls it. Because a called method can destroy objects, deliveries keep instance identifiers
 * and look the game object up again before going on.
 */
#include "Runtime/Core/Behaviours/ScriptMessages.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Transform/Transform.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
ScriptMessageBridge* g_Bridge = nullptr;
// Goes up on each SetScriptMessageBridge call, also for null or the same bridge, so a number kept
// from before such a call no longer matches.
uint32_t g_BridgeGeneration = 0;

// Reached through the identifier, as a reference would be: null once the call destroyed it.
GameObject* GameObjectStillAlive(int32_t instanceID)
{
    return dynamic_cast<GameObject*>(DereferenceInstanceID(instanceID));
}
} // namespace

void SetScriptMessageBridge(ScriptMessageBridge* bridge)
{
    g_Bridge = bridge;
    ++g_BridgeGeneration;
}

uint32_t GetScriptMessageBridgeGeneration()
{
    return g_BridgeGeneration;
}

ScriptMessageBridge* GetScriptMessageBridge()
{
    return g_Bridge;
}

ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr managed, Object& object)
{
    MutexLock lock(GetInstanceIDLock());
    // Looked at again under the lock: GetOrCreateScriptingObject saw no twin before it had this
    // one created, and another thread may have bound its own since.
    if (ScriptingObjectPtr existing = object.GetScriptingObject())
        return existing;
    // Address and identifier go in before the object is given the twin, because
    // GetOrCreateScriptingObject first reads the object's twin without the lock and must not see a
    // half-bound one.
    SetScriptingObjectNativePointer(managed, &object);
    SetScriptingObjectInstanceID(managed, object.GetInstanceID());
    object.SetScriptingObject(managed);
    return managed;
}

ScriptingObjectPtr GetOrCreateScriptingObject(Object* object)
{
    if (!object)
        return nullptr;
    // A twin is published only once bound, so a twin seen needs no lock; a missing one is looked
    // for again under the lock the binds write under, as another thread may be binding it.
    if (ScriptingObjectPtr existing = object->GetScriptingObject())
        return existing;
    {
        MutexLock lock(GetInstanceIDLock());
        if (ScriptingObjectPtr existing = object->GetScriptingObject())
            return existing;
    }
    if (object->GetClassID() == kClassID_UserBehaviour || !g_Bridge)
        return nullptr;
    // The lock is free again during creation, so two threads may each make a twin; the result must
    // be what BindScriptingObject returns, which may not be managed.
    ScriptingObjectPtr managed = g_Bridge->CreateScriptingObjectForClassID(object->GetClassID());
    return managed ? BindScriptingObject(managed, *object) : nullptr;
}

ScriptingMethodPtr FindMethod(const char* assemblyName, const char* namespaceName, const char* className,
                              const char* methodName)
{
    if (!g_Bridge)
        return nullptr;
    ScriptingClassPtr scriptClass = g_Bridge->FindClass(assemblyName, namespaceName, className);
    return scriptClass ? g_Bridge->FindMethodInClass(scriptClass, methodName, -1, kSearchAnyMethod) : nullptr;
}

ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr scriptClass, const char* methodName, int32_t flags)
{
    if (!g_Bridge)
        return nullptr;
    for (; scriptClass; scriptClass = g_Bridge->GetParentClass(scriptClass))
    {
        if (ScriptingMethodPtr method = g_Bridge->FindMethodInClass(scriptClass, methodName, -1, flags))
            return method;
        if (flags & kSearchOnlyThisClass)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr FindMethodBelow(const char* methodName, ScriptingClassPtr scriptClass, ScriptingClassPtr stopClass)
{
    if (!g_Bridge)
        return nullptr;
    // Each lookup is kept to a single class, so the loop alone decides how far up the search goes.
    // A null stopClass lets it run to the root, and starting at stopClass finds nothing.
    for (; scriptClass && scriptClass != stopClass; scriptClass = g_Bridge->GetParentClass(scriptClass))
        if (ScriptingMethodPtr method = g_Bridge->FindMethodInClass(scriptClass, methodName, -1, kSearchOnlyThisClass))
            return method;
    return nullptr;
}

ScriptingClassPtr SkipClassesWhile(ScriptingClassPtr scriptClass, ScriptingClassPtr stopClass)
{
    if (!g_Bridge)
        return scriptClass;
    // Ends on the first class that fails the test, on stopClass even if it would pass, or on null
    // when all classes up to the root pass.
    while (scriptClass && scriptClass != stopClass && g_Bridge->ClassPassesSkipTest(scriptClass))
        scriptClass = g_Bridge->GetParentClass(scriptClass);
    return scriptClass;
}

bool SendMessageToBehaviours(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!g_Bridge || !gameObject.IsActive() || gameObject.GetComponentCount() == 0)
        return false;
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = false;
    // A called method may add or remove components, or destroy the object: the walk follows.
    gameObject.ForEachScriptBehaviour([&](Component& behaviour) {
        if (!behaviour.GetScriptingObject())
            return true;
        ScriptingMethodPtr method = g_Bridge->FindBehaviourMethod(behaviour, methodName);
        if (!method)
            return true;
        g_Bridge->InvokeBehaviourMethod(behaviour, method, argument);
        called = true;
        // False ends the walk; gameObject itself is not used here, as it may already be gone.
        return GameObjectStillAlive(instanceID) != nullptr;
    });
    return called;
}

bool BroadcastToBehaviours(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = SendMessageToBehaviours(gameObject, methodName, argument);
    // A call may have destroyed the game object with its subtree: nothing is left to walk.
    if (!GameObjectStillAlive(instanceID))
        return called;
    Transform* transform = gameObject.QueryTransform();
    if (!transform)
        return called;
    // Collected after the object's own send, so children its methods added are included, while
    // those added during the children's calls are not.
    dynamic_array<int32_t> children(kMemTempAlloc);
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    // The |= has no short circuit, so later children are called even after an earlier one answered
    // true.
    for (int32_t childID : children)
        if (GameObject* child = GameObjectStillAlive(childID))
            called |= BroadcastToBehaviours(*child, methodName, argument);
    return called;
}

bool SendMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    bool called = false;
    // Each step starts again from an identifier: a call may destroy the object it reached or
    // one of its ancestors, which ends the walk there.
    for (GameObject* current = &gameObject; current;)
    {
        const int32_t instanceID = current->GetInstanceID();
        called |= SendMessageToBehaviours(*current, methodName, argument);
        current = GameObjectStillAlive(instanceID);
        // The parent is read after the call, so a method that moves the object to another parent
        // sends the walk up the new one.
        Transform* transform = current ? current->QueryTransform() : nullptr;
        Transform* parent = transform ? transform->GetParent() : nullptr;
        current = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return called;
}
