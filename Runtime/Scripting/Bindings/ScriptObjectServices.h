#pragma once
// What the internal calls do to engine objects for script code: destruction from a script (now or
// after a delay), the engine class a script class stands for, searches for objects of a script
// type and for a component by name, and script arrays of twins. Main thread only.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Object;
namespace Kolvi
{
class GameObject;
}

// Whether the class table holds the identifier (negative ones never).
bool IsRegisteredClassID(int32_t classID);

// Nothing for an identifier without an object. With a delay of 0 or less a behaviour is disabled
// at once, and so are the behaviours of a game object and of its direct children's game objects;
// then the destruction is queued.
void DestroyObjectFromScripting(int32_t instanceID, float delay);

// The engine class of the script class or of its nearest base that maps to one (a script
// behaviour or scriptable object class maps to 114); -1 for a class outside KolviEngine.Object.
int32_t GetEngineClassIDForScriptClass(const sr::ClassInfo* scriptClass);

// Which objects a type search keeps.
enum FindObjectsMode : int32_t
{
    kFindAssetsToo = 0,
    kFindSceneObjects = 1,
    kFindEvenHidden = 2,
};
// Every live object of the type's engine class whose twin is of the type, in identifier order,
// as an array of that type (autoreleased); logs and gives null for a type that is none or not an
// engine object's.
sr::ArrayBase* FindObjectsOfType(sr::Object* type, FindObjectsMode mode);

// Scriptable objects: each is a new numbered UserBehaviour without a game object, bound to a
// script object of a class derived from KolviEngine.ScriptableObject, reset and awoken (Awake,
// then OnEnable). Failures are logged as errors and give null; no engine object is left behind.
// The script object of a new instance of the type's class (awoken when asked); null for a type
// that is none, or whose class is abstract, a behaviour's or no scriptable object's.
sr::Object* CreateScriptableObjectInstanceFromType(sr::Object* type, bool applyDefaults);
// The same for the class of the script asset of that name.
sr::Object* CreateScriptableObjectInstanceFromName(const std::string& className);
// For a script object made by script code with `new` (its constructor runs): warns that
// CreateInstance should have made it and gives it its engine object; one already bound is left.
void BindScriptableObjectFromConstructor(sr::Object* scriptObject);

// The first component of the engine class of that name, else the first script behaviour (with a
// twin) of the script class of that name; null when there is none.
sr::Object* GetComponentByName(Kolvi::GameObject& gameObject, const std::string& name);

// A new array of the element class holding the objects' twins (a counted store each).
sr::Ref<sr::ArrayBase> CreateScriptingArrayFromObjects(const dynamic_array<sr::Object*>& twins,
                                                       const sr::ClassInfo& elementClass);

// A script list's item array and count (null and 0 for a null list), read in place.
sr::ArrayBase* ScriptListItems(sr::Object* list);
int32_t ScriptListCount(sr::Object* list);

// Replaces a script list's item array by a new zero-filled one of the element class and length (a
// counted store); the new array.
sr::ArrayBase* ReplaceScriptListItems(sr::Object* list, const sr::ClassInfo& elementClass, uintptr_t length);
// Sets a script list's count and moves its version on.
void SetScriptListCount(sr::Object* list, int32_t count);

// What a filled script list leaves in its item array beyond the new count.
enum class ScriptListTail
{
    kCleared,
    kKept,
};
// Writes the twins into a script list: its item array is replaced by a new one of the element
// class only when it is too short; the count is set and the version incremented.
void FillScriptList(sr::Object* list, const dynamic_array<sr::Object*>& twins, const sr::ClassInfo& elementClass,
                    ScriptListTail tail);
