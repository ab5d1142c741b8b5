#pragma once
// Compute on the OpenGL ES device (levels with compute shaders): compute programs and their
// uniforms, compute buffers over pooled GL buffers with their append/consume counters, compute
// constant buffers, dispatches, and the barrier bookkeeping that issues glMemoryBarrier only
// for resources a shader wrote since the last barrier of the kind a later use needs. Barrier
// kinds are the GL layer's barrier table indices (0 vertex attributes ... 12 shader storage);
// each flush issues the pending kinds the use's mask allows.
// Stamps: the write counter counts GPU commands (every flush, which runs right before a draw or
// dispatch, advances it). A resource bound for writing by the next command is stamped with the
// next count; an upload by the CPU with the current one. A barrier issued by a flush covers the
// commands before it; one issued at once, between commands, every command already submitted.
// Textures a shader writes as images carry a write stamp too, which sampling them later checks.
// Counters: a buffer's counter lives in its own 4-byte buffer while no shader binds it, and in
// a slot of one shared 256-counter buffer while it is bound; binding another buffer's counter to
// an occupied slot saves the occupant's value into its own buffer first.
//
// Compute: compute programs from source, their uniforms (SetComputeUniform: the program-uniform
// setter of the type and shape; fewer elements than rows x columns x array size sets nothing with
// an error, more is cut with a warning), the reflection of a program into the compute shader's
// lists (ResolveComputeProgramResources: uniforms, uniform blocks as constant buffers with their
// members' offsets and binding points, textures, storage buffers with their counters, images; with
// preserve existing entries get the program's units and bindings), compute buffers (zero-filled
// pool buffers by identifier), uploads and read-backs, storage bindings (read, or written as
// random-write buffers) and dispatches. Counters (append/consume flags): a 4-byte buffer of the
// compute buffer while no shader binds it, a slot (offset / 4) of one shared 256-counter buffer
// while one does; a buffer binding an occupied slot saves the occupant's counter into its own
// buffer first and later takes its own back; CopyComputeBufferCount copies the counter from where
// it lives. Compute constant buffers: pool buffers by identifier, uploaded from their offset in one
// data block when dirty and bound at their binding point. MemoryBarriersGLES counts GPU commands:
// every flush (right before a draw or dispatch) advances the write counter; writes bound for the
// next command are stamped with the next count, uploads with the current one; a flush's barrier
// covers the commands before it, one issued at once (read-backs, counter moves and resets) every
// command submitted. A use marks its kind pending (or issues it at once) only when the resource was
// written after that kind's last barrier, and each flush issues the pending kinds its mask allows
// (draw 0x3C2F, dispatch 0x382C, indirect draw 0x3C6F: DrawNullGeometryIndirect marks the command
// kind pending when a shader wrote its argument buffer, then draws from it; no buffer, no draw).
// Random-write textures: a negative random-write binding binds a render texture (its render-texture
// format recorded when its colour surface was made) at image unit binding & 0x7FFFFFFF for reading
// and writing, stamped as written; a format the caps cannot write as an image warns and binds
// nothing, a texture that is no render texture binds nothing. Binding a texture for sampling
// (SetTextures, and a dispatch's textures) marks the texture-fetch kind pending when a shader wrote
// it since. Draws bind the device's random-write targets before their flush: textures at the image
// unit of their index, buffers at the storage binding of their index (when the program has a buffer
// entry there) with that entry's counter, set to 0 for every draw; so a draw writing an image or
// buffer a previous draw wrote issues the image-access or storage barrier once.
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceCompute.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GLWrapperGLES;
class DataBufferGLES;
class GpuProgramParameters;

enum BarrierKindGLES : int32_t
{
    kBarrierVertexAttributes = 0,
    kBarrierTextureFetch = 3,
    kBarrierShaderImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierBufferUpdate = 8,
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
    kBarrierKindCount = 13,
};

// The masks of the GL barrier bits each kind of use flushes.
constexpr uint32_t kBarrierMaskDraw = 0x3C2F;
constexpr uint32_t kBarrierMaskDispatch = 0x382C;
// An indirect draw also reads its arguments as commands.
constexpr uint32_t kBarrierMaskDrawIndirect = 0x3C6F;

class MemoryBarriersGLES
{
public:
    explicit MemoryBarriersGLES(GLWrapperGLES& api) : m_Api(api) {}

    // The stamp of a write the next draw or dispatch makes.
    uint64_t NextWriteStamp() const { return m_WriteCounter + 1; }
    // The stamp of a write already made (an upload).
    uint64_t CurrentWriteStamp() const { return m_WriteCounter; }
    // The kind becomes pending when the resource was written after its last barrier.
    void MarkPendingIfWritten(uint64_t lastWrite, int32_t kind);
    // Issues the kind at once when the resource was written after its last barrier.
    void IssueIfWritten(uint64_t lastWrite, int32_t kind);
    void SetMask(uint32_t mask) { m_Mask = mask; }
    // Runs right before each draw or dispatch: issues the pending kinds the mask allows (the
    // others stay pending) and starts the next command's stamps. The mask returns to the draw
    // mask after a flush that issued anything.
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
    // Counters of the shared counter buffer, 4 bytes each.
    static constexpr int32_t kSharedCounterSlots = 256;

