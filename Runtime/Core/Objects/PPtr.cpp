#include "Runtime/Core/Objects/PPtr.h"

#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
PersistentObjectLoader g_PersistentObjectLoader = nullptr;
PersistentObjectLoader g_PersistentObjectPreallocator = nullptr;
PersistentObjectForgetter g_PersistentObjectForgetter = nullptr;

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

void SetPersistentObjectForgetter(PersistentObjectForgetter forgetter)
{
    g_PersistentObjectForgetter = forgetter;
}

void ForgetPersistentObject(int32_t instanceID, MakeObjectUnpersistentMode mode)
{
    if (g_PersistentObjectForgetter)
        g_PersistentObjectForgetter(instanceID, mode);
}

Object* DereferenceInstanceID(int32_t instanceID)
{
    return FindOrAsk(instanceID, g_PersistentObjectLoader);
}

Object* ResolveInstanceID(int32_t instanceID, bool threaded)
{
    return FindOrAsk(instanceID, threaded ? g_PersistentObjectPreallocator : g_PersistentObjectLoader);
}
