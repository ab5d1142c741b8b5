#include "Runtime/Core/ComponentRules/ComponentRules.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/ComponentRules/ComponentRuleTables.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
constexpr const char* kEnginePrefix = "KolviEngine.";
constexpr uint32_t kHideFlagNotEditable = 8;
const char* const kDestroyedTwiceMessage =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kActivatingGameObjectMessage = "Cannot destroy GameObject while it is being activated or deactivated.";

bool g_DestroyImmediateForbidden = false;

using ClassList = dynamic_array<int32_t>;

bool HasComponentDerivedFrom(const GameObject& gameObject, int32_t classID)
{
    return gameObject.QueryComponentDerivedFrom(classID) != nullptr;
}

bool PlannedDerivesFrom(const ClassList& planned, int32_t classID)
{
    return std::any_of(planned.begin(), planned.end(), [classID](int32_t entry) { return IsDerivedFrom(entry, classID); });
}

// The existing component derived from one of the classes the added class may not share a game
// object with.
Component* FindConflictingComponent(const GameObject& gameObject, const ComponentRuleTables::ClassSet& conflicts)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        for (int32_t conflict : conflicts)
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), conflict))
                return &gameObject.GetComponentAtIndex(i);
    return nullptr;
}

// "'A' or 'B'" over the non-abstract classes derived from the class, ascending.
std::string ListConcreteClasses(int32_t classID)
{
    ClassList derived(kMemTempAlloc);
    FindDerivedClasses(classID, derived, true);
    std::string list;
    for (int32_t derivedClassID : derived)
    {
        if (!list.empty())
            list += " or ";
        list += FormatString("'%s'", ClassIDToName(derivedClassID));
    }
    return list;
}

// Decides everything to add for the class, requirements first; false with the reason when
// the addition is refused.
bool CollectComponentsToAdd(GameObject& gameObject, int32_t classID, ClassList& addList, ClassList& planned,
                            std::string& error)
{
    const ComponentRuleTables& rules = GetComponentRuleTables();
    const char* className = ClassIDToName(classID);
    const char* objectName = gameObject.GetName();
    if (gameObject.IsDestroying())
    {
        error = "Can't add component to object that is being destroyed.";
        return false;
    }
    if (!IsDerivedFrom(classID, kClassID_Component))
    {
        error = FormatString("Can't add component because '%s' is not derived from Component.", className);
        return false;
    }
    const ComponentRuleTables::ClassSet& conflicts = rules.GetConflicts(classID);
    if (Component* existing = FindConflictingComponent(gameObject, conflicts))
    {
        error = FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                             className, objectName, ClassIDToName(existing->GetClassID()));
        return false;
    }
    for (int32_t conflict : conflicts)
        if (PlannedDerivesFrom(planned, conflict))
        {
            error = FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                 className, objectName, ClassIDToName(conflict));
            return false;
        }
    if (HasComponentDerivedFrom(gameObject, classID) && !rules.AllowsMultiple(classID))
    {
        error = FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                             className, objectName);
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0)
    {
        error = FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be "
                             "modified through an AssetPostprocessor.",
                             className, objectName);
        return false;
    }
    const ClassRecord* record = FindClassRecord(classID);
    if (!record || record->isAbstract)
    {
        error = FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                             "derived from '%s' instead.",
                             className, className);
        return false;
    }
    planned.push_back(classID);
    for (int32_t required : rules.GetRequired(classID))
    {
        if (HasComponentDerivedFrom(gameObject, required) || PlannedDerivesFrom(planned, required))
            continue;
        const ClassRecord* requiredRecord = FindClassRecord(required);
        if (!requiredRecord || requiredRecord->isAbstract)
        {
            error = FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                 ListConcreteClasses(required).c_str(), objectName);
            return false;
        }
        if (!CollectComponentsToAdd(gameObject, required, addList, planned, error))
            return false;
    }
    addList.push_back(classID);
    return true;
}

bool IsLive(int32_t instanceID)
{
    return InstanceIDToObject(instanceID, kInstanceIDLookupLocked) != nullptr;
}

void LogRefusal(const std::string& message, int32_t instanceID = 0)
{
    KV_LOG_ERROR_OBJECT(message, instanceID);
}

