#pragma once
// The data-level steps of adding and destroying components and game objects that the object
// model itself needs: producing and attaching one component without rule checks (the
// missing-transform repair uses it), creating a game object with components by class name,
// and destroying a game object with its subtree. The full add and destroy operations, with
// their rules and checks, are built on these by the component-rules module.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "Runtime/Core/GameObjects/GameObject.h"

// Produces a component of the class (label 50, new run-time identifier), resets it, attaches
// it, resets it again with its reset hook, keeps the transform unique, announces
// "OnDidAddComponent" and wakes it with mode 4. Null with the error text set when refused.
Kolvi::Component* ProduceAndAttachComponent(Kolvi::GameObject& gameObject, int32_t classID, std::string& error);

// A new game object (label 50, new run-time identifier), reset, named, woken with mode 4 and
// activated, then given a component of each named class in order under the component rules
// (required ones first); each refusal is logged. Defined with the rules (ComponentRules.cpp).
Kolvi::GameObject& CreateGameObject(const char* name, std::initializer_list<const char*> componentClassNames);

// Deactivates the game object (kind 2), tells its subtree it is being destroyed (the
// destroy-notification hook first), detaches it from its parent and destroys every component
// and game object of the subtree, children first, through delete batches of at most 256
// (persistent objects are forgotten by their files first). A game object in its activation
// walk is refused with an error.
void DestroyGameObjectHierarchy(Kolvi::GameObject& gameObject);

// Told about each game object of a subtree whose destruction begins; none by default.
using GameObjectDestroyHook = void (*)(Kolvi::GameObject& gameObject);
void SetDestroyNotificationHook(GameObjectDestroyHook hook);
