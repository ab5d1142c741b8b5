#pragma once
// The dynamic vertex buffer the real devices create, over their own vertex and index buffers.
// Chunk records are kept per frame parity, so the chunks of the frame just ended stay readable
// while the next frame starts. In append mode every chunk of a frame is packed into a few large
// buffers written range by range and reused every frame; in any other mode each chunk takes a
// buffer of its own.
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
