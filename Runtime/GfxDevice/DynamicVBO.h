#pragma once
// The device's one buffer for geometry rebuilt every frame. A caller asks for a chunk of vertices
// (and indices), writes them through the chunk's pointers, releases the chunk with the counts it
// wrote and draws it. The mesh code provides the implementation the real devices create.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    uint32_t id = 0;
    // Which frame of the buffer the chunk belongs to; a chunk of an ended frame is no longer valid.
    uint32_t frame = 0;
    bool IsNull() const { return id == 0; }
};

struct DynamicVBOChunk
{
    DynamicVBOChunkHandle handle;
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // False when the buffer cannot give the chunk; then nothing is written.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                          DynamicVBOChunk& chunk) = 0;
    virtual void ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten,
                              uint32_t indicesWritten) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels,
                           uint32_t channelMask, const VertexDeclaration* declaration) = 0;
    virtual void EndFrame() = 0;
    virtual bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const = 0;
};
