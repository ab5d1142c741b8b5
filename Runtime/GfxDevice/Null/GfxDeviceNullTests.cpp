/*
 * Checks the null graphics device through its public interface, first on its own and then behind a
 * threaded client. The fixture tests each start from a freshly initialized device, while the first
 * test gets its device from the creation function and the last lets the client start it. The
 * buffer and state tests write through one call and read back through another, so they pin down
 * what the device must remember even though it draws nothing. The threaded test has no state to
 * compare and judges the run by the log staying empty.
 */
#include "Runtime/GfxDevice/Null/GfxDeviceNull.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Testing/LogCapture.h"

namespace
{
class GfxDeviceNullTests : public testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so the tests below can rely on
    // an initialized device.
    void SetUp() override { ASSERT_TRUE(device.Initialize()); }
    GfxDeviceNull device;
};

TEST(GfxDeviceNullRegistry, TheNullKindMakesAnInitializedNullDevice)
{
    const std::unique_ptr<GfxDevice> device = CreateInitializedGfxDevice(kGfxRendererNull);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    EXPECT_TRUE(device->IsThreadable());
    // The renderer kind is only a value the device reports; the cast checks the class of the
    // object itself.
    EXPECT_NE(dynamic_cast<GfxDeviceNull*>(device.get()), nullptr);
}

// What it claims holds: formats are accepted (nothing is stored), nothing it cannot do is
// offered, and the answers behind the claims agree.
TEST_F(GfxDeviceNullTests, CapabilitiesClaimOnlyWhatTheDeviceDoes)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.rendererName, "Null device");
    EXPECT_FALSE(caps.hasComputeShaders);
    EXPECT_FALSE(caps.hasGPUSkinning);
    EXPECT_EQ(device.CreateGPUSkinPoseBuffer(), nullptr);
    EXPECT_EQ(device.CreateComputeProgram(nullptr, 0), nullptr);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.textureFormatSupported[1]);
    // The size limit is inclusive: exactly the maximum is accepted and one more is refused.
    EXPECT_TRUE(device.IsRenderTargetConfigValid(caps.maxRenderTextureSize, 16));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(caps.maxRenderTextureSize + 1, 16));
    // 1024 bytes, which is a 16 by 16 image at four bytes per pixel.
    std::vector<uint8_t> pixels(16 * 16 * 4, 1);
    EXPECT_TRUE(device.UploadTexture2D(11, kTexDim2D, pixels.data(), pixels.size(), 16, 16, 4, 1, 0, 0, 0));
    uint8_t screen[4] = {};
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, screen));
}

// Buffers are handed back with storage: the caller's writes land and stay until it deletes.
TEST_F(GfxDeviceNullTests, BuffersKeepWhatIsWrittenUntilDeleted)
{
    VertexBuffer* buffer = device.CreateVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(device.CountRegisteredBuffers(kGfxBufferVertex), 1u);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // This update gives the buffer its eight bytes of storage, and the write ranges below are
    // measured against that size.
    device.UpdateBuffer(buffer, kGfxBufferDynamic, 0, sizeof(bytes), bytes);
    // Offset 4 plus 4 bytes ends exactly at the storage's end, the last range that still fits. The
    // comparison below also shows that the first four bytes survive a partial write.
    auto* write = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 4, 4));
    ASSERT_NE(write, nullptr);
    std::memset(write, 9, 4);
    device.EndBufferWrite(buffer, 4);
    EXPECT_EQ(GfxDeviceNull::GetBufferBytes(*buffer), (std::vector<uint8_t>{1, 2, 3, 4, 9, 9, 9, 9}));
    // Past the storage the write cannot start.
    EXPECT_EQ(device.BeginBufferWrite(buffer, 6, 4), nullptr);
    // In 32 bits this offset plus size wraps round to 0x10, and the write must still be refused.
    EXPECT_EQ(device.BeginBufferWrite(buffer, 0xFFFFFFF0u, 0x20), nullptr);
    device.DeleteBuffer(buffer);
    EXPECT_EQ(device.CountRegisteredBuffers(kGfxBufferVertex), 0u);
    // Deleting null has to be accepted as a call that does nothing the caller needs to guard
    // against.
    device.DeleteBuffer(nullptr);
}

