// The shadow map set-up job: cascade fitting and snapping, tiles, disabled cascades, caster
// bounds, cube faces and the spot frustum.
#include "Runtime/Camera/Shadows/ShadowMapSetupJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
using shadowtest::DirectionalScene;
using shadowtest::HeaderHolder;

// Compares bytes rather than values within a tolerance, so a change in the last bit counts as
// movement; even 0 and -0 differ.
bool BitwiseEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

// Relies on a default-constructed matrix being all zeros.
bool IsZero(const Matrix4x4f& m)
{
    return BitwiseEqual(m, Matrix4x4f());
}

TEST(ShadowMapSetupJob, StableFitSnapsToWholeTexelsAsTheCameraMoves)
{
    DirectionalScene scene;
    // This run only measures the texel size, so the camera steps below can be given in texels. The
    // third argument, 1, selects the sphere fit.
    HeaderHolder first{scene.Run(Vector3f(0, 2, 0), 1, 1, 40.0f, 1024, 1024)};
    ASSERT_TRUE(first->slices[0].enabled);
    const float texel = first->slices[0].texelSizeX;
    ASSERT_GT(texel, 0.0f);

    // Four positions within three quarters of a texel cross at most one texel boundary.
    std::vector<HeaderHolder> runs;
    // The camera stands at 0.01, 0.26, 0.51 and 0.76 texels along x.
    for (int step = 0; step < 4; ++step)
        runs.emplace_back(scene.Run(Vector3f(texel * 0.25f * float(step) + texel * 0.01f, 2, 0), 1, 1, 40.0f, 1024,
                                    1024));
    int32_t unchanged = 0;
    for (int step = 1; step < 4; ++step)
    {
        const CascadeSlice& before = runs[size_t(step - 1)]->slices[0];
        const CascadeSlice& after = runs[size_t(step)]->slices[0];
        // Holds across a texel boundary too: the snap moves the box but must not resize it.
        EXPECT_TRUE(BitwiseEqual(before.projection, after.projection)) << step;
        if (BitwiseEqual(before.shadowMatrix, after.shadowMatrix) &&
            BitwiseEqual(runs[size_t(step - 1)]->worldToShadow[0], runs[size_t(step)]->worldToShadow[0]))
        {
            ++unchanged;
        }
        else
        {
            // Across a boundary the map moves by exactly one texel.
            EXPECT_NEAR(after.lightMatrix.GetPosition().x - before.lightMatrix.GetPosition().x, texel, texel * 1e-3f);
        }
    }
    // Four positions make three neighbouring pairs and at most one pair crosses a boundary, so at
    // least two must match.
    EXPECT_GE(unchanged, 2);
}

TEST(ShadowMapSetupJob, TwoCascadesTileTheMapWithATenTexelBorder)
{
    DirectionalScene scene;
    HeaderHolder header{scene.Run(Vector3f(0, 2, 0), 2, 1, 40.0f, 2048, 1024)};
    EXPECT_EQ(header->columns, 2);
    EXPECT_EQ(header->rows, 1);
    EXPECT_EQ(header->tileWidth, 1024);
    EXPECT_EQ(header->tileHeight, 1024);
    for (int c = 0; c < 2; ++c)
    {
        const CascadeSlice& slice = header->slices[c];
        ASSERT_TRUE(slice.enabled) << c;
        // The sphere's diameter is the width before the border. An orthographic projection scales
        // x by 2 / width, so dividing 2 by that entry gives the final width back.
        const float fitted = 2.0f * slice.sphereRadius;
        const float width = 2.0f / slice.projection.Get(0, 0);
        const float height = 2.0f / slice.projection.Get(1, 1);
        EXPECT_NEAR(width, fitted * (1.0f + 10.0f / 1024.0f), fitted * 1e-5f) << c;
        EXPECT_NEAR(height, fitted * (1.0f + 10.0f / 1024.0f), fitted * 1e-5f) << c;
        EXPECT_NEAR(slice.texelSizeX, width / 1024.0f, 1e-6f) << c;
    }
    // The second cascade samples the right half: its centre lands at u = 0.75.
    const Vector3f centre = header->slices[1].sphereCentre;
    // Snapping can shift the centre by up to a texel within its tile, so the expected value is
    // worked out from the cascade's own matrix: own.x = 0.5 gives 0.5 + 0.25 = 0.75. With a single
    // row, v is unchanged.
    const Vector3f uv = header->worldToShadow[1].MultiplyPoint3(centre);
    const Vector3f own = header->slices[1].shadowMatrix.MultiplyPoint3(centre);
    EXPECT_NEAR(uv.x, 0.5f + own.x * 0.5f, 1e-5f);
    EXPECT_NEAR(uv.y, own.y, 1e-5f);
    // Slots past the cascades sample the first cascade.
    EXPECT_TRUE(BitwiseEqual(header->worldToShadow[2], header->worldToShadow[0]));
    EXPECT_TRUE(BitwiseEqual(header->worldToShadow[3], header->worldToShadow[0]));
}

