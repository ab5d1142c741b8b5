// The object handle and the script faces of game objects, components, scriptable objects and
// behaviours: defaults, checks and forwarding around their internal calls.
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

// The equality rule behind Equals, ScriptEquals and Ref's ==. With a null on either side, the
// answer is whether the other side is null too or has no engine object. With two references, only
// the identifiers count, and nobody asks whether the objects are alive: a dead handle -7 equals
// null and itself, but not a dead handle -9.
bool Object::CompareObjects(const Object* a, const Object* b)
{
    // Each IsScriptNull call sits behind its own null test, so it never runs on a null pointer.
    if (!a || !b)
        return (!a || a->IsScriptNull()) && (!b || b->IsScriptNull());
    return a->m_InstanceID == b->m_InstanceID;
}

bool Object::ScriptEquals(const sr::Object* a, const sr::Object* b)
{
    // The casts only remove const to suit sr::As; neither object is changed. An object that is no
    // handle becomes null and is compared as null.
    return CompareObjects(sr::As<Object>(const_cast<sr::Object*>(a)), sr::As<Object>(const_cast<sr::Object*>(b)));
}

bool Object::Equals(sr::Object* other)
{
    return CompareObjects(this, sr::As<Object>(other));
}

sr::String* Object::ToString()
{
    // The function returns a plain pointer, so the string the call returned is put in the
    // autorelease pool; otherwise it would lose its owner on return. get_name needs no such step
    // because it returns the Ref itself.
    return sr::Autorelease(Calls::Object_ToString(this));
}

sr::Ref<sr::String> Object::get_name()
{
    return Calls::Object_get_name(this);
}

void Object::set_name(sr::String* name)
{
    Calls::Object_set_name(this, name);
}

HideFlags Object::get_hideFlags()
{
    return Calls::Object_get_hideFlags(this);
}

void Object::set_hideFlags(HideFlags flags)
{
    Calls::Object_set_hideFlags(this, flags);
}

namespace {

// Only the reference is checked: a dead handle passes and meets the engine's own check.
void CheckOriginal(const Object* original)
{
    // A test of the raw pointer on purpose. IsTruthy would refuse dead handles as well, and those
    // are meant to reach the engine.
    if (!original)
        sr::Throw<sr::ArgumentException>("The object to instantiate is null.");
}

} // namespace

sr::Ref<Object> Object::Instantiate(Object* original)
{
    // Has to come before the call: a null original must raise ArgumentException without the engine
    // being entered.
    CheckOriginal(original);
    return Calls::Object_Internal_CloneSingle(original);
}

sr::Ref<Object> Object::Instantiate(Object* original, const Vector3& position, const Quaternion& rotation)
{
    CheckOriginal(original);
    // The call takes plain pointers, while the parameters are const references. The copies give it
    // memory of its own, which lives until the call returns, and keep the caller's values out of
    // reach.
    Vector3 positionCopy = position;
    Quaternion rotationCopy = rotation;
    return Calls::Object_INTERNAL_CALL_Internal_InstantiateSingle(original, &positionCopy, &rotationCopy);
}

// Nothing is checked here: null and any delay go to the engine as they are.
void Object::Destroy(Object* object, float delaySeconds)
{
    Calls::Object_Destroy(object, delaySeconds);
}

void Object::DestroyObject(Object* object, float delaySeconds)
{
    Calls::Object_DestroyObject(object, delaySeconds);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    Calls::Object_DestroyImmediate(object, allowDestroyingAssets);
}

void Object::DontDestroyOnLoad(Object* target)
{
    Calls::Object_DontDestroyOnLoad(target);
}

sr::Ref<sr::ArrayBase> Object::FindObjectsOfType(sr::Type* type)
{
    return Calls::Object_FindObjectsOfType(type);
}

sr::Ref<sr::ArrayBase> Object::FindSceneObjectsOfType(sr::Type* type)
{
    return Calls::Object_FindSceneObjectsOfType(type);
}

sr::Ref<sr::ArrayBase> Object::FindObjectsOfTypeIncludingAssets(sr::Type* type)
{
    return Calls::Object_FindObjectsOfTypeIncludingAssets(type);
}

