#pragma once
// Objects that were read and wait for their AwakeFromLoad, in ten buckets by class so that
// managers wake first, then assets, then the scene's components in dependency order (canvases
// before rect transforms, bodies before colliders, game objects and components before
// animators and script behaviours).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/BaseObject.h"

// The awake mode of objects read from a file.
constexpr AwakeFromLoadMode kDidLoadFromDiskAwakeFromLoad = AwakeFromLoadMode(3);

class AwakeFromLoadQueue
{
public:
    static constexpr int32_t kBucketCount = 10;

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    // The bucket of a class, by the registered hierarchy.
    static int32_t DetermineBucket(int32_t classID);

    void Add(Object& object);
    bool IsEmpty() const;
    size_t Size() const;
    const std::vector<Item>& GetBucket(int32_t bucket) const { return m_Buckets[bucket]; }

    // Enters every object into the instance-identifier map under its lock.
    void RegisterObjectInstanceIDs();
    // Bucket by bucket, in ascending identifier order, repairs each object that is still alive
    // under its identifier (CheckConsistency), then wakes each in the same order.
    void PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode);
    // The routine of activation and cloning: buckets in order, each in insertion order except
    // the script behaviours', by their script's execution order and equal orders by descending
    // identifier.
    void AwakeFromLoad(AwakeFromLoadMode mode);

private:
    // Runs the action on each object, bucket by bucket in the buckets' order, that is still alive
    // under its identifier.
    template <class Action>
    void ForEachLiveObject(Action action);

    std::vector<Item> m_Buckets[kBucketCount];
};
