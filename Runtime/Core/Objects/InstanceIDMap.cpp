#include "Runtime/Core/Objects/InstanceIDMap.h"

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
InstanceIDMap* g_InstanceIDMap = nullptr;
constinit RuntimeInstanceIDCounter g_RuntimeInstanceIDCounter;
} // namespace

InstanceIDMap* GetInstanceIDMap()
{
    return g_InstanceIDMap;
}

void SetInstanceIDMap(InstanceIDMap* map)
{
    g_InstanceIDMap = map;
}

RuntimeInstanceIDCounter& GetRuntimeInstanceIDCounter()
{
    return g_RuntimeInstanceIDCounter;
}

int32_t AllocateRuntimeInstanceID()
{
    return g_RuntimeInstanceIDCounter.Allocate();
}

void ReserveRuntimeInstanceIDs()
{
    g_RuntimeInstanceIDCounter.Reserve();
}

Mutex& GetInstanceIDLock()
{
    static Mutex lock;
    return lock;
}

void LockInstanceIDMap()
{
    GetInstanceIDLock().Lock();
}

void UnlockInstanceIDMap()
{
    GetInstanceIDLock().Unlock();
}

Object* LookUpLiveObject(int32_t instanceID)
{
    return g_InstanceIDMap ? g_InstanceIDMap->Find(instanceID) : nullptr;
}

Object* LookUpLiveObjectLocked(int32_t instanceID)
{
    MutexLock lock(GetInstanceIDLock());
    return LookUpLiveObject(instanceID);
}

bool IsInstanceIDAvailable(int32_t instanceID)
{
    return LookUpLiveObject(instanceID) != nullptr;
}

void ClearLoadedInstanceIDs(int32_t* instanceIDs, int32_t count)
{
    if (!g_InstanceIDMap || !instanceIDs)
        return;
    for (int32_t i = 0; i < count; ++i)
        if (g_InstanceIDMap->Find(instanceIDs[i]))
            instanceIDs[i] = 0;
}
