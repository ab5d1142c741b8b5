#pragma once
// Vertex and index buffers, vertex declarations and attribute binding of the OpenGL ES device.
// A DrawBufferGLES keeps the interface's usage and mode and writes into a pooled DataBufferGLES
// (BufferPoolGLES.h): a write never waits for the GPU, because a buffer still in flight goes
// back to the pool and a fresh one is taken. With buffer mapping a dynamic or stream write maps
// the range; without it the write goes through a CPU copy (freed after the upload for static
// buffers). BindVertexAttributesGLES points the program's input locations at the streams through
// the wrapper's attribute cache, so an unchanged binding costs no GL call.
//
// Buffers: DrawBufferGLES (index and vertex instantiations) maps the interface usage to a
// DataBufferGLES usage (index: usage + 4 below 3, else 5; vertex: usage below 4, else 1) and writes
// into pooled buffers, taking a fresh one when the current is smaller or still in flight. With
// hasMapBufferRange dynamic and stream writes map (invalidate, unsynchronised, explicit flush) and
// other usages refuse BeginBufferWrite; without it writes go through a CPU copy.
// VertexDeclarationCacheGLES keeps one VertexDeclarationGLES (the layout) per layout.
//
// DrawBuffers: BindVertexAttributesGLES points each assigned slot's channel at its location
// (integers for 32-bit integer channels, four components for bytes; the device's default vertex
// buffer for a channel on the stream after the last; slot 3 warns) and disables the other
// locations, once per call with base-vertex draws, else per base vertex. Each range is drawn
// (indexed from the index buffer's byte offset, or not), with one API draw call, its primitives and
// vertices counted, one batch per call; the buffers and blocks are stamped as used. The context's
// vertex array object stays bound from the state reset; attribute locations beyond the wrapper's 11
// cached ones are not used.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class DataBufferGLES;
class GfxDevice;
class GLWrapperGLES;

// The DataBufferGLES usage of an interface usage, per buffer kind.
struct IndexBufferUsageMapperGLES
{
    static constexpr int32_t kInitialUsage = 4;
    static int32_t Map(int32_t usage) { return usage >= 0 && usage < 3 ? usage + 4 : 5; }
};
struct VertexBufferUsageMapperGLES
{
    static constexpr int32_t kInitialUsage = 0;
    static int32_t Map(int32_t usage) { return usage >= 0 && usage < 4 ? usage : 1; }
};

template <class Base, class UsageMapper>
class DrawBufferGLES final : public Base
{
public:
    DrawBufferGLES() = default;
    // Hands the GL buffer back to the pool.
    ~DrawBufferGLES() override;
    DrawBufferGLES(const DrawBufferGLES&) = delete;
    DrawBufferGLES& operator=(const DrawBufferGLES&) = delete;

    // (Re)fills the buffer: a usage change takes a GL buffer of the new usage.
    void Update(int32_t usage, int32_t mode, uint32_t size, const void* data);
    // The address to write `length` bytes at `offset` to (0: up to the end); null when a mapped
    // write is not possible for the usage (the caller then uses Update).
    void* BeginWrite(uint32_t offset, uint32_t length);
    void EndWrite(uint32_t bytesWritten);

    DataBufferGLES* GetDataBuffer() const { return m_Buffer; }
    int32_t GetUsage() const { return m_Usage; }
    int32_t GetMode() const { return m_Mode; }
    int32_t GetDataBufferUsage() const { return m_DataUsage; }
    // Whether a CPU copy is held (between a write's start and end for static buffers).
    bool HasCpuCopy() const { return !m_CpuCopy.empty(); }

private:
    void EnsureStorage(uint32_t size);
    void ReleaseDataBuffer();

    int32_t m_Usage = 0;
    int32_t m_Mode = 0;
    DataBufferGLES* m_Buffer = nullptr;
    int32_t m_DataUsage = UsageMapper::kInitialUsage;
    std::vector<uint8_t> m_CpuCopy;
    bool m_Mapped = false;
    uint32_t m_WriteOffset = 0;
};

using IndexBufferGLES = DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
using VertexBufferGLES = DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;

// The GL buffer behind an interface buffer of the device; null for none (or no storage yet).
DataBufferGLES* GetDataBufferGLES(const GfxBuffer* buffer);

class VertexDeclarationGLES final : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsLayout& layout) : m_Layout(layout) {}
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelsLayout m_Layout;
};

class VertexDeclarationCacheGLES final : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};

// The attribute location a shader input slot binds and how its data is read.
struct AttributeSlotGLES
{
    int32_t location = -1;
    int32_t kind = 0;
};
AttributeSlotGLES AttributeSlotOf(int32_t slot);

// Binds every assigned input slot's channel to its location; locations 1 and up not bound in
// this call are disabled. The device's default vertex buffer feeds channels of a stream index
// equal to the stream count (when vertexCount > 0).
void BindVertexAttributesGLES(GLWrapperGLES& api, GfxDevice& device, const ChannelAssignments& channels,
                              const VertexDeclarationGLES& declaration, const VertexStream* streams,
                              uint32_t firstVertex, int32_t streamCount, uint32_t vertexCount);
