// The engine side of KolviEngine.Object's names, KolviEngine.GameObject, KolviEngine.Component,
// KolviEngine.Behaviour and KolviEngine.Transform: thin conversions around the object model.
#include "Host/ScriptRuntime/Core/Array.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"

namespace
{
// The tag identifier of a script tag name; raises for a null name and for one the tag manager
// does not hold.
uint16_t TagOfScriptName(sr::String* name)
{
    const std::string text = name ? name->ToUtf8() : std::string();
    std::string error;
    // The null is passed on as a null pointer, not as empty text, so that TagFromString supplies
    // the error message that is raised next.
    const int32_t tag = TagFromString(name ? text.c_str() : nullptr, error);
    // Tested before the tag itself, so a null name raises its own kind of exception and not the
    // one for an unknown tag.
    if (!name)
        RaiseNullReferenceException("%s", error.c_str());
    if (tag < 0)
        RaiseEngineException("%s", error.c_str());
    return uint16_t(tag);
}

// The twins of the active game objects with the tag, in the order of the engine's active list
// that holds them (the untagged list for tag 0); only the first when firstOnly is set.
void CollectActiveWithTag(sr::String* name, bool firstOnly, dynamic_array<sr::Object*>& twins)
{
    // The name is resolved before the lists are fetched, so an unknown tag raises even when there
    // are no lists to search.
    const uint16_t tag = TagOfScriptName(name);
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (!lists)
        return;
    ListNode<Kolvi::GameObject>& list = tag != 0 ? lists->tagged : lists->untagged;
    // The list is circular and its head owns no object: the walk ends on returning to the head,
    // and an empty list ends at once.
    for (ListNode<Kolvi::GameObject>* node = list.GetNext(); node != &list; node = node->GetNext())
    {
        Kolvi::GameObject& gameObject = *node->GetOwner();
        // One list serves every nonzero tag, so objects with other tags turn up in it and are
        // passed over.
        if (gameObject.GetTag() != tag)
            continue;
        twins.push_back(reinterpret_cast<sr::Object*>(ToScriptObject(&gameObject)));
        if (firstOnly)
            return;
    }
}

// For calls that need an owner: a component without one raises here.
// ICALL_Component_get_gameObject does not go through this and passes the owner pointer on even
// when it is null.
Kolvi::GameObject& OwnerOf(KolviEngine::Component* self)
{
    Kolvi::Component& component = RequireEngineObject<Kolvi::Component>(self);
    if (!component.GetGameObjectPtr())
        RaiseEngineException("%s", "The component is not attached to any game object!");
    return component.GetGameObject();
}

// The self check shared by the transform calls; it runs before anything is read from or changed in
// the transform.
Transform& TransformOf(KolviEngine::Transform* self)
{
    return RequireEngineObject<Transform>(self);
}
} // namespace

// KolviEngine.Object

sr::String* ICALL_Object_get_name(KolviEngine::Object* self)
{
    return ToScriptString(RequireEngineObject<Object>(self).GetName());
}

void ICALL_Object_set_name(KolviEngine::Object* self, sr::String* name)
{
    Object& object = RequireEngineObject<Object>(self);
    // The converted text lives until the end of this statement, so the pointer is good for the
    // call and no longer.
    object.SetName(ToEngineString(name).c_str());
}

// KolviEngine.GameObject

KolviEngine::Object* ICALL_GameObject_get_transform(KolviEngine::GameObject* self)
{
    return ToScriptObject(RequireEngineObject<Kolvi::GameObject>(self).QueryTransform());
}

int32_t ICALL_GameObject_get_layer(KolviEngine::GameObject* self)
{
    return int32_t(RequireEngineObject<Kolvi::GameObject>(self).GetLayer());
}

void ICALL_GameObject_set_layer(KolviEngine::GameObject* self, int32_t layer)
{
    // The cast wraps a negative layer to a large unsigned number, -1 to 4294967295, before
    // SetLayer sees it.
    RequireEngineObject<Kolvi::GameObject>(self).SetLayer(uint32_t(layer));
}