// At a shadow distance of 0.1 no depth is left to cover, so the set-up disables the slices before
// either kind of fit runs.
TEST(ShadowMapSetupJob, AShadowDistanceAtTheNearPlaneDisablesEveryCascade)
{
    DirectionalScene scene;
    for (int32_t projection : {0, 1})
    {
        HeaderHolder header{scene.Run(Vector3f(0, 2, 0), 4, projection, 0.1f, 2048, 2048)};
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_FALSE(header->slices[c].enabled) << c;
            // With no enabled cascade to borrow from, the slots must stay zero rather than keep
            // the identity matrix they were reset to.
            EXPECT_TRUE(IsZero(header->worldToShadow[c])) << "projection " << projection << " slot " << c;
            // A disabled slice gets a box from -1 to 1, so its x scale is 2 / 2 = 1.
            EXPECT_FLOAT_EQ(header->slices[c].projection.Get(0, 0), 1.0f);
        }
    }
}

TEST(ShadowMapSetupJob, CasterBoundsPreferCastersInViewElseFitThemAll)
{
    DirectionalScene scene;
    // Both casters lie outside the view, so their union is used: x runs from 0 - 1 to 200 + 1 and
    // z from -30 - 1 to 20 + 1.
    scene.casterBounds = {{Vector3f(0, 1, -30), Vector3f(1, 1, 1)}, {Vector3f(200, 1, 20), Vector3f(1, 1, 1)}};
    HeaderHolder outside{scene.Run(Vector3f(0, 2, 0), 1, 1, 40.0f, 1024, 1024)};
    EXPECT_EQ(outside->casterBounds.m_Min, Vector3f(-1, 0, -31));
    EXPECT_EQ(outside->casterBounds.m_Max, Vector3f(201, 2, 21));
    EXPECT_TRUE(outside->slices[0].enabled);

    // One caster in view is enough to drop the other two from the bounds, leaving (0, 1, 10) plus
    // and minus 1.
    scene.casterBounds.push_back({Vector3f(0, 1, 10), Vector3f(1, 1, 1)});
    HeaderHolder mixed{scene.Run(Vector3f(0, 2, 0), 1, 1, 40.0f, 1024, 1024)};
    EXPECT_EQ(mixed->casterBounds.m_Min, Vector3f(-1, 0, 9));
    EXPECT_EQ(mixed->casterBounds.m_Max, Vector3f(1, 2, 11));
}

TEST(ShadowMapSetupJob, CloseFitCascadesWithoutReceiversTakeTheLowestEnabledMatrix)
{
    // Projection 0 clips each cascade by the receiver box, which here begins at z = 25, beyond the
    // first two slices.
    DirectionalScene scene;
    // Receivers only far away: the near cascades keep no clipped points.
    scene.receivers = MinMaxAABB{Vector3f(-50, -0.1f, 25), Vector3f(50, 0, 39)};
    scene.casterBounds = {{Vector3f(0, 1, 30), Vector3f(1, 1, 1)}};
    HeaderHolder header{scene.Run(Vector3f(0, 2, 0), 4, 0, 40.0f, 2048, 2048)};
    EXPECT_FALSE(header->slices[0].enabled);
    EXPECT_FALSE(header->slices[1].enabled);
    int32_t lowest = -1;
    // Stops at the first enabled cascade. The assertion after it guards the indexing below, where
    // -1 would read outside the array.
    for (int c = 2; c < 4 && lowest < 0; ++c)
        if (header->slices[c].enabled)
            lowest = c;
    ASSERT_GE(lowest, 2);
    EXPECT_FALSE(IsZero(header->worldToShadow[lowest]));
    // The borrowed matrix comes from a farther cascade here, so the fallback must work towards
    // lower slots as well as higher ones.
    for (int c = 0; c < lowest; ++c)
        EXPECT_TRUE(BitwiseEqual(header->worldToShadow[c], header->worldToShadow[lowest])) << c;
}

