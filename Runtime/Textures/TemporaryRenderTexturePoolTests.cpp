#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Testing/LogCapture.h"

namespace
{
// Render textures as instance identifiers, recording what the pool asks for.
class RenderTextureDouble : public RenderTextureProvider
{
public:
    int32_t CreateRenderTexture(const RenderTextureDescription&, const std::string& name) override
    {
        names.push_back(name);
        alive.insert(m_NextID);
        return m_NextID++;
    }
    bool RenderTextureExists(int32_t instanceID) const override { return alive.count(instanceID) != 0; }
    void DestroyRenderTexture(int32_t instanceID) override
    {
        destroyed.push_back(instanceID);
        alive.erase(instanceID);
    }

    std::vector<std::string> names;
    std::set<int32_t> alive;
    std::vector<int32_t> destroyed;

private:
    int32_t m_NextID = 100;
};

RenderTextureDescription Described(int32_t width, int32_t height, int32_t depthBits = 24)
{
    RenderTextureDescription description;
    description.width = width;
    description.height = height;
    description.depthBits = depthBits;
    return description;
}

class TemporaryRenderTexturePoolTest : public ::testing::Test
{
protected:
    RenderTextureDouble textures;
    TemporaryRenderTexturePool pool{textures};
    LogCapture log;
};

TEST_F(TemporaryRenderTexturePoolTest, NewTexturesAreNumberedFromOne)
{
    const int32_t first = pool.GetTemporary(Described(256, 128));
    pool.GetTemporary(Described(64, 64));
    EXPECT_EQ(textures.names, (std::vector<std::string>{"TempBuffer 1 256x128", "TempBuffer 2 64x64"}));
    EXPECT_EQ(pool.GetLentCount(), 2u);
    EXPECT_NE(first, 0);
}

TEST_F(TemporaryRenderTexturePoolTest, AReturnedTextureIsLentAgainOnlyForTheSameDescription)
{
    const int32_t older = pool.GetTemporary(Described(32, 32));
    const int32_t newer = pool.GetTemporary(Described(32, 32));
    pool.ReleaseTemporary(older);
    pool.ReleaseTemporary(newer);
    EXPECT_EQ(pool.GetFreeCount(), 2u);

    EXPECT_NE(pool.GetTemporary(Described(32, 32, 0)), older);
    EXPECT_EQ(pool.GetTemporary(Described(32, 32)), older);
    // A waiting texture the engine has destroyed meanwhile is passed over.
    textures.alive.erase(newer);
    EXPECT_NE(pool.GetTemporary(Described(32, 32)), newer);
    EXPECT_EQ(pool.GetCreatedCount(), 4u);
}

TEST_F(TemporaryRenderTexturePoolTest, ReleasingWhatWasNotLentIsRefused)
{
    const int32_t lent = pool.GetTemporary(Described(8, 8));
    pool.ReleaseTemporary(lent);
    pool.ReleaseTemporary(lent);
    pool.ReleaseTemporary(12345);
    EXPECT_EQ(log.CountMessage("Attempting to release RenderTexture that were not gotten as a temp buffer"), 2u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
}

TEST_F(TemporaryRenderTexturePoolTest, TexturesUnusedPastTheFrameLimitAreDestroyed)
{
    const int32_t early = pool.GetTemporary(Described(16, 16));
    const int32_t late = pool.GetTemporary(Described(16, 16));
    pool.ReleaseTemporary(early);
    pool.CollectUnused(15);
    pool.ReleaseTemporary(late);
    for (int frame = 0; frame < 14; ++frame)
        pool.CollectUnused(15);
    EXPECT_TRUE(textures.destroyed.empty());
    pool.CollectUnused(15);
    EXPECT_EQ(textures.destroyed, (std::vector<int32_t>{early}));
    pool.CollectUnused(15);
    EXPECT_EQ(textures.destroyed, (std::vector<int32_t>{early, late}));
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(pool.GetFrameCount(), 17u);
}

TEST(TemporaryRenderTexturePoolLifetime, DestroyingThePoolFreesItsBookkeepingAndNoTexture)
{
    DestroyTemporaryRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);

    RenderTextureDouble textures;
    CreateTemporaryRenderTexturePool(textures);
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetCreatedCount(), 0u);
    EXPECT_EQ(pool->GetFrameCount(), 0u);
    pool->GetTemporary(Described(4, 4));
    pool->ReleaseTemporary(pool->GetTemporary(Described(2, 2)));
    DestroyTemporaryRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);
    EXPECT_TRUE(textures.destroyed.empty());
    EXPECT_EQ(textures.alive.size(), 2u);
}
} // namespace