// Gives the state in the hierarchy, the same answer as activeInHierarchy, not the object's own
// flag.
bool ICALL_GameObject_get_active(KolviEngine::GameObject* self)
{
    return RequireEngineObject<Kolvi::GameObject>(self).IsActive();
}

void ICALL_GameObject_SetActive(KolviEngine::GameObject* self, bool active)
{
    Kolvi::GameObject& gameObject = RequireEngineObject<Kolvi::GameObject>(self);
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(kNormalDeactivate);
}

// The object's own flag. It can be true while activeInHierarchy is false, when a parent is
// inactive.
bool ICALL_GameObject_get_activeSelf(KolviEngine::GameObject* self)
{
    return RequireEngineObject<Kolvi::GameObject>(self).IsSelfActive();
}

bool ICALL_GameObject_get_activeInHierarchy(KolviEngine::GameObject* self)
{
    return RequireEngineObject<Kolvi::GameObject>(self).IsActive();
}

sr::String* ICALL_GameObject_get_tag(KolviEngine::GameObject* self)
{
    Kolvi::GameObject& gameObject = RequireEngineObject<Kolvi::GameObject>(self);
    const TagManager* tags = GetTagManager();
    // A missing tag manager and a tag without a name both end as empty text, and both raise below.
    const std::string name = tags ? tags->TagToString(gameObject.GetTag()) : std::string();
    if (name.empty())
        RaiseEngineException("%s", "GameObject has undefined tag!");
    return ToScriptString(name);
}

void ICALL_GameObject_set_tag(KolviEngine::GameObject* self, sr::String* name)
{
    Kolvi::GameObject& gameObject = RequireEngineObject<Kolvi::GameObject>(self);
    // The tag is resolved before SetTag runs, so a null or unknown name raises and the object
    // keeps the tag it had.
    gameObject.SetTag(TagOfScriptName(name));
}

void ICALL_GameObject_Internal_CreateGameObject(KolviEngine::GameObject* twin, sr::String* name)
{
    const std::string text = ToEngineString(name);
    // A null name and an empty one stay distinct: null reaches the creation as a null pointer,
    // empty text as a pointer to an empty string. The local text keeps that pointer valid during
    // the call.
    Kolvi::GameObject& gameObject = CreateGameObjectWithTransform(name ? text.c_str() : nullptr);
    // Ties the script object that is being constructed to the new engine object. Without a twin
    // the object is still created, just not bound here.
    if (twin)
        BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(static_cast<sr::Object*>(twin)), gameObject);
}

// Null when no active object has the tag, but a name the tag manager does not hold raises.
KolviEngine::Object* ICALL_GameObject_FindWithTag(sr::String* tag)
{
    dynamic_array<sr::Object*> found(kMemTempAlloc);
    CollectActiveWithTag(tag, true, found);
    return found.empty() ? nullptr : reinterpret_cast<KolviEngine::Object*>(found[0]);
}

// Inactive objects are not included, and no match gives an empty array, not null.
sr::ArrayBase* ICALL_GameObject_FindGameObjectsWithTag(sr::String* tag)
{
    dynamic_array<sr::Object*> found(kMemTempAlloc);
    CollectActiveWithTag(tag, false, found);
    return sr::Autorelease(CreateScriptingArrayFromObjects(found, KolviEngine::GameObject::Class()));
}

int64_t ICALL_GameObject_GetHierarchyStateVersion()
{
    return int64_t(Kolvi::GetHierarchyStateVersion());
}

// KolviEngine.Component

KolviEngine::Object* ICALL_Component_get_transform(KolviEngine::Component* self)
{
    // A component without an owner raises in OwnerOf before any transform is looked for.
    return ToScriptObject(OwnerOf(self).QueryTransform());
}

KolviEngine::Object* ICALL_Component_get_gameObject(KolviEngine::Component* self)
{
    return ToScriptObject(RequireEngineObject<Kolvi::Component>(self).GetGameObjectPtr());
}

