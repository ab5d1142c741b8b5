/*
 * Runs compute shaders on OpenGL ES: it compiles and reflects programs, keeps their buffers in
 * pooled GL buffers and works out the memory barriers. Binding a resource compares its last write
 * stamp with the last barrier of the needed kind, notes a missing barrier as pending and stamps
 * new writes with the count of the coming command. Resources are therefore bound first, and
 * Dispatch then flushes the pending barriers and issues the command. Uploads, copies and
 * read-backs happen between commands and issue their barriers at once. Counters live in slots of
 * one shared buffer while in use.
 */
#include "Runtime/GfxDevice/GLES/ComputeGLES.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr int32_t kComputeCompileStage = 5;

constexpr int32_t kCounterBytes = 4;
// Passed as a binding point, it makes BindBuffer skip the storage binding while the barrier and
// counter work still happens.
constexpr int32_t kNoStorageBinding = 0x7FFFFFFF;

uint32_t BarrierBitOfKind(int32_t kind)
{
    return GLEnumTablesGLES::BarrierBit(kind);
}

// The program-uniform setter of a compute uniform's type and shape; false for a shape GL has
// no setter for.
bool SetProgramUniformGLES(const GLFunctionsGLES& gl, uint32_t program, const ComputeUniformDesc& uniform,
                           const void* data)
{
    // The shape picks the table entry. A 3-component vector has rows 3 and columns 1 and uses
    // setters[2]; a matrix of 2 columns and 3 rows uses matrices[0][1], the 2x3 setter, since GL
    // names the columns first. The range test keeps these indices inside the tables.
    const int32_t rows = uniform.rows;
    const int32_t columns = uniform.columns;
    if (rows < 1 || rows > 4 || columns < 1 || columns > 4)
        return false;
    const GLint location = uniform.location;
    const GLsizei count = uniform.arraySize;
    const auto* floats = static_cast<const GLfloat*>(data);
    if (uniform.type == kComputeUniformInt)
    {
        using Setter = PFNGLPROGRAMUNIFORM1IVPROC;
        const Setter setters[] = {gl.glProgramUniform1iv, gl.glProgramUniform2iv, gl.glProgramUniform3iv,
                                  gl.glProgramUniform4iv};
        setters[rows - 1](program, location, count, static_cast<const GLint*>(data));
        return true;
    }
    if (uniform.type == kComputeUniformUInt)
    {
        using Setter = PFNGLPROGRAMUNIFORM1UIVPROC;
        const Setter setters[] = {gl.glProgramUniform1uiv, gl.glProgramUniform2uiv, gl.glProgramUniform3uiv,
                                  gl.glProgramUniform4uiv};
        setters[rows - 1](program, location, count, static_cast<const GLuint*>(data));
        return true;
    }
    if (uniform.type != kComputeUniformFloat)
        return false;
    if (columns == 1)
    {
        using Setter = PFNGLPROGRAMUNIFORM1FVPROC;
        const Setter setters[] = {gl.glProgramUniform1fv, gl.glProgramUniform2fv, gl.glProgramUniform3fv,
                                  gl.glProgramUniform4fv};
        setters[rows - 1](program, location, count, floats);
        return true;
    }
    // One row over several columns has no GL matrix setter, and rows - 2 would index before the
    // table.
    if (rows == 1)
        return false;
    using MatrixSetter = PFNGLPROGRAMUNIFORMMATRIX2FVPROC;
    // By columns, then rows, from 2.
    const MatrixSetter matrices[3][3] = {
        {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
        {gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
        {gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv},
    };
    matrices[columns - 2][rows - 2](program, location, count, GL_FALSE, floats);
    return true;
}

// A reflected value as a compute uniform: vectors are one column of rows components.
ComputeUniformDesc ComputeUniformOfValue(const GpuProgramParameters::ValueParameter& value, int32_t type)
{
    // Reflection gives a vector's component count in columns, so it is moved to rows here: a vec3
    // becomes 3 rows by 1 column. A matrix keeps both numbers.
    const int32_t rows = value.isMatrix ? value.rows : value.columns;
    const int32_t columns = value.isMatrix ? value.columns : 1;
    return {value.name, type, value.registerIndex, value.arraySize, rows, columns};
}

// The table is indexed by uniform location. A location outside it, such as -1, falls back to
// float. Bools share the int type because GL accepts bool uniforms through the integer setters.
int32_t ComputeUniformTypeOfKind(const UniformKindTableGLES& kinds, int32_t location)
{
    if (location < 0 || size_t(location) >= kinds.size())
        return kComputeUniformFloat;
    switch (kinds[size_t(location)])
    {
    case kUniformInt:
    case kUniformBool: return kComputeUniformInt;
    case kUniformUInt: return kComputeUniformUInt;
    default: return kComputeUniformFloat;
    }
}

// The pointer goes into the vector and is valid only until an element is added or removed.
template <class Entry>
Entry* FindComputeEntryByName(std::vector<Entry>& entries, int32_t nameID)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [nameID](const Entry& entry) { return entry.nameID == nameID; });
    return found == entries.end() ? nullptr : &*found;
}
}  // namespace

