#pragma once
// Compute on the OpenGL ES device (levels with compute shaders): compute programs, compute
// buffers over pooled GL buffers, dispatches, and the barrier bookkeeping that issues
// glMemoryBarrier only for resources a shader wrote since the last barrier of the kind a later
// use needs. Barrier kinds are the GL layer's barrier table indices (0 vertex attributes ... 12
// shader storage); each flush issues the pending kinds the use's mask allows. Every write is
// stamped with the next stamp of the current epoch and a barrier covers its whole epoch, so a
// resource read again after one barrier needs none. Textures a shader writes as images carry
// a write stamp too, which sampling them later checks.
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceCompute.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GLWrapperGLES;
class DataBufferGLES;

enum BarrierKindGLES : int32_t
{
    kBarrierVertexAttributes = 0,
    kBarrierTextureFetch = 3,
    kBarrierShaderImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierBufferUpdate = 8,
    kBarrierShaderStorage = 12,
    kBarrierKindCount = 13,
};

// The masks of the GL barrier bits each kind of use flushes.
constexpr uint32_t kBarrierMaskDraw = 0x3C2F;
constexpr uint32_t kBarrierMaskDispatch = 0x382C;

class MemoryBarriersGLES
{
public:
    explicit MemoryBarriersGLES(GLWrapperGLES& api) : m_Api(api) {}

    // The stamp of a write a shader is about to make.
    uint64_t NextWriteStamp() const { return m_WriteCounter + 1; }
    // The kind becomes pending when the resource was written after its last barrier.
    void MarkPendingIfWritten(uint64_t lastWrite, int32_t kind);
    // Issues the kind at once when the resource was written after its last barrier.
    void IssueIfWritten(uint64_t lastWrite, int32_t kind);
    void SetMask(uint32_t mask) { m_Mask = mask; }
    // Issues the pending kinds the mask allows; the others stay pending. The mask returns to
    // the draw mask after a flush that issued anything.
    void Flush();
    uint32_t GetPendingBits() const { return m_Pending; }

private:
    GLWrapperGLES& m_Api;
    uint64_t m_WriteCounter = 1;
    uint64_t m_LastBarrier[kBarrierKindCount] = {};
    uint32_t m_Pending = 0;
    uint32_t m_Mask = kBarrierMaskDraw;
};

struct ComputeProgramGLES final : ComputeProgram
{
    uint32_t program = 0;
};

class ComputeGLES
{
public:
    explicit ComputeGLES(GLWrapperGLES& api) : m_Api(api), m_Barriers(api) {}
    ~ComputeGLES();
    ComputeGLES(const ComputeGLES&) = delete;
    ComputeGLES& operator=(const ComputeGLES&) = delete;

    // Null when the source does not compile or link (the failure is logged).
    ComputeProgram* CreateProgram(const uint8_t* source, size_t size);
    void DestroyProgram(ComputeProgram* program);
    // A zero-filled buffer of count x stride bytes under the identifier (replacing one there).
    void CreateBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags);
    void DestroyBuffer(ComputeBufferID id);
    void SetBufferData(ComputeBufferID id, const void* data, size_t size);
    // Copies at most the buffer's size; waits for shader writes through a buffer-update barrier.
    void GetBufferData(ComputeBufferID id, void* destination, size_t size);
    // Binds the buffers (read) and the random-write buffers (written) at their binding points.
    void UpdateResources(const ComputeResourceBindings& bindings);
    void Dispatch(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z);
    // Binds level 0 of the texture (all layers) at the image unit for reading and writing with
    // the internal format and stamps it as written; the image-access barrier becomes pending
    // when a shader wrote it after the last one.
    void BindRandomWriteTexture(TextureID texture, int32_t unit, uint32_t glName, uint32_t internalFormat);
    // The texture is about to be sampled: the texture-fetch barrier becomes pending when a
    // shader wrote it after the last one.
    void MarkTextureSampled(TextureID texture);
    void ForgetTexture(TextureID texture) { m_TextureWrites.erase(texture); }
    MemoryBarriersGLES& GetBarriers() { return m_Barriers; }
    bool HasBuffer(ComputeBufferID id) const { return m_Buffers.count(id) != 0; }

private:
    struct Buffer
    {
        DataBufferGLES* data = nullptr;
        size_t size = 0;
        uint32_t flags = 0;
        uint64_t lastWrite = 0;
    };
    Buffer* Find(ComputeBufferID id);
    void BindBuffer(Buffer& buffer, int32_t bindingPoint, bool recordUse, bool written);

    GLWrapperGLES& m_Api;
    MemoryBarriersGLES m_Barriers;
    std::map<ComputeBufferID, Buffer> m_Buffers;
    // Write stamps of the textures bound for random writes.
    std::map<TextureID, uint64_t> m_TextureWrites;
};
