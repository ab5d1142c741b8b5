/*
 * Holds the resizing half of the identifier map, together with the process-wide map, counter and
 * lock. Inserts reach PrepareForInsert only at a threshold, and it settles a pending shrink before
 * any grow.
 */
#include "Runtime/Core/Objects/InstanceIDMap.h"

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
InstanceIDMap* g_InstanceIDMap = nullptr;
constinit RuntimeInstanceIDCounter g_RuntimeInstanceIDCounter;
} // namespace

InstanceIDMap::InstanceIDMap(uint32_t bucketCount) : m_Buckets(kMemBaseObject)
{
    uint32_t count = kMinimumBucketCount;
    while (count < bucketCount)
        count *= 2;
    m_Buckets.resize(count, {kEmptyKey, nullptr});
    SetThresholds();
}

void InstanceIDMap::SetThresholds()
{
    m_GrowAt = BucketCount() / 2;
    // Rounded up so that the test matches live * 5 < buckets: with 64 buckets it is 13, as 12 * 5
    // = 60 is below 64 and 13 * 5 = 65 is not.
    m_SparseBelow = BucketCount() > kMinimumBucketCount ? (BucketCount() + 4) / 5 : 0;
}

bool InstanceIDMap::PrepareForInsert()
{
    if (m_ShrinkPending)
    {
        m_ShrinkPending = false;
        uint32_t count = BucketCount();
        // With 256 buckets and 20 live entries, 100 is below 256 and 128 but not 64, so the count
        // ends at 64.
        while (count > kMinimumBucketCount && uint64_t(m_LiveCount) * 5 < count)
            count /= 2;
        if (count != BucketCount())
            Rehash(count);
    }
    if (m_LiveCount >= m_GrowAt)
    {
        uint32_t count = kMinimumBucketCount;
        while (m_LiveCount + 1 >= count / 2)
            count *= 2;
        Rehash(count);
    }
    // After a failed grow, inserts go on while one bucket would stay empty; probes for absent keys
    // rely on an empty bucket to end.
    return m_LiveCount + 1 < BucketCount();
}

void InstanceIDMap::Rehash(uint32_t count)
{
    dynamic_array<Bucket> buckets(m_Buckets.get_memory_label());
    if (!buckets.resize(count, {kEmptyKey, nullptr}))
        return;
    m_Buckets.swap(buckets);
    // Place counts each entry again as it is moved. The keys are already unique, so it need not
    // look for duplicates.
    m_LiveCount = 0;
    SetThresholds();
    for (const Bucket& bucket : buckets)
        if (bucket.key != kEmptyKey)
            Place(bucket, false);
}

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
    // Before the map is set and after it is reset to null, every identifier reads as not live.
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
