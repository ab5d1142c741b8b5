// The temporary render texture pool: descriptions and their size rules, reuse, the frame limit,
// scene loads, shutdown, and the pool's own lifetime.
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Textures/Testing/RenderTextureProviderDouble.h"
#include "Testing/LogCapture.h"

namespace
{
// Gives each test a fresh pool over a recording provider whose identifiers start at 100.
class TemporaryRenderTexturePoolTest : public ::testing::Test
{
protected:
    // A two-dimensional colour texture with 24-bit depth, no flags, default reads.
    int32_t Get(int32_t width, int32_t height, int32_t depthFormat = 2)
    {
        return pool.GetTemporary(width, height, depthFormat, 0, 0, 0, 1);
    }

    RenderTextureProviderDouble textures;
    // Declared after the provider because the pool keeps a reference to it; members are destroyed
    // in reverse order, so the pool goes first.
    TemporaryRenderTexturePool pool{textures};
    LogCapture log;
};

TEST_F(TemporaryRenderTexturePoolTest, AReturnedTextureComesBackForTheSameRequest)
{
    const int32_t first = pool.GetTemporary(256, 256, 0, 0, 0, 1, 1);
    EXPECT_EQ(textures.names, (std::vector<std::string>{"TempBuffer 1 256x256"}));
    pool.ReleaseTemporary(first);
    EXPECT_EQ(pool.GetTemporary(256, 256, 0, 0, 0, 1, 1), first);
    EXPECT_EQ(pool.GetCreatedCount(), 1u);
    // The second request must pass through PrepareForReuse with its own flags, here 0, and not
    // through creation.
    EXPECT_EQ(textures.reused, (std::vector<RenderTextureProviderDouble::Reuse>{{first, 0}}));
}

TEST_F(TemporaryRenderTexturePoolTest, OnlyAnEqualDescriptionIsReusedAndVanishedTexturesArePassedOver)
{
    const int32_t older = Get(32, 32);
    const int32_t newer = Get(32, 32);
    pool.ReleaseTemporary(older);
    pool.ReleaseTemporary(newer);
    // Both free textures have depth format 2, so this request for 0 creates the third texture.
    EXPECT_NE(Get(32, 32, 0), older) << "another depth format";
    EXPECT_EQ(Get(32, 32), older) << "the oldest free one first";
    // Takes the texture away behind the pool's back while its entry is still on the free list. The
    // next request must skip that entry and create the fourth.
    textures.alive.erase(newer);
    EXPECT_NE(Get(32, 32), newer);
    EXPECT_EQ(pool.GetCreatedCount(), 4u);
}

TEST_F(TemporaryRenderTexturePoolTest, TheDefaultFormatsResolveToTheDevices)
{
    // The values differ from the placeholder constants 7 and 9, so an unresolved format would show
    // up in the created descriptions.
    textures.defaultFormat = 0;
    textures.defaultHDRFormat = 2;
    pool.GetTemporary(8, 8, 0, kRenderTextureFormatDefault, 0, 1, 1);
    pool.GetTemporary(8, 8, 0, kRenderTextureFormatDefaultHDR, kTemporaryRandomWrite, 1, 1);
    ASSERT_EQ(textures.created.size(), 2u);
    EXPECT_EQ(textures.created[0].colorFormat, 0);
    EXPECT_EQ(textures.created[1].colorFormat, 2);
    EXPECT_TRUE(textures.created[1].randomWrite);
    EXPECT_EQ(textures.createFlags[1], uint32_t(kTemporaryRandomWrite));
}

TEST_F(TemporaryRenderTexturePoolTest, RelativeSizesTakeTheCurrentCamerasSize)
{
    textures.hasCamera = true;
    textures.cameraWidth = 640;
    textures.cameraHeight = 480;
    struct Case
    {
        int32_t width, height, expectedWidth, expectedHeight;
    };
    // One size below 1 makes both relative, so 100x0 takes the whole 640x480. Division truncates:
    // 640 / 3 gives 213, and 480 / 4 gives 120.
    const Case cases[] = {{-2, -1, 320, 480}, {0, 0, 640, 480}, {100, 0, 640, 480}, {-3, -4, 213, 120}};
    for (const Case& c : cases)
    {
        // Nothing is released in the loop, so each request creates a texture and created.back()
        // belongs to the current case, even for the two that both resolve to 640x480.
        ASSERT_NE(Get(c.width, c.height), 0) << c.width << "x" << c.height;
        EXPECT_EQ(textures.created.back().width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(textures.created.back().height, c.expectedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(TemporaryRenderTexturePoolTest, InvalidRequestsGiveNoneSilently)
{
    EXPECT_EQ(Get(-2, -1), 0) << "no current camera";
    // Three is in range but not a power of two, 16 is a power of two but above 8, and 0 is below
    // 1.
    EXPECT_EQ(pool.GetTemporary(64, 64, 0, 0, 0, 0, 3), 0);
    EXPECT_EQ(pool.GetTemporary(64, 64, 0, 0, 0, 0, 16), 0);
    EXPECT_EQ(pool.GetTemporary(64, 64, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(pool.GetTemporary(100, 100, 0, 0, kTemporaryCubeMap, 0, 1), 0) << "not a power of two";
    EXPECT_EQ(pool.GetTemporary(64, 32, 0, 0, kTemporaryCubeMap, 0, 1), 0) << "not square";
    // With a square power-of-two camera, only the rule against relative cube sizes can refuse the
    // next request.
    textures.hasCamera = true;
    textures.cameraWidth = textures.cameraHeight = 64;
    EXPECT_EQ(pool.GetTemporary(0, 0, 0, 0, kTemporaryCubeMap, 0, 1), 0) << "a cube never takes the camera's size";
    EXPECT_TRUE(textures.created.empty());
    EXPECT_TRUE(log.GetMessages().empty());

    // A valid cube with the highest accepted antialiasing shows that the refusals above come from
    // the sizes and sample counts, not from the cube flag.
    ASSERT_NE(pool.GetTemporary(64, 64, 0, 0, kTemporaryCubeMap, 0, 8), 0);
    EXPECT_EQ(textures.created.back().dimension, 4);
    EXPECT_EQ(textures.created.back().antiAliasing, 8);
}

TEST_F(TemporaryRenderTexturePoolTest, LinearAndSRGBRequestsNeverShareInALinearProject)
{
    textures.linear = true;
    // Read-write mode 0 gives an sRGB description here and mode 1 a linear one; every other field
    // is equal, so the flag alone must prevent reuse.
    const int32_t srgb = pool.GetTemporary(16, 16, 0, 0, 0, 0, 1);
    pool.ReleaseTemporary(srgb);
    const int32_t linear = pool.GetTemporary(16, 16, 0, 0, 0, 1, 1);
    EXPECT_NE(linear, srgb);
    EXPECT_TRUE(textures.created[0].sRGB);
    EXPECT_FALSE(textures.created[1].sRGB);
    // The HDR format never reads as sRGB.
    pool.GetTemporary(16, 16, 0, kRenderTextureFormatDefaultHDR, 0, 0, 1);
    // Format 9 resolves to the provider's HDR format 2, which turns sRGB off despite read-write
    // mode 0.
    EXPECT_FALSE(textures.created[2].sRGB);
}

TEST_F(TemporaryRenderTexturePoolTest, ReleasingNoneIsSilentAndAForeignTextureIsRefused)
{
    const int32_t lent = Get(8, 8);
    pool.ReleaseTemporary(0);
    EXPECT_TRUE(log.GetMessages().empty());
    pool.ReleaseTemporary(lent);
    // The first release removed the texture from the lent map, so this one is refused just like
    // the unknown 12345. That makes two errors and a single free entry.
    pool.ReleaseTemporary(lent);
    pool.ReleaseTemporary(12345);
    EXPECT_EQ(log.CountMessage("Attempting to release RenderTexture that were not gotten as a temp buffer"), 2u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
}

TEST_F(TemporaryRenderTexturePoolTest, AReturnedTextureStaysReusableForFifteenFrames)
{
    // Frames 1 to 99, then the texture comes back in frame 100.
    const int32_t texture = Get(16, 16);
    // Ninety-nine steps leave the pool's counter at 99; the held texture is not on the free list
    // and cannot age.
    for (int frame = 1; frame < 100; ++frame)
        pool.ReleaseUnused(15);
    // Stamped 99, because the step of frame 100 has not run yet.
    pool.ReleaseTemporary(texture);
    // Fifteen steps bring the counter to 114, an age of 15, which is not above the limit.
    for (int frame = 101; frame <= 115; ++frame)
        pool.ReleaseUnused(15);
    EXPECT_TRUE(textures.destroyed.empty()) << "still reusable in frame 115";
    // The counter reaches 115, the age 16, and the texture goes.
    pool.ReleaseUnused(15);
    EXPECT_EQ(textures.destroyed, (std::vector<int32_t>{texture})) << "destroyed in frame 116";
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST_F(TemporaryRenderTexturePoolTest, ASceneLoadDestroysEveryFreeTextureAndNoHeldOne)
{
    const int32_t held = Get(16, 16);
    const int32_t free = Get(16, 16);
    pool.ReleaseTemporary(free);
    // The count advances before ages are compared, so a texture returned just now already has age
    // 1, above the limit 0.
    pool.ReleaseUnused(0);
    EXPECT_EQ(textures.destroyed, (std::vector<int32_t>{free})) << "even one given back in the same frame";
    EXPECT_EQ(pool.GetLentCount(), 1u);
    EXPECT_TRUE(textures.alive.count(held));
}

TEST_F(TemporaryRenderTexturePoolTest, ASteadyFrameCreatesNothingAfterTheFirst)
{
    for (int frame = 0; frame < 100; ++frame)
    {
        int32_t lent[20];
        // Widths cycle through 64, 128, 256 and 512, five textures of each, all held at once. The
        // first frame therefore has to create all 20.
        for (int i = 0; i < 20; ++i)
            lent[i] = Get(64 << (i % 4), 64);
        for (int i = 0; i < 20; ++i)
            pool.ReleaseTemporary(lent[i]);
        // Every texture is returned in each frame, so its age here is 1 and none expires; later
        // frames find an equal free one for each request.
        pool.ReleaseUnused(15);
    }
    EXPECT_EQ(pool.GetCreatedCount(), 20u);
}

TEST_F(TemporaryRenderTexturePoolTest, DestroyAllLeavesNoTexture)
{
    // One texture stays lent and the next is returned, so both containers hold something when
    // DestroyAll runs.
    Get(8, 8);
    pool.ReleaseTemporary(Get(4, 4));
    pool.DestroyAll();
    EXPECT_TRUE(textures.alive.empty());
    EXPECT_EQ(pool.GetLentCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST(TemporaryRenderTexturePoolLifetime, DestroyingThePoolFreesItsBookkeepingAndNoTexture)
{
    // Removes any pool left in the process, since the create call would keep it along with its old
    // provider.
    DestroyTemporaryRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);

    RenderTextureProviderDouble textures;
    CreateTemporaryRenderTexturePool(textures);
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetCreatedCount(), 0u);
    EXPECT_EQ(pool->GetFrameCount(), 0u);
    pool->GetTemporary(4, 4, 0, 0, 0, 0, 1);
    // Leaves one lent and one free texture, so both kinds are covered when the pool goes.
    pool->ReleaseTemporary(pool->GetTemporary(2, 2, 0, 0, 0, 0, 1));
    DestroyTemporaryRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);
    // Both textures outlive the pool: nothing was asked of the provider, and its set still holds
    // the two.
    EXPECT_TRUE(textures.destroyed.empty());
    EXPECT_EQ(textures.alive.size(), 2u);
}
} // namespace