// Only records the need; Flush issues the barrier just before the next command, so several
// resources can share one glMemoryBarrier call. A write stamped 6 needs a barrier when the last
// one of this kind covered 5, and none when it covered 6. A resource with stamp 0 has no write to
// wait for.
void MemoryBarriersGLES::MarkPendingIfWritten(uint64_t lastWrite, int32_t kind)
{
    if (lastWrite > m_LastBarrier[kind])
        m_Pending |= BarrierBitOfKind(kind);
}

// For work done right away, such as an upload or a copy, which cannot wait for the next Flush. The
// bit is taken out of the pending set because this barrier already covers what was noted there.
void MemoryBarriersGLES::IssueIfWritten(uint64_t lastWrite, int32_t kind)
{
    if (m_LastBarrier[kind] >= lastWrite)
        return;
    m_Api.gl.glMemoryBarrier(BarrierBitOfKind(kind));
    // Between commands: it covers every command submitted, not one whose writes are bound but
    // which is not issued yet (stamped with the next count).
    m_LastBarrier[kind] = m_WriteCounter;
    m_Pending &= ~BarrierBitOfKind(kind);
}

// Must run exactly once before each command, even with nothing pending, because it advances the
// count that write stamps refer to. With the counter at 5, binding stamps the coming writes with
// 6; Flush records 5 as covered and moves the counter to 6, so a later use of those writes finds 6
// above 5 and asks for a barrier.
void MemoryBarriersGLES::Flush()
{
    // The command after this flush makes the writes stamped with the next count.
    const uint64_t covered = m_WriteCounter++;
    if (m_Pending == 0)
        return;
    // Bits outside the mask do not concern the coming command. They stay pending, and their kinds
    // keep the old stamp, so a later command that needs them still gets its barrier.
    const uint32_t issued = m_Pending & m_Mask;
    if (issued == 0)
        return;
    m_Api.gl.glMemoryBarrier(issued);
    for (int32_t kind = 0; kind < kBarrierKindCount; ++kind)
        if (issued & BarrierBitOfKind(kind))
            m_LastBarrier[kind] = covered;
    m_Pending &= ~issued;
    m_Mask = kBarrierMaskDraw;
}

// Each pooled buffer is held by this object until it is released: the data and optional counter of
// each compute buffer, the constant buffers and the shared counter buffer.
ComputeGLES::~ComputeGLES()
{
    for (auto& entry : m_Buffers)
    {
        entry.second.data->Release();
        if (entry.second.counter)
            entry.second.counter->Release();
    }
    for (auto& entry : m_ConstantBuffers)
        entry.second->Release();
    if (m_SharedCounters)
        m_SharedCounters->Release();
}

