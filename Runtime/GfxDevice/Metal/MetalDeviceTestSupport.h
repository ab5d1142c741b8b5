/*
 * Gives each test a fresh device on a fresh shell. The shell installs its functions in
 * MetalPlatform when it is constructed, the fixture then creates the device, and a test starts a
 * frame before it draws. Context, platform and graphics caps are process-wide, so they are reset
 * on both sides of a test; otherwise frame numbers and seams would leak into the next one.
 */
#pragma once
// A Metal device over the double for tests: a shell whose device, queue and bundle are the
// double's, a main display of 64 x 100 pixels (y-flipped colour BGRA8, depth and stencil), and
// helpers that start frames, make programs and draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Testing/LogCapture.h"

// The seams are plain function pointers whose lambdas can't capture, so they find the shell
// through Current(). That allows one shell at a time: a second one takes over the pointer.
struct MetalTestShell
{
    mtl::DeviceRef device = std::make_shared<mtl::Device>();
    mtl::CommandQueueRef queue = device->NewCommandQueue();
    mtl::BundleRef bundle = std::make_shared<mtl::Bundle>();
    RenderSurfaceMetal color;
    RenderSurfaceMetal depth;
    bool hasDevice = true;
    bool iOS81 = true;
    int startFrameCalls = 0;
    int initCalls = 0;

    static MetalTestShell*& Current()
    {
        static MetalTestShell* shell = nullptr;
        return shell;
    }

    MetalTestShell(int32_t width = 64, int32_t height = 100)
    {
        Current() = this;
        mtl::TextureDescriptor descriptor;
        descriptor.width = uint32_t(width);
        descriptor.height = uint32_t(height);
        color.texture = device->NewTexture(descriptor);
        color.width = depth.width = width;
        color.height = depth.height = height;
        color.yFlipped = depth.yFlipped = 1;
        color.colorSurface = 1;
        depth.colorSurface = 0;
        // One descriptor serves all three textures; only the pixel format changes, so they share
        // the size.
        descriptor.pixelFormat = mtl::kPixelFormatDepth32Float;
        depth.texture = device->NewTexture(descriptor);
        descriptor.pixelFormat = mtl::kPixelFormatStencil8;
        depth.secondaryTexture = device->NewTexture(descriptor);

        MetalPlatform& platform = GetMetalPlatform();
        platform = {};
        // With hasDevice false the seam returns null, as on a machine without a Metal device.
        platform.device = [] { return Current()->hasDevice ? Current()->device : nullptr; };
        platform.commandQueue = [] { return Current()->queue; };
        platform.bundle = [] { return Current()->bundle; };
        platform.initMainDisplayRendering = [] { ++Current()->initCalls; };
        platform.startFrameRendering = [] { ++Current()->startFrameCalls; };
        platform.mainDisplayColorSurface = []() -> RenderSurfaceBase* { return &Current()->color; };
        platform.mainDisplayDepthSurface = []() -> RenderSurfaceBase* { return &Current()->depth; };
        platform.isIOS81OrLater = [] { return Current()->iOS81; };
        platform.screenSize = [](uint32_t& w, uint32_t& h) {
            w = uint32_t(Current()->color.width);
            h = uint32_t(Current()->color.height);
        };
    }
    ~MetalTestShell()
    {
        // The seams go first, because each of them dereferences Current() unchecked.
        GetMetalPlatform() = {};
        Current() = nullptr;
    }
};

class MetalDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Puts the frame counter back at 0, which lets tests count on their first StartFrame being
        // frame 1.
        ResetMetalContext();
        GetGraphicsCaps() = GraphicsCaps{};
        device = CreateGfxDeviceMetal();
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->Initialize());
    }
    void TearDown() override
    {
        // The device goes while the shell still stands: as a fixture member the shell is destroyed
        // only after TearDown.
        device.reset();
        ResetMetalContext();
        GetGraphicsCaps() = GraphicsCaps{};
    }

    // Starts frame n: the main display's surfaces become the target and a command buffer exists.
    void StartFrame()
    {
        device->StartFrame(&shell.color, &shell.depth);
        device->BeginFrame();
    }
    // Needs StartFrame first, since the pointer is dereferenced unchecked; Encoders() goes through
    // here too.
    mtl::CommandBuffer& CommandBuffer() { return *GetMetalContext().commandBuffer; }
    const std::vector<mtl::RenderCommandEncoderRef>& Encoders() { return CommandBuffer().RenderEncoders(); }
    size_t Count(const mtl::RenderCommandEncoder& encoder, mtl::Selector selector)
    {
        return encoder.CallsOf(selector).size();
    }

    // A vertex and a fragment program (made at the first call) bound with a constant buffer of the size.
    void BindPrograms(int32_t constantSize = 256)
    {
        // The size counts only at the first call: after BindPrograms(256), BindPrograms(512) binds
        // the same 256-byte table.
        if (!vertex)
        {
            GpuProgramOutput output;
            vertex.reset(
                static_cast<GpuProgramMetal*>(device->CreateGpuProgram(kGpuProgramMetalVertex, kProgramSource, output)));
            fragment.reset(
                static_cast<GpuProgramMetal*>(device->CreateGpuProgram(kGpuProgramMetalFragment, kProgramSource, output)));
            parameters = std::make_unique<GpuProgramParameters>();
            parameters->AddConstantBuffer("Globals", constantSize);
        }
        // The arrays are indexed by stage, so slot 1 is the vertex program and slot 2 the fragment
        // program. No value stream is passed.
        GpuProgram* programs[6] = {nullptr, vertex.get(), fragment.get(), nullptr, nullptr, nullptr};
        const GpuProgramParameters* tables[6] = {nullptr, parameters.get(), parameters.get(), nullptr, nullptr, nullptr};
        const uint8_t* values[6] = {};
        device->SetShadersThreadable(programs, tables, values);
    }

    // A declaration of float3 positions in stream 0 and the assignment of attribute 0 to them.
    const VertexDeclaration* PositionDeclaration(ChannelAssignments& channels)
    {
        VertexChannelsLayout layout;
        layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
        channels.Bind(kVertexChannelPosition, 12);
        return device->GetVertexDeclaration(layout);
    }

    // One non-indexed triangle of 12-byte vertices from stream 0.
    void DrawTriangle(VertexBuffer* vertices, const VertexDeclaration* declaration, const ChannelAssignments& channels)
    {
        // Three vertices of 12 bytes span 36 bytes, so the vertex buffer has to be at least that
        // large.
        const VertexStream stream{vertices, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
    }

    VertexBuffer* MakeVertexBuffer(uint32_t size)
    {
        VertexBuffer* buffer = device->CreateVertexBuffer();
        std::vector<uint8_t> bytes(size, 0);
        device->UpdateBuffer(buffer, kGfxBufferStatic, 0, size, bytes.data());
        return buffer;
    }

    // The fragment program is made from this source as well: the stage follows the program type
    // passed in, not the source.
    static constexpr const char* kProgramSource =
        "#include <metal_stdlib>\nvertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0); }\n";

    LogCapture log;
    MetalTestShell shell;
    std::unique_ptr<GfxDeviceMetal> device;
    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
    std::unique_ptr<GpuProgramParameters> parameters;
};
