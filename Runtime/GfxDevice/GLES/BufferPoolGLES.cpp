/*
 * Tracks GL buffers by frame number so that one the GPU may still read is parked instead of
 * rewritten. An owner gets a buffer from Acquire, fills it, stamps it with RecordUse and hands it
 * back with Release; EndFrame moves a parked buffer to the free lists once m_Completed reaches its
 * use stamp. The pool's frame counter is the clock behind the stamps, so reuse and trimming only
 * progress while EndFrame is called. Constant buffers take the same path, with MarkAllUsed setting
 * the stamps that UploadAll checks later.
 */
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Indexed by DataBufferUsageGLES, so the order must follow the enum: usage 3 gives GL_STATIC_COPY
// and usage 8 gives GL_DYNAMIC_DRAW.
constexpr uint32_t kBufferUsageHints[kBufferUsageCount] = {
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY, GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

// Dereferences the active wrapper, so one must exist. The destructor and DeleteAll can run after
// it is gone and therefore test GetActiveGLWrapper themselves.
GLWrapperGLES& BufferApi() { return *GetActiveGLWrapper(); }

BufferPoolGLES* g_BufferPool = nullptr;
}  // namespace

DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, int32_t size, int32_t usage, bool clear)
    : m_Pool(pool), m_Size(size), m_Usage(usage), m_GLUsage(GL_DYNAMIC_DRAW)
{
    if (usage < 0 || usage >= kBufferUsageCount)
        ConsolePrint("ERROR: Invalid DataBufferGLES usage: %d\n", usage);
    else
        m_GLUsage = kBufferUsageHints[usage];
    // Without clear no GL object is made yet: m_Name stays 0 until the first upload, map, copy or
    // EnsureSize, which lets a full first upload allocate and fill in one call.
    if (!clear)
        return;
    AllocateStorage(size, nullptr);
    GLWrapperGLES& api = BufferApi();
    if (api.GetCaps().gles.hasClearBufferObject)
        api.ClearBuffer(m_Name, GetTarget());
    else
        api.ClearBufferRange(m_Name, GetTarget(), 0, size);
}

DataBufferGLES::~DataBufferGLES()
{
    // Without a wrapper the context, and with it the buffer, is gone already.
    if (GLWrapperGLES* api = GetActiveGLWrapper(); api && m_Name != 0)
        api->DeleteBuffer(m_Name);
}

void DataBufferGLES::Release() { m_Pool.Release(this); }

int32_t DataBufferGLES::GetTarget() const
{
    const GraphicsCapsGLES& gles = BufferApi().GetCaps().gles;
    // These ranges rely on the index usages (4 to 6) and the vertex usages (0 to 2) being
    // contiguous in the enum.
    const bool indexData = m_Usage >= kBufferUsageStaticIndex && m_Usage <= kBufferUsageStreamIndex;
    const bool drawData = indexData || (m_Usage >= kBufferUsageStaticVertex && m_Usage <= kBufferUsageStreamVertex);
    // Buffers of an invalid usage are updated as dynamic vertex data.
    if (m_Usage < 0 || m_Usage >= kBufferUsageCount)
        return kBufferTargetArray;
    if (gles.isMaliCopy && drawData)
        return indexData ? kBufferTargetElementArray : kBufferTargetArray;
    // Binding the element array target changes the bound vertex array object, while the copy-write
    // target leaves draw state alone. A dynamic index buffer (usage 5) is thus updated through
    // copy-write where it exists, unless isMaliCopy sends it to the element array target.
    if (gles.hasCopyBuffer)
        return kBufferTargetCopyWrite;
    return indexData ? kBufferTargetElementArray : kBufferTargetArray;
}

void DataBufferGLES::AllocateStorage(int32_t size, const void* data)
{
    GLWrapperGLES& api = BufferApi();
    if (m_Name != 0)
        api.BufferData(m_Name, GetTarget(), size, data, m_GLUsage);
    else
        m_Name = api.CreateBuffer(GetTarget(), size, data, m_GLUsage);
    m_Size = size;
    m_AllocationStamp = m_Pool.GetFrame();
    m_Allocated = true;
}

// Growing goes through AllocateStorage with no data, so the old contents are lost. A buffer
// without storage is allocated at exactly the size asked for, even if m_Size was larger.
void DataBufferGLES::EnsureSize(int32_t size)
{
    if (m_Allocated && m_Size >= size)
        return;
    AllocateStorage(size, nullptr);
}

void DataBufferGLES::Upload(int32_t offset, int32_t size, const void* data)
{
    if (!m_Allocated)
    {
        // Only a write covering all of m_Size can double as the allocation. For a buffer of 8
        // bytes, a write of 2 bytes at offset 2 allocates 8 and then goes through BufferSubData.
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(size, data);
            MarkWritten();
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data)
        BufferApi().BufferSubData(m_Name, GetTarget(), offset, size, data);
    MarkWritten();
}

void* DataBufferGLES::Map(int32_t offset, int32_t size, uint32_t access)
{
    if (!m_Allocated)
        AllocateStorage(m_Size, nullptr);
    // Remembered for Unmap, which gets no access flags: a mapping that could only read must not
    // move the write stamp.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return BufferApi().MapBufferRange(m_Name, GetTarget(), offset, size, access);
}

