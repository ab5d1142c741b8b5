#pragma once
// The device's one buffer for geometry rebuilt every frame. A caller asks for a chunk of vertices
// (and indices), writes them through the handle's pointers, releases the chunk with the counts it
// wrote and draws it, once or several times while the handle is valid. Chunks live for one frame:
// handles carry the frame they were taken in, and the player loop's end of frame invalidates them.
// The mesh code provides the implementation the real devices create.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;
struct GfxBuffer;

struct DynamicVBOChunkHandle
{
    // Where to write the vertices and the 16-bit indices; null when the chunk has none.
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    // -1 for no chunk.
    int32_t chunkId = -1;
    // The frame the chunk was taken in (0..0x7FFFFFFF), or negative for a buffer made off the
    // main thread, whose chunks outlive frames.
    int32_t frame = 0;
    bool IsNull() const { return chunkId < 0; }
};

// One draw of part of a chunk.
struct DynamicVBODrawRange
{
    uint32_t stride = 0;
    // A byte offset within the chunk's vertices; with indices it is the base vertex.
    uint32_t firstVertexByte = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
};

struct DynamicVBOChunkRecord
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // -1 until the chunk is taken.
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};

// Chunk records by handle: one array for even frames, one for odd frames, so the frame just ended
// stays readable while the next starts, and one for buffers made off the main thread.
class DynamicVBOChunkRecords
{
public:
    DynamicVBOChunkRecords();
    // With create a missing record is made fresh; without, null for a handle that names none.
    DynamicVBOChunkRecord* Find(const DynamicVBOChunkHandle& handle, bool create);
    // Empties the ended frame's parity and the off-main-thread records.
    void EndFrame(int32_t endedFrame);

private:
    std::vector<DynamicVBOChunkRecord> m_Records[3];
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // A valid handle keeps its chunk id, any other is replaced. False when the space cannot be
    // given; then both pointers are null and nothing may be written.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                          DynamicVBOChunkHandle& handle);
    virtual void ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten);
    // Without ranges the whole chunk is drawn once.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssignments& channels,
                           uint32_t availableChannels, const VertexDeclaration* declaration,
                           const DynamicVBODrawRange* ranges = nullptr, uint32_t rangeCount = 0);
    virtual void EndFrame(int32_t endedFrame);
    // Null when the buffer keeps no record for the handle.
    virtual DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create);
    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    // A handle with no pointers: off the main thread the next id of this buffer's own count (from
    // 0 after its own end of frame) and the stamp 0x80000000; otherwise the next id of the frame (from 0 each frame) and the
    // frame's low 31 bits.
    DynamicVBOChunkHandle NewChunkHandle() const;

protected:
    // A device that draws quads takes their indices as they are; on the others quads are turned into
    // triangles at release.
    explicit DynamicVBO(bool deviceDrawsQuads);

    // Maps bytes for the chunk's vertices or indices, storing the buffer in the record; null when
    // the space cannot be given.
    virtual void* AcquireVertexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) = 0;
    virtual void* AcquireIndexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) = 0;
    // The ranges are the chunk's own: vertex positions are still byte offsets within the chunk.
    virtual void DrawChunkInternal(const DynamicVBOChunkHandle& handle, const DynamicVBOChunkRecord& record,
                                   const ChannelAssignments& channels, uint32_t availableChannels,
                                   const VertexDeclaration* declaration, DrawBuffersRange* ranges, uint32_t rangeCount,
                                   uint32_t stride) = 0;
    // Closes the chunk's writes with the counts it holds.
    virtual void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, DynamicVBOChunkRecord& record,
                                      uint32_t vertexCount, uint32_t indexCount) = 0;

    bool IsThreaded() const { return m_Threaded; }

private:
    void ConvertQuadsToTriangles(DynamicVBOChunkRecord& record);

    // Indices of a quads chunk wait here until the release turns them into triangles.
    std::vector<uint16_t> m_QuadIndices;
    const bool m_DeviceDrawsQuads;
    // Made off the main thread: handles never expire.
    const bool m_Threaded;
    // The ids of a buffer made off the main thread index its own records, so only its own end of
    // frame may restart them.
    mutable std::atomic<int32_t> m_ThreadedChunkCounter{0};
};

// The frame dynamic buffer handles are taken in (its low 31 bits).
int32_t GetDynamicVBOFrame();
// Ends the handles' frame: the per-frame chunk count restarts and the next frame becomes current.
// Returns the frame that ends, which the player loop hands to the device's EndDynamicVBOFrame.
int32_t AdvanceDynamicVBOFrame();

class GfxDevice;

// Makes a device's dynamic vertex buffer. The mesh module installs it at start-up, as the devices
// cannot link the meshes; without one a device has no dynamic vertex buffer.
using DynamicVBOFactory = std::unique_ptr<DynamicVBO> (*)(GfxDevice& device, uint32_t bufferMode,
                                                          uint32_t minVertexBufferSize, uint32_t minIndexBufferSize);
void SetDynamicVBOFactory(DynamicVBOFactory factory);
DynamicVBOFactory GetDynamicVBOFactory();
