/*
 * Turns instance identifiers into objects by looking among the live ones and, failing that, asking
 * a hook. The hooks start null, and a missing one gives null or does nothing. Loading and
 * preallocating share one path and differ only in the hook they pass to it.
 */
#include "Runtime/Core/Objects/PPtr.h"

#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
PersistentObjectLoader g_PersistentObjectLoader = nullptr;
PersistentObjectLoader g_PersistentObjectPreallocator = nullptr;
PersistentObjectForgetter g_PersistentObjectForgetter = nullptr;
PersistentObjectLoader g_LoadedObjectFinder = nullptr;

Object* FindOrAsk(int32_t instanceID, PersistentObjectLoader loader)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = LookUpLiveObjectLocked(instanceID))
        return live;
    // A negative identifier that is not live, such as -8, ends as null without reaching the
    // loader.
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

void SetLoadedObjectFinder(PersistentObjectLoader finder)
{
    g_LoadedObjectFinder = finder;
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

Object* InstanceIDToObject(int32_t instanceID, int32_t options)
{
    if (!(options & kInstanceIDLookupLocked))
        return DereferenceInstanceID(instanceID);
    if (Object* live = LookUpLiveObjectLocked(instanceID))
        return live;
    // Unlike FindOrAsk, this passes negative identifiers on as well; only 0 is held back.
    return instanceID != 0 && g_LoadedObjectFinder ? g_LoadedObjectFinder(instanceID) : nullptr;
}

Object* PersistentInstanceIDToObject(int32_t instanceID)
{
    // The live objects are not looked up first, so the loader is asked even for an identifier that
    // is already live.
    return instanceID > 0 && g_PersistentObjectLoader ? g_PersistentObjectLoader(instanceID) : nullptr;
}
