// Starting a light's shadow map from a camera's cull: the silent refusals and a directional map
// set up on the workers.
#include "Runtime/Camera/Shadows/CreateShadowMapJob.h"
#include "Runtime/Camera/Shadows/LightShadowPreparation.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Testing/LogCapture.h"

namespace
{
// Copies the global caps when constructed and writes them back when the scope ends, also when a
// failed ASSERT leaves the test early. It has to be declared before the test changes any cap.
struct CapsRestorer
{
    GraphicsCaps saved = GetGraphicsCaps();
    ~CapsRestorer() { GetGraphicsCaps() = saved; }
};

using shadowtest::ShadowedCull;

// A slab 0.1 thick reaching from z -5 to 60, so the casters at z 10 and 25 are above the
// receivers.
const MinMaxAABB kGround{Vector3f(-50, -0.1f, -5), Vector3f(50, 0, 60)};

// Each case spoils one condition and keeps the others valid, so a null result can be put down to
// that condition. The log capture is declared first and so covers every call.
TEST(CreateShadowMapJob, RefusesSilentlyWhenNoMapCanExist)
{
    LogCapture log;
    ShadowedCull cull(kLightDirectional, {{Vector3f(0, 1, 10), Vector3f(1, 1, 1)}});
    EXPECT_EQ(CreateShadowMapJob(cull.results, cull.Light(), MinMaxAABB(), ShadowEnvironment::Current(), nullptr), nullptr);
    // Only the maximum is made infinite here, which exercises the second half of the emptiness
    // check.
    MinMaxAABB noMaximum = kGround;
    noMaximum.m_Max = Vector3f(-MinMaxAABB::kInfinity, -MinMaxAABB::kInfinity, -MinMaxAABB::kInfinity);
    EXPECT_EQ(CreateShadowMapJob(cull.results, cull.Light(), noMaximum, ShadowEnvironment::Current(), nullptr), nullptr);

    ShadowedCull noCasters(kLightDirectional, {});
    EXPECT_EQ(CreateShadowMapJob(noCasters.results, noCasters.Light(), kGround, ShadowEnvironment::Current(), nullptr), nullptr);

    CapsRestorer restore;
    GetGraphicsCaps().hasRenderToCubemap = false;
    // This light has a caster and real receivers; the cube map capability switched off above is
    // what refuses it.
    ShadowedCull point(kLightPoint, {{Vector3f(0, 1, 10), Vector3f(1, 1, 1)}});
    EXPECT_EQ(CreateShadowMapJob(point.results, point.Light(), kGround, ShadowEnvironment::Current(), nullptr), nullptr);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST(CreateShadowMapJob, ADirectionalMapIsSetUpOnTheWorkers)
{
    CapsRestorer restore;
    // Fixed limits keep the chosen layout from depending on the machine that runs the test.
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    GetGraphicsCaps().videoMemoryMB = 1024.0f;
    ShadowedCull cull(kLightDirectional,
                      {{Vector3f(0, 1, 10), Vector3f(1, 1, 1)}, {Vector3f(4, 1, 25), Vector3f(1, 2, 1)}});
    // Declared after the cull, so the queue is destroyed before the data its jobs were made from.
    JobQueue queue(2, "Shadow Setup Test Queue", "Shadow Setup Worker");
    ShadowMapJobHeader* header = CreateShadowMapJob(cull.results, cull.Light(), kGround, ShadowEnvironment::Current(), &queue);
    ASSERT_NE(header, nullptr);
    // The slices and matrices checked below are results of the set-up job, so they may be read
    // only after this.
    SyncFence(header->setupFence);
    EXPECT_EQ(header->width, header->height) << "one cascade without screen-space shadows";
    EXPECT_EQ(header->cascadeCount, 1);
    ASSERT_EQ(header->casters.size(), 2u);
    EXPECT_EQ(*header->casters[1].worldBounds, cull.boxes[1]);
    // Equal values at a different address: the caster points into the header's own array, not at
    // the cull's boxes.
    EXPECT_NE(header->casters[1].worldBounds, &cull.boxes[1]) << "the header keeps its own copy";
    EXPECT_TRUE(header->slices[0].enabled);
    EXPECT_FALSE(header->worldToShadow[0] == Matrix4x4f());
    // The first caster's centre lands inside the map.
    const Vector3f uv = header->worldToShadow[0].MultiplyPoint3(cull.boxes[0].m_Center);
    EXPECT_GT(uv.x, 0.0f);
    EXPECT_LT(uv.x, 1.0f);
    EXPECT_GT(uv.y, 0.0f);
    EXPECT_LT(uv.y, 1.0f);
    header->ReleaseReference();
}

TEST(LightShadowPreparation, ACachedMapOrAQualityWithoutShadowsStartsNoJob)
{
    CapsRestorer restore;
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    ShadowedCull cull(kLightDirectional, {{Vector3f(0, 1, 10), Vector3f(1, 1, 1)}});
    // The cache is searched by the owner's instance ID, so this must equal the 42 the map is
    // inserted under below.
    const_cast<SharedLightData*>(cull.Light().light)->m_OwnerInstanceID = 42;
    QualitySetting quality;
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShadowMapCache cache;
    LightShadowRecord record;

    // Quality alone blocks the job here, yet the record still has to name its light.
    quality.shadows = 0;
    PrepareLightShadow(record, cull.Light(), cull.results, cache, kGround, {quality, false, caps}, nullptr);
    EXPECT_EQ(record.job, nullptr);
    EXPECT_EQ(record.light, &cull.Light());

    quality.shadows = 1;
    PrepareLightShadow(record, cull.Light(), cull.results, cache, kGround, {quality, false, caps}, nullptr);
    ASSERT_NE(record.job, nullptr);
    EXPECT_EQ(record.cached, nullptr);
    // Needed before the record is used again, since preparing it overwrites the job pointer
    // without releasing the old job.
    ReleaseLightShadow(record);
    EXPECT_EQ(record.job, nullptr);

    CachedShadowMap cached;
    ASSERT_TRUE(cache.Insert(cached, 42));
    // The same call with the same quality started a job above; now the cached map is taken
    // instead.
    PrepareLightShadow(record, cull.Light(), cull.results, cache, kGround, {quality, false, caps}, nullptr);
    EXPECT_EQ(record.job, nullptr);
    ASSERT_NE(record.cached, nullptr);
}

TEST(LightShadowPreparation, TheForwardLoopGrowsItsReceiversFirst)
{
    CapsRestorer restore;
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    ShadowedCull cull(kLightDirectional, {{Vector3f(0, 1, 10), Vector3f(1, 1, 1)}});
    QualitySetting quality;
    quality.shadows = 1;
    ShadowMapCache cache;
    LightShadowRecord record;
    PrepareForwardShadowLight(record, cull.Light(), cull.results, cache, kGround, {quality, false, GetGraphicsCaps()},
                              nullptr);
    ASSERT_NE(record.job, nullptr);
    // The grown box runs from (-50.01, -0.11, -5.01) to (50.01, 0.01, 60.01).
    EXPECT_EQ(record.job->receiverBounds.m_Min, kGround.m_Min - Vector3f(0.01f, 0.01f, 0.01f));
    EXPECT_EQ(record.job->receiverBounds.m_Max, kGround.m_Max + Vector3f(0.01f, 0.01f, 0.01f));
    ReleaseLightShadow(record);

    // Growing a box of infinities leaves it as it was, so the job is still refused as empty.
    PrepareForwardShadowLight(record, cull.Light(), cull.results, cache, MinMaxAABB(),
                              {quality, false, GetGraphicsCaps()}, nullptr);
    EXPECT_EQ(record.job, nullptr) << "empty receivers stay empty";
}
} // namespace
