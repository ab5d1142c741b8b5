#pragma once
// The process-wide Metal state beside the one Metal device (the system device, the frame's
// command buffer and render encoder, the frame counters, the framework classes) and the seams
// through which the device reaches the shell. The graphics device sits below the player layer:
// the player's start-up fills MetalPlatform from the shell's functions before it creates the
// device. Everything runs on the main thread except the completion handlers, which only raise
// the last completed frame.
#include <array>
#include <atomic>
#include <cstdint>

#include "Host/Metal/Metal.h"

struct RenderSurfaceBase;

struct MetalPlatform
{
    // The system device; null when the machine has none.
    mtl::DeviceRef (*device)() = nullptr;
    // The main display's command queue, fetched each time a command buffer is needed.
    mtl::CommandQueueRef (*commandQueue)() = nullptr;
    // The framework bundle the classes are looked up in.
    mtl::BundleRef (*bundle)() = nullptr;
    // The shell prepares the main display's rendering surface (once, at creation).
    void (*initMainDisplayRendering)() = nullptr;
    // The shell starts the frame of every display (takes the drawables).
    void (*startFrameRendering)() = nullptr;
    // The main display's colour and depth surfaces for the current frame.
    RenderSurfaceBase* (*mainDisplayColorSurface)() = nullptr;
    RenderSurfaceBase* (*mainDisplayDepthSurface)() = nullptr;
    // Whether the system is iOS 8.1 or later (stencil faces are not exchanged then).
    bool (*isIOS81OrLater)() = nullptr;
    // The screen size the screen manager holds.
    void (*screenSize)(uint32_t& width, uint32_t& height) = nullptr;
};
// The installed seams; tests reset them by assigning MetalPlatform{}.
MetalPlatform& GetMetalPlatform();

constexpr int kMetalClassCount = 14;

struct MetalContext
{
    mtl::DeviceRef device;
    mtl::CommandBufferRef commandBuffer;
    mtl::RenderCommandEncoderRef renderEncoder;
    // Number of the current frame: incremented (full barrier) at each frame start.
    std::atomic<int32_t> frameCounter{0};
    // Frame of the last command buffer the GPU completed; only grows.
    std::atomic<int32_t> lastCompletedFrame{0};
    std::array<mtl::ClassRef, kMetalClassCount> classes{};
    // Logs program sources and pipeline creations; nothing sets it.
    bool debugLog = false;
};
// Inline: the draw path asks for it several times a draw.
inline MetalContext& GetMetalContext()
{
    static MetalContext context;
    return context;
}
// Forgets everything the context holds (the device's destruction, and tests).
void ResetMetalContext();

// Raises the last completed frame to the frame unless it is already there (handlers of
// several command buffers may finish out of order, on any thread).
void MetalCompleteFrame(int32_t frame);

// Fills the class table by name from the framework bundle, in the table's order.
void LoadMetalClasses();
// Fetches the queue and, when there is no command buffer, makes one.
void MetalEnsureCommandBuffer();
// The command buffer being recorded; the shell presents its drawables on it.
mtl::CommandBuffer* MetalCurrentCommandBuffer();
