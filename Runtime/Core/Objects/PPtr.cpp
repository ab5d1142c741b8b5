#include "Runtime/Core/Objects/PPtr.h"

#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
PersistentObjectLoader g_PersistentObjectLoader = nullptr;
PersistentObjectLoader g_PersistentObjectPreallocator = nullptr;

Object* FindOrAsk(int32_t instanceID, PersistentObjectLoader loader)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = InstanceIDToObject(instanceID, kInstanceIDLookupLocked))
        return live;
    if (instanceID > 0 && loader)
        return loader(instanceID);
    return nullptr;
}
} // namespace

void SetPersistentObjectLoader(PersistentObjectLoader loader)
{
    g_PersistentObjectLoader = loader;
}

void SetPersistentObjectPreallocator(PersistentObjectLoader preallocator)
{
    g_PersistentObjectPreallocator = preallocator;
}

Object* DereferenceInstanceID(int32_t instanceID)
{
    return FindOrAsk(instanceID, g_PersistentObjectLoader);
}

Object* ResolveInstanceID(int32_t instanceID, bool threaded)
{
    return FindOrAsk(instanceID, threaded ? g_PersistentObjectPreallocator : g_PersistentObjectLoader);
}