ComputeProgram* ComputeGLES::CreateProgram(const uint8_t* source, size_t size)
{
    if (!source)
        return nullptr;
    // The source comes as bytes with a length and need not end in a zero; the string copy supplies
    // the terminator the compiler call reads up to.
    const std::string text(reinterpret_cast<const char*>(source), size);
    uint32_t shader = m_Api.CompileShader(kComputeCompileStage, text.c_str());
    if (!m_Api.CheckShaderCompile(shader))
        return nullptr;
    uint32_t program = m_Api.CreateComputeProgram(shader);
    // Once the program is linked, the shader object is no longer needed.
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgramLink(program))
    {
        KV_LOG_ERROR("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    auto* result = new ComputeProgramGLES();
    result->program = program;
    return result;
}

void ComputeGLES::DestroyProgram(ComputeProgram* program)
{
    if (auto* glProgram = dynamic_cast<ComputeProgramGLES*>(program))
        m_Api.DeleteProgram(glProgram->program);
    delete program;
}

// Without preserve the resource lists for buffers, counters and textures are rebuilt from
// reflection. With preserve their entries are already known by name and only units and bindings
// are brought up to date; a reflected texture or image found in neither list is ignored. The
// uniform block list is rebuilt in both cases.
void ComputeGLES::ResolveResources(ComputeProgram* program, ComputeProgramResources& resources, bool preserve)
{
    auto* glProgram = dynamic_cast<ComputeProgramGLES*>(program);
    if (!glProgram)
        return;
    if (!preserve)
    {
        resources.buffers.clear();
        resources.counters.clear();
        resources.textures.clear();
        resources.randomWriteTextures.clear();
    }
    resources.uniformBlocks.clear();
    m_Api.UseProgram(glProgram->program);
    GpuProgramParameters reflected;
    UniformKindTableGLES kinds;
    ReflectGLSLParameters(m_Api, glProgram->program, reflected, kinds);

    for (const GpuProgramParameters::ValueParameter& value : reflected.GetValues())
        resources.uniforms.push_back(
            ComputeUniformOfValue(value, ComputeUniformTypeOfKind(kinds, value.registerIndex)));
    const std::vector<GpuProgramParameters::ConstantBuffer>& blocks = reflected.GetConstantBuffers();
    for (size_t block = 0; block < blocks.size(); ++block)
    {
        // The pointer is looked up anew for each block, since the push_back below may move the
        // vector's elements.
        ComputeProgramResources::ConstantBuffer* buffer =
            FindComputeEntryByName(resources.constantBuffers, blocks[block].name);
        if (!buffer)
        {
            resources.constantBuffers.push_back({blocks[block].name, blocks[block].size, {}});
            buffer = &resources.constantBuffers.back();
        }
        // Members already described are kept; reflection fills them in only for a block that has
        // none.
        if (buffer->members.empty())
            for (const GpuProgramParameters::ValueParameter& member : blocks[block].values)
                buffer->members.push_back(ComputeUniformOfValue(member, kComputeUniformFloat));
        // Reflection binds each block at its own index.
        resources.uniformBlocks.push_back({blocks[block].name, int32_t(block)});
    }
    // When preserving, a name missing among the textures is looked up among the random write
    // textures, because an image may also be reported as a texture. Its unit then becomes the
    // image binding.
    for (const GpuProgramParameters::TextureParameter& texture : reflected.GetTextures())
    {
        if (!preserve)
            resources.textures.push_back({texture.name, texture.unit, texture.samplerIndex});
        else if (ComputeProgramResources::Texture* entry = FindComputeEntryByName(resources.textures, texture.name))
        {
            entry->unit = texture.unit;
            entry->sampler = texture.samplerIndex;
        }
        else if (ComputeProgramResources::Binding* image =
                     FindComputeEntryByName(resources.randomWriteTextures, texture.name))
            image->binding = texture.unit;
    }
    ResolveStorageBuffers(reflected, resources, preserve);
    for (const GpuProgramParameters::RandomWriteParameter& image : reflected.GetRandomWrites())
    {
        if (!preserve)
            resources.randomWriteTextures.push_back({image.name, image.unit});
        else if (ComputeProgramResources::Binding* entry =
                     FindComputeEntryByName(resources.randomWriteTextures, image.name))
            entry->binding = image.unit;
    }
}

// Keeps buffers and counters parallel: entry i of one belongs to entry i of the other, so both
// lists grow and shrink together. When preserving, entries without a block in the program are
// removed.
void ComputeGLES::ResolveStorageBuffers(const GpuProgramParameters& reflected, ComputeProgramResources& resources,
                                        bool preserve)
{
    // Counters left without a block have no binding; only blocks are storage buffers.
    std::vector<const GpuProgramParameters::BufferParameter*> blocks;
    for (const GpuProgramParameters::BufferParameter& buffer : reflected.GetBuffers())
        if (buffer.bindingIndex >= 0)
            blocks.push_back(&buffer);
    if (!preserve)
    {
        for (const GpuProgramParameters::BufferParameter* block : blocks)
        {
            resources.buffers.push_back({block->name, block->bindingIndex});
            resources.counters.push_back({});
        }
        return;
    }
    resources.counters.resize(resources.buffers.size());
    // Goes backwards so that erasing entry i does not shift the entries still to be visited.
    for (size_t i = resources.buffers.size(); i-- > 0;)
    {
        ComputeProgramResources::Binding& entry = resources.buffers[i];
        const auto block = std::find_if(blocks.begin(), blocks.end(),
                                        [&entry](const auto* candidate) { return candidate->name == entry.nameID; });
        if (block == blocks.end())
        {
            resources.buffers.erase(resources.buffers.begin() + std::ptrdiff_t(i));
            resources.counters.erase(resources.counters.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Only the low 16 bits are replaced and the high ones are kept: a stored 0x00020005 with a
        // reflected binding of 3 becomes 0x00020003.
        const uint32_t binding = uint32_t((*block)->bindingIndex) & 0xFFFFu;
        entry.binding = int32_t((uint32_t(entry.binding) & 0xFFFF0000u) | binding);
        resources.counters[i].first = (*block)->bindingIndex;
    }
}

// Counts in 4-byte elements, which fits floats, ints and unsigned ints alike. An array of two 4x4
// matrices expects 32: with 30 given nothing is set, since GL would read past the data, and with
// 40 a warning is logged and the first 32 are used.
void ComputeGLES::SetUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                             const void* data)
{
    auto* glProgram = dynamic_cast<ComputeProgramGLES*>(program);
    if (!glProgram || !data || uniform.arraySize <= 0)
        return;
    const int64_t given = int64_t(size / sizeof(float));
    const int64_t expected = int64_t(uniform.rows) * uniform.columns * uniform.arraySize;
    if (given < expected)
    {
        KV_LOG_ERROR(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. "
                                  "Could not set uniform.",
                                  int(given), int(expected)));
        return;
    }
    if (given > expected)
        KV_LOG_WARNING(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were "
                                    "expected. The excess data is being discarded.",
                                    int(given), int(expected)));
    SetProgramUniformGLES(m_Api.gl, glProgram->program, uniform, data);
}