TEST_F(GfxDeviceNullTests, KeepsWhatCallersReadBack)
{
    device.SetViewport({1, 2, 30, 40});
    // Setting the rectangle is expected to switch the scissor on as well, since no separate enable
    // call is made before the check.
    device.SetScissorRect({3, 4, 5, 6});
    EXPECT_EQ(device.GetViewport(), (GfxRect{1, 2, 30, 40}));
    EXPECT_TRUE(device.IsScissorEnabled());
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());

    // Both matrices are pure translations along different axes, so their product holds 2 in
    // element 12 and 3 in element 13 whichever way round they are multiplied. A missing factor
    // would leave one of them at 0.
    Matrix4x4f world = Matrix4x4f().SetIdentity();
    world.m_Data[12] = 2.0f;
    Matrix4x4f view = Matrix4x4f().SetIdentity();
    view.m_Data[13] = 3.0f;
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    EXPECT_EQ(device.GetWorldViewMatrix().m_Data[12], 2.0f);
    EXPECT_EQ(device.GetWorldViewMatrix().m_Data[13], 3.0f);

    GfxRasterState raster;
    raster.cullMode = kCullBack;
    const DeviceRasterState* back = device.CreateRasterState(raster);
    // An equal description must return the same pointer, which lets callers compare states by
    // address.
    EXPECT_EQ(device.CreateRasterState(raster), back);
    device.SetRasterState(back);
    // Forcing a cull mode changes the state in effect but not the one requested: the request stays
    // on back culling while the current state reports front.
    device.SetForceCullMode(kCullFront);
    EXPECT_EQ(device.GetRequestedRasterState(), back);
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.cullMode, kCullFront);

    RenderSurfaceBase* surface = device.CreateRenderColorSurface(13, 8, 8, 1, 1, kRenderSurfaceDimension2D, 0, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->flags & kRenderSurfaceNoStorage, 0u);
    RenderTargetSet targets;
    targets.color[0] = surface;
    targets.colorCount = 1;
    device.SetRenderTargets(targets);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), surface);
    // Only one colour surface was set, so the next slot must read as null.
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), nullptr);
    EXPECT_EQ(device.GetCurrentTargetWidth(), 8);
    // The call clears the caller's pointer. The copy in targets.color[0] is a separate variable
    // and keeps the old address, so it must not be used afterwards.
    device.DestroyRenderSurface(surface);
    EXPECT_EQ(surface, nullptr);
}

// The null device behind a threaded client: frames of draws cross the ring and play on the
// render thread without an error.
TEST(GfxDeviceNullThreaded, AThreadedClientRunsFramesOnIt)
{
    // Declared before the client so that it is already capturing when the worker starts, and is
    // destroyed after the client.
    LogCapture log;
    GfxDeviceClient client(true, 64 * 1024);
    ASSERT_TRUE(client.StartWorker(kGfxRendererNull));
    EXPECT_EQ(client.GetRenderer(), kGfxRendererNull);
    VertexBuffer* vertices = client.CreateVertexBuffer();
    // 36 bytes are three vertices at the stream's stride of 12, as many as the range draws.
    std::vector<uint8_t> bytes(36, 1);
    client.UpdateBuffer(vertices, kGfxBufferDynamic, 0, uint32_t(bytes.size()), bytes.data());
    VertexChannelsLayout layout;
    layout.channels[0] = {0, 0, 0, 3};
    const VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
    const VertexStream stream{vertices, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    const float color[4] = {0, 0, 0, 1};
    // Three frames of 100 draws put 300 draws through the client.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        client.BeginFrame();
        client.Clear(kGfxClearAll, color, 1.0f, 0);
        for (int32_t draw = 0; draw < 100; ++draw)
            client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssignments());
        client.EndFrame();
        client.PresentBackBuffer();
    }
    client.DeleteBuffer(vertices);
    // The log is read only after this call, because an error in a queued draw can appear well
    // after the client call that queued it has returned.
    client.FinishRendering();
    EXPECT_TRUE(log.GetMessages().empty());
}
}  // namespace
