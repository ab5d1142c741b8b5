#include "Runtime/Camera/CullingGroup.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void CullingGroupManager::AddGroup(CullingGroup& group)
{
    group.m_Index = int32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

void CullingGroupManager::RemoveGroup(CullingGroup& group)
{
    if (group.m_Index < 0)
        return;
    CullingGroup* last = m_Groups.back();
    m_Groups[size_t(group.m_Index)] = last;
    last->m_Index = group.m_Index;
    m_Groups.pop_back();
    group.m_Index = -1;
}

CullingGroupManager& GetCullingGroupManager()
{
    static CullingGroupManager manager;
    return manager;
}

CullingGroup* CreateCullingGroup(ScriptingObjectPtr scriptObject)
{
    CullingGroup* group = KV_NEW(CullingGroup, kMemCulling, scriptObject);
    GetCullingGroupManager().AddGroup(*group);
    return group;
}

void DisposeCullingGroup(CullingGroup* group)
{
    if (!group)
        return;
    GetCullingGroupManager().RemoveGroup(*group);
    KV_DELETE(group, kMemCulling);
}
