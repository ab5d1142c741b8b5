#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
struct ClassBucket
{
    int32_t classID;
    int32_t bucket;
};

constexpr int32_t kScriptBehaviourBucket = 9;

// Asked in this order: the first class the object is or derives from gives its bucket; assets
// (everything else) take bucket 2.
constexpr ClassBucket kClassBuckets[] = {
    {kClassID_Animator, 8},
    {kClassID_UserBehaviour, kScriptBehaviourBucket},
    {kClassID_TerrainData, 1},
    {kClassID_Rigidbody2D, 5},
    {kClassID_Rigidbody, 5},
    {kClassID_Collider2D, 6},
    {kClassID_GameObject, 7},
    {kClassID_Canvas, 3},
    {kClassID_RectTransform, 4},
    {kClassID_Component, 7},
    {kClassID_GameManager, 0},
};
constexpr int32_t kAssetBucket = 2;
} // namespace

int32_t AwakeFromLoadQueue::DetermineBucket(int32_t classID)
{
    for (const ClassBucket& entry : kClassBuckets)
        if (classID == entry.classID || IsDerivedFrom(classID, entry.classID))
            return entry.bucket;
    return kAssetBucket;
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
        std::sort(bucket.begin(), bucket.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    // Every object is repaired before any wakes, so no wake-up meets a reference that did not load.
    ForEachLiveObject([](Object& object) { object.CheckConsistency(); });
    // Every object is whole before any wakes, so a wake that looks up a later object of the load
    // (a script behaviour by its class) finds it complete.
    ForEachLiveObject([](Object& object) { object.CompleteReadBeforeAwake(); });
    ForEachLiveObject([mode](Object& object) { object.AwakeFromLoad(mode); });
}

template <class Action>
void AwakeFromLoadQueue::ForEachLiveObject(Action action)
{
    // An earlier call may have destroyed an object of a later one.
    for (const std::vector<Item>& bucket : m_Buckets)
        for (const Item& item : bucket)
            if (Object* object = LookUpLiveObjectLocked(item.instanceID))
                action(*object);
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    const auto executionOrder = [](const Item& item) {
        const auto* behaviour = dynamic_cast<const Behaviour*>(item.object);
        return behaviour ? behaviour->GetScriptExecutionOrder() : 0;
    };
    std::vector<Item>& scripts = m_Buckets[kScriptBehaviourBucket];
    std::sort(scripts.begin(), scripts.end(), [&](const Item& a, const Item& b) {
        const int32_t orderA = executionOrder(a), orderB = executionOrder(b);
        return orderA != orderB ? orderA < orderB : a.instanceID > b.instanceID;
    });
    ForEachLiveObject([mode](Object& object) { object.AwakeFromLoad(mode); });
}
