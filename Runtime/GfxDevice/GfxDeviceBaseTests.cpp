#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class GfxDeviceBaseTests : public testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps() = GraphicsCaps{}; }
    void TearDown() override { GetGraphicsCaps() = GraphicsCaps{}; }

    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
};

Matrix4x4f CountingMatrix()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    return m;
}
}  // namespace

TEST_F(GfxDeviceBaseTests, BuiltinDefaultsLightPositionsAndTextureSlots)
{
    const BuiltinValuesBlock& values = device.GetBuiltinValues();
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        EXPECT_EQ(values.vectors[i].x, i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(values.textures[0].reserved1, 5);
    EXPECT_EQ(values.textures[23].reserved2, -1);
}

TEST_F(GfxDeviceBaseTests, InvertingTheProjectionTwiceNegatesOnce)
{
    device.GetBuiltinValues().matrices[kBuiltinMatrixProjection] = CountingMatrix();
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& projection = device.GetBuiltinValues().matrices[kBuiltinMatrixProjection];
    EXPECT_EQ(projection[5], -6.0f);
    EXPECT_EQ(projection[13], -14.0f);
    EXPECT_EQ(projection[4], 5.0f);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(projection[5], 6.0f);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x, 1.0f);
}

TEST_F(GfxDeviceBaseTests, DeviceProjectionKeepsTheOpenGLDepthRangeAndMapsOthersToZeroToOne)
{
    for (const bool invert : {false, true})
    {
        const Matrix4x4f original = CountingMatrix();
        Matrix4x4f matrix = original;
        GfxDevice::CalculateDeviceProjectionMatrix(matrix, true, invert);
        EXPECT_EQ(std::memcmp(&matrix, &original, sizeof(matrix)), 0);
    }
    Matrix4x4f matrix = CountingMatrix();
    GfxDevice::CalculateDeviceProjectionMatrix(matrix, false, true);
    EXPECT_EQ(matrix[1], -2.0f);
    EXPECT_EQ(matrix[13], -14.0f);
    // Row 2 becomes half of itself plus half of row 3.
    EXPECT_EQ(matrix[2], 0.5f * 3.0f + 0.5f * 4.0f);
    EXPECT_EQ(matrix[14], 0.5f * 15.0f + 0.5f * 16.0f);
    EXPECT_EQ(matrix[0], 1.0f);
}

TEST_F(GfxDeviceBaseTests, LODFadeQuantizesInSixteenthsBelowOne)
{
    const std::pair<float, float> cases[] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.99f, 0.9375f}};
    for (const auto& [fade, quantized] : cases)
    {
        device.SetLODFadeParams(fade);
        const Vector4Values& value = device.GetBuiltinValues().vectors[kBuiltinVectorLODFade];
        EXPECT_EQ(value.x, fade);
        EXPECT_EQ(value.y, quantized) << fade;
    }
}

TEST_F(GfxDeviceBaseTests, TextureIdentifiersStartAfterTenAndAreNeverReused)
{
    const TextureID first = device.CreateTextureID();
    device.FreeTextureID(first);
    EXPECT_GE(first, 11);
    EXPECT_EQ(device.CreateTextureID(), first + 1);
    EXPECT_EQ(device.CreateTextureID(), first + 2);
}

TEST_F(GfxDeviceBaseTests, DefaultVertexBufferGrowsToPowersOfTwoAndUploadsOnlyWhenTooSmall)
{
    uint32_t stride = 0;
    VertexBuffer* buffer = device.GetDefaultVertexBuffer(0, 0, stride);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stride, 8u);
    EXPECT_GE(buffer->size, 8u);
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 1, stride), buffer);
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 100, stride)->size, 1024u);
    device.ClearCalls();
    device.GetDefaultVertexBuffer(0, 100, stride);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::UpdateBuffer), 0u);
    EXPECT_EQ(device.CountRegisteredBuffers(kGfxBufferVertex), 1u);
    // The second kind is a buffer of its own.
    EXPECT_NE(device.GetDefaultVertexBuffer(1, 1, stride), buffer);
    EXPECT_EQ(device.CountRegisteredBuffers(kGfxBufferVertex), 2u);
}

