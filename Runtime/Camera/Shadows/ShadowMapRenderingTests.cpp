// What the shadow map drawing derives from a set-up header before it draws: each cascade's tile
// of the map and the directional light's depth and normal bias.
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"

namespace
{
using shadowtest::DirectionalScene;
using shadowtest::HeaderHolder;

// One map size with the tile rectangles expected from it, listed row by row.
struct ViewportCase
{
    int32_t cascades;
    int32_t width;
    int32_t height;
    std::vector<GfxRect> viewports;
};

TEST(ShadowMapRendering, EachCascadeDrawsIntoItsTileOneCascadeInsideAOneTexelBorder)
{
    // A lone cascade gives up one texel on every side, 1024 - 2 = 1022, while the tiles of a
    // shared map keep their full 1024.
    const ViewportCase cases[] = {
        {1, 1024, 1024, {{1, 1, 1022, 1022}}},
        {2, 2048, 1024, {{0, 0, 1024, 1024}, {1024, 0, 1024, 1024}}},
        {4, 2048, 2048, {{0, 0, 1024, 1024}, {1024, 0, 1024, 1024}, {0, 1024, 1024, 1024}, {1024, 1024, 1024, 1024}}},
    };
    for (const ViewportCase& c : cases)
    {
        DirectionalScene scene;
        HeaderHolder header{scene.Run(Vector3f(0, 2, 0), c.cascades, 1, 40.0f, c.width, c.height)};
        size_t slice = 0;
        // The slice number runs on across rows: with two columns, row 1, column 0 is slice 2, the
        // numbering the set-up job gives its cascades.
        for (int32_t row = 0; row < header->rows; ++row)
            for (int32_t column = 0; column < header->columns; ++column, ++slice)
            {
                // Stops before a surplus tile would index past the expected list; the check after
                // the loops catches too few tiles.
                ASSERT_LT(slice, c.viewports.size()) << c.cascades;
                EXPECT_EQ(ShadowCascadeViewport(*header.header, row, column), c.viewports[slice])
                    << c.cascades << " cascades, slice " << slice;
            }
        EXPECT_EQ(slice, c.viewports.size()) << c.cascades;
    }
}

TEST(ShadowMapRendering, DirectionalBiasScalesDepthByTheProjectionAndNormalsByTheLargerTexel)
{
    DirectionalScene scene;
    HeaderHolder header{scene.Run(Vector3f(0, 2, 0), 1, 1, 40.0f, 1024, 1024)};
    // These replace the fitted values, so the expected numbers do not depend on the scene's fit.
    header->bias = 0.05f;
    header->normalBias = 0.4f;
    CascadeSlice& slice = header->slices[0];
    slice.texelSizeX = 0.02f;
    slice.texelSizeY = 0.03f;
    // The depth bias is 0.05 * 0.01 = 0.0005, positive although the projection factor is negative.
    // The normal bias takes the 0.03 texel, not the 0.02 one: 0.4 * 0.03 = 0.012.
    const Vector4f hard = DirectionalShadowBias(*header.header, 0, -0.01f, false);
    EXPECT_FLOAT_EQ(hard.x, 0.0005f);
    EXPECT_FLOAT_EQ(hard.y, 1.0f);
    EXPECT_FLOAT_EQ(hard.z, 0.4f * 0.03f);
    EXPECT_FLOAT_EQ(hard.w, 0.0f);
    // Only the flag differs from the call above, so the change from 0.012 to 0.03 is the soft
    // factor alone.
    const Vector4f soft = DirectionalShadowBias(*header.header, 0, -0.01f, true);
    EXPECT_FLOAT_EQ(soft.z, 2.5f * 0.4f * 0.03f) << "soft screen-space shadows widen the normal bias";
}
} // namespace
