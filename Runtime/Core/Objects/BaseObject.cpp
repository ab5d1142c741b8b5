#include "Runtime/Core/Objects/BaseObject.h"

#include <atomic>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/DestroyedObjectCount.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
std::atomic<uint64_t> g_DestroyedObjectCount{0};
} // namespace

uint64_t GetDestroyedObjectCount()
{
    return g_DestroyedObjectCount.load(std::memory_order_relaxed);
}

Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0),
      m_Bits(uint32_t(label) & kMemoryLabelMask),
      m_EventIndex(nullptr),
      m_ScriptingHandle(0),
      m_ScriptingObject(nullptr)
{
}

Object::~Object() = default;

void Object::SetHideFlags(uint32_t flags)
{
    SetBits(kHideFlagsMask, kHideFlagsShift, flags);
}

const char* Object::GetClassName() const
{
    return ClassIDToName(GetCachedClassID());
}

void Object::SetScriptingObject(ScriptingObjectPtr object)
{
    if (m_ScriptingObject)
    {
        // A twin already held is let go first, so its handle is never lost.
        SetScriptingObjectNativePointer(m_ScriptingObject, nullptr);
        FreeGCHandle(m_ScriptingHandle);
        m_ScriptingHandle = 0;
        m_ScriptingObject = nullptr;
    }
    if (object)
    {
        m_ScriptingHandle = NewGCHandle(object);
        m_ScriptingObject.store(object, std::memory_order_release);
    }
}

bool Object::AddEvent(EventCallback callback, void* userData)
{
    return GetEventManager().AddEvent(m_EventIndex, callback, userData);
}

void Object::RemoveEvent(EventCallback callback, void* userData)
{
    GetEventManager().RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(EventCallback callback, void* userData) const
{
    return EventManager::HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int32_t kind)
{
    EventManager::InvokeEvent(m_EventIndex, this, kind);
}

void Object::AssignNewInstanceID()
{
    MutexLock lock(GetInstanceIDLock());
    m_InstanceID = AllocateRuntimeInstanceID();
    CacheClassID();
    InsertIntoIDMap();
}

void Object::InsertIntoIDMap()
{
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->Insert(m_InstanceID, this);
}

void Object::InsertIntoIDMapLocked()
{
    MutexLock lock(GetInstanceIDLock());
    InsertIntoIDMap();
}

void Object::RegisterLoadedObject()
{
    CacheClassID();
    InsertIntoIDMap();
}

void Object::DestroySingle(Object* object)
{
    if (!object)
        return;
    // Before the identifier lock: the persistent manager's locks come first.
    if (object->IsPersistent())
        ForgetPersistentObject(object->GetInstanceID(), kDestroyObjectFromFile);
    MutexLock lock(GetInstanceIDLock());
    DestroyLocked(object);
}

void Object::DestroyLocked(Object* object)
{
    object->PrepareForDestroy();
    DeletePrepared(object);
}

void Object::DestroyByInstanceID(int32_t instanceID)
{
    ForgetPersistentObject(instanceID, kForgetObjectIdentifier);
    MutexLock lock(GetInstanceIDLock());
    if (Object* object = LookUpLiveObject(instanceID))
        DestroyLocked(object);
}

void Object::PrepareForDestroy()
{
    g_DestroyedObjectCount.fetch_add(1, std::memory_order_relaxed);
    if (m_EventIndex)
    {
        InvokeEvent(kWillDestroyEvent);
        GetEventManager().ClearEvents(m_EventIndex);
    }
    {
        MutexLock lock(GetInstanceIDLock());
        if (InstanceIDMap* map = GetInstanceIDMap(); map && map->Find(m_InstanceID) == this)
            map->Erase(m_InstanceID);
    }
    Cleanup();
    m_InstanceID = 0;
    if (m_ScriptingObject)
    {
        SetScriptingObjectInstanceID(m_ScriptingObject, 0);
        SetScriptingObject(nullptr);
    }
}

void Object::DeletePrepared(Object* object)
{
    // The label is read before the destructor ends the object's life.
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    KV_FREE(label, object);
}

Object* RegisterProducedObject(Object* object, int32_t instanceID, ObjectCreationMode mode)
{
    if (!object)
        return nullptr;
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        object->CacheClassID();
        if (mode == kCreateObjectDefault)
            object->InsertIntoIDMapLocked();
        else if (mode == kCreateObjectDefaultNoLock)
            object->InsertIntoIDMap();
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        object->SetInstanceID(AllocateRuntimeInstanceID());
        object->CacheClassID();
        object->InsertIntoIDMap();
    }
    else
    {
        object->AssignNewInstanceID();
    }
    return object;
}

#define KV_DEFINE_EMPTY_TRANSFER_SLOT(Kind, Slot, ...) \
    void Object::Slot(Kind&) {}
KV_FOR_EACH_OBJECT_TRANSFER_KIND(KV_DEFINE_EMPTY_TRANSFER_SLOT, )
#undef KV_DEFINE_EMPTY_TRANSFER_SLOT
