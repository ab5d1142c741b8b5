#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
bool IsOrDerives(int32_t classID, int32_t baseClassID)
{
    return classID == baseClassID || IsDerivedFrom(classID, baseClassID);
}
} // namespace

int32_t AwakeFromLoadQueue::DetermineBucket(int32_t classID)
{
    if (IsOrDerives(classID, kClassID_Animator))
        return 8;
    if (IsOrDerives(classID, kClassID_UserBehaviour))
        return 9;
    if (IsOrDerives(classID, kClassID_TerrainData))
        return 1;
    if (IsOrDerives(classID, kClassID_Rigidbody2D) || IsOrDerives(classID, kClassID_Rigidbody))
        return 5;
    if (IsOrDerives(classID, kClassID_Collider2D))
        return 6;
    if (IsOrDerives(classID, kClassID_GameObject))
        return 7;
    if (IsOrDerives(classID, kClassID_Canvas))
        return 3;
    if (IsOrDerives(classID, kClassID_RectTransform))
        return 4;
    if (IsOrDerives(classID, kClassID_Component))
        return 7;
    if (IsOrDerives(classID, kClassID_GameManager))
        return 0;
    return 2;
}

void AwakeFromLoadQueue::Add(Object& object)
{
    const int32_t classID = object.GetClassID();
    m_Buckets[DetermineBucket(classID)].push_back({&object, object.GetInstanceID(), classID});
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    return Size() == 0;
}

size_t AwakeFromLoadQueue::Size() const
{
    size_t size = 0;
    for (const std::vector<Item>& bucket : m_Buckets)
        size += bucket.size();
    return size;
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    MutexLock lock(GetInstanceIDLock());
    for (std::vector<Item>& bucket : m_Buckets)
        for (Item& item : bucket)
            item.object->RegisterLoadedObject();
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode)
{
    for (std::vector<Item>& bucket : m_Buckets)
    {
        std::sort(bucket.begin(), bucket.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        // An earlier wake-up may have destroyed an object of a later one.
        for (const Item& item : bucket)
            if (Object* object = InstanceIDToObject(item.instanceID, kInstanceIDLookupLocked))
                object->AwakeFromLoad(mode);
    }
}
