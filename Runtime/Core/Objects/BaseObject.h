#pragma once
// Object: the root of every engine object that is created by class identifier, referenced by
// instance identifier and destroyed through the destroy functions.
//
// Header, in this order: virtual table, instance identifier, packed word, event list, GC
// handle and pointer of the script-side twin. Packed word: bits 0-11 memory label, 12-13
// temporary marker bits for other modules, 14-19 hide flags, 20 persistent, 21-31 class
// identifier of the most derived class.
//
// Objects are made only by their class's factory (ProduceObject, or CreateObject in engine
// code) under a memory label, and end only through DestroySingle, DestroyLocked,
// DestroyByInstanceID or PrepareForDestroy + DeletePrepared; the destructor is protected and
// plain new is unavailable.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

enum ObjectCreationMode : int32_t
{
    // Identifier and map insertion under the instance-identifier lock.
    kCreateObjectDefault = 0,
    // Off the main thread: a given identifier is stored, the loader inserts the object later.
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the instance-identifier lock.
    kCreateObjectDefaultNoLock = 2,
};

// The awake modes with a meaning fixed by the object model; the loaders add theirs.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

class ClassRegistry;

// The transfer kinds every object can run its one transfer body with, each with its virtual
// slot. The serialization module defines the kinds and fills the slots of a class with
// KV_IMPLEMENT_OBJECT_TRANSFER; a new kind is one more line here. X gets (kind, slot, extra...).
#define KV_FOR_EACH_OBJECT_TRANSFER_KIND(X, ...)                                                                  \
    X(WriteTransfer, TransferWriteVirtual, __VA_ARGS__)                                                           \
    X(ReadTransfer, TransferReadVirtual, __VA_ARGS__)                                                             \
    X(RemapTransfer, TransferRemapVirtual, __VA_ARGS__)                                                           \
    X(TypeTreeTransfer, TransferTypeTreeVirtual, __VA_ARGS__)                                                     \
    X(SwappedReadTransfer, TransferSwappedReadVirtual, __VA_ARGS__)                                               \
    X(CheckedReadTransfer, TransferCheckedReadVirtual, __VA_ARGS__)                                               \
    X(JsonWriteTransfer, TransferJsonWriteVirtual, __VA_ARGS__)                                                   \
    X(JsonReadTransfer, TransferJsonReadVirtual, __VA_ARGS__)
#define KV_DECLARE_TRANSFER_KIND(Kind, Slot, ...) class Kind;
KV_FOR_EACH_OBJECT_TRANSFER_KIND(KV_DECLARE_TRANSFER_KIND, )
#undef KV_DECLARE_TRANSFER_KIND

// Inside a class with serialized fields: its one transfer body (a member template defined
// where the class's slots are implemented) and the overrides of the slots.
#define KV_DECLARE_TRANSFER_OVERRIDE(Kind, Slot, ...) void Slot(Kind& transfer) override;
#define KV_DECLARE_OBJECT_TRANSFER                                                                                \
public:                                                                                                           \
    template <class TransferFunction>                                                                             \
    void Transfer(TransferFunction& transfer);                                                                    \
    KV_FOR_EACH_OBJECT_TRANSFER_KIND(KV_DECLARE_TRANSFER_OVERRIDE, )                                              \
                                                                                                                  \
private:

class Object
{
public:
    static constexpr int32_t kClassID = kClassID_Object;
    static constexpr const char* kClassName = "Object";
    static constexpr bool kIsAbstract = true;

    static constexpr uint32_t kMemoryLabelMask = 0x00000FFF;
    static constexpr uint32_t kTemporaryFlagsShift = 12;
    static constexpr uint32_t kTemporaryFlagsMask = 0x00003000;
    static constexpr uint32_t kHideFlagsShift = 14;
    static constexpr uint32_t kHideFlagsMask = 0x000FC000;
    static constexpr uint32_t kPersistentShift = 20;
    static constexpr uint32_t kPersistentMask = 0x00100000;
    static constexpr uint32_t kClassIDShift = 21;
    static constexpr uint32_t kClassIDMask = 0xFFE00000;

