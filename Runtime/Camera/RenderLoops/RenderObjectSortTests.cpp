/*
 * Checks the two comparisons key by key on pairs that differ in one field, then sorts a small list
 * whose expected places are known. The fixture supplies two live materials with a known identifier
 * order, because the material key compares identifiers. The list test passes through
 * StartRenderObjectSort, so it covers the sort and the comparison together.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterSortTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

class RenderObjectSortTest : public ::testing::Test
{
protected:
    RenderObjectSortTest()
    {
        m_Low = CreateObject<Material>(kMemBaseObject);
        m_High = CreateObject<Material>(kMemBaseObject);
        // The tests need m_Low to have the smaller identifier, and this holds whichever way
        // identifiers are handed out.
        if (m_High->GetInstanceID() < m_Low->GetInstanceID())
            std::swap(m_Low, m_High);
    }
    // The body runs before the members are destroyed, so the objects go while the environment
    // still exists.
    ~RenderObjectSortTest() override { DestroyAllLiveObjects(); }

    ObjectModelEnvironment m_Environment{&RegisterSortTestClasses};
    Material* m_Low;
    Material* m_High;
};

// Which field of b differs from a, and how.
enum class Key
{
    kSortingKey,
    kQueue,
    kFarBucket,
    kLightmaps,
    kStaticBatch,
    kMaterial,
    kFarther,
    kExtraOrder,
};

struct OrderCase
{
    Key key;
    bool distanceBuckets;
    // Whether a (the base object) draws before b, after b, or neither, in the deferred order.
    int32_t deferredOrder;
    // Differs from the deferred result only for the extra order, which the deferred comparison
    // ignores.
    int32_t prepassOrder;
};
} // namespace

TEST_F(RenderObjectSortTest, TheFirstDifferingKeyDecidesBothOrders)
{
    ASSERT_LT(m_Low->GetInstanceID(), m_High->GetInstanceID());
    // b differs from a in one key; -1: a first, 1: b first, 0: tied.
    const OrderCase cases[] = {
        {Key::kSortingKey, true, -1, -1},  {Key::kQueue, true, -1, -1},       {Key::kFarBucket, true, -1, -1},
        {Key::kLightmaps, true, -1, -1},   {Key::kStaticBatch, true, 1, 1},   {Key::kMaterial, true, -1, -1},
        {Key::kFarther, true, 1, 1},       {Key::kExtraOrder, true, 0, 1},
        // Without buckets a distance that crosses a bucket is only the last key.
        {Key::kFarBucket, false, 1, 1},
    };
    for (const OrderCase& c : cases)
    {
        RenderObjectEntry a;
        a.material = m_Low;
        a.sortDistance = 1.0f;
        // Copied after a is filled, so the switch below leaves exactly one difference.
        RenderObjectEntry b = a;
        switch (c.key)
        {
            // The key is unsigned; read as signed, this value would be negative and b would go
            // first.
            case Key::kSortingKey: b.sortingKey = 0x80000000u; break;
            case Key::kQueue: b.queue = 1; break;
            // Bucket 0x44 against 0x3F puts a first with buckets on; with them off, the larger
            // distance puts b first.
            case Key::kFarBucket: b.sortDistance = 1000.0f; break;
            case Key::kLightmaps: b.lightmapIndices = 0xffff0000u; break;
            case Key::kStaticBatch: b.staticBatchKey = 7; break;
            case Key::kMaterial: b.material = m_High; break;
            // Stays in bucket 0x3F with 1.0, so the final distance comparison has to decide.
            case Key::kFarther: b.sortDistance = 1.0001f; break;
            case Key::kExtraOrder: b.extraOrder = 3; break;
        }
        // Comparing both ways tells a tie from b first: the second result converts to 1 when b
        // precedes a and to 0 when neither does.
        const int32_t deferred =
            CompareDeferredRenderObjects(c.distanceBuckets, a, b) ? -1 : CompareDeferredRenderObjects(c.distanceBuckets, b, a);
        const int32_t prepass = CompareRenderObjects(a, b, c.distanceBuckets) ? -1 : CompareRenderObjects(b, a, c.distanceBuckets);
        EXPECT_EQ(deferred, c.deferredOrder) << int(c.key) << " buckets " << c.distanceBuckets;
        EXPECT_EQ(prepass, c.prepassOrder) << int(c.key) << " buckets " << c.distanceBuckets;
    }
}

TEST_F(RenderObjectSortTest, ANotANumberDistanceTiesWithinOneMaterial)
{
    RenderObjectEntry a;
    a.material = m_Low;
    a.sortDistance = std::numeric_limits<float>::quiet_NaN();
    RenderObjectEntry b = a;
    b.sortDistance = 5.0f;
    // Buckets are off because the bit patterns would otherwise fall into different buckets and
    // break the tie.
    EXPECT_FALSE(CompareDeferredRenderObjects(false, a, b));
    EXPECT_FALSE(CompareDeferredRenderObjects(false, b, a));
}

TEST_F(RenderObjectSortTest, WithoutDistanceSortingObjectsDifferingInDistanceOrderByLightmapBatchAndMaterial)
{
    // Near objects come last in the list, yet the state keys put them where they belong.
    struct Object
    {
        float distance;
        uint32_t lightmaps;
        int32_t staticBatch;
        bool highMaterial;
        int32_t expectedPosition;
    };
    // Lightmap 0 leads, then within lightmap 1 batch 3 precedes batch 0 and the low material the
    // high one, and lightmap 2 ends the list. With buckets on, the order would be reversed,
    // starting at distance 1.
    const Object objects[] = {
        {1.0f, 2, 0, false, 4},   {5.0f, 1, 0, true, 3},   {50.0f, 1, 0, false, 2},
        {500.0f, 1, 3, true, 1},  {900.0f, 0, 0, false, 0},
    };
    dynamic_array<RenderObjectEntry> list(kMemRenderer);
    for (const Object& o : objects)
    {
        RenderObjectEntry entry;
        entry.sortDistance = o.distance;
        entry.lightmapIndices = o.lightmaps;
        entry.staticBatchKey = o.staticBatch;
        entry.material = o.highMaterial ? m_High : m_Low;
        // Carries the expected place through the sort, so afterwards each entry's nodeIndex must
        // equal its position.
        entry.nodeIndex = o.expectedPosition;
        list.push_back(entry);
    }
    JobFence fence;
    StartRenderObjectSort(list, DeferredRenderObjectOrder{false}, fence, nullptr);
    SyncFence(fence);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].nodeIndex, int32_t(i));
}
