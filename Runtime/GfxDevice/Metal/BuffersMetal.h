#pragma once
// Buffers and vertex declarations of the Metal device. A buffer the CPU rewrites every frame
// (dynamic usage) keeps four Metal buffers and moves to the next at the first write of each
// frame; a slot a command buffer in flight may still read is replaced by a copy instead of being
// waited for. A static buffer has one slot and gets a fresh Metal buffer at every update, so no
// buffer the GPU may read is ever written.
#include <array>
#include <cstdint>

#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

struct GfxDeviceStats;

constexpr int kMetalBufferSlotCount = 4;

// A Metal buffer holding a copy of the data, or of undefined contents without data.
mtl::BufferRef NewMetalBuffer(const void* data, size_t length);

template <class Base>
class BufferMetalImpl : public Base
{
public:
    struct Slot
    {
        mtl::BufferRef buffer;
        int64_t writeOffset = -1;
        int64_t writeSize = -1;
        // The frame counter when the slot was last taken for writing.
        int32_t frameStamp = 0;
    };

    // The buffer draws, labels and writes use.
    const mtl::BufferRef& GetCurrentBuffer() const { return slots[size_t(currentSlot)].buffer; }

    std::array<Slot, kMetalBufferSlotCount> slots{};
    GfxBufferUsage usage = kGfxBufferStatic;
    int32_t mode = 0;
    bool dynamic = false;
    int32_t currentSlot = 0;
    int32_t rotationFrame = 0;
};
using IndexBufferMetal = BufferMetalImpl<IndexBuffer>;
using VertexBufferMetal = BufferMetalImpl<VertexBuffer>;

// The current Metal buffer of a device buffer of either kind; null for null.
const mtl::BufferRef* GetCurrentMetalBuffer(const GfxBuffer* buffer);

// UpdateBuffer, BeginBufferWrite and EndBufferWrite of the device on a buffer of either kind,
// counting uploads in the statistics.
void UpdateMetalBuffer(GfxBuffer& buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data,
                       GfxDeviceStats& stats);
void* BeginMetalBufferWrite(GfxBuffer& buffer, uint32_t offset, uint32_t size, GfxDeviceStats& stats);
void EndMetalBufferWrite(GfxBuffer& buffer);
void SetMetalBufferLabel(GfxBuffer& buffer, const char* name);
void DestroyMetalBuffer(GfxBuffer* buffer);

struct VertexDeclarationMetal : VertexDeclaration
{
    explicit VertexDeclarationMetal(const VertexChannelsLayout& channels) : layout(channels) {}
    VertexChannelsLayout layout;
};

class VertexDeclarationCacheMetal final : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};

// The Metal vertex format of a channel's (format, dimension): format 0 32-bit float, 1 16-bit
// float, 2 4-byte colour, 3 byte.
mtl::VertexFormat MetalVertexFormat(uint8_t format, uint8_t dimension);