ComputeGLES::Buffer* ComputeGLES::Find(ComputeBufferID id)
{
    const auto found = m_Buffers.find(id);
    return found == m_Buffers.end() ? nullptr : &found->second;
}

// Id 0 is refused because 0 marks a free entry in m_CounterSlots. An existing buffer of the same
// id is destroyed first, which also frees its slot. Append and counter buffers get a second,
// 4-byte GL buffer that holds the count while they have no shared slot.
void ComputeGLES::CreateBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (id == 0)
        return;
    DestroyBuffer(id);
    Buffer buffer;
    buffer.size = count * stride;
    buffer.flags = flags;
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    buffer.data = pool.Acquire(int32_t(buffer.size), kBufferUsageCompute, true);
    if (flags & (kComputeBufferAppend | kComputeBufferCounter))
        buffer.counter = pool.Acquire(kCounterBytes, kBufferUsageCompute, true);
    m_Buffers.emplace(id, buffer);
}

void ComputeGLES::DestroyBuffer(ComputeBufferID id)
{
    Buffer* buffer = Find(id);
    if (!buffer)
        return;
    buffer->data->Release();
    if (buffer->counter)
        buffer->counter->Release();
    // The slot must be freed before the entry is erased: TakeCounterSlot looks its occupant up
    // with at(), which throws for an id that is gone.
    if (HoldsSlot(id, *buffer))
        m_CounterSlots[buffer->counterSlot] = 0;
    m_Buffers.erase(id);
}

