#pragma once
// The client's dynamic vertex buffer. Threaded, a chunk is written into a block here and its
// bytes cross the ring when it is released, into a chunk of the real device's buffer; drawing it
// names the client's chunk, which the worker maps to the real one. Unthreaded, every call goes
// to the real device's buffer.
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    // Quads cross as they are: the real buffer converts them.
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : DynamicVBO(true), m_Client(client) {}

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssignments& channels, uint32_t availableChannels,
                   const VertexDeclaration* declaration, const DynamicVBODrawRange* ranges = nullptr,
                   uint32_t rangeCount = 0) override;
    void EndFrame(int32_t endedFrame) override;
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

private:
    void* AcquireVertexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) override;
    void* AcquireIndexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, const DynamicVBOChunkRecord& record,
                           const ChannelAssignments& channels, uint32_t availableChannels,
                           const VertexDeclaration* declaration, DrawBuffersRange* ranges, uint32_t rangeCount,
                           uint32_t stride) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, DynamicVBOChunkRecord& record,
                              uint32_t vertexCount, uint32_t indexCount) override;
    // Null when the real device has none: its chunks are then refused or dropped.
    DynamicVBO* RealBuffer() const;

    GfxDeviceClient& m_Client;
    DynamicVBOChunkRecords m_Records;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    // The draw ranges of one draw as they cross.
    std::vector<DynamicVBODrawRange> m_DrawRanges;
    // The chunk handed out and not yet released, and the last one released (the drawable one).
    DynamicVBOChunkHandle m_Open;
    DynamicVBOChunkHandle m_Released;
};
