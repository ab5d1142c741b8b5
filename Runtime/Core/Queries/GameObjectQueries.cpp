/*
 * Answers questions about live game objects by walking the active tagged list, the instance ID
 * table and the parent and child links between Transforms. The two collecting calls share one
 * recursive walk and differ just in the test they hand to it. Paths and display strings are built
 * from names read during the call, so no result is cached. The one piece of state kept here is the
 * script name hook, which the display string consults.
 */
#include "Runtime/Core/Queries/GameObjectQueries.h"

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
constexpr uint16_t kMainCameraTag = 5;

// While this is null, script behaviours are shown with their engine class name.
ScriptFullNameHook g_ScriptFullNameHook = nullptr;

// A dynamic_cast of a null pointer gives null, so a null object falls through both tests to the
// null result.
GameObject* GameObjectOf(Object* object)
{
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
        return gameObject;
    if (auto* component = dynamic_cast<Component*>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}

// The accept test decides just whether this object's own components are appended; the recursion
// goes on regardless. Matches are added behind whatever result already holds, and the recursion is
// as deep as the hierarchy.
template <class Accept>
void CollectInSubtree(GameObject& gameObject, int32_t classID, Accept accept, dynamic_array<Component*>& result)
{
    if (accept(gameObject))
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                result.push_back(&gameObject.GetComponentAtIndex(i));
    if (Transform* transform = gameObject.QueryTransform())
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectInSubtree(*child, classID, accept, result);
}
} // namespace

Behaviour* FindMainCamera()
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (!lists)
        return nullptr;
    // The list is circular: coming back to its head ends the walk, so the head is never read as a
    // game object.
    for (ListNode<GameObject>* node = lists->tagged.GetNext(); node != &lists->tagged; node = node->GetNext())
    {
        GameObject& gameObject = *node->GetOwner();
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        auto* camera = static_cast<Behaviour*>(gameObject.QueryComponentExact(kClassID_Camera));
        // A tagged object whose camera is absent or disabled does not end the search; the next one
        // is tried.
        if (camera && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // IDs are gathered instead of pointers because a receiver may destroy objects still waiting
    // for their turn; the lookup below then gives null, where a stored pointer would dangle.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    FindInstanceIDsOfClass(kClassID_GameObject, instanceIDs, false);
    for (int32_t instanceID : instanceIDs)
    {
        auto* gameObject = static_cast<GameObject*>(InstanceIDToObject(instanceID, kInstanceIDLookupLocked));
        if (gameObject && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                                 dynamic_array<Component*>& result)
{
    CollectInSubtree(gameObject, classID, [includeInactive](GameObject& visited) {
        return includeInactive || visited.IsActive();
    }, result);
}

void CollectComponentsInHierarchy(GameObject& gameObject, int32_t classID, dynamic_array<Component*>& result)
{
    CollectInSubtree(gameObject, classID, [](GameObject&) { return true; }, result);
}

Component* FindComponentInParents(GameObject& gameObject, int32_t classID)
{
    for (GameObject* current = &gameObject; current;)
    {
        if (Component* component = current->QueryComponentExact(classID))
            return component;
        Transform* transform = current->QueryTransform();
        Transform* parent = transform ? transform->GetParent() : nullptr;
        current = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

int32_t TagFromString(const char* name, std::string& error)
{
    if (!name)
    {
        error = "Tag: tag name is null.";
        return -1;
    }
    TagManager* tags = GetTagManager();
    const int32_t tag = tags ? tags->StringToTag(name) : -1;
    // A missing tag manager is reported like an unknown name. On success the error string is left
    // untouched, so callers should test the returned number.
    if (tag == -1)
        error = FormatString("Tag: %s is not defined.", name);
    return tag;
}

std::string GetHierarchyPath(Object* object)
{
    GameObject* gameObject = GameObjectOf(object);
    if (!gameObject)
        return std::string();
    std::string path = gameObject->GetName();
    Transform* transform = gameObject->QueryTransform();
    // Each parent is put in front of the text so far: "Leaf", then "Child/Leaf", then
    // "Root/Child/Leaf".
    for (Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent())
        path = std::string(parent->GetName()) + "/" + path;
    return path;
}

std::string GetHierarchyPathForMessage(Object* object)
{
    const std::string path = GetHierarchyPath(object);
    return path.empty() ? path : "Scene hierarchy path \"" + path + "\"";
}

std::string ObjectToDisplayString(Object* object)
{
    if (!object)
        return "null";
    // The hook is asked just for the exact script behaviour class, unlike AsUserBehaviour, which
    // also accepts derived classes.
    const std::string type = object->GetClassID() == kClassID_UserBehaviour && g_ScriptFullNameHook
                                 ? g_ScriptFullNameHook(*object)
                                 : FormatString("KolviEngine.%s", ClassIDToName(object->GetClassID()));
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}

Object* AsUserBehaviour(Object* object)
{
    return object && IsDerivedFrom(object->GetClassID(), kClassID_UserBehaviour) ? object : nullptr;
}

void SetScriptFullNameHook(ScriptFullNameHook hook)
{
    g_ScriptFullNameHook = hook;
}
