#pragma once
// A dynamic vertex buffer in plain memory that keeps every chunk it hands out and records each
// release and draw, so tests can read back what immediate mode, batching and geometry jobs wrote.
// Quads are kept as they were written. Like a device's mapped buffer, a chunk's space is not
// cleared when it is handed out: clearing would add serial work the device does not do before
// every geometry job. What the writer left past its vertices reads as zero after the release, and
// the gaps between jobs of different strides sharing a chunk read as zero too.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Memory/UnfilledAllocator.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

struct RecordedDynamicVBOChunk
{
    uint32_t stride = 0;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    std::vector<uint8_t, UnfilledAllocator<uint8_t>> vertices;
    std::vector<uint16_t> indices;
    // Set by the release.
    bool released = false;
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    uint32_t drawCount = 0;
    uint32_t drawChannelMask = 0;
    const VertexDeclaration* drawDeclaration = nullptr;
    // The device ranges of the last draw, vertex positions still bytes within the chunk.
    std::vector<DrawBuffersRange> drawRanges;
};

class RecordingDynamicVBO final : public DynamicVBO
{
public:
    RecordingDynamicVBO() : DynamicVBO(true) {}

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunkHandle& handle) override;
    void EndFrame(int32_t endedFrame) override;
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    // Chunks of the current frame, in the order they were asked for.
    const std::vector<RecordedDynamicVBOChunk>& GetChunks() const { return m_Chunks; }
    uint32_t GetEndedFrames() const { return m_EndedFrames; }
    // Refuses every chunk request while set.
    bool refuseChunks = false;
    // Zero-fills the vertices of the chunks taken while set.
    bool clearNextChunk = false;

private:
    void* AcquireVertexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) override;
    void* AcquireIndexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, const DynamicVBOChunkRecord& record,
                           const ChannelAssignments& channels, uint32_t availableChannels,
                           const VertexDeclaration* declaration, DrawBuffersRange* ranges, uint32_t rangeCount,
                           uint32_t stride) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, DynamicVBOChunkRecord& record,
                              uint32_t vertexCount, uint32_t indexCount) override;
    RecordedDynamicVBOChunk* Find(const DynamicVBOChunkHandle& handle);

    DynamicVBOChunkRecords m_Records;
    std::vector<RecordedDynamicVBOChunk> m_Chunks;
    // Which recorded chunk a handle names, by its chunk id and frame.
    std::unordered_map<uint64_t, size_t> m_ChunkOfHandle;
    uint32_t m_EndedFrames = 0;
};
