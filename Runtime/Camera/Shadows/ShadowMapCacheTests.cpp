// The per-camera shadow map cache: first entry wins, clearing hands the maps back to the pool.
#include "Runtime/Camera/Shadows/ShadowMapCache.h"

#include <gtest/gtest.h>

#include "Runtime/Textures/Testing/RenderTextureProviderDouble.h"

namespace
{
class ShadowMapCacheTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so m_Textures is ready when the pool is created
    // over it. BorrowMap uses the pool without a null check and relies on this.
    ShadowMapCacheTest() { CreateTemporaryRenderTexturePool(m_Textures); }
    // Runs before the members are destroyed, so the pool is gone before the provider it was
    // created with.
    ~ShadowMapCacheTest() override { DestroyTemporaryRenderTexturePool(); }

    int32_t BorrowMap()
    {
        return GetTemporaryRenderTexturePool()->GetTemporary(512, 512, 1, 0, 0, 0, 1);
    }

    RenderTextureProviderDouble m_Textures;
    ShadowMapCache m_Cache;
};

TEST_F(ShadowMapCacheTest, FindOnAnEmptyCacheGivesNothing)
{
    EXPECT_EQ(m_Cache.Find(7), nullptr);
}

TEST_F(ShadowMapCacheTest, ASecondInsertForTheLightKeepsTheFirst)
{
    CachedShadowMap first;
    first.shadowMap = BorrowMap();
    first.cascadeCount = 4;
    // Index 4 is the last of the five split distances, so the check below shows that the copy
    // reaches the end of the array.
    first.splitDistances[4] = 80.0f;
    CachedShadowMap second;
    second.shadowMap = BorrowMap();
    second.cascadeCount = 2;
    EXPECT_TRUE(m_Cache.Insert(first, 7));
    EXPECT_FALSE(m_Cache.Insert(second, 7)) << "the caller keeps the refused map";
    const CachedShadowMap* found = m_Cache.Find(7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shadowMap, first.shadowMap);
    EXPECT_EQ(found->cascadeCount, 4);
    EXPECT_EQ(found->splitDistances[4], 80.0f);
    EXPECT_EQ(m_Cache.GetCount(), 1u);
}

TEST_F(ShadowMapCacheTest, ClearReturnsEveryStoredMapToThePool)
{
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    CachedShadowMap withMap;
    withMap.shadowMap = BorrowMap();
    CachedShadowMap withoutMap;
    m_Cache.Insert(withMap, 3);
    // Key 1 sorts before key 3, so Clear meets the entry with shadowMap 0 first and has to step
    // over it to reach the borrowed map.
    m_Cache.Insert(withoutMap, 1);
    EXPECT_EQ(pool.GetLentCount(), 1u);
    m_Cache.Clear();
    EXPECT_EQ(m_Cache.GetCount(), 0u);
    EXPECT_EQ(m_Cache.Find(3), nullptr);
    EXPECT_EQ(pool.GetLentCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 1u) << "the map waits for reuse; the entry without one released nothing";
    // BorrowMap repeats the arguments of the first request, so the one free texture matches it.
    EXPECT_EQ(BorrowMap(), withMap.shadowMap) << "the next request gets the same texture";
}
} // namespace
