#pragma once
// The engine side of script twins and script messages: the twin of an engine object made on
// first demand, script method lookups by name, and the delivery of a named message to the
// script behaviours of a game object, of its subtree or of its ancestors (SendMessage,
// BroadcastMessage, SendMessageUpwards).
#include <cstdint>

#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"

class Object;
namespace Kolvi
{
class GameObject;
}

// The object's twin: the one it holds, else (for any class but the script behaviour, whose twin
// comes with its script) a new one bound to it; null for a null object or a class without one.
ScriptingObjectPtr GetOrCreateScriptingObject(Object* object);
// Under the instance-identifier lock: the twin the object already has when another thread was
// first (managed is dropped), else managed, given the object's address and identifier.
ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr managed, Object& object);

// The class by its three names, then its method of that name with any parameter count.
ScriptingMethodPtr FindMethod(const char* assemblyName, const char* namespaceName, const char* className,
                              const char* methodName);
// The class's own method, any parameter count, with the flags; without flag 8 the parents too.
ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr scriptClass, const char* methodName, int32_t flags);
// The class's own method, then each parent's, stopping before stopClass or at the root.
ScriptingMethodPtr FindMethodBelow(const char* methodName, ScriptingClassPtr scriptClass, ScriptingClassPtr stopClass);
// Walks up the parents while the runtime's class test holds and the class is not stopClass.
ScriptingClassPtr SkipClassesWhile(ScriptingClassPtr scriptClass, ScriptingClassPtr stopClass);

// Calls the method on each script behaviour (class 114 exactly, with a twin) of the active game
// object, in component order; true when any was called. A call that destroys the game object
// ends the delivery (true).
bool SendMessageToBehaviours(Kolvi::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
// The game object, then its children's subtrees (collected by identifier beforehand, so a call
// that destroys a child skips just that subtree); the results ORed.
bool BroadcastToBehaviours(Kolvi::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
// The game object, then the game object of each ancestor up to the root; the results ORed.
bool SendMessageUpwards(Kolvi::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