    Object(MemoryLabel label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called by destruction before the identifier is cleared.
    virtual void Cleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeAfterRead() {}
    virtual void CheckConsistency() {}
    // On the main thread, once every object of a load is read and repaired and before any of them
    // wakes: what a read left to the main thread is finished here, so no wake meets an object of
    // the same load still half read.
    virtual void CompleteReadBeforeAwake() {}
    virtual void Reset() {}
    virtual void ResetHook() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    // Yes for classes whose objects hold no references the unused-asset walk must follow.
    virtual bool ShouldIgnoreInGarbageDependencyTracking() const { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual int64_t GetRuntimeMemorySize() const { return 0; }
    virtual int32_t GetClassID() const { return kClassID; }
    // Non-null: keeps the twin alive through a new GC handle. Null: lets a held twin go (its
    // native pointer is cleared and the handle freed).
    virtual void SetScriptingObject(ScriptingObjectPtr object);
    // Yes for classes whose serialized layout differs per object (script behaviours).
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    // Object itself has no serialized fields; each class's slots run its transfer body.
#define KV_DECLARE_TRANSFER_SLOT(Kind, Slot, ...) virtual void Slot(Kind& transfer);
    KV_FOR_EACH_OBJECT_TRANSFER_KIND(KV_DECLARE_TRANSFER_SLOT, )
#undef KV_DECLARE_TRANSFER_SLOT
    // The body every class's own body calls first as its parent's.
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    MemoryLabel GetMemoryLabel() const { return MemoryLabel(m_Bits & kMemoryLabelMask); }
    uint32_t GetTemporaryFlags() const { return (m_Bits & kTemporaryFlagsMask) >> kTemporaryFlagsShift; }
    void SetTemporaryFlags(uint32_t flags) { SetBits(kTemporaryFlagsMask, kTemporaryFlagsShift, flags); }
    uint32_t GetHideFlags() const { return (m_Bits & kHideFlagsMask) >> kHideFlagsShift; }
    bool IsPersistent() const { return (m_Bits & kPersistentMask) != 0; }
    void SetPersistent(bool persistent) { SetBits(kPersistentMask, kPersistentShift, persistent ? 1 : 0); }
    // The class identifier as cached in the packed word (0 until CacheClassID).
    int32_t GetCachedClassID() const { return int32_t((m_Bits & kClassIDMask) >> kClassIDShift); }
    void CacheClassID() { SetBits(kClassIDMask, kClassIDShift, uint32_t(GetClassID())); }
    // The registered name of the cached class identifier; "" when unknown.
    const char* GetClassName() const;

    // Acquire: a twin seen here was bound (native pointer and identifier written) before it was set.
    ScriptingObjectPtr GetScriptingObject() const { return m_ScriptingObject.load(std::memory_order_acquire); }
    ScriptingGCHandle GetScriptingGCHandle() const { return m_ScriptingHandle; }

    // Listeners, called newest first with (user data, this object, kind).
    bool AddEvent(EventCallback callback, void* userData);
    void RemoveEvent(EventCallback callback, void* userData);
    bool HasEvent(EventCallback callback, void* userData) const;
    void InvokeEvent(int32_t kind);

    // Under the lock: a new run-time identifier, the class cached, the object in the map.
    void AssignNewInstanceID();
    // The caller holds the lock.
    void InsertIntoIDMap();
    void InsertIntoIDMapLocked();
    // CacheClassID, then insert; the caller holds the lock. For objects made off the main
    // thread once their identifier is final.
    void RegisterLoadedObject();

    // Null does nothing; otherwise DestroyLocked under the lock.
    static void DestroySingle(Object* object);
    // PrepareForDestroy, destructor, free under the label the object was made with; the caller
    // holds the lock.
    static void DestroyLocked(Object* object);
    // Unknown identifiers do nothing.
    static void DestroyByInstanceID(int32_t instanceID);
    // First half of destruction: kind-2 event, out of the map, Cleanup, identifier 0, twin let go.
    void PrepareForDestroy();
    // Second half: destructor and free (after PrepareForDestroy ran on the main thread).
    static void DeletePrepared(Object* object);

    // Engine code makes objects of a known class this way; ProduceObject does it by identifier.
    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;

protected:
    virtual ~Object();

private:
    void SetBits(uint32_t mask, uint32_t shift, uint32_t value) { m_Bits = (m_Bits & ~mask) | ((value << shift) & mask); }

    int32_t m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    ScriptingGCHandle m_ScriptingHandle;
    std::atomic<ScriptingObjectPtr> m_ScriptingObject;
};

static_assert(sizeof(Object) == 40, "the object header is vtable, identifier, packed word, events, handle, twin");

// The factory every class registers: a new T under the label, or null for abstract classes
// and when memory ran out. Identifiers are given by the caller (ProduceObject).
template <class T>
Object* ProduceObjectOfClass(MemoryLabel label, ObjectCreationMode mode)
{
    if constexpr (T::kIsAbstract || std::is_abstract_v<T>)
    {
        (void)label;
        (void)mode;
        return nullptr;
    }
    else
    {
        constexpr int32_t alignment = int32_t(std::max<size_t>(alignof(T), kDefaultMemoryAlignment));
        void* memory = KV_MALLOC_ALIGNED(label, sizeof(T), alignment);
        return memory ? ::new (memory) T(label, mode) : nullptr;
    }
}

// Gives a freshly made object its identifier and enters it into the map as the mode asks:
// a given identifier is stored (mode 1 leaves the insertion to the loader); without one a new
// run-time identifier is taken. Passes null through.
Object* RegisterProducedObject(Object* object, int32_t instanceID, ObjectCreationMode mode);

// Makes a T under the label and registers it as RegisterProducedObject does; null for
// abstract classes and when memory ran out.
template <class T>
T* CreateObject(MemoryLabel label, ObjectCreationMode mode = kCreateObjectDefault, int32_t instanceID = 0)
{
    return static_cast<T*>(RegisterProducedObject(ProduceObjectOfClass<T>(label, mode), instanceID, mode));
}

// Registers T's record, its base's first when the base is not registered yet.
template <class T>
void RegisterClassWithBase(ClassRegistry& registry);

// Inside every engine class: its identifier from the class table (checked against the base
// named here), its name, its factory and the override of GetClassID. The constructor takes
// (MemoryLabel, ObjectCreationMode) and the destructor stays protected.
#define KV_DECLARE_OBJECT_CLASS(ClassName, BaseName)                                                              \
    KV_DECLARE_OBJECT_CLASS_BODY(ClassName, BaseName, kClassID_##ClassName,                                   \
                                 kClassTable[FindClassTableIndex(kClassID_##ClassName)].isAbstract)                           \
    static_assert(kClassTable[FindClassTableIndex(kClassID)].baseClassID == BaseName::kClassID,                               \
                  "the class table names another base for " #ClassName);

// For classes outside the table (tests, tools): the identifier must be one no listed class has.
#define KV_DECLARE_OBJECT_CLASS_WITH_ID(ClassName, BaseName, Identifier, Abstract)                                \
    KV_DECLARE_OBJECT_CLASS_BODY(ClassName, BaseName, Identifier, Abstract)                                       \
    static_assert(FindClassTableIndex(int32_t(Identifier)) < 0, "identifier taken by a listed class");     \
    static_assert(int32_t(Identifier) > 0 && int32_t(Identifier) < kClassIDCount, "identifier out of range");

#define KV_DECLARE_OBJECT_CLASS_BODY(ClassName, BaseName, Identifier, Abstract)                                   \
public:                                                                                                           \
    using Super = BaseName;                                                                                       \
    static constexpr int32_t kClassID = int32_t(Identifier);                                                      \
    static constexpr const char* kClassName = #ClassName;                                                         \
    static constexpr bool kIsAbstract = (Abstract);                                                               \
    int32_t GetClassID() const override { return kClassID; }                                                      \
    template <class T>                                                                                            \
    friend Object* ProduceObjectOfClass(MemoryLabel, ObjectCreationMode);                                         \
                                                                                                                  \
private:
