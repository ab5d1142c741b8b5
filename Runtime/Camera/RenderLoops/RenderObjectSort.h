#pragma once
// The opaque render-object orders of the deferred and the legacy pre-pass loops, and the sort that
// puts a loop's opaque list in one of them on job workers (the job-assisted introsort of draw
// entries). A loop waits on the sort's clean-up fence before its geometry pass.
//
// The orders: CompareDeferredRenderObjects (sorting key, queue, distance bucket only for sort mode
// 1 (DistanceBucketsOn, shared with the forward loop), lightmaps, static batch descending, material
// identifier, the farther object first, not-a-number distances tied) and CompareRenderObjects (the
// same, then the larger extra order), and StartRenderObjectSort, the job-assisted introsort over
// whole RenderObjectEntry records; the loop waits on the clean-up fence before its geometry pass.
#include <bit>
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"

// The top byte of the distance's bit pattern: a coarse bucket that still orders near before far.
inline uint32_t SortDistanceBucket(float distance)
{
    return std::bit_cast<uint32_t>(distance) >> 24;
}

// Whether the camera's opaque sort mode asks for near objects first.
bool DistanceBucketsOn(const Camera& camera);

// True when a draws before b: sorting key, queue, distance bucket (when on), lightmaps, static
// batch descending, material, then the farther object first.
bool CompareDeferredRenderObjects(bool distanceBuckets, const RenderObjectEntry& a, const RenderObjectEntry& b);
// The legacy pre-pass order: the deferred one, then the larger extra order first.
bool CompareRenderObjects(const RenderObjectEntry& a, const RenderObjectEntry& b, bool distanceBuckets);

struct DeferredRenderObjectOrder
{
    bool distanceBuckets;
    bool operator()(const RenderObjectEntry& a, const RenderObjectEntry& b) const
    {
        return CompareDeferredRenderObjects(distanceBuckets, a, b);
    }
};
struct PrepassRenderObjectOrder
{
    bool distanceBuckets;
    bool operator()(const RenderObjectEntry& a, const RenderObjectEntry& b) const
    {
        return CompareRenderObjects(a, b, distanceBuckets);
    }
};

// Sorts objects on this thread and up to four sub-jobs; outFence is the clean-up job to wait for.
template <typename Order>
void StartRenderObjectSort(dynamic_array<RenderObjectEntry>& objects, const Order& order, JobFence& outFence,
                           JobQueue* queue = GetJobQueue());

#include "Runtime/Camera/RenderLoops/SortEntries.h"

template <typename Order>
void StartRenderObjectSort(dynamic_array<RenderObjectEntry>& objects, const Order& order, JobFence& outFence,
                           JobQueue* queue)
{
    StartSort(objects.data(), objects.size(), order, outFence, queue);
}