void DataBufferGLES::FlushMappedRange(int32_t offset, int32_t size)
{
    GLWrapperGLES& api = BufferApi();
    if (api.GetCaps().gles.hasMapBufferRange)
        api.FlushMappedBufferRange(m_Name, GetTarget(), offset, size);
}

void DataBufferGLES::Unmap()
{
    BufferApi().UnmapBuffer(m_Name, GetTarget());
    if (!m_ReadOnlyMapping)
        MarkWritten();
}

// Only the destination is given storage here, so the source must already have its own.
void DataBufferGLES::CopyFrom(const DataBufferGLES& source, int32_t sourceOffset, int32_t destinationOffset,
                              int32_t size)
{
    if (!m_Allocated)
        AllocateStorage(m_Size, nullptr);
    BufferApi().CopyBufferSubData(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    MarkWritten();
}

void DataBufferGLES::MarkWritten() { m_LastWriteStamp = m_Pool.GetFrame(); }
// This stamp alone decides whether the buffer is in flight; the write stamp plays no part in that.
// A buffer never marked keeps stamp 0 and can be reused at once.
void DataBufferGLES::RecordUse() { m_LastUseStamp = m_Pool.GetFrame(); }

BufferPoolGLES::~BufferPoolGLES() { DeleteAll(); }

BufferPoolGLES& BufferPoolGLES::Get()
{
    if (!g_BufferPool)
        g_BufferPool = KV_NEW(BufferPoolGLES, kMemGfxDevice);
    return *g_BufferPool;
}

void BufferPoolGLES::Destroy()
{
    KV_DELETE(g_BufferPool, kMemGfxDevice);
    g_BufferPool = nullptr;
}

// A buffer used in frame 4 is in flight while m_Completed is 0 to 3 and finished at 4. Stamp 0
// never counts as in flight, because m_Completed is unsigned and cannot be below it.
bool BufferPoolGLES::IsInFlight(const DataBufferGLES& buffer) const
{
    return m_Frame >= buffer.GetLastUseStamp() && m_Completed < buffer.GetLastUseStamp();
}

DataBufferGLES* BufferPoolGLES::Acquire(int32_t size, int32_t usage, bool clear)
{
    if (usage >= 0 && usage < kBufferUsageCount)
    {
        auto& free = m_Free[static_cast<size_t>(usage)];
        const auto candidate = free.lower_bound(size);
        // lower_bound gives the smallest buffer that is large enough. For 1000 bytes the limit is
        // 1500, so 1200 is taken and 1500 is not, which bounds the memory wasted. The buffer keeps
        // its own size, so GetSize can exceed the request.
        if (candidate != free.end() && candidate->first < size * 3 / 2)
        {
            DataBufferGLES* buffer = candidate->second;
            free.erase(candidate);
            if (clear)
                BufferApi().ClearBufferRange(buffer->GetName(), buffer->GetTarget(), 0, buffer->GetSize());
            return buffer;
        }
    }
    return KV_NEW(DataBufferGLES, kMemGfxDevice, *this, size, usage, clear);
}

void BufferPoolGLES::AddToFree(DataBufferGLES* buffer)
{
    // Keeps the index inside m_Free for an invalid usage: 11 is filed under 10. Acquire never
    // searches the lists for such a usage.
    const int32_t usage = std::clamp(buffer->GetUsage(), 0, kBufferUsageCount - 1);
    m_Free[static_cast<size_t>(usage)].emplace(buffer->GetSize(), buffer);
}

// Ownership returns to the pool, so the caller must drop its pointer and release a buffer only
// once. The same pointer listed twice would be handed out or deleted twice.
void BufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (IsInFlight(*buffer))
        m_InFlight.push_back(buffer);
    else
        AddToFree(buffer);
}

void BufferPoolGLES::EndFrame()
{
    GLWrapperGLES& api = BufferApi();
    if (api.GetCaps().gles.isES3OrCore)
    {
        size_t signalled = 0;
        // Fences are kept in frame order, so the first one not yet signalled ends the scan. The
        // zero timeout makes this a poll that never stalls the CPU.
        for (; signalled < m_Fences.size(); ++signalled)
        {
            GLsync sync = static_cast<GLsync>(m_Fences[signalled].sync);
            if (api.gl.glClientWaitSync(sync, 0, 0) != GL_ALREADY_SIGNALED)
                break;
            m_Completed = m_Fences[signalled].frame;
            api.gl.glDeleteSync(sync);
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + static_cast<ptrdiff_t>(signalled));
        // The fence carries the number of the frame just ending, so it must be inserted before
        // m_Frame advances.
        m_Fences.push_back({api.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_Frame});
    }
    else
    {
        // Without fences m_Completed trails m_Frame by the starting gap of 4, so a buffer used in
        // frame 10 is free again in frame 14.
        ++m_Completed;
    }
    ++m_Frame;
    for (size_t i = 0; i < m_InFlight.size();)
    {
        if (IsInFlight(*m_InFlight[i]))
        {
            ++i;
            continue;
        }
        // The last element fills the gap and i stays put, so the moved buffer is tested as well.
        // The order of the list doesn't matter.
        AddToFree(m_InFlight[i]);
        m_InFlight[i] = m_InFlight.back();
        m_InFlight.pop_back();
    }
    if (m_Frame % kTrimPeriod == 0)
        Trim();
}

