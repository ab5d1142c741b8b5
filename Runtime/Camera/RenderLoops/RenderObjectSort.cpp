/*
 * Decides which of two render objects draws first, for the deferred and the pre-pass order.
 * CompareSharedKeys settles both through the first differing state key, and the two public
 * comparisons add only their tie-breakers.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSort.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/Material.h"

namespace
{
int32_t MaterialIDOf(const Material* material)
{
    return material ? material->GetInstanceID() : 0;
}

// -1 when a goes first, 1 when b does, 0 when the shared keys tie.
int32_t CompareSharedKeys(const RenderObjectEntry& a, const RenderObjectEntry& b, bool distanceBuckets)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    // Only the top byte counts: 1.0 gives 0x3F and 1000.0 gives 0x44, while 1.0 and 1.0001 tie and
    // leave the choice to the state keys.
    if (distanceBuckets)
        if (const uint32_t x = SortDistanceBucket(a.sortDistance), y = SortDistanceBucket(b.sortDistance); x != y)
            return x < y ? -1 : 1;
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices ? -1 : 1;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey ? -1 : 1;
    // A null material counts as identifier 0.
    if (a.material != b.material)
        return MaterialIDOf(a.material) < MaterialIDOf(b.material) ? -1 : 1;
    return 0;
}
} // namespace

bool DistanceBucketsOn(const Camera& camera)
{
    // Mode 0 leaves them off: every device of this platform has a hidden-surface-removal GPU.
    return camera.GetOpaqueSortMode() == 1;
}

bool CompareDeferredRenderObjects(bool distanceBuckets, const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    if (const int32_t order = CompareSharedKeys(a, b, distanceBuckets); order != 0)
        return order < 0;
    // Not-a-number distances compare false either way.
    return a.sortDistance > b.sortDistance;
}

bool CompareRenderObjects(const RenderObjectEntry& a, const RenderObjectEntry& b, bool distanceBuckets)
{
    if (const int32_t order = CompareSharedKeys(a, b, distanceBuckets); order != 0)
        return order < 0;
    // Not-a-number is unequal to everything, so it ends here with false both ways and extraOrder
    // is not consulted.
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.extraOrder > b.extraOrder;
}
