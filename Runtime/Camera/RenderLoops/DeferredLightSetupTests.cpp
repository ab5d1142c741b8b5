#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

uint32_t Without(std::initializer_list<int32_t> layers)
{
    uint32_t mask = kAllLayers;
    for (int32_t layer : layers)
        mask &= ~(1u << layer);
    return mask;
}

LightLayerStencilTable TableOf(std::initializer_list<uint32_t> masks)
{
    LightLayerStencilTable table;
    BuildLightLayerStencilTable(masks.begin(), masks.size(), table);
    return table;
}

Vector4f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    auto row = [&](int r) { return m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3); };
    return Vector4f(row(0), row(1), row(2), row(3));
}

class DeferredLightSetupTest : public ::testing::Test
{
protected:
    DeferredLightSetupTest()
    {
        m_Light = KV_NEW(SharedLightData, kMemRenderer);
        m_Active.light = m_Light;
        m_Active.cullingMask = kAllLayers;
        m_Active.screenRect = Rectf(0.1f, 0.1f, 0.2f, 0.2f);
    }
    ~DeferredLightSetupTest() override { m_Light->ReleaseReference(); }

    DeferredLightPlan Plan(int32_t type, bool crossesNear, bool crossesFar)
    {
        m_Light->m_Type = type;
        m_Active.type = type;
        m_Active.crossesNearPlane = crossesNear;
        m_Active.crossesFarPlane = crossesFar;
        return PlanDeferredLight(m_Active, m_Table);
    }

    SharedLightData* m_Light;
    ActiveLight m_Active;
    LightLayerStencilTable m_Table = TableOf({kAllLayers});
};
} // namespace

TEST(LightLayerStencilTable, TheFourLowestExcludedLayersGetBitsThreeDownToZero)
{
    const LightLayerStencilTable table = TableOf({Without({3}), Without({9, 20}), 0, Without({12, 5, 30})});
    EXPECT_EQ(table.GetExcludedLayers(), (1u << 3) | (1u << 5) | (1u << 9) | (1u << 12) | (1u << 20) | (1u << 30));
    EXPECT_EQ(table.GetExcludedCount(), 6);
    const std::pair<int32_t, int32_t> bits[] = {{3, 3}, {5, 2}, {9, 1}, {12, 0}, {20, -1}, {30, -1}, {0, -1}, {31, -1}};
    for (const auto& [layer, bit] : bits)
        EXPECT_EQ(table.GetStencilBit(layer), bit) << layer;

    // Layers 3 and 9 alone: bits 3 and 2.
    const LightLayerStencilTable two = TableOf({Without({3, 9})});
    EXPECT_EQ(LightCullingMaskToStencilBits(Without({3, 9}), two), (1u << 3) | (1u << 2));
    EXPECT_EQ(LightCullingMaskToStencilBits(Without({9}), two), 1u << 2);
    EXPECT_EQ(LightCullingMaskToStencilBits(kAllLayers, two), 0u);
}

TEST(LightLayerStencilTable, AFifthExcludedLayerHasNoBitSoItsObjectsStayLit)
{
    const uint32_t mask = Without({1, 2, 3, 4, 5});
    const LightLayerStencilTable table = TableOf({mask});
    EXPECT_EQ(table.GetStencilBit(5), -1);
    // Only the first four excluded layers' bits are tested; an object of layer 5 writes none.
    EXPECT_EQ(LightCullingMaskToStencilBits(mask, table), 0xFu);
    EXPECT_EQ(LightCullingMaskToStencilBits(Without({5}), table), 0u);
}