    explicit ComputeGLES(GLWrapperGLES& api) : m_Api(api), m_Barriers(api) {}
    ~ComputeGLES();
    ComputeGLES(const ComputeGLES&) = delete;
    ComputeGLES& operator=(const ComputeGLES&) = delete;

    // Null when the source does not compile or link (the failure is logged).
    ComputeProgram* CreateProgram(const uint8_t* source, size_t size);
    void DestroyProgram(ComputeProgram* program);
    // Reflects the linked program into the compute shader's lists: its uniforms, its uniform
    // blocks (each block's constant buffer of that name gets the block's members when it has
    // none yet) with their binding points, textures, storage buffers with their counters, and
    // images. With `preserve` the existing texture, buffer and image entries get the program's
    // units and bindings (buffers the program no longer has are removed) instead of new entries.
    void ResolveResources(ComputeProgram* program, ComputeProgramResources& resources, bool preserve);
    // Sets the uniform through the program-uniform call of its type and shape; data of fewer
    // elements than the uniform has sets nothing (an error), more is cut (a warning).
    void SetUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size, const void* data);

    // A zero-filled buffer of count x stride bytes under the identifier (replacing one there);
    // with a counter flag it gets a zeroed 4-byte counter.
    void CreateBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags);
    void DestroyBuffer(ComputeBufferID id);
    void SetBufferData(ComputeBufferID id, const void* data, size_t size);
    // Copies at most the buffer's size; waits for shader writes through a buffer-update barrier.
    void GetBufferData(ComputeBufferID id, void* destination, size_t size);
    // Writes the source's counter into the destination's data at the byte offset; nothing when
    // the source's counter was never bound or the 4 bytes do not fit.
    void CopyBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset);
    void SetBufferCounter(ComputeBufferID id, uint32_t value);
    // Binds the buffer's data at the storage binding point (none for 0x7FFFFFFF) and, with a
    // counter binding and offset of 0 or more, its counter at that offset of the shared counter
    // buffer bound at that atomic-counter binding; `resetCounter` sets it to 0 first.
    void BindBuffer(ComputeBufferID id, int32_t bindingPoint, int32_t counterBinding, int32_t counterOffset,
                    bool resetCounter, bool recordUse, bool written);
    // Binds the buffers (read) and the random-write buffers (written) at their binding points.
    void UpdateResources(const ComputeResourceBindings& bindings);
    void Dispatch(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z);
    // The GL buffer of an indirect draw's arguments, with the command barrier pending when a
    // shader wrote them and the draw's flush allowed to issue it; 0 when the identifier names no
    // compute buffer.
    uint32_t PrepareIndirectArguments(ComputeBufferID id);

    // Constant buffers: a pool buffer of the size under the identifier (replacing one there).
    void CreateConstantBuffer(ComputeBufferID id, uint32_t size);
    // Each identifier found is handed back and set to 0.
    void DestroyConstantBuffers(int32_t count, ComputeBufferID* ids);
    // For each i with a binding point of 0 or more: uploads sizes[i] bytes from data + offsets[i]
    // when bit i of the dirty mask is set, and binds the buffer at its uniform binding point.
    void UpdateConstantBuffers(int32_t count, const ComputeBufferID* ids, uint32_t dirtyMask, const uint32_t* sizes,
                               const uint8_t* data, const uint32_t* offsets, const int32_t* bindingPoints);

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
    bool HasConstantBuffer(ComputeBufferID id) const { return m_ConstantBuffers.count(id) != 0; }

private:
    struct Buffer
    {
        DataBufferGLES* data = nullptr;
        size_t size = 0;
        uint32_t flags = 0;
        uint64_t lastWrite = 0;
        DataBufferGLES* counter = nullptr;
        // The atomic-counter binding and offset of its last binding; -1 never bound.
        int32_t counterBinding = -1;
        int32_t counterOffset = 0;
        // The shared buffer's slot holding its counter now; -1 none.
        int32_t counterSlot = -1;
        uint64_t lastCounterUse = 0;
    };
    Buffer* Find(ComputeBufferID id);
    static void ResolveStorageBuffers(const GpuProgramParameters& reflected, ComputeProgramResources& resources,
                                      bool preserve);
    void BindBuffer(ComputeBufferID id, Buffer& buffer, int32_t bindingPoint, int32_t counterBinding,
                    int32_t counterOffset, bool resetCounter, bool recordUse, bool written);
    // Moves the buffer's counter into the slot, saving the occupant's counter first.
    void TakeCounterSlot(ComputeBufferID id, Buffer& buffer, int32_t slot);
    // Whether the slot of the shared counter buffer holds the buffer's counter.
    bool HoldsSlot(ComputeBufferID id, const Buffer& buffer) const;

    GLWrapperGLES& m_Api;
    MemoryBarriersGLES m_Barriers;
    std::map<ComputeBufferID, Buffer> m_Buffers;
    std::map<ComputeBufferID, DataBufferGLES*> m_ConstantBuffers;
    // The shared counter buffer, made at the first counter binding, and whose counter each slot holds.
    DataBufferGLES* m_SharedCounters = nullptr;
    ComputeBufferID m_CounterSlots[kSharedCounterSlots] = {};
    // Write stamps of the textures bound for random writes.
    std::map<TextureID, uint64_t> m_TextureWrites;
};