TEST_F(GfxDeviceBaseTests, BackBufferRecordsAreNeverDestroyedAndFailedSurfacesAreStillReturned)
{
    RenderSurfaceBase* color = device.CreateRenderColorSurface(0, 32, 16, 1, 1, kRenderSurfaceDimension2D, 0, 0);
    ASSERT_NE(color, nullptr);
    // The recording device has no storage for surfaces: the platform part fails.
    EXPECT_EQ(color->flags & kRenderSurfaceNoStorage, kRenderSurfaceNoStorage);
    EXPECT_EQ(color->width, 32);
    device.SetBackBufferColorDepthSurface(color, nullptr);
    RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->backBuffer, 1);
    EXPECT_EQ(backBuffer->height, 16);
    RenderSurfaceBase* reference = backBuffer;
    device.DestroyRenderSurface(reference);
    EXPECT_EQ(reference, backBuffer);
    EXPECT_EQ(device.GetBackBufferColorSurface()->width, 32);
    device.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
}

TEST_F(GfxDeviceBaseTests, RenderTargetsUpToTheCapabilityAreValid)
{
    const int32_t limit = GetGraphicsCaps().maxRenderTextureSize;
    EXPECT_TRUE(device.IsRenderTargetConfigValid(limit, limit));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(limit + 1, 1));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(1, limit + 1));
}

TEST_F(GfxDeviceBaseTests, TransformTypeBitTwoFlipsTheWinding)
{
    device.SetWorldMatrixAndType(CountingMatrix(), 4);
    EXPECT_TRUE(device.GetNegativeScaleWinding());
    EXPECT_EQ(device.GetWorldMatrix()[15], 16.0f);
    device.SetWorldMatrixAndType(CountingMatrix(), 3);
    EXPECT_FALSE(device.GetNegativeScaleWinding());
}

TEST_F(GfxDeviceBaseTests, PluginEventsAreBracketedByTheCallbacks)
{
    static int32_t s_Event = 0;
    device.IssuePluginEvent([](int32_t eventId) { s_Event = eventId; }, 42);
    EXPECT_EQ(s_Event, 42);
    EXPECT_EQ(device.GetCallSequence(),
              (std::vector<GfxDeviceCall>{GfxDeviceCall::BeforePluginCallback, GfxDeviceCall::InvalidateState,
                                          GfxDeviceCall::AfterPluginCallback, GfxDeviceCall::InvalidateState}));
    device.ClearCalls();
    device.IssuePluginEvent(nullptr, 1);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(GfxDeviceBaseTests, InvalidateStateResetsCullingAndTheImmediateVertex)
{
    device.SetInvertCulling(true);
    device.SetForceCullMode(2);
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    device.InvalidateState();
    EXPECT_FALSE(device.GetInvertCulling());
    EXPECT_EQ(device.GetForceCullMode(), -1);
    EXPECT_EQ(device.GetImmediateModeRecord().current.color[3], 1.0f);
}

TEST_F(GfxDeviceBaseTests, StatisticsAddSaveAndRestore)
{
    device.AddDrawCallStats(10, 30, 2);
    device.AddBatchStats(4, 12, 3);
    device.IncrementStatsCounter();
    device.SaveStats();
    device.AddDrawCallStats(1, 3, 1);
    device.GetFrameStatsForUpdate().SetScreenParams(1024, 768, 4, 4, 0, 0);
    EXPECT_EQ(device.GetFrameStats().screenBytes, 6291456);
    device.RestoreStats();
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.drawCalls.calls, 1);
    EXPECT_EQ(stats.drawCalls.primitives, 10);
    EXPECT_EQ(stats.drawCalls.vertices, 30);
    EXPECT_EQ(stats.drawCalls.objects, 2);
    EXPECT_EQ(stats.staticBatches.objects, 3);
    EXPECT_EQ(stats.setPassCalls, 1);
    // The screen is not a counter: restoring keeps it.
    EXPECT_EQ(stats.screenBytes, 6291456);
}

TEST_F(GfxDeviceBaseTests, DeletingNullBuffersAndProgramsDoesNothing)
{
    device.DeleteBuffer(nullptr);
    device.DestroyGpuProgram(nullptr);
    EXPECT_TRUE(device.GetCalls().empty());
}