TEST(LightLayerStencilTable, WithoutPartialMasksNoLayerHasABitAndTheMarkPassComparesAlways)
{
    for (const LightLayerStencilTable& table : {TableOf({}), TableOf({0, 0}), TableOf({kAllLayers, 0})})
    {
        EXPECT_EQ(table.GetExcludedLayers(), 0u);
        EXPECT_EQ(table.GetExcludedCount(), 0);
        for (int32_t layer = 0; layer < 32; ++layer)
            EXPECT_EQ(table.GetStencilBit(layer), -1);
        EXPECT_EQ(LightCullingMaskToStencilBits(Without({7}), table), 0u);
    }
    const StencilMarkPassState always = MakeStencilMarkPassState(0, 0xC0);
    EXPECT_EQ(always.stencil.front.func, kFuncAlways);
    EXPECT_EQ(always.stencilReference, 0xC0);
    const StencilMarkPassState excluding = MakeStencilMarkPassState(0x8, 0xC0);
    EXPECT_EQ(excluding.stencil.front.func, kFuncNotEqual);
    EXPECT_EQ(excluding.stencil.back.func, kFuncNotEqual);
    EXPECT_EQ(excluding.stencilReference, 0xC8);
    EXPECT_EQ(excluding.stencil.writeMask, kDeferredStencilVolumeMark);
    EXPECT_EQ(excluding.stencil.front.zFail, kStencilInvert);
    EXPECT_EQ(excluding.stencil.front.pass, kStencilKeep);
    EXPECT_EQ(excluding.blend.renderTargetWriteMask, 0u);
    EXPECT_EQ(excluding.raster.cullMode, kCullOff);
    EXPECT_EQ(excluding.depth.depthWrite, 0);
    EXPECT_EQ(excluding.depth.depthFunc, kFuncLessEqual);
}

TEST_F(DeferredLightSetupTest, ShapeCullingDepthAndMarkFollowTheClipPlanesTheVolumeCrosses)
{
    struct Case
    {
        int32_t type;
        bool crossesNear, crossesFar;
        float screenHeight;
        LightShape shape;
        bool asQuad, marked;
        int32_t cull;
        uint8_t depthFunc;
    };
    const Case cases[] = {
        {kLightPoint, false, false, 0.2f, LightShape::kIcosahedron, false, true, kCullBack, kFuncLessEqual},
        {kLightPoint, false, false, 0.25f, LightShape::kIcosahedron, false, true, kCullBack, kFuncLessEqual},
        {kLightPoint, false, false, 0.3f, LightShape::kIcosphere, false, true, kCullBack, kFuncLessEqual},
        // The camera inside the volume.
        {kLightPoint, true, false, 0.3f, LightShape::kIcosphere, false, false, kCullFront, kFuncGreater},
        {kLightPoint, false, true, 0.3f, LightShape::kIcosphere, false, false, kCullBack, kFuncLessEqual},
        {kLightPoint, true, true, 0.3f, LightShape::kQuad, true, false, kCullBack, kFuncLessEqual},
        {kLightSpot, false, false, 0.3f, LightShape::kPyramid, false, true, kCullBack, kFuncLessEqual},
        {kLightSpot, true, false, 0.3f, LightShape::kPyramid, false, false, kCullFront, kFuncGreater},
        {kLightSpot, true, true, 0.3f, LightShape::kQuad, true, false, kCullBack, kFuncLessEqual},
        // Directional lights ignore the planes.
        {kLightDirectional, true, false, 1.0f, LightShape::kQuad, true, false, kCullBack, kFuncLessEqual},
    };
    for (const Case& c : cases)
    {
        m_Active.screenRect.height = c.screenHeight;
        const DeferredLightPlan plan = Plan(c.type, c.crossesNear, c.crossesFar);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " near " << c.crossesNear << " far " << c.crossesFar
                                        << " height " << c.screenHeight);
        EXPECT_EQ(plan.shape, c.shape);
        EXPECT_EQ(plan.asQuad, c.asQuad);
        EXPECT_EQ(plan.marked, c.marked);
        EXPECT_EQ(plan.passCount, 1);
        EXPECT_EQ(plan.passes[0].raster.cullMode, c.cull);
        EXPECT_EQ(plan.passes[0].depth.depthFunc, c.depthFunc);
        EXPECT_EQ(plan.passes[0].depth.depthWrite, 0);
        const uint8_t mark = c.marked ? kDeferredStencilVolumeMark : 0;
        EXPECT_EQ(plan.passes[0].stencil.readMask, kDeferredStencilObject | mark);
        EXPECT_EQ(plan.passes[0].stencilReference, kDeferredStencilObject | mark);
        EXPECT_EQ(plan.passes[0].stencil.writeMask, c.marked ? kDeferredStencilVolumeMark : 0xFF);
        EXPECT_EQ(plan.passes[0].stencil.front.pass, c.marked ? kStencilZero : kStencilKeep);
        EXPECT_EQ(plan.passes[0].stencil.front.func, kFuncEqual);
    }
}

