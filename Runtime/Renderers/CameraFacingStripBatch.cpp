#include "Runtime/Renderers/CameraFacingStripBatch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"

// One strip's record: where the job reads the strip's parameters, points and object-to-world
// matrix, and the room the batch took for what it keeps itself (a copy of the parameters when the
// caller's do not stay, the points when the caller writes them or when the job moves points in the
// object's space into the world). The camera's matrices are the batch's, in one place for all
// records, and what the caller keeps is read where it lies, so the main thread writes a few
// pointers per strip, and only those that changed since the records were last used, and never
// reads the parameters or the points.
struct alignas(16) LineStripJobRecord
{
    // The parameters holding the camera's matrices.
    const LineParameters* camera = nullptr;
    // The strip's colours, widths and gradient flag.
    const LineParameters* style = nullptr;
    // Where the job reads the points, when not from the room.
    const Vector3f* source = nullptr;
    // Null for points in the world.
    const Matrix4x4f* objectToWorld = nullptr;
    // Room for pointCount points, or null.
    Vector3f* room = nullptr;
    uint32_t pointCount = 0;
};
static_assert(sizeof(LineStripJobRecord) == 48 && std::is_trivially_destructible_v<LineStripJobRecord> &&
              std::is_trivially_destructible_v<LineParameters> && alignof(LineParameters) <= alignof(std::max_align_t));

CameraFacingStripRecords::CameraFacingStripRecords() : camera(new LineParameters) {}

CameraFacingStripRecords::~CameraFacingStripRecords() = default;

namespace
{
// Room for points lies in blocks, so an allocation does not outweigh a strip's own work; a strip
// larger than that gets a block of its own size.
constexpr size_t kStripJobBlockBytes = 32 * 1024;
// Strips' vertices lie at 32-bit byte offsets in their chunk, as its draw ranges give them.
constexpr uint64_t kMaxStripChunkBytes = UINT32_MAX;

void LogRefusedStrip(const char* reason, uint32_t pointCount)
{
    char message[128];
    std::snprintf(message, sizeof(message), "A line of %" PRIu32 " points is not drawn: %s", pointCount, reason);
    KV_LOG_ERROR(message);
}

// Writes value unless the field holds it already, so the field's cache line stays shared with the
// threads that read it.
template <class T>
void KeepOrWrite(T& field, const T& value)
{
    if (!(field == value))
        field = value;
}

void KeepOrWrite(Matrix4x4f& field, const Matrix4x4f& value)
{
    if (std::memcmp(field.m_Data, value.m_Data, sizeof(value.m_Data)) != 0)
        field = value;
}

// One strip of the chunk's job, a batch of the shared chunk runner.
void BuildStripOfRecord(GeometryJobOutput& output, void* batch)
{
    const LineStripJobRecord& record = *static_cast<const LineStripJobRecord*>(batch);
    const Vector3f* points = record.source ? record.source : record.room;
    if (record.objectToWorld)
    {
        const Matrix4x4f& objectToWorld = *record.objectToWorld;
        for (uint32_t i = 0; i < record.pointCount; ++i)
            record.room[i] = objectToWorld.MultiplyPoint3(points[i]);
        points = record.room;
    }
    const LineParameters& style = *record.style;
    LineParameters parameters = *record.camera;
    std::copy(std::begin(style.colorTable), std::end(style.colorTable), parameters.colorTable);
    parameters.startColor = style.startColor;
    parameters.endColor = style.endColor;
    parameters.startWidth = style.startWidth;
    parameters.endWidth = style.endWidth;
    parameters.gradient = style.gradient;
    MinMaxAABB unusedBounds;
    parameters.outVertices = reinterpret_cast<StripVertex*>(output.vertices);
    parameters.outBounds = &unusedBounds;
    BuildCameraFacingStrip(parameters, points, record.pointCount);
}
} // namespace

CameraFacingStripBatch::CameraFacingStripBatch(Camera& camera, int32_t stripCapacity, CameraFacingStripRecords* kept)
    : m_Device(GetGfxDevice()), m_VBO(m_Device.GetDynamicVBO()), m_Run(stripCapacity),
      m_OwnRecords(kept && !kept->held ? nullptr : new CameraFacingStripRecords),
      m_Kept(m_OwnRecords ? *m_OwnRecords : *kept), m_WorldToClip(camera.GetWorldToClipMatrix()),
      m_CullingMask(camera.GetCullingMask())
{
    m_Kept.held = true;
    const size_t capacity = size_t(std::max(stripCapacity, 0));
    if (m_Kept.records.size() < capacity)
    {
        m_Kept.records.resize(capacity);
        m_Kept.batches.resize(capacity);
        m_Kept.vertexCounts.resize(capacity);
        m_Kept.strips.resize(capacity);
    }
    KeepOrWrite(m_Kept.camera->worldToCamera, camera.GetWorldToCameraMatrix());
    KeepOrWrite(m_Kept.camera->cameraToWorld, camera.GetCameraToWorldMatrix());
}

CameraFacingStripBatch::~CameraFacingStripBatch()
{
    m_Kept.held = false;
}

bool CameraFacingStripBatch::IsCurrent(const CachedStrip& strip) const
{
    return m_VBO && m_VBO->IsHandleValid(strip.chunk) && strip.mask == m_CullingMask &&
           std::memcmp(strip.view.m_Data, m_WorldToClip.m_Data, sizeof(m_WorldToClip.m_Data)) == 0;
}

