#pragma once
// The device's one buffer for geometry rebuilt every frame. A caller asks for a chunk of vertices
// (and indices), writes them through the chunk's pointers, releases the chunk with the counts it
// wrote and draws it. The mesh code provides the implementation the real devices create.
#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    // -1 for no chunk.
    int32_t id = -1;
    // Which frame of the buffer the chunk belongs to; a chunk of an ended frame is no longer valid.
    // Negative for a buffer made off the main thread, whose chunks outlive frames.
    int32_t frame = 0;
    bool IsNull() const { return id < 0; }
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

class GfxDevice;

// Makes a device's dynamic vertex buffer. The mesh module installs it at start-up, as the devices
// cannot link the meshes; without one a device has no dynamic vertex buffer.
using DynamicVBOFactory = std::unique_ptr<DynamicVBO> (*)(GfxDevice& device, uint32_t bufferMode,
                                                          uint32_t minVertexBufferSize, uint32_t minIndexBufferSize);
void SetDynamicVBOFactory(DynamicVBOFactory factory);
DynamicVBOFactory GetDynamicVBOFactory();