bool ComputeGLES::HoldsSlot(ComputeBufferID id, const Buffer& buffer) const
{
    // Both sides have to agree, the buffer's slot number and the id in the slot table. The test
    // for -1 also keeps the index valid for a buffer without a slot.
    return buffer.counterSlot >= 0 && m_CounterSlots[buffer.counterSlot] == id;
}

void ComputeGLES::SetBufferData(ComputeBufferID id, const void* data, size_t size)
{
    Buffer* buffer = Find(id);
    if (!buffer || !data)
        return;
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    // A fresh buffer avoids waiting for the GPU and needs no barrier, as no shader has written to
    // it. Reusing the current one orders the upload after earlier shader writes instead. The
    // recorded size never shrinks: uploading 100 bytes to a 64-byte buffer makes it 100, uploading
    // 32 leaves it at 64.
    if (pool.IsInFlight(*buffer->data) || size_t(buffer->data->GetSize()) < size)
    {
        buffer->data->Release();
        buffer->data = pool.Acquire(int32_t(std::max(size, buffer->size)), kBufferUsageCompute, false);
        buffer->size = std::max(size, buffer->size);
    }
    else
        m_Barriers.IssueIfWritten(buffer->lastWrite, kBarrierBufferUpdate);
    buffer->data->Upload(0, int32_t(size), data);
    buffer->lastWrite = m_Barriers.CurrentWriteStamp();
    m_Barriers.MarkPendingIfWritten(buffer->lastWrite, kBarrierBufferUpdate);
}

void ComputeGLES::GetBufferData(ComputeBufferID id, void* destination, size_t size)
{
    Buffer* buffer = Find(id);
    if (!buffer || !destination)
        return;
    m_Barriers.IssueIfWritten(buffer->lastWrite, kBarrierBufferUpdate);
    // Copies no more than the buffer's logical size: asking for 256 bytes of a 64-byte buffer
    // fills the first 64 and leaves the rest of the destination untouched.
    size = std::min(size, buffer->size);
    if (const void* mapped = buffer->data->Map(0, int32_t(size), GL_MAP_READ_BIT))
        std::memcpy(destination, mapped, size);
    buffer->data->Unmap();
}

// Does nothing until the source has been bound with a counter, since before that counterBinding is
// negative or the shared buffer does not exist. The current count is in the shared slot if the
// source still holds one, otherwise in its own counter buffer, where it was saved when another
// buffer took the slot.
void ComputeGLES::CopyBufferCount(ComputeBufferID sourceID, ComputeBufferID destinationID,
                                  uint32_t destinationOffset)
{
    Buffer* source = Find(sourceID);
    Buffer* destination = Find(destinationID);
    if (!source || !destination || source->counterBinding < 0 || !m_SharedCounters)
        return;
    // Added in 64 bits, because in 32 bits an offset near the maximum would wrap: 0xFFFFFFFE plus
    // 4 would become 2 and pass the test.
    if (uint64_t(destinationOffset) + kCounterBytes > destination->size)
    {
        KV_LOG_ERROR(FormatString("CopyCount: destination offset %u is outside the buffer", destinationOffset));
        return;
    }
    m_Barriers.IssueIfWritten(source->lastWrite, kBarrierBufferUpdate);
    m_Barriers.IssueIfWritten(std::max(source->lastWrite, source->lastCounterUse), kBarrierAtomicCounter);
    m_Barriers.IssueIfWritten(destination->lastWrite, kBarrierBufferUpdate);
    if (HoldsSlot(sourceID, *source))
        destination->data->CopyFrom(*m_SharedCounters, source->counterSlot * kCounterBytes,
                                    int32_t(destinationOffset), kCounterBytes);
    else if (source->counter)
        destination->data->CopyFrom(*source->counter, 0, int32_t(destinationOffset), kCounterBytes);
}