LineStripJobRecord* CameraFacingStripBatch::Queue(CachedStrip& strip, uint32_t pointCount,
                                                  const LineParameters& parameters, const Matrix4x4f* objectToWorld,
                                                  const Vector3f* source)
{
    const uint64_t stripBytes = uint64_t(2) * kStripVertexStride * pointCount;
    if (m_ByteOffset + stripBytes > kMaxStripChunkBytes)
    {
        LogRefusedStrip("its vertices do not fit in one chunk", pointCount);
        strip.chunk = {};
        return nullptr;
    }
    // Parameters the caller fills for this call only are copied, and so are its points; points in
    // the object's space need room for their place in the world.
    const bool copiedStyle = source == nullptr;
    const size_t roomSize = (copiedStyle ? sizeof(LineParameters) : 0) +
                            (objectToWorld || !source ? size_t(pointCount) * sizeof(Vector3f) : 0);
    uint8_t* room = nullptr;
    if (roomSize != 0)
    {
        constexpr size_t kAlign = alignof(std::max_align_t);
        const size_t alignedSize = (roomSize + kAlign - 1) / kAlign * kAlign;
        if (size_t(m_BlockEnd - m_BlockNext) < alignedSize)
        {
            const size_t blockSize = std::max(kStripJobBlockBytes, alignedSize);
            auto* block = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, blockSize, kAlign));
            if (!block)
            {
                LogRefusedStrip("out of memory for its points", pointCount);
                strip.chunk = {};
                return nullptr;
            }
            m_BlockNext = block;
            m_BlockEnd = m_BlockNext + blockSize;
            m_Blocks.push_back(m_BlockNext);
        }
        room = m_BlockNext;
        m_BlockNext += alignedSize;
    }
    if (size_t(m_Count) == m_Kept.records.size())
    {
        // More strips than the batch was made for: the records move, so every batch address
        // is written again.
        const size_t grown = std::max<size_t>(16, m_Kept.records.size() * 2);
        m_Kept.records.resize(grown);
        m_Kept.batches.resize(grown);
        m_Kept.vertexCounts.resize(grown);
        m_Kept.strips.resize(grown);
        for (size_t moved = 0; moved < size_t(m_Count); ++moved)
            m_Kept.batches[moved] = &m_Kept.records[moved];
    }
    const size_t index = size_t(m_Count++);
    LineStripJobRecord& record = m_Kept.records[index];
    KeepOrWrite(record.camera, static_cast<const LineParameters*>(m_Kept.camera.get()));
    KeepOrWrite(record.source, source);
    KeepOrWrite(record.objectToWorld, objectToWorld);
    KeepOrWrite(record.pointCount, pointCount);
    if (copiedStyle)
    {
        record.style = new (room) LineParameters(parameters);
        room += sizeof(LineParameters);
    }
    else
        KeepOrWrite(record.style, &parameters);
    KeepOrWrite(record.room, reinterpret_cast<Vector3f*>(room));
    KeepOrWrite(m_Kept.batches[index], static_cast<void*>(&record));
    KeepOrWrite(m_Kept.vertexCounts[index], 2 * pointCount);
    KeepOrWrite(m_Kept.strips[index], &strip);

    KeepOrWrite(strip.offset, m_ByteOffset);
    KeepOrWrite(strip.view, m_WorldToClip);
    KeepOrWrite(strip.mask, m_CullingMask);
    m_ByteOffset += uint32_t(stripBytes);
    return &record;
}

bool CameraFacingStripBatch::Add(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
                                 const Matrix4x4f* objectToWorld, const Vector3f* source)
{
    return Queue(strip, pointCount, parameters, objectToWorld, source) != nullptr;
}

Vector3f* CameraFacingStripBatch::AddToFill(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
                                            const Matrix4x4f* objectToWorld)
{
    LineStripJobRecord* record = Queue(strip, pointCount, parameters, objectToWorld, nullptr);
    return record ? record->room : nullptr;
}

void CameraFacingStripBatch::Build()
{
    if (m_Count == 0)
        return;
    DynamicVBOChunkHandle chunk;
    m_Run.Run(m_Device, &BuildStripOfRecord, m_Kept.batches.data(), m_Kept.vertexCounts.data(), m_Count,
              kStripVertexStride, kPrimitiveTriangleStrip, chunk);
    for (int32_t i = 0; i < m_Count; ++i)
        m_Kept.strips[size_t(i)]->chunk = chunk;
    for (void* block : m_Blocks)
        KV_FREE(kMemTempJobAlloc, block);
    m_Blocks.clear();
    m_Count = 0;
    m_ByteOffset = 0;
    m_BlockNext = m_BlockEnd = nullptr;
}

CameraFacingStripDraw::CameraFacingStripDraw() : m_Device(GetGfxDevice())
{
    m_Device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
}

void CameraFacingStripDraw::Add(const CachedStrip& strip, uint32_t vertexCount, const ShaderPropertySheet* sheet)
{
    if (strip.chunk.IsNull())
        return;
    if (m_Ranges.empty())
        m_Chunk = strip.chunk;
    if (sheet)
        m_Device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(m_Device, sheet));
    m_Ranges.push_back(DynamicVBODrawRange{kStripVertexStride, strip.offset, vertexCount, 0, 0});
}

void CameraFacingStripDraw::Draw(const ChannelAssignments& channels)
{
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    if (m_Ranges.empty() || !vbo || !vbo->IsHandleValid(m_Chunk))
        return;
    const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kStripChannelMask);
    vbo->DrawChunk(m_Chunk, channels, format->GetAvailableChannels(),
                   format->GetVertexDeclaration(m_Device, channels.channelMask, nullptr), m_Ranges.data(),
                   uint32_t(m_Ranges.size()));
}