TEST_F(DeferredLightSetupTest, ExcludedLayersJoinEveryPassesReadMaskAndNotTheReference)
{
    m_Table = TableOf({Without({3, 9})});
    m_Active.cullingMask = Without({3, 9});
    const DeferredLightPlan plan = Plan(kLightPoint, false, false);
    EXPECT_EQ(plan.excludedBits, 0xCu);
    EXPECT_EQ(plan.passes[0].stencil.readMask, kDeferredStencilObject | kDeferredStencilVolumeMark | 0xC);
    EXPECT_EQ(plan.passes[0].stencilReference, kDeferredStencilObject | kDeferredStencilVolumeMark);
}

TEST_F(DeferredLightSetupTest, ALightmappedMixedLightIsDrawnTwiceOverDisjointPixelsWithItsFadesExchanged)
{
    struct Case
    {
        int32_t type;
        bool lightmapped;
        int32_t lightmapping;
        int32_t mode;
    };
    for (const Case& c : {Case{kLightPoint, false, 4, 0}, Case{kLightPoint, true, 1, 1}, Case{kLightPoint, true, 2, 2},
                          Case{kLightSpot, true, 4, 2}, Case{kLightArea, false, 4, 2}})
    {
        m_Light->m_Type = c.type;
        m_Light->m_ActuallyLightmapped = c.lightmapped;
        m_Light->m_Lightmapping = c.lightmapping;
        EXPECT_EQ(GetDeferredLightMode(*m_Light), c.mode) << c.type << " " << c.lightmapping;
    }

    m_Light->m_ActuallyLightmapped = true;
    m_Light->m_Lightmapping = 2;
    const DeferredLightPlan plan = Plan(kLightPoint, false, false);
    ASSERT_EQ(plan.mode, 2);
    ASSERT_EQ(plan.passCount, 2);
    EXPECT_FALSE(plan.marked);
    // Both passes test bit 6: real-time-only pixels first, then the others; no pixel is lit twice.
    for (const DeferredLightPassState& pass : plan.passes)
        EXPECT_EQ(pass.stencil.readMask, kDeferredStencilObject | kDeferredStencilRealtimeOnly);
    EXPECT_EQ(plan.passes[0].stencilReference, 0xC0);
    EXPECT_EQ(plan.passes[1].stencilReference, 0x80);
    EXPECT_FALSE(plan.passes[0].lightmapFade);
    EXPECT_TRUE(plan.passes[1].lightmapFade);

    const Vector4f fade(1, 2, 3, 4);
    Vector4f lightmapFade, shadowData;
    GetDeferredLightFades(plan.passes[0].lightmapFade, fade, 0.75f, lightmapFade, shadowData);
    EXPECT_EQ(lightmapFade, Vector4f(1, 2, 0, 0));
    EXPECT_EQ(shadowData, Vector4f(0.25f, 2, 3, 4));
    GetDeferredLightFades(plan.passes[1].lightmapFade, fade, 0.75f, lightmapFade, shadowData);
    EXPECT_EQ(lightmapFade, Vector4f(1, 2, 3, 4));
    EXPECT_EQ(shadowData, Vector4f(0.25f, 2, 0, 0));

    // Mode 1 draws once over real-time-only pixels.
    m_Light->m_Lightmapping = 1;
    const DeferredLightPlan realtimeOnly = Plan(kLightPoint, false, false);
    EXPECT_EQ(realtimeOnly.passCount, 1);
    EXPECT_EQ(realtimeOnly.passes[0].stencil.readMask, 0xC0);
    EXPECT_EQ(realtimeOnly.passes[0].stencilReference, 0xC0);
}