void ComputeGLES::SetBufferCounter(ComputeBufferID id, uint32_t value)
{
    Buffer* buffer = Find(id);
    if (!buffer)
        return;
    // An upload is ordered after earlier shader writes only through a buffer-update barrier.
    m_Barriers.IssueIfWritten(buffer->lastCounterUse, kBarrierBufferUpdate);
    // The value goes to the buffer's own counter and to its shared slot if it holds one, so both
    // agree whichever is read next. Slot 2 lies at byte 8 of the shared buffer.
    if (buffer->counter)
        buffer->counter->Upload(0, kCounterBytes, &value);
    if (HoldsSlot(id, *buffer))
        m_SharedCounters->Upload(buffer->counterSlot * kCounterBytes, kCounterBytes, &value);
}

void ComputeGLES::BindBuffer(ComputeBufferID id, int32_t bindingPoint, int32_t counterBinding, int32_t counterOffset,
                             bool resetCounter, bool recordUse, bool written)
{
    if (Buffer* buffer = id != 0 ? Find(id) : nullptr)
        BindBuffer(id, *buffer, bindingPoint, counterBinding, counterOffset, resetCounter, recordUse, written);
}

void ComputeGLES::BindBuffer(ComputeBufferID id, Buffer& buffer, int32_t bindingPoint, int32_t counterBinding,
                             int32_t counterOffset, bool resetCounter, bool recordUse, bool written)
{
    if (bindingPoint != kNoStorageBinding)
        m_Api.BindShaderStorageBuffer(bindingPoint, buffer.data->GetName());
    if (recordUse)
        buffer.data->RecordUse();
    // Checked before the new stamp is set below, so the barrier is asked for on account of earlier
    // writes and not of the write being bound now.
    m_Barriers.MarkPendingIfWritten(buffer.lastWrite, kBarrierShaderStorage);
    if (buffer.flags & kComputeBufferDrawIndirect)
        m_Barriers.MarkPendingIfWritten(buffer.lastWrite, kBarrierCommand);
    if (written)
    {
        buffer.lastWrite = m_Barriers.NextWriteStamp();
        buffer.data->MarkWritten();
    }
    // Negative values mean that this binding has no counter; the storage part above has been done
    // by then.
    if (counterBinding < 0 || counterOffset < 0)
        return;
    // Offset 8 is slot 2; offset 6 is refused, as it would straddle two counters.
    const int32_t slot = counterOffset / kCounterBytes;
    if (slot >= kSharedCounterSlots || counterOffset % kCounterBytes != 0)
    {
        KV_LOG_ERROR(
            FormatString("Compute buffer counter offset %d is outside the shared counter buffer", counterOffset));
        return;
    }
    if (!m_SharedCounters)
        m_SharedCounters =
            BufferPoolGLES::Get().Acquire(kSharedCounterSlots * kCounterBytes, kBufferUsageScratch, true);
    // A buffer that still owns the slot has its count in place and needs only a barrier if an
    // earlier command used the counter. Any other buffer must first move its count into the slot.
    if (m_CounterSlots[slot] == id)
        m_Barriers.MarkPendingIfWritten(buffer.lastCounterUse, kBarrierAtomicCounter);
    else
        TakeCounterSlot(id, buffer, slot);
    // Done after the slot is taken, so that the zero lands in the shared buffer the shader counts
    // in. It also comes before the new stamp: otherwise the upload would issue a barrier for a use
    // that has not happened yet.
    if (resetCounter)
        SetBufferCounter(id, 0);
    // The next command counts through it.
    buffer.lastCounterUse = m_Barriers.NextWriteStamp();
    buffer.counterBinding = counterBinding;
    buffer.counterOffset = counterOffset;
    m_Api.BindAtomicCounterBuffer(counterBinding, m_SharedCounters->GetName());
}

