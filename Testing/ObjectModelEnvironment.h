#pragma once
// The object model started as engine start does it, for one test: the class system with the
// core classes (and the test's own), the message identifiers, the class initialisers and the
// message tables; destruction runs the class clean-ups and ends the class system. A scene
// root list stands in for the active scene while the environment lives.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Transform/SceneRoots.h"

class ClassRegistry;
class Object;
namespace Kolvi { class GameObject; }

class ObjectModelEnvironment
{
public:
    using ExtraRegistration = void (*)(ClassRegistry& registry);

    explicit ObjectModelEnvironment(ExtraRegistration registerExtraClasses = nullptr);
    ~ObjectModelEnvironment();
    ObjectModelEnvironment(const ObjectModelEnvironment&) = delete;
    ObjectModelEnvironment& operator=(const ObjectModelEnvironment&) = delete;

    SceneRootList& GetActiveScene() { return m_ActiveScene; }

private:
    SceneRootList m_ActiveScene;
};

// Destroys every object the instance-identifier map still holds (a test's or a benchmark's
// loaded files), one at a time.
void DestroyAllLiveObjects();
// Destroys every live game object hierarchy from its root, the way the engine does: an object
// destroyed on its own stays in its parent's child list, where a component clean-up that tells
// the children (a canvas group's) still reaches it.
void DestroyRootHierarchies();
// The first live game object of that name found (a loaded scene's), or null.
Kolvi::GameObject* FindLiveGameObject(const std::string& name);
// Appends the game object, its components and its children's, depth first, each with the next
// path identifier (the list's size plus one): the objects a level file of that hierarchy holds.
void AddHierarchyObjects(Kolvi::GameObject& gameObject, std::vector<std::pair<int64_t, Object*>>& objects);