bool ICALL_Component_IsGameObjectActiveInHierarchy(KolviEngine::Component* self)
{
    // A null owner raises as the owner's own read would when handed null.
    Kolvi::GameObject* gameObject = RequireEngineObject<Kolvi::Component>(self).GetGameObjectPtr();
    // This raises a null reference, where OwnerOf would raise an engine exception with a message;
    // scripts that catch one do not catch the other.
    if (!gameObject)
        RaiseNullReferenceException("%s", "");
    return gameObject->IsActive();
}

bool ICALL_Component_CompareTag(KolviEngine::Component* self, sr::String* name)
{
    // The name is resolved before self is checked, so a bad name is reported first. An unknown tag
    // raises and does not simply compare as false.
    const uint16_t tag = TagOfScriptName(name);
    return OwnerOf(self).GetTag() == tag;
}

// KolviEngine.Behaviour

bool ICALL_Behaviour_get_enabled(KolviEngine::Behaviour* self)
{
    // The behaviour's own switch, which says nothing of whether its game object is active.
    return RequireEngineObject<Behaviour>(self).GetEnabled();
}

void ICALL_Behaviour_set_enabled(KolviEngine::Behaviour* self, bool enabled)
{
    RequireEngineObject<Behaviour>(self).SetEnabled(enabled);
}

bool ICALL_Behaviour_get_isActiveAndEnabled(KolviEngine::Behaviour* self)
{
    // The same test by which FindEventHandlers accepts a behaviour, so both agree on what counts
    // as active and enabled.
    return RequireEngineObject<Behaviour>(self).IsAddedToManager();
}

// KolviEngine.Transform

void ICALL_Transform_INTERNAL_get_position(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(TransformOf(self).GetPosition());
}

void ICALL_Transform_INTERNAL_set_position(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    TransformOf(self).SetPosition(ToVector3f(*value));
}

// The script's variable is written last, so it keeps its old value when the self check raises. The
// other getters that write through a pointer work the same way.
void ICALL_Transform_INTERNAL_get_localPosition(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(TransformOf(self).GetLocalPosition());
}

void ICALL_Transform_INTERNAL_set_localPosition(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    TransformOf(self).SetLocalPosition(ToVector3f(*value));
}

// The rotation order must be the one the setter uses; with two different orders, reading the
// angles and writing them back would turn the transform.
void ICALL_Transform_INTERNAL_get_localEulerAngles(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(TransformOf(self).GetLocalEulerAngles(kRotationOrderZXY));
}

void ICALL_Transform_INTERNAL_set_localEulerAngles(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    TransformOf(self).SetLocalEulerAngles(ToVector3f(*value), kRotationOrderZXY);
}

void ICALL_Transform_INTERNAL_get_rotation(KolviEngine::Transform* self, KolviEngine::Quaternion* value)
{
    *value = ToScriptQuaternion(TransformOf(self).GetRotation());
}

void ICALL_Transform_INTERNAL_set_rotation(KolviEngine::Transform* self, KolviEngine::Quaternion* value)
{
    TransformOf(self).SetRotation(ToQuaternionf(*value));
}

void ICALL_Transform_INTERNAL_get_localRotation(KolviEngine::Transform* self, KolviEngine::Quaternion* value)
{
    *value = ToScriptQuaternion(TransformOf(self).GetLocalRotation());
}

void ICALL_Transform_INTERNAL_set_localRotation(KolviEngine::Transform* self, KolviEngine::Quaternion* value)
{
    TransformOf(self).SetLocalRotation(ToQuaternionf(*value));
}

void ICALL_Transform_INTERNAL_get_localScale(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(TransformOf(self).GetLocalScale());
}

void ICALL_Transform_INTERNAL_set_localScale(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    TransformOf(self).SetLocalScale(ToVector3f(*value));
}

void ICALL_Transform_INTERNAL_get_lossyScale(KolviEngine::Transform* self, KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(TransformOf(self).GetLossyScale());
}

KolviEngine::Object* ICALL_Transform_get_parentInternal(KolviEngine::Transform* self)
{
    // A transform at the root has no parent, and that null is passed on to ToScriptObject.
    return ToScriptObject(TransformOf(self).GetParent());
}

