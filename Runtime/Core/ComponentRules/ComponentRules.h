#pragma once
// Components are added and objects destroyed through these rules. Adding plans the whole set
// first: required components (recursively, depth first, each class once) come before the one
// that needs them, and conflicting, duplicate, abstract or otherwise refused components stop
// the addition with a message before anything is made. Immediate destruction checks that the
// object may go now (not twice, not during an activation walk, not inside physics or
// animation callbacks) and that no other component still needs a component being removed;
// refusals are logged and change nothing. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "Runtime/Core/GameObjects/GameObject.h"

// Adds the class with everything it requires; the requested component, or null with the
// reasons in the error text (when given). Logs nothing.
Kolvi::Component* AddComponentWithRequirements(Kolvi::GameObject& gameObject, int32_t classID,
                                               std::string* error = nullptr);
// By registered class name, a leading "KolviEngine." ignored.
Kolvi::Component* AddComponentByName(Kolvi::GameObject& gameObject, const char* name, std::string& error);
// Each failure is logged as an error.
void AddComponentsByName(Kolvi::GameObject& gameObject, std::initializer_list<const char*> names);

// A new game object with the hide flags set right after its identifier, reset, named and woken
// with mode 4, activated when asked, then given the named components under the rules.
Kolvi::GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                                 std::initializer_list<const char*> componentNames);

// What scripts create: an active game object with a Transform, named "New Game Object" when no
// name is given.
Kolvi::GameObject& CreateGameObjectWithTransform(const char* name = nullptr);

// Whether the component may leave its game object: not its Transform, and not while another
// component requires its class and it is the only one of its class there.
bool CanRemoveComponent(Kolvi::Component& component, std::string& error);

// Immediate destruction with every check; most callers skip nothing, engine code that cleans
// up its own objects skips the dependency check.
void DestroyObjectChecked(Object* object, bool skipDependencyCheck = false);
// Queues the object's checked destruction on the delayed-call manager after the delay (in the
// frame and fixed-step runs, and when the queue is cleared).
void DestroyObjectDelayed(Object& object, float delay);

// Set while physics trigger and contact callbacks, animation events and validation run: then
// game objects and components may only be destroyed later, not immediately.
void SetDestroyImmediateForbidden(bool forbidden);
bool IsDestroyImmediateForbidden();
