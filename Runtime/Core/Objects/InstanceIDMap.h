#pragma once
// Instance identifiers and the process-wide map from identifier to live object.
//
// Run-time objects get negative even identifiers from a counter that starts at -10 and steps
// by -2 (-12, -14, ...); objects of serialized files get positive ones from the persistent
// manager. -1 and -2 are the map's reserved keys and are never handed out. One recursive lock
// guards every insert and erase.
#include <cstdint>

#include "Runtime/Core/Containers/HashTable.h"

class Object;
class Mutex;

constexpr uint32_t kInstanceIDMapInitialBuckets = 131072;

class InstanceIDMap
{
public:
    using Table = HashTable<int32_t, Object*>;

    explicit InstanceIDMap(uint32_t bucketCount = kInstanceIDMapInitialBuckets) : m_Table(kMemBaseObject, bucketCount) {}

    Object* Find(int32_t instanceID) const
    {
        Object* const* object = m_Table.Find(instanceID);
        return object ? *object : nullptr;
    }
    // False when the identifier is 0, reserved or already taken: the first object keeps it.
    bool Insert(int32_t instanceID, Object* object)
    {
        return instanceID != 0 && m_Table.Insert(instanceID, object).second;
    }
    bool Erase(int32_t instanceID) { return m_Table.Erase(instanceID); }

    uint32_t Size() const { return m_Table.Size(); }
    uint32_t BucketCount() const { return m_Table.BucketCount(); }
    Table::const_iterator begin() const { return m_Table.begin(); }
    Table::const_iterator end() const { return m_Table.end(); }

private:
    Table m_Table;
};

class RuntimeInstanceIDCounter
{
public:
    static constexpr int32_t kInitialValue = -10;
    static constexpr int32_t kReservedRange = -10000;

    // Takes no lock: used on the main thread or under the caller's lock.
    int32_t Allocate()
    {
        m_Counter -= 2;
        return m_Counter;
    }
    // Moves past the identifiers kept for start-up objects, unless already there.
    void Reserve()
    {
        if (m_Counter > kReservedRange)
            m_Counter = kReservedRange;
    }
    int32_t GetLastAllocated() const { return m_Counter; }

private:
    int32_t m_Counter = kInitialValue;
};

// The process-wide map exists between the class system's start-up and clean-up; null outside.
InstanceIDMap* GetInstanceIDMap();
void SetInstanceIDMap(InstanceIDMap* map);
RuntimeInstanceIDCounter& GetRuntimeInstanceIDCounter();

int32_t AllocateRuntimeInstanceID();
void ReserveRuntimeInstanceIDs();

// The instance-identifier lock (recursive), created at first use and kept until process exit.
Mutex& GetInstanceIDLock();
void LockInstanceIDMap();
void UnlockInstanceIDMap();

enum InstanceIDToObjectOptions : int32_t
{
    kInstanceIDLookupUnlocked = 0,
    kInstanceIDLookupLocked = 1,
};

// The live object registered under the identifier, else null; nothing is loaded. The first takes
// no lock (the caller holds it, or no other thread can change the map), the second takes it.
Object* LookUpLiveObject(int32_t instanceID);
Object* LookUpLiveObjectLocked(int32_t instanceID);
// With kInstanceIDLookupLocked: the live object under the lock, else an object the loading
// thread has already read under the identifier but not yet handed over (through the loaded-object
// finder, PPtr.h). Without it: the reference's dereference (DereferenceInstanceID), which loads.
Object* InstanceIDToObject(int32_t instanceID, int32_t options);
// Null for 0 and negative identifiers; otherwise the persistent object loader (PPtr.h) finds or
// loads the object.
Object* PersistentInstanceIDToObject(int32_t instanceID);
bool IsInstanceIDAvailable(int32_t instanceID);
// Replaces with 0 every identifier that a live object already has; takes no lock.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, int32_t count);