void ICALL_Transform_set_parentInternal(KolviEngine::Transform* self, KolviEngine::Transform* parent)
{
    // A parent whose engine object is gone becomes null here and does not raise, and a null parent
    // moves the transform to the root. The world position is kept, as in ICALL_Transform_SetParent
    // with true.
    TransformOf(self).SetParent(EngineObjectOrNull<Transform>(parent), kWorldPositionStays);
}

void ICALL_Transform_SetParent(KolviEngine::Transform* self, KolviEngine::Transform* parent, bool worldPositionStays)
{
    // True keeps the place in the world, so the local values change to suit the new parent. False
    // keeps the local values, so the object may jump in the world.
    TransformOf(self).SetParent(EngineObjectOrNull<Transform>(parent),
                                worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

void ICALL_Transform_INTERNAL_get_worldToLocalMatrix(KolviEngine::Transform* self, KolviEngine::Matrix4x4* value)
{
    const Matrix4x4f matrix = TransformOf(self).GetWorldToLocalMatrix();
    // The elements are copied by index, so both matrix types must store their sixteen elements in
    // the same order.
    for (int i = 0; i < 16; ++i)
        value->m[i] = matrix.m_Data[i];
}

void ICALL_Transform_INTERNAL_CALL_RotateAroundInternal(KolviEngine::Transform* self, KolviEngine::Vector3* axis,
                                                       float radians)
{
    // The angle is in radians and is passed on without conversion.
    TransformOf(self).RotateAroundInternal(ToVector3f(*axis), radians);
}

// Turns the forward axis towards the target; a target straight above or below falls back to the
// shortest turn, and a target at the transform's own position changes nothing.
void ICALL_Transform_INTERNAL_CALL_LookAt(KolviEngine::Transform* self, KolviEngine::Vector3* target,
                                         KolviEngine::Vector3* up)
{
    Transform& transform = TransformOf(self);
    // Both points are in world space, as is the rotation set at the end.
    const Vector3f direction = ToVector3f(*target) - transform.GetPosition();
    Quaternionf rotation;
    // False means that the direction and the up vector gave no rotation, so the fallback below has
    // to supply one.
    if (!LookRotation(direction, ToVector3f(*up), rotation))
    {
        constexpr float kShortestDirection = 1e-5f;
        // This has to come before Normalize, which needs a length to divide by. A target 0.000001
        // away counts as the transform's own position and leaves the rotation alone.
        if (Magnitude(direction) <= kShortestDirection)
            return;
        Matrix3x3f turn;
        // The up vector has no say here. For a transform at the origin and a target at (0, 5, 0),
        // the direction becomes (0, 1, 0) and the turn takes (0, 0, 1) onto it.
        FromToRotation(Vector3f(0, 0, 1), Normalize(direction), turn);
        MatrixToQuaternion(turn, rotation);
    }
    transform.SetRotation(rotation);
}

// The result is written after the input has been read and converted, so a caller may pass the same
// variable for both. The two point conversions below allow it too.
void ICALL_Transform_INTERNAL_CALL_TransformDirection(KolviEngine::Transform* self, KolviEngine::Vector3* direction,
                                                     KolviEngine::Vector3* result)
{
    *result = ToScriptVector3(TransformOf(self).TransformDirection(ToVector3f(*direction)));
}

void ICALL_Transform_INTERNAL_CALL_TransformPoint(KolviEngine::Transform* self, KolviEngine::Vector3* point,
                                                 KolviEngine::Vector3* result)
{
    *result = ToScriptVector3(TransformOf(self).TransformPoint(ToVector3f(*point)));
}

void ICALL_Transform_INTERNAL_CALL_InverseTransformPoint(KolviEngine::Transform* self, KolviEngine::Vector3* point,
                                                        KolviEngine::Vector3* result)
{
    *result = ToScriptVector3(TransformOf(self).InverseTransformPoint(ToVector3f(*point)));
}

int32_t ICALL_Transform_get_childCount(KolviEngine::Transform* self)
{
    return TransformOf(self).GetChildCount();
}

bool ICALL_Transform_get_hasChanged(KolviEngine::Transform* self)
{
    return TransformOf(self).HasChanged();
}

void ICALL_Transform_set_hasChanged(KolviEngine::Transform* self, bool changed)
{
    // Sets or clears the flag as told. Reading it, here or through the batch call, does not clear
    // it.
    TransformOf(self).SetHasChanged(changed);
}

int64_t ICALL_Transform_get_watchedChangeCount()
{
    return int64_t(Transform::GetWatchedChangeCount());
}

// The flags of many transforms in one call, for a cache that checks them all between two reads. A
// null slot names nothing and answers false; a destroyed transform answers true, as nothing read
// from it holds.
int32_t ICALL_Transform_INTERNAL_CALL_GetChangedFlags(sr::Array<sr::Ref<KolviEngine::Transform>>* transforms,
                                                      int32_t count, sr::Array<bool>* changed)
{
    // Both arrays are checked before their lengths are read below.
    RequireNonNull(transforms);
    RequireNonNull(changed);
    // The negative test comes first, so the casts see only counts from zero up. A count of 4 with
    // four transforms and three flags raises before any flag is written; a count of 0 passes and
    // returns 0.
    if (count < 0 || uintptr_t(count) > transforms->Length() || uintptr_t(count) > changed->Length())
        RaiseArgumentException("The count %d is outside the arrays (%zu transforms, %zu flags).", count,
                               size_t(transforms->Length()), size_t(changed->Length()));
    int32_t set = 0;
    // Entries of the flag array past the count keep their old values.
    for (int32_t i = 0; i < count; ++i)
    {
        KolviEngine::Transform* twin = (*transforms)[i].Get();
        const Transform* transform = twin ? EngineObjectOrNull<Transform>(twin) : nullptr;
        // Slots holding null, a destroyed transform, an unchanged one and a changed one give
        // false, true, false, true, and the call returns 2.
        const bool flag = twin && (!transform || transform->HasChanged());
        (*changed)[i] = flag;
        set += flag;
    }
    return set;
}

void ICALL_Transform_DetachChildren(KolviEngine::Transform* self)
{
    Transform& transform = TransformOf(self);
    // Each detached child leaves the list and the rest move up, so the first is taken until none
    // is left. A rising index would skip some: with three children, index 1 after the first
    // removal is the original third.
    while (transform.GetChildCount() > 0)
        transform.GetChild(0).SetParent(nullptr, kWorldPositionStays);
}

void ICALL_Transform_SetAsFirstSibling(KolviEngine::Transform* self)
{
    TransformOf(self).SetSiblingIndex(0);
}

void ICALL_Transform_SetAsLastSibling(KolviEngine::Transform* self)
{
    // Larger than any real index, so the child count need not be known; it relies on
    // SetSiblingIndex to bring the value down to the last place.
    TransformOf(self).SetSiblingIndex(INT32_MAX);
}

KolviEngine::Object* ICALL_Transform_Find(KolviEngine::Transform* self, sr::String* path)
{
    Transform& transform = TransformOf(self);
    // The path is followed from this transform, whereas ICALL_GameObject_Find starts from no
    // object.
    return ToScriptObject(transform.Find(ToEngineString(path)));
}

bool ICALL_Transform_IsChildOf(KolviEngine::Transform* self, KolviEngine::Transform* other)
{
    Transform& transform = TransformOf(self);
    // The other transform passes the same check as self, so a destroyed one raises and does not
    // answer false.
    return transform.IsChildOf(RequireEngineObject<Transform>(other));
}

KolviEngine::Object* ICALL_Transform_GetChild(KolviEngine::Transform* self, int32_t index)
{
    Transform& transform = TransformOf(self);
    // Checked before GetChild, which returns a reference and so cannot answer with null. With
    // three children, 0 to 2 pass, while -1 and 3 raise.
    if (index < 0 || index >= transform.GetChildCount())
        RaiseEngineException("%s", "Transform child out of bounds");
    // A child met by scripts before has its twin already: read it in place.
    Transform& child = transform.GetChild(index);
    if (ScriptingObjectPtr twin = child.GetScriptingObject())
        return reinterpret_cast<KolviEngine::Object*>(twin);
    // Reached when the child has no twin yet.
    return ToScriptObject(&child);
}
