#include "Runtime/Core/Objects/PPtr.h"

#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
PersistentObjectLoader g_PersistentObjectLoader = nullptr;
}

void SetPersistentObjectLoader(PersistentObjectLoader loader)
{
    g_PersistentObjectLoader = loader;
}

Object* DereferenceInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = InstanceIDToObject(instanceID, kInstanceIDLookupLocked))
        return live;
    if (instanceID > 0 && g_PersistentObjectLoader)
        return g_PersistentObjectLoader(instanceID);
    return nullptr;
}
