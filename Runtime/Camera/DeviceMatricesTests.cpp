// The device matrix helpers on the recording device: rounding rectangles, pixel and full-screen
// projections with and without the half-texel shift, frustum planes and the saved matrices with
// the clip planes they publish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace {

Matrix4x4f OrthoMatrix(float left, float right, float bottom, float top, float nearDistance, float farDistance)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(left, right, bottom, top, nearDistance, farDistance);
    return matrix;
}

void ExpectPlaneNear(const Plane& actual, const Plane& expected)
{
    EXPECT_NEAR(actual.normal.x, expected.normal.x, 1e-6f);
    EXPECT_NEAR(actual.normal.y, expected.normal.y, 1e-6f);
    EXPECT_NEAR(actual.normal.z, expected.normal.z, 1e-6f);
    EXPECT_NEAR(actual.distance, expected.distance, 1e-5f);
}

} // namespace

TEST(RectfToRectInt, RoundsEachEdgeHalfUpAndCountsAFarEdgeBelowZeroAsZero)
{
    const struct
    {
        Rectf rect;
        RectInt expected;
    } cases[] = {
        {{0.4f, 0.6f, 10.2f, 10.3f}, {0, 1, 11, 10}},
        {{-0.5f, -1.5f, 1.0f, 1.0f}, {0, -1, 1, 1}},
        {{-5.0f, -5.0f, 2.0f, 2.0f}, {-5, -5, 5, 5}},
        {{2.5f, 3.49f, 0.0f, 0.0f}, {3, 3, 0, 0}},
        // Values from outside that no pixel rectangle holds stay within the int32 range: an edge
        // goes no lower than -2147483520, the lowest float an int32 holds.
        {{std::nanf(""), -1e30f, 1e30f, std::numeric_limits<float>::infinity()}, {0, -2147483520, 0, INT32_MAX}},
        {{-3e9f, 0.0f, 6e9f, 1.0f}, {-2147483520, 0, INT32_MAX, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectfToRectInt(c.rect), c.expected) << c.rect.x << ", " << c.rect.y;
}

TEST(ExtractProjectionPlanes, GivesUnitNormalsPointingInInTheOrderLeftRightBottomTopNearFar)
{
    Matrix4x4f matrix = OrthoMatrix(-2.0f, 4.0f, -1.0f, 3.0f, 1.0f, 10.0f);
    // Any multiple of the matrix bounds the same box.
    for (float& element : matrix.m_Data)
        element *= 3.0f;
    Plane planes[kFrustumPlaneCount];
    ExtractProjectionPlanes(matrix, planes);
    const Plane expected[kFrustumPlaneCount] = {
        {Vector3f(1, 0, 0), 2.0f},  {Vector3f(-1, 0, 0), 4.0f}, {Vector3f(0, 1, 0), 1.0f},
        {Vector3f(0, -1, 0), 3.0f}, {Vector3f(0, 0, -1), -1.0f}, {Vector3f(0, 0, 1), 10.0f},
    };
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        SCOPED_TRACE(i);
        ExpectPlaneNear(planes[i], expected[i]);
    }
}

TEST(ApplyHalfTexelOffset, ShiftsByHalfATexelOnlyWhereTheDeviceNeedsIt)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    const struct
    {
        bool needed, flip, backBuffer;
        float dx, dy;
    } cases[] = {
        {false, true, true, 0.0f, 0.0f},
        {true, false, false, 0.5f, 0.5f},
        {true, false, true, 0.5f, -0.5f},
        {true, true, true, 0.5f, 0.5f},
        {true, true, false, 0.5f, -0.5f},
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().needsHalfTexelOffset = c.needed;
        Matrix4x4f matrix = OrthoMatrix(0.0f, 200.0f, 0.0f, 100.0f, -1.0f, 100.0f);
        const Matrix4x4f before = matrix;
        ApplyHalfTexelOffset(c.flip, matrix, c.backBuffer);
        EXPECT_FLOAT_EQ(matrix.Get(0, 3), before.Get(0, 3) - c.dx * before.Get(0, 0));
        EXPECT_FLOAT_EQ(matrix.Get(1, 3), before.Get(1, 3) - c.dy * before.Get(1, 1));
    }
    GetGraphicsCaps() = saved;
}

class DeviceMatricesTest : public ::testing::Test
{
protected:
    // The clip planes are published under built-in names, which the test reads back.
    DeviceMatricesTest()
    {
        InitializeBuiltinShaderParamNames();
        EXPECT_TRUE(m_Device.Initialize());
    }
    ~DeviceMatricesTest() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }

    GraphicsCaps m_SavedCaps = GetGraphicsCaps();
    RecordingGfxDevice m_Device{kGfxRendererOpenGLES3x};
};

