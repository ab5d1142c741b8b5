#pragma once
// The root lists of scenes, as far as transforms need them: each scene keeps the transforms
// without parent that belong to it in an intrusive list. Which scene a new root joins is asked
// of the scene manager through two hooks (none installed: roots are not tracked).
#include <cstdint>

#include "Runtime/Core/GameObjects/IntrusiveList.h"

class Transform;

class SceneRootList
{
public:
    SceneRootList() = default;
    SceneRootList(const SceneRootList&) = delete;
    SceneRootList& operator=(const SceneRootList&) = delete;
    ~SceneRootList();

    ListNode<Transform>& GetHead() { return m_Roots; }
    int32_t GetRootCount() const;
    bool Contains(const Transform& transform) const;

private:
    ListNode<Transform> m_Roots;
};

struct SceneRootsHooks
{
    // The active scene's roots, or null.
    SceneRootList* (*getActiveScene)() = nullptr;
    // The roots of the scene on top of the integrating stack, or null when it is empty.
    SceneRootList* (*getIntegratingScene)() = nullptr;
};
void SetSceneRootsHooks(const SceneRootsHooks& hooks);
SceneRootList* GetActiveSceneRoots();
SceneRootList* GetIntegratingSceneRoots();

// Appends the transform to the scene's roots (leaving any list it was in).
void AddRootTransform(SceneRootList& scene, Transform& transform);
// Takes the transform out of its scene's roots; nothing when it is in none.
void RemoveRootTransform(Transform& transform);
