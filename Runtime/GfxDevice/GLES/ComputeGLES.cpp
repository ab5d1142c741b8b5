#include "Runtime/GfxDevice/GLES/ComputeGLES.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"

namespace
{
constexpr int32_t kComputeCompileStage = 5;

uint32_t BarrierBitOfKind(int32_t kind)
{
    return GLEnumTablesGLES::BarrierBit(kind);
}
}  // namespace

void MemoryBarriersGLES::MarkPendingIfWritten(uint64_t lastWrite, int32_t kind)
{
    if (lastWrite > m_LastBarrier[kind])
        m_Pending |= BarrierBitOfKind(kind);
}

void MemoryBarriersGLES::IssueIfWritten(uint64_t lastWrite, int32_t kind)
{
    if (m_LastBarrier[kind] >= lastWrite)
        return;
    m_Api.gl.glMemoryBarrier(BarrierBitOfKind(kind));
    // The barrier covers every write stamped in this epoch, which the next epoch's writes follow.
    m_LastBarrier[kind] = NextWriteStamp();
    ++m_WriteCounter;
    m_Pending &= ~BarrierBitOfKind(kind);
}

void MemoryBarriersGLES::Flush()
{
    if (m_Pending == 0)
        return;
    const uint32_t issued = m_Pending & m_Mask;
    if (issued != 0)
        m_Api.gl.glMemoryBarrier(issued);
    for (int32_t kind = 0; kind < kBarrierKindCount; ++kind)
        if (issued & BarrierBitOfKind(kind))
            m_LastBarrier[kind] = NextWriteStamp();
    m_Pending &= ~issued;
    ++m_WriteCounter;
    m_Mask = kBarrierMaskDraw;
}

ComputeGLES::~ComputeGLES()
{
    for (auto& entry : m_Buffers)
        entry.second.data->Release();
}

ComputeProgram* ComputeGLES::CreateProgram(const uint8_t* source, size_t size)
{
    if (!source)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(source), size);
    uint32_t shader = m_Api.CompileShader(kComputeCompileStage, text.c_str());
    if (!m_Api.CheckShaderCompile(shader))
        return nullptr;
    uint32_t program = m_Api.CreateComputeProgram(shader);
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

ComputeGLES::Buffer* ComputeGLES::Find(ComputeBufferID id)
{
    const auto found = m_Buffers.find(id);
    return found == m_Buffers.end() ? nullptr : &found->second;
}

void ComputeGLES::CreateBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (id == 0)
        return;
    DestroyBuffer(id);
    Buffer buffer;
    buffer.size = count * stride;
    buffer.flags = flags;
    buffer.data = BufferPoolGLES::Get().Acquire(int32_t(buffer.size), kBufferUsageCompute, true);
    m_Buffers.emplace(id, buffer);
}

void ComputeGLES::DestroyBuffer(ComputeBufferID id)
{
    if (Buffer* buffer = Find(id))
    {
        buffer->data->Release();
        m_Buffers.erase(id);
    }
}

void ComputeGLES::SetBufferData(ComputeBufferID id, const void* data, size_t size)
{
    Buffer* buffer = Find(id);
    if (!buffer || !data)
        return;
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    if (pool.IsInFlight(*buffer->data) || size_t(buffer->data->GetSize()) < size)
    {
        buffer->data->Release();
        buffer->data = pool.Acquire(int32_t(std::max(size, buffer->size)), kBufferUsageCompute, false);
        buffer->size = std::max(size, buffer->size);
    }
    else
        m_Barriers.IssueIfWritten(buffer->lastWrite, kBarrierBufferUpdate);
    buffer->data->Upload(0, int32_t(size), data);
    buffer->lastWrite = m_Barriers.NextWriteStamp();
    m_Barriers.MarkPendingIfWritten(buffer->lastWrite, kBarrierBufferUpdate);
}

void ComputeGLES::GetBufferData(ComputeBufferID id, void* destination, size_t size)
{
    Buffer* buffer = Find(id);
    if (!buffer || !destination)
        return;
    m_Barriers.IssueIfWritten(buffer->lastWrite, kBarrierBufferUpdate);
    size = std::min(size, buffer->size);
    if (const void* mapped = buffer->data->Map(0, int32_t(size), GL_MAP_READ_BIT))
        std::memcpy(destination, mapped, size);
    buffer->data->Unmap();
}

void ComputeGLES::BindBuffer(Buffer& buffer, int32_t bindingPoint, bool recordUse, bool written)
{
    m_Api.BindShaderStorageBuffer(bindingPoint, buffer.data->GetName());
    if (recordUse)
        buffer.data->RecordUse();
    m_Barriers.MarkPendingIfWritten(buffer.lastWrite, kBarrierShaderStorage);
    if (buffer.flags & kComputeBufferDrawIndirect)
        m_Barriers.MarkPendingIfWritten(buffer.lastWrite, kBarrierCommand);
    if (written)
    {
        buffer.lastWrite = m_Barriers.NextWriteStamp();
        buffer.data->MarkWritten();
    }
}

void ComputeGLES::UpdateResources(const ComputeResourceBindings& bindings)
{
    for (const ComputeResourceBindings::Buffer& entry : bindings.buffers)
        if (Buffer* buffer = Find(entry.buffer))
            BindBuffer(*buffer, entry.bindingPoint, true, false);
    for (const ComputeResourceBindings::RandomWrite& entry : bindings.randomWrites)
        if (entry.binding >= 0)
            if (Buffer* buffer = Find(entry.resource))
                BindBuffer(*buffer, entry.binding, false, true);
}

void ComputeGLES::BindRandomWriteTexture(TextureID texture, int32_t unit, uint32_t glName, uint32_t internalFormat)
{
    uint64_t& lastWrite = m_TextureWrites[texture];
    m_Barriers.MarkPendingIfWritten(lastWrite, kBarrierShaderImageAccess);
    lastWrite = m_Barriers.NextWriteStamp();
    m_Api.gl.glBindImageTexture(uint32_t(unit), glName, 0, GL_TRUE, 0, GL_READ_WRITE, internalFormat);
}

void ComputeGLES::MarkTextureSampled(TextureID texture)
{
    const auto written = m_TextureWrites.find(texture);
    if (written != m_TextureWrites.end())
        m_Barriers.MarkPendingIfWritten(written->second, kBarrierTextureFetch);
}

void ComputeGLES::Dispatch(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    auto* glProgram = dynamic_cast<ComputeProgramGLES*>(program);
    if (!glProgram)
        return;
    m_Api.UseProgram(glProgram->program);
    m_Barriers.SetMask(kBarrierMaskDispatch);
    m_Barriers.Flush();
    m_Api.gl.glDispatchCompute(x, y, z);
}