TEST(DeferredShadowType, HardOnlyQualityTurnsSoftIntoHard)
{
    const int32_t cases[][3] = {{2, 1, 1}, {2, 2, 2}, {1, 1, 1}, {1, 2, 1}, {0, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetDeferredShadowType(c[0], c[1]), c[2]) << c[0] << " quality " << c[1];
}

TEST_F(DeferredLightSetupTest, TheLightMatrixMapsWorldPointsOntoTheLightsTexture)
{
    m_Light->m_Range = 8.0f;
    m_Light->m_SpotCotangent = 2.0f;
    m_Light->m_CookieSize = 4.0f;
    Matrix4x4f translate, projection, flip, cookieScale;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    projection.SetPerspectiveCotan(2.0f, 0.0f, 8.0f);
    flip.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
    cookieScale.SetScale(Vector3f(0.25f, 0.25f, 0.0f));
    // Turned and moved: the matrices written out row by row equal the products they stand for.
    const Vector3f axisX = Normalize(Vector3f(0.6f, 0.0f, 0.8f));
    const Vector3f axisZ = Normalize(Cross(axisX, Vector3f(0.3f, 1.0f, 0.1f)));
    m_Light->m_LocalToWorld.SetAxesAndPosition(axisX, Cross(axisZ, axisX), axisZ, Vector3f(-4, 2, 7));
    InvertMatrix4x4(m_Light->m_LocalToWorld, m_Light->m_WorldToLocal);
    const Matrix4x4f turnedSpot = translate * projection * flip * m_Light->m_WorldToLocal;
    const Matrix4x4f turnedDirectional = translate * cookieScale * m_Light->m_WorldToLocal;
    for (const auto& [type, expected] : {std::pair{kLightSpot, turnedSpot}, std::pair{kLightDirectional, turnedDirectional}})
    {
        m_Light->m_Type = type;
        Matrix4x4f matrix;
        ASSERT_TRUE(GetDeferredLightMatrix(*m_Light, matrix));
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_NEAR(matrix.m_Data[i], expected.m_Data[i], 1e-6f) << type << " " << i;
    }

    m_Light->m_LocalToWorld.SetAxesAndPosition(Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis, Vector3f(1, 2, 3));
    InvertMatrix4x4(m_Light->m_LocalToWorld, m_Light->m_WorldToLocal);
    m_Light->m_Type = kLightSpot;
    Matrix4x4f spot;
    ASSERT_TRUE(GetDeferredLightMatrix(*m_Light, spot));
    // A point on the axis 4 units ahead lands at the centre of the cookie after the divide.
    const Vector4f ahead = ProjectPoint(spot, Vector3f(1, 2, 7));
    EXPECT_FLOAT_EQ(ahead.x / ahead.w, 0.5f);
    EXPECT_FLOAT_EQ(ahead.y / ahead.w, 0.5f);
    // The cone's edge at that distance (half-width 4 / cot = 2) lands on the cookie's border.
    const Vector4f edge = ProjectPoint(spot, Vector3f(3, 2, 7));
    EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-6f);

    m_Light->m_Type = kLightPoint;
    Matrix4x4f point;
    ASSERT_TRUE(GetDeferredLightMatrix(*m_Light, point));
    EXPECT_EQ(point.MultiplyPoint3(Vector3f(1, 2, 5)), Vector3f(0, 0, 2));

    m_Light->m_Type = kLightDirectional;
    Matrix4x4f directional;
    ASSERT_TRUE(GetDeferredLightMatrix(*m_Light, directional));
    EXPECT_EQ(directional.MultiplyPoint3(Vector3f(3, 4, 9)), Vector3f(1.0f, 1.0f, 0.0f));

    m_Light->m_Type = kLightArea;
    Matrix4x4f area = Matrix4x4f::identity;
    area.Get(0, 3) = 9.0f;
    EXPECT_FALSE(GetDeferredLightMatrix(*m_Light, area));
    EXPECT_EQ(area.Get(0, 3), 9.0f);
}

TEST_F(DeferredLightSetupTest, TheMarkAndLightStatesReachTheDevice)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    const StencilMarkPassState mark = MakeStencilMarkPassState(0x4, 0xC0);
    ApplyStencilMarkPassState(device, mark);
    ASSERT_NE(device.GetCurrentStencilState(), nullptr);
    EXPECT_EQ(std::memcmp(&device.GetCurrentStencilState()->sourceState, &mark.stencil, sizeof(GfxStencilState)), 0);
    EXPECT_EQ(device.GetCurrentStencilRef(), 0xC4);
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.renderTargetWriteMask, 0u);
    EXPECT_EQ(device.GetCurrentDepthState()->sourceState.depthWrite, 0);
    ApplyOpaqueWriteBlendState(device);
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.renderTargetWriteMask, uint32_t(kColorWriteAll));
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.srcBlend, kBlendOne);
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.dstBlend, kBlendZero);

    const DeferredLightPlan inside = Plan(kLightPoint, true, false);
    ApplyDeferredLightPassState(device, inside.passes[0]);
    EXPECT_EQ(device.GetCurrentStencilRef(), 0x80);
    EXPECT_EQ(device.GetCurrentStencilState()->sourceState.readMask, 0x80);
    EXPECT_EQ(device.GetCurrentDepthState()->sourceState.depthFunc, kFuncGreater);
    EXPECT_EQ(device.GetRequestedRasterState()->sourceState.cullMode, kCullFront);
}