// Moves counts by GPU copies, without reading them back. The order matters: the occupant's count
// is saved to its own counter buffer before the slot is overwritten, then the new owner's count is
// brought in, and the ownership records change last. The caller has made sure that the slot does
// not belong to the buffer itself already.
void ComputeGLES::TakeCounterSlot(ComputeBufferID id, Buffer& buffer, int32_t slot)
{
    const int32_t offset = slot * kCounterBytes;
    if (const ComputeBufferID occupantID = m_CounterSlots[slot])
    {
        Buffer& occupant = m_Buffers.at(occupantID);
        m_Barriers.IssueIfWritten(occupant.lastCounterUse, kBarrierAtomicCounter);
        if (occupant.counter)
            occupant.counter->CopyFrom(*m_SharedCounters, offset, 0, kCounterBytes);
        occupant.counterSlot = -1;
        m_CounterSlots[slot] = 0;
    }
    m_Barriers.IssueIfWritten(buffer.lastCounterUse, kBarrierAtomicCounter);
    // A buffer holding another slot has its newest count there, not in its own counter buffer.
    // Moving from slot 1 to slot 3 copies bytes 4 to 7 to bytes 12 to 15 and frees slot 1.
    if (HoldsSlot(id, buffer))
    {
        m_SharedCounters->CopyFrom(*m_SharedCounters, buffer.counterSlot * kCounterBytes, offset, kCounterBytes);
        m_CounterSlots[buffer.counterSlot] = 0;
    }
    else if (buffer.counter)
        m_SharedCounters->CopyFrom(*buffer.counter, 0, offset, kCounterBytes);
    m_CounterSlots[slot] = id;
    buffer.counterSlot = slot;
}

void ComputeGLES::UpdateResources(const ComputeResourceBindings& bindings)
{
    // These entries are bound without being marked as written, with their counters and with their
    // use recorded. The random writes that follow are stamped as written and pass -1 as the
    // counter binding, which leaves the counter slots alone.
    for (const ComputeResourceBindings::Buffer& entry : bindings.buffers)
        BindBuffer(entry.buffer, entry.bindingPoint, entry.counterBinding, entry.counterOffset, false, true, false);
    for (const ComputeResourceBindings::RandomWrite& entry : bindings.randomWrites)
        if (entry.binding >= 0)
            BindBuffer(entry.resource, entry.binding, -1, 0, false, false, true);
}

void ComputeGLES::CreateConstantBuffer(ComputeBufferID id, uint32_t size)
{
    DestroyConstantBuffers(1, &id);
    m_ConstantBuffers[id] = BufferPoolGLES::Get().Acquire(int32_t(size), kBufferUsageConstant, false);
}

// Ids that were found are set to 0 in the caller's array; 0 and unknown ids are skipped unchanged.
void ComputeGLES::DestroyConstantBuffers(int32_t count, ComputeBufferID* ids)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const auto found = ids[i] != 0 ? m_ConstantBuffers.find(ids[i]) : m_ConstantBuffers.end();
        if (found == m_ConstantBuffers.end())
            continue;
        found->second->Release();
        m_ConstantBuffers.erase(found);
        ids[i] = 0;
    }
}