// Runs the full search and keeps just the first element, so it costs as much as FindObjectsOfType.
// Which object comes first is up to the engine's order.
sr::Ref<Object> Object::FindObjectOfType(sr::Type* type)
{
    sr::Ref<sr::ArrayBase> found = FindObjectsOfType(type);
    // A missing array and an empty one are different cases: the first raises, the second is an
    // ordinary "not found" and gives null.
    if (!found.Get())
        sr::ThrowNullReference();
    if (found->Length() == 0)
        return nullptr;
    // The array is typed only as ArrayBase, so its slots are read as plain references and the
    // first one is cast back to a handle. The length test above must come first, since slot 0
    // doesn't exist in an empty array.
    return sr::As<Object>(static_cast<sr::RefArray*>(found.Get())->Slots()[0]);
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return Calls::Object_DoesObjectWithInstanceIDExist(instanceID);
}

sr::Ref<GameObject> Component::get_gameObject()
{
    // The engine hands out only game objects' twins: no class check is needed, and the reference
    // the call returned is handed on as it is (as Transform.GetChild does).
    sr::Ref<Object> owner = Calls::Component_get_gameObject(this);
    // Detach gives up the reference without dropping it, and Adopt takes it over without adding
    // one, so each read costs the caller exactly one. Adding one here would leave a count that
    // nobody gives back.
    return sr::Ref<GameObject>::Adopt(static_cast<GameObject*>(owner.Detach()));
}

// Asks the engine in a single call instead of reading the game object first, so no reference to
// the game object is taken.
bool Component::IsGameObjectActiveInHierarchy()
{
    return Calls::Component_IsGameObjectActiveInHierarchy(this);
}

sr::Ref<Transform> Component::get_transform()
{
    return sr::Cast<Transform>(Calls::Component_get_transform(this));
}

// The result refers to the object that holder keeps alive, so it must not be used after holder is
// gone. Callers declare holder as a local just before the call, which covers the rest of their
// return statement.
GameObject& Component::RequireGameObject(sr::Ref<GameObject>& holder)
{
    holder = get_gameObject();
    // Get() looks at the pointer alone. The bool of a Ref to a handle is also false for a handle
    // without an engine object, which would raise here instead of letting the forwarded call
    // decide.
    if (!holder.Get())
        sr::ThrowNullReference();
    return *holder.Get();
}

// Takes the name from the value's run-time class, not from the static type of the reference.
// Casting a Transform to a GameObject gives "Unable to cast object of type 'KolviEngine.Transform'
// to type 'KolviEngine.GameObject'."
void ThrowCastFailure(const sr::Object& value, const sr::ClassInfo& target)
{
    sr::Throw<sr::InvalidCastException>("Unable to cast object of type '" + sr::GetFullName(*value.GetClass()) +
                                        "' to type '" + sr::GetFullName(target) + "'.");
}

void Component::GetComponentFastPath(sr::Type* type, sr::Object** result)
{
    // The engine receives the address one pointer past result, not result itself: with 8-byte
    // pointers, a result at 0x1000 goes over as 0x1008. The engine side has to count on the same
    // shift, so the + 1 can't be changed here alone.
    Calls::Component_GetComponentFastPath(this, type, sr::IntPtr(reinterpret_cast<intptr_t>(result + 1)));
}

void GameObject::GetComponentFastPath(sr::Type* type, sr::Object** result)
{
    // Uses the same shift by one pointer as the component's form; the two must stay alike.
    Calls::GameObject_GetComponentFastPath(this, type, sr::IntPtr(reinterpret_cast<intptr_t>(result + 1)));
}

// The lookups by type go through the game object: the component fetches it, raises a null
// reference if there is none, and forwards the call. The local owner holds the game object until
// the forwarded call is done.
sr::Ref<Component> Component::GetComponent(sr::Type* type)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).GetComponent(type);
}

sr::Ref<Component> Component::GetComponentInChildren(sr::Type* type, bool includeInactive)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).GetComponentInChildren(type, includeInactive);
}

sr::Ref<Component::ComponentArray> Component::GetComponentsInChildren(sr::Type* type, bool includeInactive)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).GetComponentsInChildren(type, includeInactive);
}

sr::Ref<Component> Component::GetComponentInParent(sr::Type* type)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).GetComponentInParent(type);
}