// The fit returns before it looks at the light type, so the matrices keep their constructed zeros.
TEST(ShadowMapSetupJob, NoCastersComputeNoMatrices)
{
    DirectionalScene scene;
    scene.casterBounds.clear();
    HeaderHolder header{scene.Run(Vector3f(0, 2, 0), 2, 1, 40.0f, 2048, 1024)};
    for (const Matrix4x4f& m : header->worldToShadow)
        EXPECT_TRUE(IsZero(m));
}

// Builds an unrotated point or spot light at the given position, runs the set-up inline and
// returns the header for the caller to own.
ShadowMapJobHeader* LocalLightHeader(int32_t type, const Vector3f& position, float range)
{
    ShadowMapJobHeader* header = KV_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
    SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
    light->m_Type = type;
    light->m_Range = range;
    light->m_SpotAngle = 90.0f;
    light->Precalc();
    light->m_LocalToWorld.SetTranslate(position);
    // Both matrices are set by hand because the set-up uses both: the position comes from the
    // first, the spot view from the second.
    light->m_WorldToLocal.SetTranslate(-position);
    // Above the 0.1 cap on the automatic near plane, so 0.2 is the near plane expected at either
    // range.
    light->m_Shadows.m_NearPlane = 0.2f;
    CopyShadowLightParameters(*light, *header);
    // Released before the set-up runs, which shows that the fit needs only the values copied into
    // the header.
    light->ReleaseReference();
    // The caster record keeps a pointer to its bounds and the header outlives this function, so
    // the box has to be static.
    static const AABB kCaster{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    ShadowCasterRecord caster;
    caster.worldBounds = &kCaster;
    header->casters.push_back(caster);
    RunShadowMapSetup(*header);
    return header;
}

TEST(ShadowMapSetupJob, PointLightFacesFollowTheCubeMapOrder)
{
    const Vector3f position(1, 2, 3);
    HeaderHolder header{LocalLightHeader(kLightPoint, position, 20.0f)};
    const Vector3f directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(header->faceDirections[face], directions[face]) << face;
        // The face looks down its view's -z.
        const Vector3f ahead = header->faceViews[face].MultiplyPoint3(position + directions[face] * 5.0f);
        EXPECT_NEAR(ahead.x, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(ahead.y, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(ahead.z, -5.0f, 1e-5f) << face;
        const Matrix4x4f& p = header->faceProjections[face];
        // In a perspective matrix entry (2, 2) is -(f + n) / (f - n) and entry (2, 3) is -2fn / (f
        // - n). Adding 1 to the first and dividing leaves f; subtracting 1 leaves n.
        EXPECT_NEAR(p.Get(2, 3) / (p.Get(2, 2) + 1.0f), 20.0f * 1.01f, 1e-3f) << face;
        EXPECT_NEAR(p.Get(2, 3) / (p.Get(2, 2) - 1.0f), 0.2f, 1e-5f) << face;
        // The x scale is the cotangent of half the view angle, and the cotangent of 45 degrees is
        // 1.
        EXPECT_NEAR(p.Get(0, 0), 1.0f, 1e-6f);
    }
}

TEST(ShadowMapSetupJob, SpotLightMapsItsAxisToTheMapCentre)
{
    const Vector3f position(0, 4, 0);
    HeaderHolder header{LocalLightHeader(kLightSpot, position, 10.0f)};
    const Matrix4x4f& m = header->worldToShadow[0];
    // The light is unrotated and points along +z, so this is a point on its axis, between the
    // planes at 0.2 and 10.
    const Vector3f ahead = position + Vector3f(0, 0, 5);
    // The spot matrix is a perspective one, so w is worked out from the bottom row and divided out
    // by hand.
    const float w = m.Get(3, 0) * ahead.x + m.Get(3, 1) * ahead.y + m.Get(3, 2) * ahead.z + m.Get(3, 3);
    const Vector3f uv = m.MultiplyPoint3(ahead) / w;
    EXPECT_NEAR(uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.5f, 1e-5f);
    EXPECT_GT(uv.z, 0.0f);
    EXPECT_LT(uv.z, 1.0f);
    // Near is the light's near plane (0.2), far its range.
    const Matrix4x4f& p = header->spotProjection;
    EXPECT_NEAR(p.Get(2, 3) / (p.Get(2, 2) + 1.0f), 10.0f, 1e-3f);
    EXPECT_NEAR(p.Get(2, 3) / (p.Get(2, 2) - 1.0f), 0.2f, 1e-5f);
}
} // namespace
