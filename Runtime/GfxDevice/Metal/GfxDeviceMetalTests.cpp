/*
 * Drives the Metal device through a test shell and checks what reached Metal: pass descriptors,
 * pipelines, depth-stencil states and the calls recorded on each encoder. A typical test starts a
 * frame, sets state or targets, draws or clears, and then reads the recorded encoders back.
 * Setting targets records no encoder by itself; a clear, a draw or EnsureRenderPass opens the
 * pass, so the checks on encoders come after one of these. The Metal context, the graphics caps
 * and the platform hooks are global, so the creation tests that run without the fixture reset the
 * ones they touch by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/MetalDeviceTestSupport.h"

using mtl::Selector;

namespace
{
// The whole line must match, including its trailing newline, so an expected text without "\n" is
// not found.
bool HasConsoleLine(const LogCapture& log, const std::string& text)
{
    for (const CapturedConsoleLine& line : log.GetConsoleLines())
        if (line.text == text)
            return true;
    return false;
}

size_t CountConsoleLines(const LogCapture& log, const std::string& text)
{
    size_t count = 0;
    // Each comparison adds 0 or 1, so repeated messages are counted and not just detected.
    for (const CapturedConsoleLine& line : log.GetConsoleLines())
        count += line.text == text;
    return count;
}
} // namespace

// Pins the order inside creation: the shell is initialised and the screen size is printed, then
// the lack of a device ends it with null before the caps are written.
TEST(GfxDeviceMetalCreation, WithoutADeviceGivesNullAfterTheScreenSizeAndLeavesTheCapsAlone)
{
    ResetMetalContext();
    LogCapture log;
    MetalTestShell shell(320, 480);
    shell.hasDevice = false;
    // The caps start from defaults plus a marker name. An untouched record keeps "before", while a
    // record rewritten with default values would lose it.
    GetGraphicsCaps() = GraphicsCaps{};
    GetGraphicsCaps().rendererName = "before";
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_TRUE(HasConsoleLine(log, "Init: screen size 320x480\n"));
    EXPECT_EQ(GetGraphicsCaps().rendererName, "before");
    EXPECT_EQ(GetGraphicsCaps().shaderLevel, GraphicsCaps{}.shaderLevel);
    EXPECT_EQ(shell.initCalls, 1);
    // The caps are global, so the marker name must not reach the next test.
    GetGraphicsCaps() = GraphicsCaps{};
}

TEST(GfxDeviceMetalCreation, TheRegistryMakesTheMetalDeviceForKind16)
{
    ResetMetalContext();
    LogCapture log;
    MetalTestShell shell;
    RegisterGfxDeviceMetal();
    // The hook answers 4, and with the Metal creator registered just above, initialization is
    // expected to end in a Metal device.
    GetGfxDevicePlatform().selectedRenderingAPI = [] { return 4; };
    GfxDevice* device = InitializeGfxDevice(0);
    // An assert and not an expect, because the lines below dereference the device.
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(GetGraphicsCaps().rendererName, shell.device->name);
    EXPECT_EQ(device->GetNativeGfxDevice(), shell.device.get());
    // The device goes first, while the hooks and the context it was made with still exist. Then
    // the hooks, the context and the caps return to their defaults for the next test.
    DestroyGfxDevice();
    GetGfxDevicePlatform() = {};
    ResetMetalContext();
    GetGraphicsCaps() = GraphicsCaps{};
}

TEST(GfxDeviceMetalCreation, CapsDescribeTheDevice)
{
    LogCapture log;
    mtl::Device device;
    device.name = "Test GPU";
    GraphicsCaps caps;
    // The last argument is 3000 here and 4096 below, and both give 1024 MB, so between these two
    // values it does not move the result.
    InitMetalGraphicsCaps(caps, device, 3000);
    EXPECT_TRUE(HasConsoleLine(log, "Initializing Metal device caps: Test GPU\n"));
    EXPECT_EQ(caps.rendererName, "Test GPU");
    EXPECT_EQ(caps.vendorName, "Apple");
    EXPECT_EQ(caps.versionString, "Metal");
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 1024.0f);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxCubemapSize, 4096);
    EXPECT_EQ(caps.maxRenderTextureSize, 4096);
    EXPECT_EQ(caps.maxColorAttachments, 4);
    EXPECT_EQ(caps.npotSupport, 2);
    EXPECT_EQ(caps.maxAnisotropy, 16);
    // The format number is streamed into the message, since a failure inside the loop would
    // otherwise not say which format broke.
    for (int format : {14, 20, 30, 33, 41, 47})
        EXPECT_TRUE(caps.textureFormatSupported[format]) << format;
    for (int format : {9, 10, 11, 12})
        EXPECT_FALSE(caps.textureFormatSupported[format]) << format;
    for (int format : {0, 6, 8, 11, 19})
        EXPECT_TRUE(caps.renderTextureFormatSupported[format]) << format;
    // Formats the table leaves out keep the record's value.
    EXPECT_EQ(caps.renderTextureFormatSupported[10], GraphicsCaps{}.renderTextureFormatSupported[10]);
    EXPECT_EQ(caps.renderTextureFormatSupported[21], GraphicsCaps{}.renderTextureFormatSupported[21]);
    // Bit n of a mask stands for n samples. With 2 and 4 samples the mask is (1 << 2) + (1 << 4) =
    // 4 + 16 = 20.
    for (uint32_t mask : caps.msaaSampleMask)
        EXPECT_EQ(mask, 20u);

    // Eight samples add 1 << 8, which makes 4 + 16 + 256 = 276. The caps record is the one filled
    // above, so the second call must replace the old masks.
    device.AnswerSampleCounts({2, 4, 8});
    InitMetalGraphicsCaps(caps, device, 4096);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 1024.0f);
    for (uint32_t mask : caps.msaaSampleMask)
        EXPECT_EQ(mask, 276u);
}

TEST_F(MetalDeviceTest, TheFirstFrameIsOneAndBeginFrameFetchesTheSurfacesOnce)
{
    // Both counters start at 0, so frame number 1 cannot be mistaken for one that has already
    // completed.
    EXPECT_EQ(GetMetalContext().frameCounter.load(), 0);
    EXPECT_EQ(GetMetalContext().lastCompletedFrame.load(), 0);
    StartFrame();
    EXPECT_EQ(GetMetalContext().frameCounter.load(), 1);
    // The frame has already been started above, so this extra BeginFrame must not ask the shell
    // for its surfaces again: the call count stays at 1.
    device->BeginFrame();
    EXPECT_EQ(shell.startFrameCalls, 1);
    EXPECT_TRUE(device->IsInsideFrame());
    EXPECT_EQ(device->GetBackBufferColor().texture, shell.color.texture);
    EXPECT_EQ(device->GetBackBufferDepth().secondaryTexture, shell.depth.secondaryTexture);
    for (int i = 0; i < 14; ++i)
        EXPECT_NE(GetMetalContext().classes[size_t(i)], nullptr) << i;
}

// The buffer leaves the context when the frame ends. Its single completion handler must act as a
// maximum on the completed frame number, because buffers may report completion in any order.
TEST_F(MetalDeviceTest, EndFrameHandsOverTheBufferWithAHandlerThatOnlyRaisesTheCompletedFrame)
{
    // No frame has begun, so there is no command buffer to hand over and the result is null.
    EXPECT_EQ(MetalEndFrame(), nullptr);
    StartFrame();
    const mtl::CommandBufferRef first = MetalEndFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->HandlerCount(), 1u);
    // The first call took the buffer out of the context, so a second call without a new frame
    // finds nothing.
    EXPECT_EQ(MetalEndFrame(), nullptr);
    StartFrame();
    const mtl::CommandBufferRef second = MetalEndFrame();
    // Completed out of order: the later frame stays.
    second->Complete();
    EXPECT_EQ(GetMetalContext().lastCompletedFrame.load(), 2);
    // Frame 1 reports after frame 2. A handler that simply stored its number would move the
    // counter from 2 back to 1.
    first->Complete();
    EXPECT_EQ(GetMetalContext().lastCompletedFrame.load(), 2);
}

namespace
{
// The two blend states of a frame. They are made once outside the frame lambda, so a new pipeline
// in the second frame could not be blamed on new state objects.
struct DrawFrame
{
    const DeviceBlendState* opaque;
    const DeviceBlendState* alpha;
};
} // namespace

TEST_F(MetalDeviceTest, AFrameOfClearAndTwoDrawsIsOnePassWithStateCreatedOnce)
{
    ChannelAssignments channels;
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    // Room for 200 vertices of 12 bytes each, so base vertex 100 plus the highest index, 3, stays
    // inside the buffer.
    VertexBuffer* vertices = MakeVertexBuffer(12 * 200);
    IndexBuffer* indices = device->CreateIndexBuffer();
    // Two triangles over four vertices: 0, 1, 2 and 2, 3, 0.
    const uint16_t indexData[6] = {0, 1, 2, 2, 3, 0};
    device->UpdateBuffer(indices, kGfxBufferStatic, 0, sizeof(indexData), indexData);
    GfxBlendState alphaBlend;
    alphaBlend.srcBlend = kBlendSrcAlpha;
    alphaBlend.dstBlend = kBlendOneMinusSrcAlpha;
    const DrawFrame states{device->CreateBlendState(GfxBlendState{}), device->CreateBlendState(alphaBlend)};
    device->SetRasterState(device->CreateRasterState(GfxRasterState{}));
    device->SetDepthState(device->CreateDepthState(GfxDepthState{}));

    // Records one whole frame and returns its command buffer, so the encoders can be examined
    // after the frame has been handed over. Calling it twice gives two frames with the same
    // content.
    auto frame = [&] {
        StartFrame();
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // The clear comes before any draw, so it can become the load action of the pass and needs
        // neither a pass nor a draw of its own.
        device->Clear(kGfxClearAll, color, 1.0f, 0);
        BindPrograms();
        const VertexStream stream{vertices, 12};
        DrawBuffersRange ranges[2];
        ranges[0].indexCount = ranges[1].indexCount = 6;
        // Both ranges read the same six indices. They differ only in the base vertex, 0 and 100,
        // which forces the vertex stream to be bound again between them.
        ranges[1].baseVertex = 100;
        ranges[1].firstIndexByte = 0;
        device->SetBlendState(states.opaque);
        device->DrawBuffers(indices, &stream, 1, ranges, 2, declaration, channels);
        device->SetBlendState(states.alpha);
        device->DrawBuffers(indices, &stream, 1, ranges, 1, declaration, channels);
        device->EndFrame();
        device->PresentFrame(nullptr);
        return MetalEndFrame();
    };
    const mtl::CommandBufferRef first = frame();
    // Asserted because the next line takes the first encoder. One encoder for the clear and both
    // draws means that the blend change did not split the pass.
    ASSERT_EQ(first->RenderEncoders().size(), 1u);
    const mtl::RenderCommandEncoder& encoder = *first->RenderEncoders()[0];
    EXPECT_EQ(encoder.descriptor.colorAttachments[0].loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(encoder.descriptor.depthAttachment.loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(encoder.descriptor.stencilAttachment.loadAction, mtl::kLoadActionClear);
    EXPECT_DOUBLE_EQ(encoder.descriptor.colorAttachments[0].clearColor.green, 0.5);
    EXPECT_TRUE(encoder.HasEnded());
    // Two blend states give two pipelines, and each is set once. The two ranges of the first draw
    // share one, so it is not set again between them.
    EXPECT_EQ(shell.device->Pipelines().size(), 2u);
    EXPECT_EQ(Count(encoder, Selector::setRenderPipelineState), 2u);
    ASSERT_EQ(shell.device->DepthStencilStates().size(), 1u);
    EXPECT_EQ(shell.device->DepthStencilStates()[0]->descriptor.label, "DepthState_#0");
    // Base vertex 0, then 100: stream 0 at index 1, rebound at stride x 100; the second draw's
    // first range rebinds at 0.
    const std::vector<mtl::EncoderCall> vertexBuffers = encoder.CallsOf(Selector::setVertexBuffer);
    std::vector<std::pair<int64_t, int64_t>> streamBinds;
    // In a recorded setVertexBuffer call, values[0] is the byte offset and values[1] the buffer
    // index. Keeping index 1 selects the vertex stream and drops the binds at other indices.
    for (const mtl::EncoderCall& call : vertexBuffers)
        if (call.values[1] == 1)
            streamBinds.emplace_back(call.values[0], call.values[1]);
    const std::vector<std::pair<int64_t, int64_t>> expected{{0, 1}, {1200, 1}, {0, 1}};
    EXPECT_EQ(streamBinds, expected);
    const std::vector<mtl::EncoderCall> draws = encoder.CallsOf(Selector::drawIndexedPrimitives);
    // Two ranges in the first DrawBuffers call and one in the second make three Metal draws.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].values[2], mtl::kIndexTypeUInt16);
    // An ordinary frame must never block the CPU on its command buffer.
    EXPECT_EQ(first->WaitCount(), 0);
    // The API counter follows the ranges, 2 + 1 = 3, while batches follow the DrawBuffers calls,
    // of which there are 2.
    EXPECT_EQ(device->GetFrameStats().apiDrawCalls, 3);
    EXPECT_EQ(device->GetFrameStats().batches, 2);

    // An identical second frame makes no pipeline and no depth-stencil state.
    device->ResetFrameStats();
    const mtl::CommandBufferRef second = frame();
    EXPECT_EQ(shell.device->Pipelines().size(), 2u);
    EXPECT_EQ(shell.device->DepthStencilStates().size(), 1u);
    EXPECT_EQ(second->RenderEncoders().size(), 1u);
    EXPECT_EQ(second->WaitCount(), 0);
    device->DeleteBuffer(vertices);
    device->DeleteBuffer(indices);
}

TEST_F(MetalDeviceTest, ARefusedPipelinePrintsOnceAndDrawsNothing)
{
    // The failure is set up before the first draw, since that is when the pipeline is requested.
    shell.device->FailPipelines(mtl::Error{"bad pipeline", "no reason"});
    ChannelAssignments channels;
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    VertexBuffer* vertices = MakeVertexBuffer(36);
    StartFrame();
    BindPrograms();
    // The same draw three times may print the error once. A refusal that was reported anew at each
    // draw would fill the console every frame.
    for (int i = 0; i < 3; ++i)
        DrawTriangle(vertices, declaration, channels);
    EXPECT_EQ(CountConsoleLines(log, "Metal: Error creating pipeline state: bad pipeline\nno reason\n"), 1u);
    // The pass exists although the pipeline was refused, which is why there is an encoder to look
    // at. The draw itself must be dropped, as Metal cannot draw without a pipeline.
    EXPECT_EQ(Count(*Encoders().back(), Selector::drawPrimitives), 0u);
    device->DeleteBuffer(vertices);
}

// When the channels ask for an attribute without a stream, the pipeline must still describe it. It
// reads one float4 of ones from a buffer at index 5, the same for all vertices.
TEST_F(MetalDeviceTest, AnAttributeTheMeshLacksReadsTheDefaultOnesThroughAConstantLayout)
{
    ChannelAssignments channels;
    // The declaration is made before the colour binding is added, so it covers the position alone.
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    channels.Bind(kVertexChannelColor, 13); // the mesh has no colour
    VertexBuffer* vertices = MakeVertexBuffer(36);
    StartFrame();
    BindPrograms();
    DrawTriangle(vertices, declaration, channels);
    ASSERT_EQ(shell.device->Pipelines().size(), 1u);
    const mtl::VertexDescriptor& layout = shell.device->Pipelines()[0]->descriptor.vertexDescriptor;
    EXPECT_EQ(layout.attributes[1].bufferIndex, 5u);
    EXPECT_EQ(layout.attributes[1].format, mtl::kVertexFormatFloat4);
    EXPECT_EQ(layout.layouts[5].stride, 16u);
    // A constant step function makes each vertex read the same 16 bytes. Metal requires a step
    // rate of 0 with it.
    EXPECT_EQ(layout.layouts[5].stepFunction, mtl::kVertexStepFunctionConstant);
    EXPECT_EQ(layout.layouts[5].stepRate, 0u);
    // The real attribute is not disturbed: three floats from stream 0, bound at index 1, with a
    // stride of 12 bytes.
    EXPECT_EQ(layout.attributes[0].format, mtl::kVertexFormatFloat3);
    EXPECT_EQ(layout.layouts[1].stride, 12u);
    // The checks in the loop run only if a bind at index 5 is found. The flag makes a missing bind
    // fail too.
    bool defaultBound = false;
    for (const mtl::EncoderCall& call : Encoders().back()->CallsOf(Selector::setVertexBuffer))
        if (call.values[1] == 5)
        {
            const auto* buffer = static_cast<const mtl::Buffer*>(call.object.get());
            ASSERT_NE(buffer, nullptr);
            float ones[4];
            std::memcpy(ones, buffer->bytes.data(), sizeof(ones));
            EXPECT_EQ(ones[0], 1.0f);
            EXPECT_EQ(ones[3], 1.0f);
            defaultBound = true;
        }
    EXPECT_TRUE(defaultBound);
    device->DeleteBuffer(vertices);
}

// A blend of one, zero and add writes the source unchanged: 1 x source + 0 x destination. It may
// therefore be switched on without changing colours, which is done here so that a partial write
// mask takes effect.
TEST_F(MetalDeviceTest, OneZeroAddWithAPartialMaskBlendsSoThatTheMaskApplies)
{
    ChannelAssignments channels;
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    VertexBuffer* vertices = MakeVertexBuffer(36);
    GfxBlendState masked;
    // Mask 7 has three of the four channel bits set, so one channel stays unwritten.
    masked.renderTargetWriteMask = 7;
    StartFrame();
    BindPrograms();
    device->SetBlendState(device->CreateBlendState(masked));
    DrawTriangle(vertices, declaration, channels);
    // The default state has the same factors and a full mask. It must leave blending off, which
    // also makes it a second pipeline.
    device->SetBlendState(device->CreateBlendState(GfxBlendState{}));
    DrawTriangle(vertices, declaration, channels);
    ASSERT_EQ(shell.device->Pipelines().size(), 2u);
    const auto& blended = shell.device->Pipelines()[0]->descriptor.colorAttachments[0];
    EXPECT_TRUE(blended.blendingEnabled);
    EXPECT_EQ(blended.writeMask, 7u);
    EXPECT_EQ(blended.sourceRGBBlendFactor, mtl::kBlendFactorOne);
    EXPECT_FALSE(shell.device->Pipelines()[1]->descriptor.colorAttachments[0].blendingEnabled);
    // Equal descriptions give the same object, so states can be compared by pointer.
    EXPECT_EQ(device->CreateBlendState(masked), device->CreateBlendState(masked));
    device->DeleteBuffer(vertices);
}

// ---------------------------------------------------------------------------------------------
// Passes.

TEST_F(MetalDeviceTest, ActionChangesAloneOpenNothingAndAClearInAPassDraws)
{
    StartFrame();
    const float color[4] = {0, 0, 0, 1};
    // With no pass open, this clear opens one and becomes its load action.
    device->Clear(kGfxClearColor, color, 1.0f, 0);
    ASSERT_EQ(Encoders().size(), 1u);
    // The copy names the same surfaces and changes only actions. An open encoder has its actions
    // fixed already, so this must neither end the pass nor start another.
    RenderTargetSet same = device->GetActiveTargets();
    same.colorLoadAction[0] = kRenderSurfaceDontCare;
    same.depthStoreAction = kRenderSurfaceStoreDontCare;
    device->SetRenderTargets(same);
    EXPECT_TRUE(device->IsPassOpen());
    // The pass is already open, so its load actions can no longer clear anything. The clear has to
    // be drawn, as a single draw of four vertices.
    device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    ASSERT_EQ(Encoders().size(), 1u);
    EXPECT_EQ(Count(*Encoders()[0], Selector::drawPrimitives), 1u);
    EXPECT_EQ(Encoders()[0]->CallsOf(Selector::drawPrimitives)[0].values[2], 4);
}

TEST_F(MetalDeviceTest, MultisampledTargetsResolveAndTheirDepthIsNeverStored)
{
    StartFrame();
    RenderSurfaceBase* color = device->CreateRenderColorSurface(0, 32, 32, 4, 1, 2, 0, 0);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(0, 32, 32, 4, 2, 2, 0);
    RenderTargetSet targets;
    targets.color[0] = color;
    targets.depth = depth;
    targets.colorCount = 1;
    // The caller does not need the multisampled contents, but the resolve must still happen, or
    // the single-sampled texture would never be filled.
    targets.colorStoreAction[0] = kRenderSurfaceStoreDontCare;
    device->SetRenderTargets(targets);
    // Setting targets only notes them. The encoder appears when the pass is required.
    EXPECT_EQ(Encoders().size(), 0u);
    device->EnsureRenderPass();
    ASSERT_EQ(Encoders().size(), 1u);
    const mtl::RenderPassDescriptor& pass = Encoders()[0]->descriptor;
    // The four-sample texture is rendered to and the one-sample texture receives the resolve.
    // Depth and stencil have no resolve texture, so their samples are dropped at the end of the
    // pass.
    EXPECT_EQ(pass.colorAttachments[0].storeAction, mtl::kStoreActionMultisampleResolve);
    ASSERT_NE(pass.colorAttachments[0].resolveTexture, nullptr);
    EXPECT_EQ(pass.colorAttachments[0].resolveTexture->descriptor.sampleCount, 1u);
    EXPECT_EQ(pass.colorAttachments[0].texture->descriptor.textureType, mtl::kTextureType2DMultisample);
    EXPECT_EQ(pass.depthAttachment.storeAction, mtl::kStoreActionDontCare);
    EXPECT_EQ(pass.stencilAttachment.storeAction, mtl::kStoreActionDontCare);
    // The surfaces are taken out of the active set before they are destroyed, so the device is not
    // left pointing at freed records.
    device->SetRenderTargets(RenderTargetSet{});
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

// A draw repeated unchanged reuses the last pipeline only within its pass: a target of
// another sample count gets its own, and the first comes back with the first target.
TEST_F(MetalDeviceTest, TheSameDrawInAnotherPassLooksItsPipelineUpForThatPass)
{
    StartFrame();
    ChannelAssignments channels;
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    VertexBuffer* vertices = MakeVertexBuffer(12 * 4);
    // Four samples against one in the back buffer. A Metal pipeline is built for one sample count,
    // so the same draw needs a different pipeline here.
    RenderSurfaceBase* multisampled = device->CreateRenderColorSurface(0, 32, 32, 4, 1, 2, 0, 0);
    RenderTargetSet offscreen;
    offscreen.color[0] = multisampled;
    offscreen.colorCount = 1;
    const VertexStream stream{vertices, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    // Programs, stream and range are the same at each call, so the render target is the only thing
    // that can change the pipeline.
    auto draw = [&] {
        BindPrograms();
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
    };
    draw();
    draw();
    device->SetRenderTargets(offscreen);
    draw();
    RenderTargetSet backBuffer;
    backBuffer.color[0] = &shell.color;
    backBuffer.depth = &shell.depth;
    backBuffer.colorCount = 1;
    device->SetRenderTargets(backBuffer);
    draw();

    ASSERT_EQ(shell.device->Pipelines().size(), 2u);
    EXPECT_EQ(shell.device->Pipelines()[0]->descriptor.sampleCount, 1u);
    EXPECT_EQ(shell.device->Pipelines()[1]->descriptor.sampleCount, 4u);
    ASSERT_EQ(Encoders().size(), 3u);
    // Draw count and pipeline for each pass: two draws with the first pipeline, one with the
    // multisampled one, and one with the first again, found and not rebuilt.
    const std::pair<size_t, const void*> expected[3] = {
        {2, shell.device->Pipelines()[0].get()}, {1, shell.device->Pipelines()[1].get()},
        {1, shell.device->Pipelines()[0].get()}};
    for (size_t pass = 0; pass < 3; ++pass)
    {
        const mtl::RenderCommandEncoder& encoder = *Encoders()[pass];
        EXPECT_EQ(encoder.CallsOf(Selector::drawPrimitives).size(), expected[pass].first) << "pass " << pass;
        const std::vector<mtl::EncoderCall> pipelines = encoder.CallsOf(Selector::setRenderPipelineState);
        // One set per pass is needed even for a known pipeline, since a new encoder starts with
        // none. The second draw of the first pass adds no further set.
        ASSERT_EQ(pipelines.size(), 1u) << "pass " << pass;
        EXPECT_EQ(pipelines[0].object.get(), expected[pass].second) << "pass " << pass;
    }
    device->DestroyRenderSurface(multisampled);
    device->DeleteBuffer(vertices);
}

TEST_F(MetalDeviceTest, AtFrameStartDepthClearsWhileColourLoads)
{
    StartFrame();
    // No clear was requested, so the actions seen below are the ones a frame starts with.
    device->EnsureRenderPass();
    ASSERT_EQ(Encoders().size(), 1u);
    const mtl::RenderPassDescriptor& pass = Encoders()[0]->descriptor;
    EXPECT_EQ(pass.colorAttachments[0].loadAction, mtl::kLoadActionLoad);
    EXPECT_EQ(pass.depthAttachment.loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(pass.stencilAttachment.loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(pass.colorAttachments[0].storeAction, mtl::kStoreActionStore);
}

// The engine counts rows from the bottom and Metal from the top, so the surface row is height - y
// - rectangle height, after cutting the rectangle to the surface.
TEST_F(MetalDeviceTest, RectanglesOnAFlippedSurfaceAreFlippedAgainstItsHeight)
{
    struct Case
    {
        GfxRect engine;
        GfxRect surface;
    };
    // With a height of 100, the second case gives 100 - 0 - 10 = 90. The third reaches row 105, is
    // cut to 5 rows, and lands at 100 - 95 - 5 = 0.
    const Case cases[] = {
        {{0, 0, 64, 100}, {0, 0, 64, 100}},
        {{0, 0, 50, 10}, {0, 90, 50, 10}},
        {{0, 95, 10, 10}, {0, 0, 10, 5}},
    };
    StartFrame();
    device->EnsureRenderPass();
    for (const Case& c : cases)
    {
        device->SetViewport(c.engine);
        device->SetScissorRect(c.engine);
        // The getter returns the engine's rectangle; the flipped one exists only on the encoder.
        EXPECT_EQ(device->GetViewport(), c.engine);
        // The last call is the one of this case, as earlier cases and the opening of the pass may
        // have recorded others.
        const mtl::EncoderCall viewport = Encoders()[0]->CallsOf(Selector::setViewport).back();
        EXPECT_EQ(GfxRect({int32_t(viewport.reals[0]), int32_t(viewport.reals[1]), int32_t(viewport.reals[2]),
                           int32_t(viewport.reals[3])}),
                  c.surface);
        const mtl::EncoderCall scissor = Encoders()[0]->CallsOf(Selector::setScissorRect).back();
        EXPECT_EQ(GfxRect({int32_t(scissor.values[0]), int32_t(scissor.values[1]), int32_t(scissor.values[2]),
                           int32_t(scissor.values[3])}),
                  c.surface);
    }
    // Setting a scissor rectangle does not switch the scissor on.
    EXPECT_FALSE(device->IsScissorEnabled());
}

TEST_F(MetalDeviceTest, CubeFacesAreClampedToSlices)
{
    StartFrame();
    RenderSurfaceBase* cube = device->CreateRenderColorSurface(0, 16, 16, 1, 1, kRenderSurfaceDimensionCube, 0, 0);
    // A cube has slices 0 to 5, so face 7 is clamped to 5 and face -1 to 0. Without this, the pass
    // would name a slice that does not exist.
    for (const auto& [face, slice] : {std::pair{7, 5u}, std::pair{-1, 0u}})
    {
        RenderTargetSet targets;
        targets.color[0] = cube;
        targets.colorCount = 1;
        targets.cubeFace = face;
        device->SetRenderTargets(targets);
        device->EnsureRenderPass();
        EXPECT_EQ(Encoders().back()->descriptor.colorAttachments[0].slice, slice) << face;
        EXPECT_EQ(Encoders().back()->descriptor.colorAttachments[0].texture->descriptor.textureType,
                  mtl::kTextureTypeCube);
    }
    device->SetRenderTargets(RenderTargetSet{});
    device->DestroyRenderSurface(cube);
}

TEST_F(MetalDeviceTest, TheFinalBlitDrawsTheQuadIntoTheTargetWithSixShortIndices)
{
    StartFrame();
    // The source needs a real texture ID, because FinalBlit looks it up in the texture table by
    // ID.
    RenderSurfaceBase* offscreen = device->CreateRenderColorSurface(device->CreateTextureID(), 32, 32, 1, 1, 2, 0, 0);
    MetalFinalBlitState state;
    // A local record that borrows the drawable's texture. The blit state keeps a pointer to it, so
    // it must outlive the state's use below.
    RenderSurfaceMetal target;
    target.texture = shell.color.texture;
    ASSERT_TRUE(device->PrepareFinalBlit(state, target));
    ASSERT_NE(state.pipeline, nullptr);
    EXPECT_EQ(state.pipeline->descriptor.label, "Final Blit");
    EXPECT_EQ(state.pipeline->descriptor.colorAttachments[0].pixelFormat, mtl::kPixelFormatBGRA8Unorm);
    // Each vertex is four floats, two for the position and two for the texture coordinates, which
    // makes 16 bytes.
    EXPECT_EQ(state.pipeline->descriptor.vertexDescriptor.layouts[0].stride, 16u);
    // The same pixel format keeps the pipeline.
    ASSERT_TRUE(device->PrepareFinalBlit(state, target));
    EXPECT_EQ(shell.device->Pipelines().size(), 1u);

    device->FinalBlit(state, offscreen->textureID);
    const mtl::RenderCommandEncoder& encoder = *Encoders().back();
    // The quad covers the whole target, so loading the old contents would be wasted work.
    EXPECT_EQ(encoder.descriptor.colorAttachments[0].loadAction, mtl::kLoadActionDontCare);
    EXPECT_EQ(encoder.descriptor.colorAttachments[0].texture, shell.color.texture);
    const std::vector<mtl::EncoderCall> draws = encoder.CallsOf(Selector::drawIndexedPrimitives);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].values[1], 6);
    EXPECT_EQ(draws[0].values[2], mtl::kIndexTypeUInt16);
    const auto* indices = static_cast<const mtl::Buffer*>(draws[0].object.get());
    // Six indices of two bytes each are 12 bytes.
    ASSERT_EQ(indices->Length(), 12u);
    const std::vector<mtl::EncoderCall> textures = encoder.CallsOf(Selector::setFragmentTexture);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].object.get(), static_cast<RenderSurfaceMetal*>(offscreen)->texture.get());
    EXPECT_TRUE(encoder.HasEnded());
    device->DestroyRenderSurface(offscreen);
}

TEST_F(MetalDeviceTest, RasterAndDepthStencilReachTheEncoderOnlyWhenChanged)
{
    ChannelAssignments channels;
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    VertexBuffer* vertices = MakeVertexBuffer(36);
    StartFrame();
    BindPrograms();
    const DeviceRasterState* raster = device->CreateRasterState(GfxRasterState{kCullBack, 2, 0.5f});
    device->SetRasterState(raster);
    // The global bias is added to the one of the raster state: 2 + 1 = 3 for the constant part and
    // 0.5 + 0.25 = 0.75 for the slope.
    device->SetGlobalDepthBias(1.0f, 0.25f);
    GfxStencilState stencil;
    // A disabled back function must leave the back face without a stencil description, while the
    // front face keeps its own.
    stencil.back.func = kFuncDisabled;
    device->SetStencilState(device->CreateStencilState(stencil), 3);
    device->SetDepthState(device->CreateDepthState(GfxDepthState{}));
    DrawTriangle(vertices, declaration, channels);
    // Setting the same state again must not reach the encoder, so the counts below stay at 1 after
    // two draws.
    device->SetRasterState(raster);
    DrawTriangle(vertices, declaration, channels);
    const mtl::RenderCommandEncoder& encoder = *Encoders().back();
    ASSERT_EQ(Count(encoder, Selector::setCullMode), 1u);
    EXPECT_EQ(encoder.CallsOf(Selector::setCullMode)[0].values[0], mtl::kCullModeBack);
    EXPECT_EQ(encoder.CallsOf(Selector::setFrontFacingWinding)[0].values[0], mtl::kWindingClockwise);
    EXPECT_FLOAT_EQ(float(encoder.CallsOf(Selector::setDepthBias)[0].reals[0]), 3.0f);
    EXPECT_FLOAT_EQ(float(encoder.CallsOf(Selector::setDepthBias)[0].reals[1]), 0.75f);
    ASSERT_EQ(Count(encoder, Selector::setStencilReferenceValue), 1u);
    EXPECT_EQ(encoder.CallsOf(Selector::setStencilReferenceValue)[0].values[0], 3);
    // Depth and stencil are set through separate calls, but Metal takes them as one object, so the
    // first state made already carries both.
    const mtl::DepthStencilDescriptor& depthStencil = shell.device->DepthStencilStates()[0]->descriptor;
    EXPECT_TRUE(depthStencil.frontFaceStencil.has_value());
    EXPECT_FALSE(depthStencil.backFaceStencil.has_value());
    EXPECT_TRUE(depthStencil.depthWriteEnabled);
    device->DeleteBuffer(vertices);
}

TEST_F(MetalDeviceTest, ADepthTargetWithoutDepthTextureSendsOnlyTheStencilReference)
{
    ChannelAssignments channels;
    const VertexDeclaration* declaration = PositionDeclaration(channels);
    VertexBuffer* vertices = MakeVertexBuffer(36);
    StartFrame();
    RenderSurfaceBase* color = device->CreateRenderColorSurface(0, 16, 16, 1, 1, 2, 0, 0);
    // A depth format of 0 makes a depth surface without any texture.
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 0, 0);
    RenderTargetSet targets;
    targets.color[0] = color;
    targets.depth = depth;
    targets.colorCount = 1;
    device->SetRenderTargets(targets);
    BindPrograms();
    DrawTriangle(vertices, declaration, channels);
    // Without a depth texture, no depth-stencil object is set on the encoder, but the reference
    // value still goes out.
    EXPECT_EQ(Count(*Encoders().back(), Selector::setDepthStencilState), 0u);
    EXPECT_EQ(Count(*Encoders().back(), Selector::setStencilReferenceValue), 1u);
    device->SetRenderTargets(RenderTargetSet{});
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    device->DeleteBuffer(vertices);
}
