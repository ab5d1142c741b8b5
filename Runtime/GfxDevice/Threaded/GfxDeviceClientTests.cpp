/*
 * Checks the device client and its worker by letting them drive a recording device and comparing
 * what arrived there with what was asked for. Tests that need a device first put the recording
 * factory in place, then make a client or a bare worker, issue calls and read the recorded list
 * back. With a render thread the calls cross a ring and run later, so such a test waits, usually
 * with FinishRendering, before it reads results. Many tests loop over both modes, because a client
 * without a render thread has to give the same outcome. The tests of the bare worker write the
 * command stream themselves and run it one command at a time.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/MapPropertySheet.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
using CallList = std::vector<RecordedGfxDeviceCall>;

// Real devices the client's worker makes are recording devices while a fixture lives.
class RecordingRealDevice
{
public:
    // The factory has to be in place before a client starts its worker, so tests declare this
    // object first. Locals are destroyed in reverse order, which also keeps the factory installed
    // until the client declared after it is gone.
    RecordingRealDevice()
    {
        SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    }
    ~RecordingRealDevice() { SetGfxDeviceFactory({}); }
    // The cast is unchecked: it holds only while the current real device was made by the factory
    // installed above.
    static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetRealGfxDevice()); }
    // What reached the real device, without the hand-overs of its thread.
    static CallList Calls()
    {
        CallList calls = Device().GetCalls();
        // Ownership changes differ between the two modes and Initialize belongs to the start of a
        // device, so without them one expected list serves a threaded and an unthreaded client
        // alike.
        std::erase_if(calls, [](const RecordedGfxDeviceCall& call) {
            return call.call == GfxDeviceCall::AcquireThreadOwnership ||
                   call.call == GfxDeviceCall::ReleaseThreadOwnership || call.call == GfxDeviceCall::Initialize;
        });
        return calls;
    }
};

// A failed start is reported as a test failure, but the client is still returned. The 64 KiB
// default is replaced by a test that wants the ring to wrap often.
std::unique_ptr<GfxDeviceClient> MakeClient(bool threaded, int32_t ringSize = 64 * 1024)
{
    auto client = std::make_unique<GfxDeviceClient>(threaded, ringSize);
    EXPECT_TRUE(client->StartWorker(kGfxRendererOpenGLES3x));
    return client;
}

// Matches a part of a message, so callers can give just the stable piece of a longer text.
bool Logged(const LogCapture& log, const std::string& text)
{
    // The messages are taken once, so that both iterators below belong to the same container.
    const auto messages = log.GetMessages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const CapturedLogMessage& m) { return m.message.find(text) != std::string::npos; });
}

// A stretch of every kind of call the client records, applied to any device.
void DriveEveryRecordedCall(GfxDevice& device)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device.InvalidateState();
    device.SetDeviceParameter(3);
    device.SetInvertProjectionMatrix(true);
    device.SetSRGBWrite(true);
    device.SetInvertCulling(true);
    device.SetForceCullMode(1);
    device.SetGlobalDepthBias(1.0f, 0.5f);
    // One field is moved off its default in each of these state descriptions, so that the recorded
    // calls carry values that can be told from an untouched description.
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxDepthState depth;
    depth.depthFunc = kFuncLess;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    device.SetStencilState(device.CreateStencilState(stencil), 5);
    GfxRasterState raster;
    raster.depthBias = 2;
    device.SetRasterState(device.CreateRasterState(raster));
    device.Clear(kGfxClearAll, color, 1.0f, 7);
    device.SetWireframe(true);
    device.SetViewport({1, 2, 30, 40});
    device.SetScissorRect({3, 4, 10, 20});
    device.DisableScissor();
    Matrix4x4f matrix = Matrix4x4f().SetIdentity();
    // An identity matrix alone could not be told from a matrix that was never sent; the 5 makes
    // the value recognisable.
    matrix.m_Data[12] = 5.0f;
    device.SetWorldMatrix(matrix);
    device.SetViewMatrix(matrix);
    device.SetProjectionMatrix(matrix);
    device.SetLODFadeParams(0.5f);
    device.SetNegativeScaleWinding(true);
    const GfxTextureBinding bindings[2] = {{0, -1, 11}, {1, 0, 12}};
    device.SetTextures(1, 2, bindings);
    device.SetTextureParams(11, kTexDim2D, 1, 2, 9, true, 1, 0, -0.5f);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x7F);
    device.UploadTexture2D(12, kTexDim2D, pixels.data(), pixels.size(), 16, 16, 4, 1, 0, 0, 0);
    device.UploadTextureCube(14, pixels.data(), pixels.size(), 8, 4, 1, 0);
    VertexBuffer* vertices = device.CreateVertexBuffer();
    std::vector<uint8_t> bytes(96, 1);
    device.UpdateBuffer(vertices, kGfxBufferDynamic, 0, uint32_t(bytes.size()), bytes.data());
    // The write covers bytes 32 to 47 of the 96 given to the buffer above. BeginBufferWrite may
    // return null, and then there is no write to end, so EndBufferWrite stays inside the
    // condition.
    if (void* write = device.BeginBufferWrite(vertices, 32, 16))
    {
        std::memset(write, 9, 16);
        device.EndBufferWrite(vertices, 16);
    }
    VertexChannelsLayout layout;
    layout.channels[0] = {0, 0, 0, 3};
    const VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    const VertexStream stream{vertices, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    range.indexCount = 3;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssignments());
    // The surface is bound, replaced by a null colour target and only then destroyed, so it is no
    // longer the active target when it goes.
    RenderSurfaceBase* surface = device.CreateRenderColorSurface(13, 8, 8, 1, 1, kRenderSurfaceDimension2D, 0, 0);
    RenderTargetSet targets;
    targets.color[0] = surface;
    targets.colorCount = 1;
    device.SetRenderTargets(targets);
    targets.color[0] = nullptr;
    device.SetRenderTargets(targets);
    device.DestroyRenderSurface(surface);
    device.ResetFrameStats();
    device.BeginFrameStats();
    device.EndFrameStats();
    device.BeginFrame();
    device.EndFrame();
    device.PresentBackBuffer();
    device.SetTextureName(12, "stone");
    device.DeleteTexture(12);
    device.DeleteBuffer(vertices);
    device.DrawNullGeometry(kPrimitiveLines, 6, 2);
    device.SetStereoTarget(1);
    device.SetActiveDisplay(2);
    device.SetAsyncUploadParams(3, 16);
    GpuProgramOutput output;
    // Creation hands back a program at once even on a threaded client, so its result can be passed
    // straight on to the destroying call.
    device.DestroyGpuProgram(device.CreateGlslGpuProgram(4, "colour", output));
    // This has to stay last: on a threaded client it waits until the render thread has run all the
    // calls above, and the caller reads the recorded list right after it.
    device.FinishRendering();
}

// The same sequence is run once on a bare recording device and once through a client in each mode.
// Whole lists are compared, so a call that is lost, doubled, reordered or given other arguments
// fails the test.
TEST(GfxDeviceClient, EveryRecordedCallReachesTheRealDeviceAsADirectCallWould)
{
    RecordingRealDevice factory;
    RecordingGfxDevice direct(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(direct.Initialize());
    DriveEveryRecordedCall(direct);
    CallList expected = direct.GetCalls();
    // The first recorded call is the Initialize made just above, which Calls() leaves out of the
    // client's list as well.
    expected.erase(expected.begin());
    // A client makes every depth state when it is linked, none on demand.
    std::erase_if(expected,
                  [](const RecordedGfxDeviceCall& call) { return call.call == GfxDeviceCall::CreateDepthState; });

    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        // Starting the client already creates state objects on the real device. Clearing here
        // leaves just the calls of the sequence to be compared.
        RecordingRealDevice::Device().ClearCalls();
        DriveEveryRecordedCall(*client);
        EXPECT_EQ(RecordingRealDevice::Calls(), expected) << "threaded " << threaded;
    }
}

// A draw crosses as one piece where it fits before the ring's end and piece by piece where it
// does not: draws of every shape, at every place relative to the end of a small ring, arrive
// whole.
TEST(GfxDeviceClient, DrawsOfEveryShapeArriveWholeWhereverTheRingWraps)
{
    RecordingRealDevice factory;
    // The ring is kept far smaller than the default so that the draws below meet its end again and
    // again.
    auto client = MakeClient(true, 4096);
    VertexBuffer* vertices[3] = {client->CreateVertexBuffer(), client->CreateVertexBuffer(),
                                 client->CreateVertexBuffer()};
    IndexBuffer* indices = client->CreateIndexBuffer();
    VertexChannelsLayout layout;
    layout.channels[0] = {0, 0, 0, 3};
    const VertexDeclaration* declaration = client->GetVertexDeclaration(layout);
    // 300 draws of 100 to 204 bytes: the 4 KiB ring wraps about ten times, at shifting places.
    for (int32_t draw = 0; draw < 300; ++draw)
    {
        // The counts cycle with periods 4 and 3, so twelve draws in a row cover each pairing of 0
        // to 3 streams with 1 to 3 ranges. Draw 5, for example, has 1 stream and 3 ranges.
        const int32_t streamCount = draw % 4;
        const int32_t rangeCount = 1 + draw % 3;
        VertexStream streams[3];
        for (int32_t k = 0; k < streamCount; ++k)
            streams[k] = {vertices[k], uint32_t(12 + 4 * k + draw)};
        DrawBuffersRange ranges[3];
        for (int32_t r = 0; r < rangeCount; ++r)
        {
            ranges[r].indexCount = uint32_t(draw * 3 + r);
            ranges[r].baseVertex = -r;
            ranges[r].instanceCount = uint32_t(draw);
        }
        // Odd draws use the index buffer and even ones pass null, so both forms cross the ring.
        client->DrawBuffers(draw % 2 ? indices : nullptr, streams, streamCount, ranges, rangeCount, declaration,
                            ChannelAssignments());
        // Waiting after each draw makes the last draw on the real device this one, and keeps the
        // render thread from changing the record while it is read below.
        client->FinishRendering();

        const RecordingGfxDevice::RecordedDraw& arrived = RecordingRealDevice::Device().GetLastDraw();
        // The client hands out its own buffer objects; what arrives must be the real buffer behind
        // each of them, which RealBuffer looks up.
        EXPECT_EQ(arrived.indexBuffer, draw % 2 ? RealBuffer(indices) : nullptr) << "draw " << draw;
        // The sizes are asserted rather than expected, because the loops below index the arrived
        // vectors and would read past their end if they were shorter.
        ASSERT_EQ(arrived.streams.size(), size_t(streamCount)) << "draw " << draw;
        for (int32_t k = 0; k < streamCount; ++k)
        {
            EXPECT_EQ(arrived.streams[size_t(k)].buffer, RealBuffer(vertices[k])) << "draw " << draw;
            EXPECT_EQ(arrived.streams[size_t(k)].stride, streams[k].stride) << "draw " << draw;
        }
        ASSERT_EQ(arrived.ranges.size(), size_t(rangeCount)) << "draw " << draw;
        for (int32_t r = 0; r < rangeCount; ++r)
        {
            EXPECT_EQ(arrived.ranges[size_t(r)].indexCount, ranges[r].indexCount) << "draw " << draw;
            EXPECT_EQ(arrived.ranges[size_t(r)].baseVertex, ranges[r].baseVertex) << "draw " << draw;
            EXPECT_EQ(arrived.ranges[size_t(r)].instanceCount, ranges[r].instanceCount) << "draw " << draw;
        }
    }
    for (VertexBuffer* buffer : vertices)
        client->DeleteBuffer(buffer);
    client->DeleteBuffer(indices);
    client->FinishRendering();
}

// Creating a program returns a result the caller needs at once, so it cannot be left in the list
// being recorded.
TEST(GfxDeviceClient, AProgramMadeWhileRecordingIsMadeAtOnceWithoutAHandOver)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        RecordingRealDevice::Device().ClearCalls();
        ASSERT_TRUE(client->BeginRecording());
        GpuProgramOutput output;
        GpuProgram* program = client->CreateGlslGpuProgram(4, "colour", output);
        // Threaded, the render thread made it on the main ring while this thread waited.
        EXPECT_NE(program, nullptr) << threaded;
        // The unfiltered GetCalls is used on purpose: an AcquireThreadOwnership or
        // ReleaseThreadOwnership would show up in it and break the equality. No FinishRendering is
        // needed before reading, since the creation itself waited.
        EXPECT_EQ(RecordingRealDevice::Device().GetCalls(),
                  (CallList{{GfxDeviceCall::CreateGlslGpuProgram, 4, 0}}))
            << threaded;
        ThreadedDisplayList* list = nullptr;
        EXPECT_TRUE(client->EndRecording(&list, nullptr)) << threaded;
        // The creator holds one reference to a list it gets from EndRecording and has to give it
        // back.
        list->Release(kMemGfxDevice);
        client->DestroyGpuProgram(program);
    }
}

// The operations a caller waits for answer on the calling thread of a client without a render
// thread, a recording going on or not: there is no worker to answer from the ring.
TEST(GfxDeviceClient, WaitedForOperationsOfAnUnthreadedRecordingAnswerAtOnce)
{
    RecordingRealDevice factory;
    auto client = MakeClient(false);
    RecordingRealDevice::Device().ClearCalls();
    ASSERT_TRUE(client->BeginRecording());
    client->FinishRendering();
    uint8_t pixel[4] = {};
    // The false result is what the recording device gives here; what matters is that the call
    // returns during a recording instead of waiting for a reply.
    EXPECT_FALSE(client->CaptureScreenshot(0, 0, 1, 1, pixel));
    uint32_t word = 0;
    client->GetComputeBufferData(1, &word, sizeof(word));
    // The count is read before EndRecording, so a FinishRendering that had merely been put into
    // the list would give 0 here.
    EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::FinishRendering), 1u);
    ThreadedDisplayList* list = nullptr;
    EXPECT_TRUE(client->EndRecording(&list, nullptr));
    list->Release(kMemGfxDevice);
}

TEST(GfxDeviceClient, CreationLogsWhetherItIsThreadedAndTheDirectFlagGivesTheRealDeviceSilently)
{
    RecordingRealDevice factory;
    {
        LogCapture log;
        // The direct flag skips the client: the returned object is the factory's own device, and
        // no creation message is logged.
        std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxClientDirect));
        EXPECT_NE(dynamic_cast<RecordingGfxDevice*>(device.get()), nullptr);
        EXPECT_TRUE(log.GetMessages().empty());
    }
    // A fresh capture and device are made for each flag value, so a message from the first pass
    // cannot satisfy the second. The newline in the expected text pins the end of the number.
    for (const uint32_t flags : {0u, 1u})
    {
        LogCapture log;
        std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags));
        auto* client = dynamic_cast<GfxDeviceClient*>(device.get());
        ASSERT_NE(client, nullptr);
        EXPECT_TRUE(Logged(log, "GfxDevice: creating device client; threaded=" + std::to_string(flags) + "\n"));
        EXPECT_EQ(client->IsThreaded(), flags == 1);
        // Without a render thread there is nothing to read a ring, so the main ring keeps size 0.
        EXPECT_EQ(client->GetMainRing().GetBufferSize(), flags == 1 ? GfxDeviceClient::kMainRingSize : 0);
        EXPECT_EQ(client->GetRenderer(), kGfxRendererOpenGLES3x);
    }
}

// Refusal means a null result in each case. The two flag combinations also log exactly one
// message, while an unknown renderer fails further down, when the worker finds no device to make.
TEST(GfxDeviceClient, ClientsWithoutAReaderAndKindsWithoutADeviceAreRefused)
{
    RecordingRealDevice factory;
    for (const uint32_t flags : {uint32_t(kGfxClientNoDevice), uint32_t(kGfxClientThreaded | kGfxClientUnreadRing)})
    {
        LogCapture log;
        EXPECT_EQ(CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags), nullptr);
        EXPECT_EQ(log.GetMessages().size(), 1u);
    }
    // An empty factory takes the recording device away, so that renderer 9 has nothing to be made
    // from. The worker is tried first, then the client that has to pass the failure on.
    SetGfxDeviceFactory({});
    GfxDeviceWorker worker(nullptr);
    EXPECT_EQ(worker.Startup(GfxDeviceRenderer(9), true), nullptr);
    EXPECT_EQ(CreateClientGfxDevice(GfxDeviceRenderer(9), kGfxClientThreaded), nullptr);
}

TEST(GfxDeviceClient, FencesCountOnlyOnAThreadedClient)
{
    RecordingRealDevice factory;
    auto unthreaded = MakeClient(false);
    // Without a render thread fence 0 stands for work already done, and waiting on it returns at
    // once.
    EXPECT_EQ(unthreaded->InsertCPUFence(), 0u);
    unthreaded->WaitOnCPUFence(0);
    // The first client is destroyed before the second is made, so that the two do not exist side
    // by side.
    unthreaded.reset();

    auto client = MakeClient(true);
    // Asking for the next fence does not use it up: the insertion below still gets 1, and only
    // then does the next one become 2.
    EXPECT_EQ(client->GetNextCPUFence(), 1u);
    {
        LogCapture log;
        // Fence 2 has not been inserted, as the next one is still 1. Waiting on it must log and
        // return, because no command in the ring would ever complete it.
        client->WaitOnCPUFence(2);
        EXPECT_TRUE(Logged(log, "CPU fence is invalid or very old!"));
    }
    EXPECT_EQ(client->InsertCPUFence(), 1u);
    client->WaitOnCPUFence(1);
    EXPECT_EQ(client->GetNextCPUFence(), 2u);
}

TEST(GfxDeviceWorker, AFenceCounterThatWrappedStillSatisfiesLaterFences)
{
    // This worker has no ring and is not started, so nothing can raise the completed count while a
    // wait runs. Each wait has to be settled by the comparison alone.
    GfxDeviceWorker worker(nullptr);
    worker.SetCompletedFenceCountForTests(1);
    // Both waits would block for ever (the test's time limit fails it) if the comparison did not
    // count across the wrap: fence 0xFFFFFFFF came before the completed fence 1.
    worker.WaitOnCPUFence(0xFFFFFFFFu);
    // In 32-bit arithmetic 1 minus 0xFFFFFFFF is 2, so the wait above is for a fence two steps
    // back. Here the distance is 0: a fence equal to the completed count is satisfied too.
    worker.WaitOnCPUFence(1);
}

TEST(GfxDeviceClient, OnlyTheFirstOfTwoPresentsAsksToBeReportedAndBeginFrameWaitsForIt)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    client->BeginFrame();
    client->EndFrame();
    client->PresentBackBuffer();
    // A second present with no frame between them is the case under test: it must reach the device
    // without disturbing the signal that the next BeginFrame waits for.
    client->PresentBackBuffer();
    // Would block for ever if the second present had taken the only signal away or asked for one more.
    client->BeginFrame();
    client->EndFrame();
    client->PresentBackBuffer();
    client->BeginFrame();
    // BeginFrame waits for the reported present alone; this waits for the rest of the ring, so
    // that the count below covers the whole stream.
    client->FinishRendering();
    const CallList calls = RecordingRealDevice::Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RecordedGfxDeviceCall{GfxDeviceCall::PresentBackBuffer}), 3);
}

TEST(GfxDeviceClient, NestedOwnershipHandsTheDeviceOverOnce)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    // The worker takes the device during its start. Waiting for it here keeps that acquisition out
    // of the two baseline counts.
    client->FinishRendering();
    RecordingGfxDevice& real = RecordingRealDevice::Device();
    const size_t acquires = real.CountCalls(GfxDeviceCall::AcquireThreadOwnership);
    const size_t releases = real.CountCalls(GfxDeviceCall::ReleaseThreadOwnership);
    client->AcquireThreadOwnership();
    client->AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    // Ownership is counted: the first release merely undoes the inner acquire, and the device goes
    // back on the second.
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    client->ReleaseThreadOwnership();
    EXPECT_FALSE(IsRealGfxDeviceThread());
    // The worker gave it up and took it back; this thread took it and gave it up.
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::AcquireThreadOwnership), acquires + 2);
    // The counts are read with no wait in between, so the outer release must not return before the
    // worker has taken the device again.
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::ReleaseThreadOwnership), releases + 2);
}

TEST(GfxDeviceClient, WhileThisThreadOwnsTheDeviceDrawsGoStraightToIt)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    client->AcquireThreadOwnership();
    // Cleared after the hand-over, while this thread holds the device, so the counts below start
    // from zero.
    RecordingRealDevice::Device().ClearCalls();
    DrawBuffersRange range;
    client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, ChannelAssignments());
    client->SetTextureParams(11, kTexDim2D, 1, 0, 3, false, 0, 2, 0.0f);
    // Made on this thread before the device is handed back: the worker never touched it.
    EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::DrawBuffers), 1u);
    EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::SetTextureParams), 1u);
    // The device goes back before the client is destroyed, because the worker needs it to finish
    // its own work.
    client->ReleaseThreadOwnership();
}

// Two kinds of command behave differently here: a texture binding is stored in the list, while a
// draw goes straight to the device and is not part of what later plays.
TEST(GfxDeviceClient, AnUnthreadedRecordingDrawsAtOnceAndKeepsTheTexturesForItsEndAndEachCall)
{
    RecordingRealDevice factory;
    auto client = MakeClient(false);
    RecordingRealDevice::Device().ClearCalls();
    ASSERT_TRUE(client->BeginRecording());
    const GfxTextureBinding binding{0, -1, 11};
    client->SetTextures(1, 1, &binding);
    DrawBuffersRange range;
    client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, ChannelAssignments());
    // The textures were set before the draw but are still missing here, because they wait for the
    // end of the recording.
    EXPECT_EQ(RecordingRealDevice::Calls(), (CallList{{GfxDeviceCall::DrawBuffers, 1, 0}}));
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    client->CallDisplayList(list, nullptr);
    const RecordedGfxDeviceCall textures{GfxDeviceCall::SetTextures, 1, 1};
    // The bindings arrive twice, once from EndRecording and once from CallDisplayList. The draw is
    // not repeated.
    EXPECT_EQ(RecordingRealDevice::Calls(), (CallList{{GfxDeviceCall::DrawBuffers, 1, 0}, textures, textures}));
    list->Release(kMemGfxDevice);
}

TEST(GfxDeviceClient, ADisplayListPlaysEachTimeItIsCalled)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        ASSERT_TRUE(client->BeginRecording());
        client->SetViewport({1, 0, 5, 0});
        const float color[4] = {};
        client->Clear(kGfxClearColor, color, 1.0f, 0);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client->EndRecording(&list, nullptr));
        // The end of the recording played it once.
        client->FinishRendering();
        // Each client starts its own real device, so the count begins at zero in both passes of
        // the loop.
        EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::Clear), 1u) << threaded;
        RecordingRealDevice::Device().ClearCalls();
        client->CallDisplayList(list, nullptr);
        client->CallDisplayList(list, nullptr);
        // On a threaded client the two calls may still be waiting in the ring at this point. Each
        // call holds a reference of its own, so the creator can let go without waiting.
        list->Release(kMemGfxDevice);
        client->FinishRendering();
        const RecordedGfxDeviceCall viewport{GfxDeviceCall::SetViewport, 1, 5};
        const RecordedGfxDeviceCall clear{GfxDeviceCall::Clear, kGfxClearColor, 0};
        const RecordedGfxDeviceCall finish{GfxDeviceCall::FinishRendering};
        // The recorded viewport keeps x and width, hence 1 and 5. Comparing the whole list shows
        // that both commands play in order on each call and that nothing else is sent.
        EXPECT_EQ(RecordingRealDevice::Calls(), (CallList{viewport, clear, viewport, clear, finish})) << threaded;
    }
}

TEST(GfxDeviceClient, AListCalledFromAListPlaysEveryTimeAndLivesAsLongAsTheCaller)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        ThreadedDisplayList* inner = nullptr;
        ASSERT_TRUE(client->BeginRecording());
        client->SetViewport({2, 0, 3, 0});
        ASSERT_TRUE(client->EndRecording(&inner, nullptr));
        ThreadedDisplayList* outer = nullptr;
        ASSERT_TRUE(client->BeginRecording());
        client->CallDisplayList(inner, nullptr);
        ASSERT_TRUE(client->EndRecording(&outer, nullptr));
        // Ending each recording plays it once. Those plays have to be over before the reference
        // count is checked and the calls are cleared.
        client->FinishRendering();
        inner->Release(kMemGfxDevice);
        // The creator's reference is gone, so the one left belongs to the outer list that calls
        // this one.
        EXPECT_EQ(inner->GetRefCount(), 1);
        RecordingRealDevice::Device().ClearCalls();
        for (int32_t call = 0; call < 3; ++call)
            client->CallDisplayList(outer, nullptr);
        client->FinishRendering();
        EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::SetViewport), 3u) << threaded;
        // Three plays of the outer list leave the count at 1: playing borrows the inner list and
        // does not use up the outer list's hold. Once the outer list is released below, the inner
        // one must not be touched.
        EXPECT_EQ(inner->GetRefCount(), 1);
        outer->Release(kMemGfxDevice);
    }
}

// A vertex program reading _Color, its values prepared with _Color taken from the call's sheet.
class PatchedColourProgram
{
public:
    static constexpr int32_t kColor = 1;

    // The resolver comes first, so that _Color already has its id when the parameter naming it is
    // added. PrepareValues then fills the value block from the given sheet and notes in the patch
    // lists what depends on a sheet, which lets a later call put in another colour.
    PatchedColourProgram(GfxDeviceClient& client, const ShaderPropertyValues& sheet)
    {
        SetShaderPropertyNameResolver([](const char* name) { return std::string_view(name) == "_Color" ? kColor : -1; });
        m_Parameters.AddVectorParam(0, 1, 4, "_Color", -1, nullptr);
        m_Program = client.CreateGlslGpuProgram(4, "colour", m_Output);
        bool texturesNeedResolve = false;
        m_Parameters.PrepareValues(nullptr, &sheet, client.GetBuiltinValues(), m_Values, 0, &m_Patches,
                                   texturesNeedResolve);
    }
    ~PatchedColourProgram()
    {
        // The resolver is a global setting and is cleared here, so two of these objects must not
        // overlap: the first to go would take the resolver from the other.
        delete m_Program;
        SetShaderPropertyNameResolver(nullptr);
    }
    void Set(GfxDeviceClient& client) const
    {
        // The arrays have one slot for each of six stages. Only slot 0 is filled and the rest are
        // null, so just that stage gets a program.
        GpuProgram* programs[6] = {m_Program};
        const GpuProgramParameters* parameters[6] = {&m_Parameters};
        const uint8_t* values[6] = {m_Values.data()};
        const GpuProgramPatchLists* patches[6] = {&m_Patches};
        client.SetShadersWithPatches(programs, parameters, values, patches);
    }
    // The _Color the real device's program was last given.
    static std::vector<float> LastColour()
    {
        const auto& applied = RecordingRealDevice::Device().GetLastAppliedValues();
        // Anything but exactly one value with the expected id gives an empty vector, which equals
        // none of the four-component colours in the tests, so a missing value fails a comparison
        // instead of reading outside the vector.
        if (applied.size() != 1 || applied[0].name != kColor)
            return {};
        const Vector4Values& colour = applied[0].value;
        return {colour.x, colour.y, colour.z, colour.w};
    }

private:
    GpuProgramParameters m_Parameters;
    GpuProgramOutput m_Output;
    GpuProgram* m_Program = nullptr;
    std::vector<uint8_t> m_Values;
    GpuProgramPatchLists m_Patches;
};

MapPropertySheet ColourSheet(Vector4Values colour)
{
    MapPropertySheet sheet;
    sheet.vectors[PatchedColourProgram::kColor] = colour;
    return sheet;
}

// The values are prepared with red, yet the recording ends with the green sheet and must play
// green. This shows that the colour is filled in at each play and not fixed when the program is
// set.
TEST(GfxDeviceClient, EachCallOfAListGivesItsProgramTheColourOfItsSheet)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        const MapPropertySheet red = ColourSheet({1.0f, 0.0f, 0.0f, 1.0f});
        const MapPropertySheet green = ColourSheet({0.0f, 1.0f, 0.0f, 0.5f});
        const PatchedColourProgram program(*client, red);
        ASSERT_TRUE(client->BeginRecording());
        program.Set(*client);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client->EndRecording(&list, &green));
        // The stage stays active for the calls after the list, as the list left it.
        EXPECT_TRUE(client->IsShaderActive(0));
        client->FinishRendering();
        EXPECT_EQ(PatchedColourProgram::LastColour(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f})) << threaded;
        // The empty sheet comes after red on purpose: a property the sheet lacks must become zero,
        // not keep the colour of the call before.
        const std::pair<const MapPropertySheet, std::vector<float>> calls[] = {
            {red, {1.0f, 0.0f, 0.0f, 1.0f}}, {MapPropertySheet(), {0.0f, 0.0f, 0.0f, 0.0f}}};
        for (const auto& [sheet, colour] : calls)
        {
            client->CallDisplayList(list, &sheet);
            // The device remembers just the last values it was given, so each call is finished and
            // checked before the next is made.
            client->FinishRendering();
            EXPECT_EQ(PatchedColourProgram::LastColour(), colour) << threaded;
        }
        list->Release(kMemGfxDevice);
    }
}

// The innermost of five nested lists carries patch values with its call; refused, they are
// still taken off the stream, so the command after the call is read as one.
TEST(GfxDeviceClient, AFifthNestedListIsNotPlayedAndWhatFollowsItsCallStillRuns)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        const MapPropertySheet red = ColourSheet({1.0f, 0.0f, 0.0f, 1.0f});
        const PatchedColourProgram program(*client, red);
        std::vector<ThreadedDisplayList*> lists;
        for (int32_t depth = 0; depth < 5; ++depth)
        {
            ASSERT_TRUE(client->BeginRecording());
            client->SetViewport({depth, 0, 1, 0});
            // The first list sets the program and each later one calls the list before it, so the
            // last one starts a chain of five. Each list first sets a viewport whose x is its own
            // index.
            if (lists.empty())
                program.Set(*client);
            else
                client->CallDisplayList(lists.back(), &red);
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(client->EndRecording(&list, &red));
            lists.push_back(list);
        }
        client->FinishRendering();
        RecordingRealDevice::Device().ClearCalls();
        // Ending the fifth recording already plays the chain once and meets the limit there. The
        // capture starts after that, so it sees the message from the explicit call alone.
        LogCapture log;
        client->CallDisplayList(lists.back(), &red);
        client->SetViewport({9, 0, 1, 0});
        client->FinishRendering();
        EXPECT_TRUE(Logged(log, "Display lists nest deeper than 4")) << threaded;
        // Lists 4, 3, 2 and 1 each set a viewport, list 0 is refused, and the call after the chain
        // adds the fifth.
        EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::SetViewport), 5u) << threaded;
        // Only the refused list sets a program, so one application would mean that it had been
        // played after all.
        EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::ApplyGpuProgram), 0u) << threaded;
        // Every call dropped its reference: each list is held by its creator alone once the
        // list calling it is gone.
        for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        {
            // Before this loop lists 0 to 3 are held twice, by their creator and by the list
            // calling them. Going from the outermost inwards, each release removes the second hold
            // on the next list.
            EXPECT_EQ((*list)->GetRefCount(), 1) << threaded;
            (*list)->Release(kMemGfxDevice);
        }
    }
}

// An upload makes a recording unfit to be called again. EndRecording still plays it, then returns
// false and leaves the caller nothing to release.
TEST(GfxDeviceClient, ARecordingWithAnUploadIsPlayedOnceAndKeptAsNoList)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        ASSERT_TRUE(client->BeginRecording());
        const uint8_t pixels[16] = {};
        client->UploadTexture2D(11, kTexDim2D, pixels, sizeof(pixels), 2, 2, 4, 1, 0, 0, 0);
        // The pointer starts as a value that is not null, so the check below proves that
        // EndRecording itself wrote the null.
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
        EXPECT_FALSE(client->EndRecording(&list, nullptr));
        EXPECT_EQ(list, nullptr);
        client->FinishRendering();
        EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::UploadTexture2D), 1u) << threaded;
    }
}

// Descriptions are compared by content: the second request gives back the first object and sends
// no further creation to the device.
TEST(GfxDeviceClient, EqualStateDescriptionsMakeOneRealObject)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    const DeviceStencilState* first = client->CreateStencilState(stencil);
    EXPECT_EQ(client->CreateStencilState(stencil), first);
    client->FinishRendering();
    EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::CreateStencilState), 1u);
}

TEST(GfxDeviceClient, AfterANewViewTheWorldViewMatrixIsTheView)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    Matrix4x4f world = Matrix4x4f().SetIdentity();
    world.m_Data[13] = 2.0f;
    client->SetWorldMatrix(world);
    Matrix4x4f view = Matrix4x4f().SetIdentity();
    view.m_Data[12] = 3.0f;
    client->SetViewMatrix(view);
    // Setting a view drops the earlier world matrix from the product. If it were still multiplied
    // in, the result would hold both the 3 in element 12 and the 2 in element 13. The client
    // answers from its own state, so no wait is needed.
    EXPECT_EQ(std::memcmp(client->GetWorldViewMatrix().m_Data, view.m_Data, sizeof(view.m_Data)), 0);
}

TEST(GfxDeviceClient, AnEmptyBufferWriteAndAnEmptyChunkSendNothing)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    VertexBuffer* buffer = client->CreateVertexBuffer();
    // Null data gives the buffer its 64 bytes without contents, so the write of 64 bytes that
    // follows is within range and gets a pointer.
    client->UpdateBuffer(buffer, kGfxBufferDynamic, 0, 64, nullptr);
    ASSERT_NE(client->BeginBufferWrite(buffer, 0, 64), nullptr);
    // A write may be opened for 64 bytes and closed with none used. The client then sends no write
    // at all, which is why the real device records no BeginBufferWrite.
    client->EndBufferWrite(buffer, 0);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(client->GetDynamicVBO()->GetChunk(12, 4, 0, kPrimitiveTriangles, chunk));
    // Space for four vertices was reserved but none was written, so both the release and the draw
    // of this chunk have to stay on the client's side.
    client->GetDynamicVBO()->ReleaseChunk(chunk, 0, 0);
    client->GetDynamicVBO()->DrawChunk(chunk, ChannelAssignments(), 1, nullptr);
    client->FinishRendering();
    RecordingGfxDevice& real = RecordingRealDevice::Device();
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::BeginBufferWrite), 0u);
    EXPECT_TRUE(real.GetRecordingDynamicVBO().GetChunks().empty());
    client->DeleteBuffer(buffer);
}

TEST(GfxDeviceClient, ADynamicChunkCrossesWithItsBytesAndDraws)
{
    RecordingRealDevice factory;
    for (const bool threaded : {false, true})
    {
        auto client = MakeClient(threaded);
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(client->GetDynamicVBO()->GetChunk(4, 3, 3, kPrimitiveTriangles, chunk));
        // Three vertices of 4 bytes make 12 bytes, each holding its own position, so the check of
        // byte 11 below shows that the block crossed to its very end.
        for (uint8_t i = 0; i < 12; ++i)
            chunk.vertices[i] = i;
        chunk.indices[0] = 0, chunk.indices[1] = 1, chunk.indices[2] = 2;
        client->GetDynamicVBO()->ReleaseChunk(chunk, 3, 3);
        client->GetDynamicVBO()->DrawChunk(chunk, ChannelAssignments(), 1, nullptr);
        // A part of it: its draw range crosses as it was given.
        const DynamicVBODrawRange range{4, 4, 2, 2, 1};
        client->GetDynamicVBO()->DrawChunk(chunk, ChannelAssignments(), 1, nullptr, &range, 1);
        client->FinishRendering();
        const auto& chunks = RecordingRealDevice::Device().GetRecordingDynamicVBO().GetChunks();
        ASSERT_EQ(chunks.size(), 1u) << threaded;
        EXPECT_EQ(chunks[0].verticesWritten, 3u);
        EXPECT_EQ(chunks[0].vertices[11], 11);
        EXPECT_EQ(chunks[0].indices[2], 2);
        // Both draws belong to the single chunk that crossed. The first one gave no range, so just
        // the second leaves an entry in drawRanges.
        EXPECT_EQ(chunks[0].drawCount, 2u);
        ASSERT_EQ(chunks[0].drawRanges.size(), 1u);
        EXPECT_EQ(chunks[0].drawRanges[0].baseVertex, 4);
        EXPECT_EQ(chunks[0].drawRanges[0].vertexCount, 2u);
        EXPECT_EQ(chunks[0].drawRanges[0].firstIndexByte, 2u);
        EXPECT_EQ(chunks[0].drawRanges[0].indexCount, 1u);
    }
}

// The worker reads streams a test writes itself.
class GfxDeviceWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Ring.Create(StreamBuffer::kModeThreaded, 64 * 1024);
        // A fatal failure in SetUp makes the test framework skip the test body, which would
        // otherwise use a device that does not exist.
        ASSERT_NE(m_Worker.Startup(kGfxRendererOpenGLES3x, false), nullptr);
    }
    // Publishing comes first, because the worker can read only what has been published. The count
    // has to match the commands written, and an unknown id counts as one.
    void Run(int32_t commands)
    {
        m_Writer.Publish();
        for (int32_t i = 0; i < commands; ++i)
            m_Worker.RunCommand();
    }
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(*m_Worker.GetRealDevice()); }

    // The order of the members matters: the factory precedes the worker that makes a device
    // through it, and the ring precedes the writer and worker that refer to it. Destruction runs
    // the other way round.
    RecordingRealDevice m_Factory;
    StreamBuffer m_Ring;
    GfxCommandWriter m_Writer{m_Ring};
    GfxDeviceWorker m_Worker{&m_Ring};
};

TEST_F(GfxDeviceWorkerTest, UnknownAndUnwrittenIdsAreReportedWithTheCommandBefore)
{
    LogCapture log;
    m_Writer.Command(kGfxCmdBeginFrame);
    // Ids are written bare, with no data behind them. An id that is not handled takes just itself
    // off the stream, so the next one is read from the right place.
    m_Writer.Value<uint32_t>(10200);
    m_Writer.Value<uint32_t>(10002);
    m_Writer.Command(kGfxCmdEndFrame);
    Run(4);
    EXPECT_TRUE(Logged(log, "Gfx command not handled: 10200 (Last command: 10068)"));
    // The command named as the last one is the id read before, handled or not: the second message
    // names 10200, which was itself refused.
    EXPECT_TRUE(Logged(log, "Gfx command not handled: 10002 (Last command: 10200)"));
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::EndFrame), 1u);
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), uint32_t(kGfxCmdEndFrame));
}

// Startup gets true here, so a render thread reads the ring. Both commands are published together,
// so the second is already there to be read when the shutdown runs.
TEST(GfxDeviceWorker, NothingAfterTheShutdownCommandRuns)
{
    RecordingRealDevice factory;
    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, 64 * 1024);
    GfxDeviceWorker worker(&ring);
    ASSERT_NE(worker.Startup(kGfxRendererOpenGLES3x, true), nullptr);
    GfxCommandWriter writer(ring);
    writer.Command(kGfxCmdShutdown);
    writer.Command(kGfxCmdBeginFrame);
    writer.Publish();
    // Shutdown answers with a reply; waiting for it ensures that the worker has dealt with that
    // command before the count is read.
    worker.WaitForReply();
    EXPECT_EQ(RecordingRealDevice::Device().CountCalls(GfxDeviceCall::BeginFrame), 0u);
}

TEST_F(GfxDeviceWorkerTest, ABufferWriteOutsideTheBufferIsRefusedAndTheStreamStaysInStep)
{
    ThreadedVertexBuffer buffer;
    m_Writer.Command(kGfxCmdCreateVertexBuffer);
    m_Writer.Pointer(&buffer);
    m_Writer.Command(kGfxCmdUpdateBuffer);
    m_Writer.AlignedValue(GfxUpdateBufferRecord{&buffer, kGfxBufferDynamic, 0, 32, 0, 0});
    const uint8_t bytes[32] = {1};
    // The buffer has 32 bytes. Offset 0 with 32 bytes ends exactly at its end and is accepted,
    // while offset 1 would end at 33 and is refused.
    for (const uint64_t offset : {0u, 1u})
    {
        m_Writer.Command(kGfxCmdEndBufferWrite);
        m_Writer.AlignedValue(GfxEndBufferWriteRecord{&buffer, offset, sizeof(bytes)});
        m_Writer.Payload(bytes, sizeof(bytes), false);
    }
    m_Writer.Command(kGfxCmdInvalidateState);
    LogCapture log;
    // Five commands: the creation, the update, the two writes and the final InvalidateState. The
    // last one is recognised only if the refused write's 32 payload bytes were taken off the ring
    // as well.
    Run(5);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::BeginBufferWrite), 1u);
    EXPECT_TRUE(Logged(log, "Illegal offset/size in BeginBufferWrite()"));
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::InvalidateState), 1u);
    // The creating command filled in the real buffer, and no deleting command was written, so the
    // test deletes it on the device itself.
    Device().DeleteBuffer(buffer.real);
}

TEST_F(GfxDeviceWorkerTest, ALostDeviceTakesADynamicChunkOffTheRingAndDrawsNothing)
{
    // The device reports an invalid state and is told not to recover, so the worker finds it lost
    // for the commands that follow.
    Device().Config().invalidState = true;
    Device().Config().recoverFromInvalidState = false;
    const uint8_t vertices[12] = {};
    m_Writer.Command(kGfxCmdDynamicVBOChunk);
    m_Writer.AlignedValue(GfxDynamicChunkRecord{4, 3, 0, kPrimitiveTriangles, 1, 1});
    // Three vertices of 4 bytes, as the record announces. These bytes follow the record in the
    // stream and have to be read past even though there is no device to take them.
    m_Writer.Streamed(vertices, sizeof(vertices));
    m_Writer.Command(kGfxCmdDynamicVBODraw);
    m_Writer.AlignedValue(GfxDynamicDrawRecord{ChannelAssignments(), 1, nullptr, 1, 1, 0});
    m_Writer.Command(kGfxCmdInvalidateState);
    Run(3);
    EXPECT_TRUE(Device().GetRecordingDynamicVBO().GetChunks().empty());
    // InvalidateState arriving shows that the reader was still at a command boundary after the
    // skipped chunk and draw.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::InvalidateState), 1u);
}
}  // namespace

namespace
{
TEST(GfxDeviceClient, CommonStateObjectsArePreparedAtLinkAndOthersAreMadeOnce)
{
    RecordingRealDevice factory;
    auto client = MakeClient(true);
    // The state objects are made by commands to the render thread, so they have to be finished
    // before the baseline counts are taken.
    client->FinishRendering();
    RecordingGfxDevice& real = RecordingRealDevice::Device();
    const size_t blends = real.CountCalls(GfxDeviceCall::CreateBlendState);
    const size_t rasters = real.CountCalls(GfxDeviceCall::CreateRasterState);
    EXPECT_EQ(blends, 16u);
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::CreateDepthState), 18u);
    EXPECT_EQ(rasters, 3u);

    GfxBlendState masked;
    // A write mask of 7 is among the 16 blend states made at the start, so asking for it twice
    // leaves the blend count unchanged.
    masked.renderTargetWriteMask = 7;
    const DeviceBlendState* preset = client->CreateBlendState(masked);
    EXPECT_EQ(client->CreateBlendState(masked), preset);
    GfxRasterState front;
    front.cullMode = kCullFront;
    const DeviceRasterState* unbiased = client->CreateRasterState(front);
    EXPECT_EQ(client->CreateRasterState(front), unbiased);
    // Front culling without bias is one of the three prepared raster states. With a slope bias it
    // is a new description and costs one creation, and asking again finds that object, so the
    // count ends at 4.
    front.slopeScaledDepthBias = 0.5f;
    const DeviceRasterState* sloped = client->CreateRasterState(front);
    EXPECT_NE(sloped, unbiased);
    EXPECT_EQ(client->CreateRasterState(front), sloped);
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncAlways;
    // The returned state is not needed: the unchanged count of 18 below shows that this
    // description was already prepared.
    client->CreateDepthState(depth);
    client->FinishRendering();
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::CreateBlendState), blends);
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::CreateDepthState), 18u);
    EXPECT_EQ(real.CountCalls(GfxDeviceCall::CreateRasterState), rasters + 1);
}

// The surfaces share a height of 8, but their widths are 8 and 16. The mismatch is logged as a
// report and does not stop the targets from being set.
TEST(GfxDeviceClient, ColourAndDepthSurfacesOfDifferentSizesAreReportedAndStillSet)
{
    RecordingRealDevice factory;
    auto client = MakeClient(false);
    RenderSurfaceBase* color = client->CreateRenderColorSurface(0, 8, 8, 1, 1, kRenderSurfaceDimension2D, 0, 0);
    RenderSurfaceBase* depth = client->CreateRenderDepthSurface(0, 16, 8, 1, kRenderSurfaceDimension2D, 0, 0);
    RenderTargetSet targets;
    targets.color[0] = color;
    targets.colorCount = 1;
    targets.depth = depth;
    LogCapture log;
    client->SetRenderTargets(targets);
    EXPECT_TRUE(Logged(log, "Dimensions of color surface does not match dimensions of depth surface"));
    EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
    // The client reports the surface object it handed out, whereas the device has to hold the real
    // surface behind it. Without a render thread both can be checked at once.
    EXPECT_EQ(RecordingRealDevice::Device().GetActiveRenderColorSurface(0), RealSurface(color));
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
}
}  // namespace