sr::Ref<Component::ComponentArray> Component::GetComponentsInParent(sr::Type* type, bool includeInactive)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).GetComponentsInParent(type, includeInactive);
}

sr::Ref<Component::ComponentArray> Component::GetComponents(sr::Type* type)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).GetComponents(type);
}

sr::Ref<sr::String> Component::get_tag()
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).get_tag();
}

// Writes to the game object, so the new tag is seen by all of its components.
void Component::set_tag(sr::String* tag)
{
    sr::Ref<GameObject> owner;
    RequireGameObject(owner).set_tag(tag);
}

// Unlike the lookup by type, this one hands the component itself to the engine and doesn't read
// the game object first.
sr::Ref<Component> Component::GetComponent(sr::String* typeName)
{
    return sr::Cast<Component>(Calls::Component_GetComponent(this, typeName));
}

// Returns nothing: the caller's own list goes to the engine together with the type.
void Component::GetComponents(sr::Type* type, sr::Object* resultList)
{
    Calls::Component_GetComponentsForListInternal(this, type, resultList);
}

int64_t Component::GetComponentSetVersion()
{
    return Calls::Component_GetComponentSetVersion(this);
}

bool Component::CompareTag(sr::String* tag)
{
    return Calls::Component_CompareTag(this, tag);
}

void Component::SendMessageUpwards(sr::String* methodName, sr::Object* value, SendMessageOptions options)
{
    Calls::Component_SendMessageUpwards(this, methodName, value, options);
}

void Component::SendMessageUpwards(sr::String* methodName, SendMessageOptions options)
{
    // Three arguments select the form that takes a value, so this is no call to itself. The
    // receiver gets null as its value. SendMessage and BroadcastMessage follow the same pattern.
    SendMessageUpwards(methodName, nullptr, options);
}

void Component::SendMessage(sr::String* methodName, sr::Object* value, SendMessageOptions options)
{
    Calls::Component_SendMessage(this, methodName, value, options);
}

