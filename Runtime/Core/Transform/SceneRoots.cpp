/*
 * Maintains the intrusive lists of parentless transforms and asks the installed hooks for the
 * active or integrating scene, answering null when a hook is not set.
 */
#include "Runtime/Core/Transform/SceneRoots.h"

#include "Runtime/Core/Transform/Transform.h"

namespace
{
SceneRootsHooks g_Hooks;
}

SceneRootList::~SceneRootList()
{
    // Unlinking through the owner also clears its scene pointer, which would otherwise dangle in
    // transforms that outlive the scene. It shortens the list too, so the loop ends.
    while (m_Roots.IsLinked())
        m_Roots.GetNext()->GetOwner()->UnlinkFromSceneRoots();
}

int32_t SceneRootList::GetRootCount() const
{
    int32_t count = 0;
    for (const ListNode<Transform>* node = m_Roots.GetNext(); node != &m_Roots; node = node->GetNext())
        ++count;
    return count;
}

bool SceneRootList::Contains(const Transform& transform) const
{
    return transform.GetScene() == this && transform.IsInSceneRoots();
}

void SetSceneRootsHooks(const SceneRootsHooks& hooks)
{
    g_Hooks = hooks;
}

SceneRootList* GetActiveSceneRoots()
{
    return g_Hooks.getActiveScene ? g_Hooks.getActiveScene() : nullptr;
}

SceneRootList* GetIntegratingSceneRoots()
{
    return g_Hooks.getIntegratingScene ? g_Hooks.getIntegratingScene() : nullptr;
}

void AddRootTransform(SceneRootList& scene, Transform& transform)
{
    transform.LinkIntoSceneRoots(scene);
}

void RemoveRootTransform(Transform& transform)
{
    transform.UnlinkFromSceneRoots();
}