void DestroyComponentChecked(Component& component, bool skipDependencyCheck)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (!gameObject)
    {
        component.WillDestroyComponent();
        Object::DestroySingle(&component);
        return;
    }
    if (g_DestroyImmediateForbidden)
    {
        LogRefusal("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                   "callbacks or OnValidate. You must use Destroy instead.",
                   component.GetInstanceID());
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogRefusal(kDestroyedTwiceMessage);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogRefusal("Cannot destroy Component while GameObject is being activated or deactivated.",
                   gameObject->GetInstanceID());
        return;
    }
    std::string error;
    if (!skipDependencyCheck && !CanRemoveComponent(component, error))
    {
        LogRefusal(error, component.GetInstanceID());
        return;
    }
    if (component.GetClassID() == kClassID_RectTransform)
    {
        LogRefusal(FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, "
                                "please call 'Destroy' on the game object instead. Destroying the RectTransform "
                                "component is not allowed.",
                                gameObject->GetName()),
                   component.GetInstanceID());
        return;
    }
    // Deactivation and the destroy notice may run code that destroys the component itself.
    const int32_t instanceID = component.GetInstanceID();
    if (gameObject->IsActive())
        component.Deactivate(kWillDestroySingleComponentDeactivate);
    if (!IsLive(instanceID))
        return;
    component.WillDestroyComponent();
    if (!IsLive(instanceID))
        return;
    const int32_t index = gameObject->GetComponentIndex(&component);
    if (index < 0)
    {
        LogRefusal("Component Removing internal failure", instanceID);
        return;
    }
    gameObject->RemoveComponentAtIndex(index);
    Object::DestroySingle(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (g_DestroyImmediateForbidden)
    {
        LogRefusal("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                   "callbacks or OnValidate. You must use Destroy instead.",
                   gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogRefusal(kDestroyedTwiceMessage);
        return;
    }
    Transform* transform = gameObject.QueryTransform();
    Transform* parent = transform ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
    if (gameObject.IsActivating() || (parentObject && parentObject->IsActivating()))
    {
        LogRefusal(kActivatingGameObjectMessage, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

Component* AddComponentWithRequirements(GameObject& gameObject, int32_t classID, std::string* error)
{
    ClassList addList(kMemTempAlloc);
    ClassList planned(kMemTempAlloc);
    std::string reason;
    if (!CollectComponentsToAdd(gameObject, classID, addList, planned, reason))
    {
        if (error)
            *error += reason;
        return nullptr;
    }
    Component* added = nullptr;
    for (int32_t entry : addList)
    {
        std::string produceError;
        added = ProduceAndAttachComponent(gameObject, entry, produceError);
        if (error)
            *error += produceError;
    }
    return added;
}

Component* AddComponentByName(GameObject& gameObject, const char* name, std::string& error)
{
    if (std::strncmp(name, kEnginePrefix, std::strlen(kEnginePrefix)) == 0)
        name += std::strlen(kEnginePrefix);
    const int32_t classID = NameToClassID(name);
    if (classID < 0)
    {
        error = FormatString("Can't add component because class '%s' doesn't exist!", name);
        return nullptr;
    }
    if (!IsDerivedFrom(classID, kClassID_Component))
    {
        error = FormatString("Can't add component because '%s' is not derived from Component.", name);
        return nullptr;
    }
    return AddComponentWithRequirements(gameObject, classID, &error);
}

void AddComponentsByName(GameObject& gameObject, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        std::string error;
        if (!AddComponentByName(gameObject, name, error))
            KV_LOG_ERROR_OBJECT(error, gameObject.GetInstanceID());
    }
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          std::initializer_list<const char*> componentNames)
{
    GameObject& gameObject = *CreateObject<GameObject>(kMemBaseObject);
    gameObject.SetHideFlags(hideFlags);
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject.Activate();
    AddComponentsByName(gameObject, componentNames);
    return gameObject;
}

GameObject& CreateGameObject(const char* name, std::initializer_list<const char*> componentClassNames)
{
    return CreateGameObjectWithHideFlags(name, true, 0, componentClassNames);
}

GameObject& CreateGameObjectWithTransform(const char* name)
{
    return CreateGameObject(name ? name : "New Game Object", {"Transform"});
}

bool CanRemoveComponent(Component& component, std::string& error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (!gameObject || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassID() == kClassID_Transform)
    {
        error = FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                             "call 'Destroy' on the game object instead. Destroying the transform component is not "
                             "allowed.",
                             gameObject->GetName());
        return false;
    }
    const ComponentRuleTables& rules = GetComponentRuleTables();
    const int32_t classID = component.GetClassID();
    std::string dependants;
    int32_t sameKind = 0;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int32_t otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (rules.GetRequired(otherClassID).count(classID) != 0)
        {
            if (!dependants.empty())
                dependants += ", ";
            dependants += ClassIDToName(otherClassID);
        }
        if (otherClassID == classID)
            ++sameKind;
    }
    if (sameKind < 2 && !dependants.empty())
    {
        error = FormatString("Can't remove %s because %s depends on it", ClassIDToName(classID), dependants.c_str());
        return false;
    }
    error.clear();
    return true;
}

void DestroyObjectChecked(Object* object, bool skipDependencyCheck)
{
    if (!object)
        return;
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
    {
        DestroyGameObjectChecked(*gameObject);
        return;
    }
    if (IsDerivedFrom(object->GetClassID(), kClassID_Component))
    {
        DestroyComponentChecked(*static_cast<Component*>(object), skipDependencyCheck);
        return;
    }
    if (IsDerivedFrom(object->GetClassID(), kClassID_AssetBundle))
    {
        LogRefusal("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                   "AssetBundle.",
                   object->GetInstanceID());
        return;
    }
    Object::DestroySingle(object);
}

void SetDestroyImmediateForbidden(bool forbidden)
{
    g_DestroyImmediateForbidden = forbidden;
}

bool IsDestroyImmediateForbidden()
{
    return g_DestroyImmediateForbidden;
}

namespace
{
// The delayed-call modes of a queued destruction: frame and fixed-step runs, and a cleared queue.
constexpr uint32_t kDestroyCallMode = kCallInFixedStep | kCallInFrame | kCallOnClear;

void DestroyQueuedObject(Object* object, void*)
{
    DestroyObjectChecked(object);
}
} // namespace

void DestroyObjectDelayed(Object& object, float delay)
{
    // Before the managers load (or after they are gone) there is no queue to wait on.
    if (GetManagerAt(kDelayedCallManagerSlot) == nullptr)
        return;
    GetDelayedCallManager().CallDelayed(&DestroyQueuedObject, object.GetInstanceID(), nullptr, nullptr,
                                        kDestroyCallMode, delay, 0.0f);
}
