#include "Runtime/GfxDevice/Metal/BuffersMetal.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"

mtl::BufferRef NewMetalBuffer(const void* data, size_t length)
{
    const mtl::DeviceRef& device = GetMetalContext().device;
    if (!device)
        return nullptr;
    return data ? device->NewBufferWithBytes(data, length, 0) : device->NewBufferWithLength(length, 0);
}

namespace
{
template <class Function>
auto WithMetalBuffer(GfxBuffer& buffer, Function&& function)
{
    if (buffer.kind == kGfxBufferIndex)
        return function(static_cast<IndexBufferMetal&>(buffer));
    return function(static_cast<VertexBufferMetal&>(buffer));
}

void CountUpload(const GfxBuffer& buffer, GfxDeviceStats& stats)
{
    if (buffer.kind == kGfxBufferIndex)
        ++stats.indexBufferUploads;
    else
        ++stats.vertexBufferUploads;
}
} // namespace

const mtl::BufferRef* GetCurrentMetalBuffer(const GfxBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    if (buffer->kind == kGfxBufferIndex)
        return &static_cast<const IndexBufferMetal*>(buffer)->GetCurrentBuffer();
    return &static_cast<const VertexBufferMetal*>(buffer)->GetCurrentBuffer();
}

void UpdateMetalBuffer(GfxBuffer& target, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data,
                       GfxDeviceStats& stats)
{
    WithMetalBuffer(target, [&](auto& buffer) {
        const GfxBufferUsage oldUsage = buffer.usage;
        buffer.dynamic = usage != kGfxBufferStatic;
        const int slotCount = buffer.dynamic ? kMetalBufferSlotCount : 1;
        const bool refillable = usage == kGfxBufferDynamic || usage == kGfxBufferStream;
        for (int i = 0; i < slotCount; ++i)
        {
            auto& slot = buffer.slots[size_t(i)];
            if (!slot.buffer || slot.buffer->Length() != size || usage != oldUsage || !refillable)
                slot.buffer = NewMetalBuffer(data, size);
            else if (data)
                std::memcpy(slot.buffer->Contents(), data, size);
            buffer.size = slot.buffer ? uint32_t(slot.buffer->Length()) : 0;
        }
        for (int i = slotCount; i < kMetalBufferSlotCount; ++i)
            buffer.slots[size_t(i)] = {};
        if (!buffer.dynamic)
            buffer.currentSlot = 0;
        buffer.usage = usage;
        buffer.mode = mode;
    });
    if (data)
        CountUpload(target, stats);
}

void* BeginMetalBufferWrite(GfxBuffer& target, uint32_t offset, uint32_t size, GfxDeviceStats& stats)
{
    CountUpload(target, stats);
    return WithMetalBuffer(target, [&](auto& buffer) -> void* {
        const MetalContext& context = GetMetalContext();
        const int32_t frame = context.frameCounter.load(std::memory_order_acquire);
        if (buffer.dynamic && buffer.rotationFrame != frame)
        {
            buffer.rotationFrame = frame;
            buffer.currentSlot = (buffer.currentSlot + 1) % kMetalBufferSlotCount;
            auto& slot = buffer.slots[size_t(buffer.currentSlot)];
            // A command buffer that may read the slot has not completed: write into a copy, so
            // the bytes outside the written range keep their values.
            if (slot.buffer && context.lastCompletedFrame.load(std::memory_order_acquire) < slot.frameStamp)
                slot.buffer = NewMetalBuffer(slot.buffer->Contents(), slot.buffer->Length());
            slot.frameStamp = frame;
        }
        auto& slot = buffer.slots[size_t(buffer.currentSlot)];
        if (!slot.buffer || uint64_t(offset) + size > slot.buffer->Length())
            return nullptr;
        slot.writeOffset = offset;
        slot.writeSize = size;
        return static_cast<uint8_t*>(slot.buffer->Contents()) + offset;
    });
}

void EndMetalBufferWrite(GfxBuffer& target)
{
    WithMetalBuffer(target, [](auto& buffer) {
        auto& slot = buffer.slots[size_t(buffer.currentSlot)];
        slot.writeOffset = -1;
        slot.writeSize = -1;
    });
}

void SetMetalBufferLabel(GfxBuffer& target, const char* name)
{
    WithMetalBuffer(target, [name](auto& buffer) {
        if (const mtl::BufferRef& current = buffer.GetCurrentBuffer(); current && name)
            current->label = name;
    });
}

void DestroyMetalBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    GfxDevice::UnregisterBuffer(*buffer);
    if (buffer->kind == kGfxBufferIndex)
        delete static_cast<IndexBufferMetal*>(buffer);
    else
        delete static_cast<VertexBufferMetal*>(buffer);
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateDeclaration(const VertexChannelsLayout& layout)
{
    return new VertexDeclarationMetal(layout);
}

void VertexDeclarationCacheMetal::DestroyDeclaration(VertexDeclaration* declaration)
{
    delete static_cast<VertexDeclarationMetal*>(declaration);
}

mtl::VertexFormat MetalVertexFormat(uint8_t format, uint8_t dimension)
{
    switch (format)
    {
    case 0:
    {
        constexpr mtl::VertexFormat kFloats[] = {mtl::kVertexFormatFloat, mtl::kVertexFormatFloat2,
                                                 mtl::kVertexFormatFloat3, mtl::kVertexFormatFloat4};
        return dimension >= 1 && dimension <= 4 ? kFloats[dimension - 1] : mtl::kVertexFormatInvalid;
    }
    case 1:
    {
        constexpr mtl::VertexFormat kHalves[] = {mtl::kVertexFormatHalf2, mtl::kVertexFormatHalf3,
                                                 mtl::kVertexFormatHalf4};
        return dimension >= 2 && dimension <= 4 ? kHalves[dimension - 2] : mtl::kVertexFormatInvalid;
    }
    case 2: return mtl::kVertexFormatUChar4Normalized;
    case 3:
    {
        constexpr mtl::VertexFormat kBytes[] = {mtl::kVertexFormatUChar2, mtl::kVertexFormatUChar3,
                                                mtl::kVertexFormatUChar4};
        return dimension >= 2 && dimension <= 4 ? kBytes[dimension - 2] : mtl::kVertexFormatInvalid;
    }
    default: return mtl::kVertexFormatInvalid;
    }
}
