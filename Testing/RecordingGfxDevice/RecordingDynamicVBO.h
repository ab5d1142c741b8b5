#pragma once
// A dynamic vertex buffer in plain memory that keeps every chunk it hands out and records each
// release and draw, so tests can read back what immediate mode, batching and geometry jobs wrote.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

struct RecordedDynamicVBOChunk
{
    uint32_t stride = 0;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Set by the release.
    bool released = false;
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    uint32_t drawCount = 0;
    uint32_t drawChannelMask = 0;
    const VertexDeclaration* drawDeclaration = nullptr;
};

class RecordingDynamicVBO final : public DynamicVBO
{
public:
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunk& chunk) override;
    void ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels, uint32_t channelMask,
                   const VertexDeclaration* declaration) override;
    void EndFrame() override;
    bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const override;

    // Chunks of the current frame, in the order they were asked for.
    const std::vector<RecordedDynamicVBOChunk>& GetChunks() const { return m_Chunks; }
    uint32_t GetEndedFrames() const { return m_Frame; }
    // Refuses every chunk request while set.
    bool refuseChunks = false;

private:
    RecordedDynamicVBOChunk* Find(const DynamicVBOChunkHandle& chunk);

    std::vector<RecordedDynamicVBOChunk> m_Chunks;
    uint32_t m_Frame = 0;
};