void ComputeGLES::UpdateConstantBuffers(int32_t count, const ComputeBufferID* ids, uint32_t dirtyMask,
                                        const uint32_t* sizes, const uint8_t* data, const uint32_t* offsets,
                                        const int32_t* bindingPoints)
{
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    for (int32_t i = 0; i < count; ++i)
    {
        const auto found = bindingPoints[i] >= 0 ? m_ConstantBuffers.find(ids[i]) : m_ConstantBuffers.end();
        if (found == m_ConstantBuffers.end())
            continue;
        // A reference to the map's entry, so that a replacement taken from the pool below is kept
        // for later calls.
        DataBufferGLES*& buffer = found->second;
        const int32_t size = int32_t(sizes[i]);
        // The index test comes first because shifting a 32-bit value by 32 or more is undefined.
        // Bit i of the mask stands for entry i: mask 5 uploads entries 0 and 2, and the others are
        // only bound.
        if (i < 32 && (dirtyMask & (1u << i)) && data)
        {
            if (pool.IsInFlight(*buffer) || buffer->GetSize() < size)
            {
                buffer->Release();
                buffer = pool.Acquire(size, kBufferUsageConstant, false);
            }
            buffer->Upload(0, size, data + offsets[i]);
        }
        // Binding follows the upload because the upload may have replaced the GL buffer and with
        // it the name. Recording the use lets a later update see that the buffer is in flight.
        m_Api.BindUniformBuffer(bindingPoints[i], buffer->GetName());
        buffer->RecordUse();
    }
}

void ComputeGLES::BindRandomWriteTexture(TextureID texture, int32_t unit, uint32_t glName, uint32_t internalFormat)
{
    // A texture seen for the first time gets a stamp of 0, which asks for no barrier. The
    // reference then receives the stamp of the coming command, after the check against earlier
    // writes.
    uint64_t& lastWrite = m_TextureWrites[texture];
    m_Barriers.MarkPendingIfWritten(lastWrite, kBarrierShaderImageAccess);
    lastWrite = m_Barriers.NextWriteStamp();
    // Binds mip level 0 with all its layers, for reading and writing.
    m_Api.gl.glBindImageTexture(uint32_t(unit), glName, 0, GL_TRUE, 0, GL_READ_WRITE, internalFormat);
}

void ComputeGLES::MarkTextureSampled(TextureID texture)
{
    // Uses find rather than operator[], so that sampling a texture no shader has written does not
    // add an entry.
    const auto written = m_TextureWrites.find(texture);
    if (written != m_TextureWrites.end())
        m_Barriers.MarkPendingIfWritten(written->second, kBarrierTextureFetch);
}

// Returns the GL name to source the arguments from, or 0 for an unknown buffer. It notes the
// command barrier and selects the indirect mask, but issues nothing: the barrier goes out with the
// next Flush, which has to come before the indirect command.
uint32_t ComputeGLES::PrepareIndirectArguments(ComputeBufferID id)
{
    Buffer* buffer = id != 0 ? Find(id) : nullptr;
    if (!buffer)
        return 0;
    buffer->data->RecordUse();
    m_Barriers.MarkPendingIfWritten(buffer->lastWrite, kBarrierCommand);
    m_Barriers.SetMask(kBarrierMaskDrawIndirect);
    return buffer->data->GetName();
}

// Expects all resources to be bound already, since their pending barriers and write stamps refer
// to this command. Without a program it returns before the flush, so the count does not advance
// and pending barriers wait for the next command.
void ComputeGLES::Dispatch(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    auto* glProgram = dynamic_cast<ComputeProgramGLES*>(program);
    if (!glProgram)
        return;
    m_Api.UseProgram(glProgram->program);
    // The mask has to be chosen before Flush, which uses it to select the barriers a dispatch
    // needs.
    m_Barriers.SetMask(kBarrierMaskDispatch);
    m_Barriers.Flush();
    m_Api.gl.glDispatchCompute(x, y, z);
}
