#pragma once
// A Metal device over the double with a 64 x 64 display and a vertex and a fragment program
// bound, inside its first frame: what the device's benchmarks draw with.
#include <memory>

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

class MetalBenchmarkDevice
{
public:
    MetalBenchmarkDevice()
    {
        s_Current = this;
        ResetMetalContext();
        mtl::TextureDescriptor descriptor;
        descriptor.width = descriptor.height = 64;
        color.texture = metal->NewTexture(descriptor);
        color.width = color.height = depth.width = depth.height = 64;
        depth.colorSurface = 0;
        descriptor.pixelFormat = mtl::kPixelFormatDepth32Float;
        depth.texture = metal->NewTexture(descriptor);
        MetalPlatform& platform = GetMetalPlatform();
        platform = {};
        platform.device = [] { return s_Current->metal; };
        platform.commandQueue = [] { return s_Current->queue; };
        device = CreateGfxDeviceMetal();
        device->Initialize();
        device->StartFrame(&color, &depth);
        device->BeginFrame();
        GpuProgramOutput output;
        const char* source = "vertex float4 xlatMtlMain() { return float4(0); }";
        vertex.reset(device->CreateGpuProgram(kGpuProgramMetalVertex, source, output));
        fragment.reset(device->CreateGpuProgram(kGpuProgramMetalFragment, source, output));
        parameters.AddConstantBuffer("Globals", 256);
        BindPrograms();
    }
    ~MetalBenchmarkDevice()
    {
        device.reset();
        GetMetalPlatform() = {};
        ResetMetalContext();
        s_Current = nullptr;
    }
    // What a frame boundary gives back without making anything: the GPU has completed every
    // frame, the constant ring moves on, the encoder forgets its calls and the programs are set
    // again, as a frame sets them, so that every draw commits a constant block of its own.
    void Recycle()
    {
        MetalContext& context = GetMetalContext();
        context.lastCompletedFrame = context.frameCounter.load();
        device->GetConstantRing().Advance();
        if (context.renderEncoder)
            context.renderEncoder->ClearCalls();
        BindPrograms();
    }

    mtl::DeviceRef metal = std::make_shared<mtl::Device>();
    mtl::CommandQueueRef queue = metal->NewCommandQueue();
    RenderSurfaceMetal color;
    RenderSurfaceMetal depth;
    std::unique_ptr<GfxDeviceMetal> device;
    std::unique_ptr<GpuProgram> vertex;
    std::unique_ptr<GpuProgram> fragment;
    GpuProgramParameters parameters;

private:
    void BindPrograms()
    {
        GpuProgram* programs[6] = {nullptr, vertex.get(), fragment.get(), nullptr, nullptr, nullptr};
        const GpuProgramParameters* tables[6] = {nullptr, &parameters, &parameters, nullptr, nullptr, nullptr};
        const uint8_t* values[6] = {};
        device->SetShadersThreadable(programs, tables, values);
    }

    static inline MetalBenchmarkDevice* s_Current = nullptr;
};