void BufferPoolGLES::Trim()
{
    for (auto& free : m_Free)
    {
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            const double age = double(m_Frame - buffer->GetLastUseStamp());
            // Large buffers go sooner: each 6000 bytes count as about one frame, up to 50 frames
            // at about 300000 bytes. Such a buffer is due at age 9, a tiny one at 59.
            const double sizeBonus = std::min(double(buffer->GetSize()) * 0.00016666666, 50.0);
            if (!IsInFlight(*buffer) && age + sizeBonus >= kTrimAge)
            {
                KV_DELETE(buffer, kMemGfxDevice);
                it = free.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

// Buffers still held by callers are not in these lists and are not deleted. They keep a reference
// to the pool, so owners must release them before it is destroyed.
void BufferPoolGLES::DeleteAll()
{
    for (DataBufferGLES* buffer : m_InFlight)
        KV_DELETE(buffer, kMemGfxDevice);
    m_InFlight.clear();
    for (auto& free : m_Free)
    {
        for (auto& [size, buffer] : free)
            KV_DELETE(buffer, kMemGfxDevice);
        free.clear();
    }
    if (GLWrapperGLES* api = GetActiveGLWrapper(); api && api->gl.glDeleteSync)
        for (const Fence& fence : m_Fences)
            api->gl.glDeleteSync(static_cast<GLsync>(fence.sync));
    m_Fences.clear();
}

void ConstantBufferManagerGLES::Add(uint32_t identifier, int32_t size)
{
    const uint32_t key = KeyOf(identifier, size);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return;
    // m_Keys and m_Entries grow in step, so an index found in one is valid in the other. The entry
    // starts dirty because its pool buffer may be new or hold another block's bytes; the first
    // UploadAll writes the zeros.
    m_Keys.push_back(key);
    m_Entries.push_back({std::vector<uint8_t>(static_cast<size_t>(size), 0),
                         m_Pool.Acquire(size, kBufferUsageConstant, false), -1, true});
}

uint32_t ConstantBufferManagerGLES::Find(uint32_t identifier, int32_t binding, int32_t size)
{
    const auto found = std::find(m_Keys.begin(), m_Keys.end(), KeyOf(identifier, size));
    if (found == m_Keys.end())
        return kNotFound;
    const auto index = static_cast<uint32_t>(found - m_Keys.begin());
    // A negative binding looks the entry up without changing its stored binding.
    if (binding >= 0)
        m_Entries[index].binding = static_cast<int16_t>(binding);
    return index;
}

void ConstantBufferManagerGLES::Update(uint32_t entry, int32_t offset, const void* data, int32_t length)
{
    if (entry >= m_Entries.size())
        return;
    Entry& target = m_Entries[entry];
    // A range outside the block is refused rather than written past the copy.
    if (offset < 0 || length < 0 || size_t(offset) + size_t(length) > target.copy.size())
        return;
    uint8_t* bytes = target.copy.data() + offset;
    // Writing equal bytes leaves the dirty flag as it was, which spares an upload. A length of 0
    // also ends here.
    if (std::memcmp(bytes, data, static_cast<size_t>(length)) == 0)
        return;
    std::memcpy(bytes, data, static_cast<size_t>(length));
    target.dirty = true;
}

void ConstantBufferManagerGLES::UploadAll()
{
    GLWrapperGLES& api = BufferApi();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        const auto size = static_cast<int32_t>(entry.copy.size());
        if (entry.dirty)
        {
            if (m_Pool.IsInFlight(*entry.buffer))
            {
                // The old buffer is parked in the in-flight list, so Acquire cannot return it
                // straight away. The new one has none of the earlier contents, which is why the
                // whole copy is uploaded.
                m_Pool.Release(entry.buffer);
                entry.buffer = m_Pool.Acquire(size, kBufferUsageConstant, false);
            }
            entry.buffer->Upload(0, size, entry.copy.data());
        }
        if (entry.binding >= 0)
            api.BindUniformBuffer(entry.binding, entry.buffer->GetName());
        entry.dirty = false;
    }
}

// Skips entries without a binding, which UploadAll never binds. Without these stamps UploadAll
// would overwrite buffers that earlier draws still read.
void ConstantBufferManagerGLES::MarkAllUsed()
{
    for (Entry& entry : m_Entries)
        if (entry.buffer && entry.binding >= 0)
            entry.buffer->RecordUse();
}

// Indexes obtained from Find are invalid afterwards.
void ConstantBufferManagerGLES::Clear()
{
    for (Entry& entry : m_Entries)
        if (entry.buffer)
            m_Pool.Release(entry.buffer);
    m_Entries.clear();
    m_Keys.clear();
}
