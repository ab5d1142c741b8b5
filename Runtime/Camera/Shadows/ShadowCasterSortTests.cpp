// The shadow caster draw order: key layout, the slice's items, the job-assisted sort and when
// consecutive casters share a pass set-up.
#include "Runtime/Camera/Shadows/ShadowCasterSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
TEST(ShadowCasterSort, KeyPacksDepthNodeMaterialAndTwoSidedness)
{
    struct Case
    {
        float depth;
        uint32_t node;
        uint32_t material;
        bool twoSided;
        uint64_t expected;
    };
    // One field is set at a time, so a bit in the wrong place shows up alone. Depths outside [0,
    // 1] clamp to the ends. Node 0x12345 keeps only its low 16 bits, 0x2345, or it would run into
    // the material. Material bit 31 is dropped because it would land on bit 63, the two-sided
    // flag.
    const Case cases[] = {
        {0.0f, 0, 0, false, 0},
        {1.0f, 0, 0, false, 16383},
        {0.5f, 0, 0, false, 8191},
        {-3.0f, 0, 0, false, 0},
        {7.0f, 0, 0, false, 16383},
        {0.0f, 0x12345u, 0, false, uint64_t(0x2345u) << 16},
        {0.0f, 0, 0x80000005u, false, uint64_t(5) << 32},
        {0.0f, 0, 0, true, uint64_t(1) << 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeShadowCasterSortKey(c.depth, c.node, c.material, c.twoSided), c.expected) << c.depth;
    // Material orders before depth: nearer draws of a later material come after.
    EXPECT_LT(MakeShadowCasterSortKey(0.9f, 0, 1, false), MakeShadowCasterSortKey(0.1f, 0, 2, false));
}

TEST(ShadowCasterSort, SmallSlicesStayInTheObjectLargerOnesGoToTheHeap)
{
    ShadowCasterItemBuffer small(80);
    EXPECT_FALSE(small.IsOnHeap()) << "80 x 24 bytes + 15 < 2000";
    ShadowCasterItemBuffer edge(83);
    EXPECT_TRUE(edge.IsOnHeap()) << "83 x 24 = 1992 bytes + 15 reaches 2000";
    ShadowCasterItemBuffer large(10000);
    ASSERT_TRUE(large.IsOnHeap());
    // Touches the last item, which only works if the heap block has room for the full count.
    large.Items()[9999].key = 1;
    EXPECT_EQ(large.Items()[9999].key, 1u);
}

TEST(ShadowCasterSort, SliceItemsTakeOnlyCastersOfThatSlice)
{
    ShadowMapJobHeader* header = KV_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
    header->cullInfo = MakeShadowTestInfo(Vector3f::zero, 50.0f);
    // The records keep pointers to these boxes, so the array has to outlive the gather call.
    const AABB boxes[3] = {{Vector3f(0, 0, 5), Vector3f(1, 1, 1)}, {Vector3f(0, 0, 50), Vector3f(1, 1, 1)},
                           {Vector3f(0, 0, 20), Vector3f(1, 1, 1)}};
    const int32_t masks[3] = {1, 3, 2};
    for (int i = 0; i < 3; ++i)
    {
        ShadowCasterRecord caster;
        caster.worldBounds = &boxes[i];
        caster.nodeIndex = i;
        caster.cascadeMask = masks[i];
        caster.firstDraw = int64_t(header->draws.size());
        // Caster i gets i + 1 draws with materials from 10 up, which puts caster 0 at draw 0,
        // caster 1 at draws 1 and 2, and caster 2 at draws 3 to 5.
        for (int d = 0; d <= i; ++d)
        {
            ShadowDrawRecord draw;
            draw.materialIdentifier = uint32_t(10 + d);
            header->draws.push_back(draw);
        }
        caster.endDraw = int64_t(header->draws.size());
        header->casters.push_back(caster);
    }
    const uint32_t sortIntegers[3] = {7, 8, 9};
    const uint8_t flags[3] = {0, 2, 0};
    ShadowCasterItemBuffer buffer(header->draws.size());
    // Slice 1 tests mask bit 1: mask 1 lacks it, while 3 and 2 have it. Caster 0 is skipped, so
    // items[1] is caster 1's second draw, with material 11, and items[4] is caster 2's last, draw
    // 5.
    const size_t count = GatherShadowCasterSliceItems(1, *header, sortIntegers, flags, buffer.Items());
    ASSERT_EQ(count, 5u) << "caster 1's two draws and caster 2's three";
    const ShadowCasterSortItem* items = buffer.Items();
    EXPECT_EQ(items[0].casterIndex, 1);
    EXPECT_EQ(items[0].key >> 63, 1u) << "caster 1 casts two-sided";
    EXPECT_EQ((items[0].key >> 16) & 0xFFFF, 8u);
    EXPECT_EQ((items[1].key >> 32) & 0x7FFFFFFFu, 11u);
    EXPECT_EQ(items[2].casterIndex, 2);
    EXPECT_EQ(items[4].drawIndex, 5);
    // The farther caster has the larger depth bits.
    EXPECT_GT(items[0].key & 0x3FFF, items[2].key & 0x3FFF);
    // The header is reference counted, so it is released rather than deleted.
    header->ReleaseReference();
}

TEST(ShadowCasterSort, SortsByKeyWithAndWithoutWorkers)
{
    JobQueue queue(3, "Caster Sort Test Queue", "Caster Sort Worker");
    for (size_t count : {size_t(40), size_t(64), size_t(10000)})
    {
        std::mt19937_64 random(count);
        std::vector<ShadowCasterSortItem> items(count);
        // Keys below 5000 mean that 10000 items must contain duplicates. The order of items with
        // equal keys isn't checked, so only the keys of the two runs are compared.
        for (size_t i = 0; i < count; ++i)
            items[i] = ShadowCasterSortItem{random() % 5000, int32_t(i), int64_t(i)};
        // Copied before the first sort, so both runs start from the same unsorted input.
        std::vector<ShadowCasterSortItem> inlineItems = items;
        SortShadowCasterItems(items.data(), count, &queue);
        SortShadowCasterItems(inlineItems.data(), count, nullptr);
        for (size_t i = 1; i < count; ++i)
            ASSERT_LE(items[i - 1].key, items[i].key) << count;
        std::vector<uint64_t> a, b;
        for (size_t i = 0; i < count; ++i)
        {
            a.push_back(items[i].key);
            b.push_back(inlineItems[i].key);
        }
        EXPECT_EQ(a, b);
    }
}

TEST(ShadowCasterSort, NearbyLODFadesSharePassSetUps)
{
    const ShadowCasterSortItem a{MakeShadowCasterSortKey(0.2f, 3, 9, false), 0, 0};
    const ShadowCasterSortItem nearer{MakeShadowCasterSortKey(0.1f, 3, 9, false), 1, 1};
    const ShadowCasterSortItem otherMaterial{MakeShadowCasterSortKey(0.2f, 3, 10, false), 2, 2};
    struct Case
    {
        const ShadowCasterSortItem* item;
        int32_t state;
        float fade;
        bool newState;
    };
    // Each row is compared with item a at state 0 and fade 0.50, which is 8 sixteenths. A fade of
    // 0.55 is 8.8 and floors to 8, so it shares the set-up; 0.57 is 9.12 and floors to 9, so it
    // doesn't.
    const Case cases[] = {
        {&nearer, 0, 0.50f, false},          // depth and node bits do not split set-ups
        {&nearer, 0, 0.55f, false},          // both floor to 8 sixteenths
        {&nearer, 0, 0.57f, true},           // 8 against 9
        {&nearer, 0, -0.5f, true},           // another sign
        {&nearer, 1, 0.50f, true},           // another state integer
        {&otherMaterial, 0, 0.50f, true},    // another material
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowCasterNeedsNewPassState(a, 0, 0.50f, *c.item, c.state, c.fade), c.newState) << c.fade;
    // The step is taken from the fade's size, with the sign compared apart. Flooring the signed
    // values would give -8 for -0.5 but -9 for -0.5000005, and a tiny rounding difference would
    // split the set-up.
    EXPECT_FALSE(ShadowCasterNeedsNewPassState(a, 0, -0.5f, nearer, 0, -0.5000005f));
}
} // namespace
