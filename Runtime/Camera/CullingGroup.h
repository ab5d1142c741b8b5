#pragma once
// Culling groups: script-owned sets of bounding spheres whose visibility and distance bands the
// camera's cull recomputes. Least form: the record bound to its script object and the manager's
// list of live groups; the spheres, the cull and the event delivery come with the render loops.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/ScriptingTwin.h"

class CullingGroup
{
public:
    explicit CullingGroup(ScriptingObjectPtr scriptObject) : m_ScriptObject(scriptObject) {}

    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }
    // The position in the manager's list, -1 when not in it.
    int32_t GetIndex() const { return m_Index; }

private:
    friend class CullingGroupManager;
    ScriptingObjectPtr m_ScriptObject;
    int32_t m_Index = -1;
};

class CullingGroupManager
{
public:
    void AddGroup(CullingGroup& group);
    // The last group moves into the removed one's place.
    void RemoveGroup(CullingGroup& group);
    size_t GetGroupCount() const { return m_Groups.size(); }

private:
    std::vector<CullingGroup*> m_Groups;
};

CullingGroupManager& GetCullingGroupManager();

// A new group bound to the script object, in the manager's list.
CullingGroup* CreateCullingGroup(ScriptingObjectPtr scriptObject);
// Takes the group out of the manager's list and frees it; null does nothing.
void DisposeCullingGroup(CullingGroup* group);
