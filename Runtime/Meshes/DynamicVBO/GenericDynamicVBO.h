#pragma once
// The dynamic vertex buffer the real devices create, over their own vertex and index buffers.
// Chunk records are kept per frame parity, so the chunks of the frame just ended stay readable
// while the next frame starts. In append mode every chunk of a frame is packed into a few large
// buffers written range by range and reused every frame; in any other mode each chunk takes a
// buffer of its own.
#include <atomic>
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
    GenericDynamicVBO(const GenericDynamicVBO&) = delete;
    GenericDynamicVBO& operator=(const GenericDynamicVBO&) = delete;

    // A valid handle in the chunk keeps its id; any other is replaced by a new one.
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunk& chunk) override;
    void ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels, uint32_t channelMask,
                   const VertexDeclaration* declaration) override;
    void EndFrame() override;
    bool IsHandleValid(const DynamicVBOChunkHandle& chunk) const override;

    size_t GetVertexBufferCount() const { return m_VertexSide.buffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexSide.buffers.size(); }

private:
    struct ChunkRecord
    {
        bool hasIndices = false;
        uint32_t stride = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        int32_t topology = -1;
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexByteOffset = 0;
        uint32_t indexByteOffset = 0;
    };

    // One kind of device buffer (vertices or indices): its buffers and where the next write goes.
    struct BufferSide
    {
        std::vector<GfxBuffer*> buffers;
        uint32_t writeOffset = 0;
        int64_t current = -1;
        uint32_t minimumSize = 0;
    };

    DynamicVBOChunkHandle NewHandle();
    std::vector<ChunkRecord>& RecordsOf(const DynamicVBOChunkHandle& chunk);
    ChunkRecord& CreateRecord(const DynamicVBOChunkHandle& chunk);
    // The record of a chunk taken this frame, or null for a handle that names none.
    ChunkRecord* FindRecord(const DynamicVBOChunkHandle& chunk);
    // Maps bytes of the side's current buffer, moving to the next one or growing it as the mode
    // says; the buffer is set only when the mapping succeeded.
    void* AcquireSpace(BufferSide& side, uint32_t alignment, uint32_t bytes, GfxBuffer*& buffer);
    void CloseChunk(ChunkRecord& record);
    void ConvertQuadsToTriangles(ChunkRecord& record);

    GfxDevice& m_Device;
    const uint32_t m_BufferMode;
    // Made off the main thread: chunk ids count per end of frame and handles never expire.
    const bool m_Threaded;
    BufferSide m_VertexSide;
    BufferSide m_IndexSide;
    // Records of chunks of even frames, of odd frames, and of a threaded buffer.
    std::vector<ChunkRecord> m_Records[3];
    // Quads' indices are written here and turned into triangles at release.
    std::vector<uint16_t> m_QuadIndices;
    int32_t m_Frame = 0;
    // Handles may be taken from geometry jobs of one frame at once.
    std::atomic<int32_t> m_FrameChunkCounter{0};
    int32_t m_ThreadedChunkCounter = 0;
};

// Makes the real devices create a GenericDynamicVBO; the player calls it at start-up.
void InstallGenericDynamicVBOFactory();