TEST_F(DeviceMatricesTest, TheFullScreenMatrixIsTheUnitSquareUnlessTheDeviceNeedsAHalfTexelShift)
{
    GetGraphicsCaps().needsHalfTexelOffset = false;
    m_Device.SetViewMatrix(OrthoMatrix(0, 3, 0, 3, 0, 3));
    LoadFullScreenOrthoMatrix(false, m_Device, -1.0f, 100.0f);
    EXPECT_EQ(m_Device.GetProjectionMatrix(), OrthoMatrix(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f));
    EXPECT_EQ(m_Device.GetViewMatrix(), Matrix4x4f::identity);

    GetGraphicsCaps().needsHalfTexelOffset = true;
    m_Device.SetViewport(GfxRect{0, 0, 200, 100});
    LoadFullScreenOrthoMatrix(true, m_Device, -1.0f, 100.0f);
    EXPECT_EQ(m_Device.GetProjectionMatrix(), OrthoMatrix(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f)) << "not asked";
    LoadFullScreenOrthoMatrix(false, m_Device, -1.0f, 100.0f);
    const bool backBuffer = m_Device.GetActiveRenderColorSurface(0) == m_Device.GetBackBufferColorSurface();
    const float dy = backBuffer ? -0.005f : 0.005f;
    EXPECT_EQ(m_Device.GetProjectionMatrix(), OrthoMatrix(0.0025f, 1.0025f, dy, 1.0f + dy, -1.0f, 100.0f));

    m_Device.SetViewport(GfxRect{0, 0, 0, 0});
    LoadFullScreenOrthoMatrix(false, m_Device, -1.0f, 100.0f);
    EXPECT_EQ(m_Device.GetProjectionMatrix(), OrthoMatrix(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f))
        << "a zero viewport shifts nothing";
}

TEST_F(DeviceMatricesTest, PixelMatricesSpanTheRectangleAndTheViewportIsItsRounding)
{
    GetGraphicsCaps().needsHalfTexelOffset = false;
    m_Device.SetViewMatrix(OrthoMatrix(0, 3, 0, 3, 0, 3));
    LoadPixelMatrix(Rectf(10.0f, 20.0f, 200.0f, 100.0f), m_Device, false, false);
    EXPECT_EQ(m_Device.GetProjectionMatrix(), OrthoMatrix(10.0f, 210.0f, 20.0f, 120.0f, -1.0f, 100.0f));
    EXPECT_EQ(m_Device.GetViewMatrix(), OrthoMatrix(0, 3, 0, 3, 0, 3)) << "the view asked to stay";

    SetViewportFromRect(m_Device, Rectf(0.4f, 0.6f, 10.2f, 10.3f));
    EXPECT_EQ(m_Device.GetViewport(), (GfxRect{0, 1, 11, 10}));

    GetCameraManager().SetDisplaySize(Vector2f(320.0f, 200.0f));
    LoadScreenPixelMatrix(m_Device);
    EXPECT_EQ(m_Device.GetViewport(), (GfxRect{0, 0, 320, 200}));
    EXPECT_EQ(m_Device.GetProjectionMatrix(), OrthoMatrix(0.0f, 320.0f, 0.0f, 200.0f, -1.0f, 100.0f));
    EXPECT_EQ(m_Device.GetViewMatrix(), Matrix4x4f::identity);
}

TEST_F(DeviceMatricesTest, SavedMatricesComeBackAfterANestedDrawWithTheirClipPlanes)
{
    Matrix4x4f world = Matrix4x4f::identity, view = Matrix4x4f::identity, projection;
    world.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    m_Device.SetWorldMatrix(world);
    m_Device.SetViewMatrix(view);
    m_Device.SetProjectionMatrix(projection);
    {
        DeviceMatricesState saved(m_Device);
        LoadFullScreenOrthoMatrix(true, m_Device, -1.0f, 100.0f);
        m_Device.SetWorldMatrix(Matrix4x4f::identity);
    }
    EXPECT_EQ(m_Device.GetWorldMatrix(), world);
    EXPECT_EQ(m_Device.GetViewMatrix(), view);
    EXPECT_EQ(m_Device.GetProjectionMatrix(), projection);

    Plane expected[kFrustumPlaneCount];
    ExtractProjectionPlanes(m_Device.GetDeviceProjectionMatrix() * view, expected);
    const char* names[kFrustumPlaneCount] = {"kolvi_CameraWorldClipPlanes0", "kolvi_CameraWorldClipPlanes1",
                                             "kolvi_CameraWorldClipPlanes2", "kolvi_CameraWorldClipPlanes3",
                                             "kolvi_CameraWorldClipPlanes4", "kolvi_CameraWorldClipPlanes5"};
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        SCOPED_TRACE(names[i]);
        int32_t index = -1;
        ASSERT_TRUE(FindBuiltinVector(names[i], index));
        const Vector4Values& value = m_Device.GetBuiltinValues().vectors[index];
        ExpectPlaneNear(Plane{Vector3f(value.x, value.y, value.z), value.w}, expected[i]);
    }

    {
        DeviceViewProjectionState saved(m_Device);
        LoadFullScreenOrthoMatrix(true, m_Device, -1.0f, 100.0f);
        m_Device.SetWorldMatrix(Matrix4x4f::identity);
    }
    EXPECT_EQ(m_Device.GetViewMatrix(), view);
    EXPECT_EQ(m_Device.GetProjectionMatrix(), projection);
    EXPECT_EQ(m_Device.GetWorldMatrix(), Matrix4x4f::identity) << "the view and projection state leaves the world";
}