void Component::SendMessage(sr::String* methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

void Component::BroadcastMessage(sr::String* methodName, sr::Object* value, SendMessageOptions options)
{
    Calls::Component_BroadcastMessage(this, methodName, value, options);
}

void Component::BroadcastMessage(sr::String* methodName, SendMessageOptions options)
{
    BroadcastMessage(methodName, nullptr, options);
}

sr::Ref<GameObject> GameObject::Create(sr::String* name)
{
    // The handle comes first and is not bound yet; until the engine call below has run it counts
    // as null. The call then makes the engine object for this very handle and gives it its name.
    sr::Ref<GameObject> gameObject = sr::New<GameObject>();
    Calls::GameObject_Internal_CreateGameObject(gameObject.Get(), name);
    return gameObject;
}

// Adds the components in array order, after the object has been made. A null array therefore
// raises when the engine object already exists, and an empty array simply gives a bare object.
sr::Ref<GameObject> GameObject::Create(sr::String* name, TypeArray* components)
{
    sr::Ref<GameObject> gameObject = Create(name);
    if (!components)
        sr::ThrowNullReference();
    for (uintptr_t i = 0; i < components->Length(); ++i)
        gameObject->AddComponent((*components)[i].Get());
    return gameObject;
}

sr::Ref<Component> GameObject::AddComponent(sr::Type* type)
{
    return sr::Cast<Component>(Calls::GameObject_Internal_AddComponentWithType(this, type));
}

sr::Ref<Component> GameObject::GetComponent(sr::Type* type)
{
    return sr::Cast<Component>(Calls::GameObject_GetComponent(this, type));
}

sr::Ref<Component> GameObject::GetComponentInChildren(sr::Type* type, bool includeInactive)
{
    return sr::Cast<Component>(Calls::GameObject_GetComponentInChildren(this, type, includeInactive));
}

sr::Ref<Component> GameObject::GetComponentInParent(sr::Type* type)
{
    return sr::Cast<Component>(Calls::GameObject_GetComponentInParent(this, type));
}

sr::Ref<GameObject> GameObject::FindEventHandlers(sr::Type* type, bool searchParents, sr::Object* handlers)
{
    return Calls::GameObject_FindEventHandlers(this, type, searchParents, handlers);
}

// The shared engine call returns its result as a general array; this gives it back its component
// element type for the three callers below.
sr::Ref<GameObject::ComponentArray> GameObject::AsComponentArray(sr::Ref<sr::ArrayBase> array)
{
    return sr::Cast<ComponentArray>(array);
}

// The one engine call behind the plain, the child and the parent search. The order of the four
// flags matters, as they are all bool and the compiler won't notice a swap.
sr::Ref<sr::ArrayBase> GameObject::GetComponentsInternal(sr::Type* type, bool typed, bool recursive,
                                                         bool includeInactive, bool reverse, sr::Object* resultList)
{
    return Calls::GameObject_GetComponentsInternal(this, type, typed, recursive, includeInactive, reverse, resultList);
}

sr::Ref<GameObject::ComponentArray> GameObject::GetComponents(sr::Type* type)
{
    // The flags read: not typed, not recursive, inactive included, not reversed. The null list
    // means the result comes back as an array.
    return AsComponentArray(GetComponentsInternal(type, false, false, true, false, nullptr));
}

sr::Ref<GameObject::ComponentArray> GameObject::GetComponentsInChildren(sr::Type* type, bool includeInactive)
{
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

sr::Ref<GameObject::ComponentArray> GameObject::GetComponentsInParent(sr::Type* type, bool includeInactive)
{
    // Differs from the search in children only in the last flag: reverse set to true turns the
    // recursive search towards the parents.
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

sr::Ref<Transform> GameObject::get_transform()
{
    return sr::Cast<Transform>(Calls::GameObject_get_transform(this));
}

int32_t GameObject::get_layer()
{
    return Calls::GameObject_get_layer(this);
}

void GameObject::set_layer(int32_t layer)
{
    Calls::GameObject_set_layer(this, layer);
}

bool GameObject::get_active()
{
    return Calls::GameObject_get_active(this);
}

// The object's own flag. It stays true while an inactive parent makes get_activeInHierarchy false.
bool GameObject::get_activeSelf()
{
    return Calls::GameObject_get_activeSelf(this);
}

bool GameObject::get_activeInHierarchy()
{
    return Calls::GameObject_get_activeInHierarchy(this);
}

void GameObject::SetActive(bool value)
{
    Calls::GameObject_SetActive(this, value);
}

sr::Ref<sr::String> GameObject::get_tag()
{
    return Calls::GameObject_get_tag(this);
}

void GameObject::set_tag(sr::String* tag)
{
    Calls::GameObject_set_tag(this, tag);
}

void GameObject::SendMessage(sr::String* methodName, sr::Object* value, SendMessageOptions options)
{
    Calls::GameObject_SendMessage(this, methodName, value, options);
}

void GameObject::BroadcastMessage(sr::String* methodName, sr::Object* value, SendMessageOptions options)
{
    Calls::GameObject_BroadcastMessage(this, methodName, value, options);
}

void GameObject::BroadcastMessage(sr::String* methodName, SendMessageOptions options)
{
    BroadcastMessage(methodName, nullptr, options);
}

sr::Ref<GameObject> GameObject::Find(sr::String* name)
{
    return sr::Cast<GameObject>(Calls::GameObject_Find(name));
}

sr::Ref<GameObject> GameObject::FindWithTag(sr::String* tag)
{
    return sr::Cast<GameObject>(Calls::GameObject_FindWithTag(tag));
}

sr::Ref<sr::Array<sr::Ref<GameObject>>> GameObject::FindGameObjectsWithTag(sr::String* tag)
{
    return sr::Cast<sr::Array<sr::Ref<GameObject>>>(Calls::GameObject_FindGameObjectsWithTag(tag));
}

// Passes no handle, so the number is not tied to any one game object.
int64_t GameObject::GetHierarchyStateVersion()
{
    return Calls::GameObject_GetHierarchyStateVersion();
}

// Hands the script object that already exists to the engine, as GameObject::Create does. The
// CreateInstance functions work the other way round: they pass a name or a type and get the object
// back.
void ScriptableObject::Construct()
{
    Calls::ScriptableObject_Internal_CreateScriptableObject(this);
}

sr::Ref<ScriptableObject> ScriptableObject::CreateInstance(sr::String* className)
{
    return Calls::ScriptableObject_CreateInstance(className);
}

sr::Ref<ScriptableObject> ScriptableObject::CreateInstance(sr::Type* type)
{
    return Calls::ScriptableObject_CreateInstanceFromType(type);
}

bool Behaviour::get_enabled()
{
    return Calls::Behaviour_get_enabled(this);
}

void Behaviour::set_enabled(bool enabled)
{
    Calls::Behaviour_set_enabled(this, enabled);
}

// Asked of the engine as a question of its own, not worked out here from get_enabled and the state
// of the game object.
bool Behaviour::get_isActiveAndEnabled()
{
    return Calls::Behaviour_get_isActiveAndEnabled(this);
}

namespace {

// Changes only the pointer's type; the address stays the same and no class is checked. The result
// is borrowed: no reference is added, so routine must stay alive for the whole call it is used in.
IEnumeratorObject* EnumeratorObjectOf(const sr::Enumerator& routine)
{
    return reinterpret_cast<IEnumeratorObject*>(routine.object.Get());
}

} // namespace

// The method is given by name and the delay in seconds; neither is checked here.
void UserBehaviour::Invoke(sr::String* methodName, float delaySeconds)
{
    Calls::UserBehaviour_Invoke(this, methodName, delaySeconds);
}

void UserBehaviour::InvokeRepeating(sr::String* methodName, float delaySeconds, float repeatSeconds)
{
    Calls::UserBehaviour_InvokeRepeating(this, methodName, delaySeconds, repeatSeconds);
}

// Without a name every pending call of this behaviour is meant, which is a separate engine call
// and not the named one with null. IsInvoking is split in the same way.
void UserBehaviour::CancelInvoke()
{
    Calls::UserBehaviour_Internal_CancelInvokeAll(this);
}

void UserBehaviour::CancelInvoke(sr::String* methodName)
{
    Calls::UserBehaviour_CancelInvoke(this, methodName);
}

bool UserBehaviour::IsInvoking()
{
    return Calls::UserBehaviour_Internal_IsInvokingAll(this);
}

bool UserBehaviour::IsInvoking(sr::String* methodName)
{
    return Calls::UserBehaviour_IsInvoking(this, methodName);
}

// Passes the enumerator's object, so the caller's routine keeps its own reference. The Coroutine
// that comes back can be given to StopCoroutine later.
sr::Ref<Coroutine> UserBehaviour::StartCoroutine(const sr::Enumerator& routine)
{
    return Calls::UserBehaviour_StartCoroutine_Auto(this, EnumeratorObjectOf(routine));
}

// Starts the routine by its method name, with a value for it; StopCoroutine has a matching form
// that takes a name.
sr::Ref<Coroutine> UserBehaviour::StartCoroutine(sr::String* methodName, sr::Object* value)
{
    return Calls::UserBehaviour_StartCoroutine(this, methodName, value);
}

void UserBehaviour::StopCoroutine(sr::String* methodName)
{
    Calls::UserBehaviour_StopCoroutine(this, methodName);
}

// Start and stop both go through EnumeratorObjectOf, so the same enumerator gives the engine the
// same pointer both times. A new enumerator made from the same method is a different object.
void UserBehaviour::StopCoroutine(const sr::Enumerator& routine)
{
    Calls::UserBehaviour_StopCoroutineViaEnumerator_Auto(this, EnumeratorObjectOf(routine));
}

// Takes the object StartCoroutine returned, whichever way the routine was started.
void UserBehaviour::StopCoroutine(Coroutine* routine)
{
    Calls::UserBehaviour_StopCoroutine_Auto(this, routine);
}

void UserBehaviour::StopAllCoroutines()
{
    Calls::UserBehaviour_StopAllCoroutines(this);
}

bool UserBehaviour::get_useGUILayout()
{
    return Calls::UserBehaviour_get_useGUILayout(this);
}

void UserBehaviour::set_useGUILayout(bool value)
{
    Calls::UserBehaviour_set_useGUILayout(this, value);
}

// Goes through the script-side facade instead of an engine call, so the channel's enabled flag and
// type filter apply to it. No context object is passed, so the message is not tied to this
// behaviour.
void UserBehaviour::Print(sr::Object* message)
{
    Debug::Log(message);
}

} // namespace KolviEngine
