#pragma once
// Instance identifiers and the process-wide map from identifier to live object.
//
// Run-time objects get negative even identifiers from a counter that starts at -10 and steps
// by -2 (-12, -14, ...); objects of serialized files get positive ones from the persistent
// manager, also in steps of two. -1 and -2 are the map's reserved keys and are never handed out.
// One recursive lock guards every insert and erase.
#include <cstdint>
#include <utility>

#include "Runtime/Core/Memory/DynamicArray.h"

class Object;
class Mutex;

constexpr uint32_t kInstanceIDMapInitialBuckets = 131072;

// Open addressing with linear probing in a power-of-two bucket count (never below 32), each key
// kept no nearer its home than the keys it passes are to theirs (robin-hood placement). The home
// of an identifier is half of it: identifiers are handed out in steps of two, so the live ones
// fill a run of buckets, each at its home, and a lookup reads one bucket. A lookup of an absent
// key ends at the first bucket whose key lies nearer its home than the walk has come, so a run
// of other keys over its home does not make it walk the run. An erase moves the keys after it
// back one bucket until one is at its home or a bucket is empty: no deleted markers are left, so
// probes never pass them and no rehash is needed to clear them.
// Grow: an insert that would fill more than half the buckets first rehashes into the smallest
// power of two that the live entries plus one keep below half. Shrink: an erase that leaves
// fewer live entries than a fifth of the buckets marks the map; the next insert halves it while
// they stay below a fifth and it has more than 32.
class InstanceIDMap
{
public:
    static constexpr uint32_t kMinimumBucketCount = 32;
    // Never live identifiers: -1 marks an empty bucket, -2 is refused as it always was.
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kReservedKey = -2;

    // The bucket count is raised to a power of two of at least 32.
    explicit InstanceIDMap(uint32_t bucketCount = kInstanceIDMapInitialBuckets);

    struct Bucket
    {
        int32_t key;
        Object* value;
    };

    // Live buckets in bucket order.
    class const_iterator
    {
    public:
        const_iterator(const Bucket* bucket, const Bucket* end) : m_Bucket(bucket), m_End(end) { SkipEmpty(); }
        const Bucket& operator*() const { return *m_Bucket; }
        const_iterator& operator++()
        {
            ++m_Bucket;
            SkipEmpty();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_Bucket == other.m_Bucket; }

    private:
        void SkipEmpty()
        {
            while (m_Bucket != m_End && m_Bucket->key == kEmptyKey)
                ++m_Bucket;
        }
        const Bucket* m_Bucket;
        const Bucket* m_End;
    };
    const_iterator begin() const { return const_iterator(m_Buckets.begin(), m_Buckets.end()); }
    const_iterator end() const { return const_iterator(m_Buckets.end(), m_Buckets.end()); }

    Object* Find(int32_t instanceID) const
    {
        const uint32_t position = Position(instanceID);
        return position != kAbsent ? m_Buckets[position].value : nullptr;
    }

    // False when the identifier is 0, reserved or already taken (the first object keeps it), or
    // when the map had to grow and could not.
    bool Insert(int32_t instanceID, Object* object)
    {
        if (instanceID == 0 || instanceID == kEmptyKey || instanceID == kReservedKey)
            return false;
        if ((m_LiveCount >= m_GrowAt || m_ShrinkPending) && !PrepareForInsert())
            return false;
        return Place({instanceID, object}, true);
    }

    bool Erase(int32_t instanceID)
    {
        uint32_t position = Position(instanceID);
        if (position == kAbsent)
            return false;
        // Each following key that is not at its home moves back one bucket, towards it.
        const uint32_t mask = BucketMask();
        Bucket* const buckets = m_Buckets.data();
        for (uint32_t next = (position + 1) & mask;; position = next, next = (next + 1) & mask)
        {
            const int32_t following = buckets[next].key;
            if (following == kEmptyKey || Distance(following, next, mask) == 0)
                break;
            buckets[position] = buckets[next];
        }
        buckets[position] = {kEmptyKey, nullptr};
        --m_LiveCount;
        // Only an erase can make the map sparse, so only then has the next insert a shrink to
        // look at.
        m_ShrinkPending |= m_LiveCount < m_SparseBelow;
        return true;
    }

    uint32_t Size() const { return m_LiveCount; }
    uint32_t BucketCount() const { return uint32_t(m_Buckets.size()); }

private:
    static constexpr uint32_t kAbsent = ~0u;

    uint32_t BucketMask() const { return BucketCount() - 1; }
    static uint32_t Home(int32_t key, uint32_t mask) { return (uint32_t(key) >> 1) & mask; }
    // How many buckets past its home a key lies.
    static uint32_t Distance(int32_t key, uint32_t position, uint32_t mask) { return (position - Home(key, mask)) & mask; }

    // The key's bucket, else kAbsent. The walk ends at an empty bucket or at one whose key lies
    // nearer its home than the walk has come: placement would have put the key there.
    uint32_t Position(int32_t key) const
    {
        if (key == kEmptyKey)
            return kAbsent;
        const uint32_t mask = BucketMask();
        const Bucket* const buckets = m_Buckets.data();
        uint32_t position = Home(key, mask);
        for (uint32_t distance = 0;; ++distance, position = (position + 1) & mask)
        {
            const int32_t stored = buckets[position].key;
            if (stored == key)
                return position;
            if (stored == kEmptyKey || Distance(stored, position, mask) < distance)
                return kAbsent;
        }
    }

    // Walks from the entry's home: with checkPresent, a bucket holding its key already ends the
    // walk (false). The entry takes the first empty bucket, or the first whose key lies nearer its
    // home, and then the key it displaced walks on from there the same way.
    bool Place(Bucket entry, bool checkPresent)
    {
        const uint32_t mask = BucketMask();
        Bucket* const buckets = m_Buckets.data();
        uint32_t position = Home(entry.key, mask);
        for (uint32_t distance = 0;; ++distance, position = (position + 1) & mask)
        {
            Bucket& bucket = buckets[position];
            if (bucket.key == kEmptyKey)
            {
                bucket = entry;
                ++m_LiveCount;
                return true;
            }
            if (checkPresent && bucket.key == entry.key)
                return false;
            const uint32_t storedDistance = Distance(bucket.key, position, mask);
            if (storedDistance < distance)
            {
                std::swap(bucket, entry);
                distance = storedDistance;
                // A displaced key is in the map once.
                checkPresent = false;
            }
        }
    }

    // Applies a pending shrink, then grows when needed; false when no room is left for one more
    // entry (only a grow that could not allocate leaves it so).
    [[gnu::noinline]] bool PrepareForInsert();
    // On allocation failure the map stays as it was.
    void Rehash(uint32_t count);
    void SetThresholds();

    dynamic_array<Bucket> m_Buckets;
    uint32_t m_LiveCount = 0;
    // Derived from the bucket count at each rehash, so the per-operation tests are one compare:
    // an insert grows once the live count reaches half the buckets; an erase that leaves fewer
    // live entries than a fifth of the buckets (rounded up; 0 at the minimum count) makes the
    // next insert look at a shrink.
    uint32_t m_GrowAt = 0;
    uint32_t m_SparseBelow = 0;
    bool m_ShrinkPending = false;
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
