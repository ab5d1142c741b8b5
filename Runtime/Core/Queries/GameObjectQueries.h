#pragma once
// Read-only services over the game object hierarchy for the script layer and other engine
// subsystems: the main camera, broadcasting a message to every active game object, finding
// components in a subtree or up the parent chain, tag numbers from names, hierarchy paths and
// the display string of an object. None of them changes the hierarchy. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct MessageIdentifier;
struct MessageData;

// The first enabled camera (exact class 20) among the active game objects tagged "MainCamera",
// in active-list order; null when there is none.
Behaviour* FindMainCamera();

// Sends the message to the components of every game object alive when the broadcast starts and
// still alive and active in the hierarchy when its turn comes.
void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);

// Pre-order over the subtree: each visited game object contributes, in component order, its
// components derived from the class, when includeInactive is set or it is active in the
// hierarchy; children are visited either way.
void CollectComponentsInChildren(Kolvi::GameObject& gameObject, bool includeInactive, int32_t classID,
                                 dynamic_array<Kolvi::Component*>& result);
// The same walk without the active test.
void CollectComponentsInHierarchy(Kolvi::GameObject& gameObject, int32_t classID,
                                  dynamic_array<Kolvi::Component*>& result);
// The first component of exactly the class on the game object or, going up, its parents'.
Kolvi::Component* FindComponentInParents(Kolvi::GameObject& gameObject, int32_t classID);

// The tag number of the name. A null name or a name the tag manager does not know gives -1
// with the script layer's error text ("Tag: tag name is null." / "Tag: %s is not defined.");
// the script call raises it as its null-reference or engine exception.
int32_t TagFromString(const char* name, std::string& error);

// Root name first, "/" between names, for a game object or a component's game object; "" for
// anything else.
std::string GetHierarchyPath(Object* object);
// "" for an empty path, else "Scene hierarchy path \"<path>\"".
std::string GetHierarchyPathForMessage(Object* object);

// "null" for no object; else "<name> (<type>)", the type being "KolviEngine.<class name>" or,
// for a script behaviour, its script class's full name.
std::string ObjectToDisplayString(Object* object);
// The object when its class derives from the script behaviour class (114), else null.
Object* AsUserBehaviour(Object* object);

// The script class's full name of a script behaviour; installed by the scripting bridge.
using ScriptFullNameHook = std::string (*)(Object& behaviour);
void SetScriptFullNameHook(ScriptFullNameHook hook);
