#pragma once
// The dynamic vertex buffer the real devices create, over their own vertex and index buffers.
// Chunk records are kept per frame parity, so the chunks of the frame just ended stay readable
// while the next frame starts. In append mode every chunk of a frame is packed into a few large
// buffers written range by range and reused every frame; in any other mode each chunk takes a
// buffer of its own.
//
// The dynamic vertex buffer the OpenGL ES and Metal devices make through the factory
// InstallGenericDynamicVBOFactory installs (the player calls it with the class registration; the
// devices cannot link meshes, and without a factory they have no dynamic buffer). It implements the
// base's four operations and keeps its chunk records per frame parity; the base hands out the
// handles (DynamicVBO::NewChunkHandle: ids from 0 each frame stamped with the frame's low 31 bits,
// or for a buffer made off the main thread its own count stamped 0x80000000). Append mode (2) packs
// a frame's chunks into buffers of at least the minimum size, each chunk starting on a multiple of
// its stride, moving to the next buffer when one is full and growing a buffer to the power of two
// above a larger request; any other mode gives each chunk a buffer of its exact size. Written
// counts are capped at what was asked for, a chunk over 2 GiB is refused before anything is
// allocated; no device here draws quads. A draw range's byte offsets add to the chunk's own and
// become vertices of the stride. EndFrame empties the ended frame's records and rewinds every
// buffer to the first (in every mode, so one buffer per chunk reuses the same buffers); the buffers
// are kept.
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDevice;
struct GfxBuffer;

enum DynamicVBOBufferMode : uint32_t
{
    kDynamicVBOOneBufferPerChunk = 1,
    kDynamicVBOAppend = 2,
};

class GenericDynamicVBO final : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, uint32_t bufferMode, uint32_t minVertexBufferSize,
                      uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    void EndFrame(int32_t endedFrame) override;
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    size_t GetVertexBufferCount() const { return m_VertexSide.buffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexSide.buffers.size(); }

private:
    // One kind of device buffer (vertices or indices): its buffers and where the next write goes.
    struct BufferSide
    {
        std::vector<GfxBuffer*> buffers;
        uint32_t writeOffset = 0;
        int64_t current = -1;
        uint32_t minimumSize = 0;
    };

    void* AcquireVertexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) override;
    void* AcquireIndexSpace(DynamicVBOChunkRecord& record, uint32_t bytes) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, const DynamicVBOChunkRecord& record,
                           const ChannelAssignments& channels, uint32_t availableChannels,
                           const VertexDeclaration* declaration, DrawBuffersRange* ranges, uint32_t rangeCount,
                           uint32_t stride) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, DynamicVBOChunkRecord& record,
                              uint32_t vertexCount, uint32_t indexCount) override;
    // Maps bytes of the side's current buffer, moving to the next one or growing it as the mode
    // says; the buffer is set only when the mapping succeeded.
    void* AcquireSpace(BufferSide& side, uint32_t alignment, uint32_t bytes, GfxBuffer*& buffer);

    GfxDevice& m_Device;
    const uint32_t m_BufferMode;
    BufferSide m_VertexSide;
    BufferSide m_IndexSide;
    DynamicVBOChunkRecords m_Records;
};

// Makes the real devices create a GenericDynamicVBO; the player calls it at start-up.
void InstallGenericDynamicVBOFactory();
