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
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunk& chunk) override;
    void ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels, uint32_t channelMask,
                   const VertexDeclaration* declaration) override;
    void EndFrame() override;
    bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const override;

private:
    // Null when the real device has none: its chunks are then refused or dropped.
    DynamicVBO* RealBuffer() const;

    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Stride = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    int32_t m_NextId = 1;
    int32_t m_Frame = 1;
    // The chunk handed out and not yet released, and the last one released (the drawable one).
    DynamicVBOChunkHandle m_Open;
    DynamicVBOChunkHandle m_Released;
};
