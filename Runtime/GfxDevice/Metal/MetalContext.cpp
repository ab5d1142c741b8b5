/*
 * Holds the installed shell functions and maintains the context: it resets it, raises the
 * completed frame, fills the class table and makes the frame's command buffer. Each shell function
 * is fetched when it is used and checked for null, so a missing one gives null classes or no
 * command buffer.
 */
#include "Runtime/GfxDevice/Metal/MetalContext.h"

MetalPlatform& GetMetalPlatform()
{
    static MetalPlatform platform;
    return platform;
}

void ResetMetalContext()
{
    MetalContext& context = GetMetalContext();
    // The functions installed in MetalPlatform stay; only the context goes back to its initial
    // values.
    context.device = nullptr;
    context.commandBuffer = nullptr;
    context.renderEncoder = nullptr;
    context.frameCounter.store(0, std::memory_order_seq_cst);
    context.lastCompletedFrame.store(0, std::memory_order_seq_cst);
    context.classes = {};
    context.debugLog = false;
}

void MetalCompleteFrame(int32_t frame)
{
    std::atomic<int32_t>& last = GetMetalContext().lastCompletedFrame;
    int32_t seen = last.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once a frame this high is stored: with 5
    // stored, a late call for 3 changes nothing.
    while (seen < frame && !last.compare_exchange_weak(seen, frame, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void LoadMetalClasses()
{
    static const char* const kNames[kMetalClassCount] = {
        "MTLDepthStencilDescriptor",
        "MTLStencilDescriptor",
        "MTLRenderPipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor",
        "MTLRenderPassDescriptor",
        "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor",
        "MTLRenderPassDepthAttachmentDescriptor",
        "MTLRenderPassStencilAttachmentDescriptor",
        "MTLSamplerDescriptor",
        "MTLVertexDescriptor",
        "MTLVertexAttributeDescriptor",
        "MTLVertexBufferLayoutDescriptor",
        "MTLTextureDescriptor",
    };
    MetalContext& context = GetMetalContext();
    const auto bundleOf = GetMetalPlatform().bundle;
    const mtl::BundleRef bundle = bundleOf ? bundleOf() : nullptr;
    for (int i = 0; i < kMetalClassCount; ++i)
        context.classes[size_t(i)] = bundle ? bundle->ClassNamed(kNames[i]) : nullptr;
}

void MetalEnsureCommandBuffer()
{
    const auto queueOf = GetMetalPlatform().commandQueue;
    const mtl::CommandQueueRef queue = queueOf ? queueOf() : nullptr;
    MetalContext& context = GetMetalContext();
    // A buffer already being recorded is kept, so a second call changes nothing.
    if (!context.commandBuffer && queue)
        context.commandBuffer = queue->NewCommandBuffer();
}

mtl::CommandBuffer* MetalCurrentCommandBuffer()
{
    return GetMetalContext().commandBuffer.get();
}
