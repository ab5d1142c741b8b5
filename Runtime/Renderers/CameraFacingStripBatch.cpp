#include "Runtime/Renderers/CameraFacingStripBatch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"

// One strip's record: where the job reads the strip's parameters, points and object-to-world
// matrix, then room for what the batch keeps itself: a copy of the parameters when the caller's
// do not stay, and the points when the caller writes them or when the job moves points in the
// object's space into the world. The camera's matrices are the batch's, in one place for all
// records, and what the caller keeps is read where it lies, so the main thread writes a few
// pointers per strip and never reads the parameters or the points.
// Records lie one after the other in blocks, so an allocation does not outweigh a strip's own
// work; the batch frees the blocks once the job is done.
struct alignas(16) LineStripJobRecord
{
    // The batch's parameters holding the camera's matrices.
    const LineParameters* camera = nullptr;
    // The strip's colours, widths and gradient flag.
    const LineParameters* style = nullptr;
    // Where the job reads the points, when not from the record.
    const Vector3f* source = nullptr;
    // Null for points in the world.
    const Matrix4x4f* objectToWorld = nullptr;
    uint32_t pointCount = 0;
    // Whether the room after the record starts with a copy of the parameters.
    bool copiedStyle = false;

    LineParameters& CopiedStyle() { return *reinterpret_cast<LineParameters*>(this + 1); }
    Vector3f* Points()
    {
        return reinterpret_cast<Vector3f*>(reinterpret_cast<uint8_t*>(this + 1) +
                                           (copiedStyle ? sizeof(LineParameters) : 0));
    }
};
static_assert(sizeof(LineStripJobRecord) == 48 && alignof(LineParameters) <= alignof(LineStripJobRecord) &&
              sizeof(LineParameters) % alignof(Vector3f) == 0);

namespace
{
// A block of records; a strip larger than that gets a block of its own size.
constexpr size_t kStripJobBlockBytes = 32 * 1024;
// Strips' vertices lie at 32-bit byte offsets in their chunk, as its draw ranges give them.
constexpr uint64_t kMaxStripChunkBytes = UINT32_MAX;

void LogRefusedStrip(const char* reason, uint32_t pointCount)
{
    char message[128];
    std::snprintf(message, sizeof(message), "A line of %" PRIu32 " points is not drawn: %s", pointCount, reason);
    KV_LOG_ERROR(message);
}

// The record's size for a strip of pointCount points, up to the next record: world-space points
// read from a source need no room.
size_t AlignedRecordSize(uint32_t pointCount, bool worldSpace, bool hasSource, bool copiedStyle)
{
    constexpr size_t kAlign = alignof(LineStripJobRecord);
    const size_t size = sizeof(LineStripJobRecord) + (copiedStyle ? sizeof(LineParameters) : 0) +
                        (worldSpace && hasSource ? 0 : size_t(pointCount) * sizeof(Vector3f));
    return (size + kAlign - 1) / kAlign * kAlign;
}

// One strip of the chunk's job, a batch of the shared chunk runner.
void BuildStripOfRecord(GeometryJobOutput& output, void* batch)
{
    LineStripJobRecord& record = *static_cast<LineStripJobRecord*>(batch);
    const Vector3f* points = record.source ? record.source : record.Points();
    if (record.objectToWorld)
    {
        const Matrix4x4f& objectToWorld = *record.objectToWorld;
        Vector3f* world = record.Points();
        for (uint32_t i = 0; i < record.pointCount; ++i)
            world[i] = objectToWorld.MultiplyPoint3(points[i]);
        points = world;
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

CameraFacingStripBatch::CameraFacingStripBatch(Camera& camera, int32_t stripCapacity)
    : m_Device(GetGfxDevice()), m_VBO(m_Device.GetDynamicVBO()), m_Run(stripCapacity), m_Camera(new LineParameters),
      m_WorldToClip(camera.GetWorldToClipMatrix()), m_CullingMask(camera.GetCullingMask())
{
    const size_t capacity = size_t(std::max(stripCapacity, 0));
    m_Records.reserve(capacity);
    m_VertexCounts.reserve(capacity);
    m_Strips.reserve(capacity);
    m_Camera->worldToCamera = camera.GetWorldToCameraMatrix();
    m_Camera->cameraToWorld = camera.GetCameraToWorldMatrix();
}

CameraFacingStripBatch::~CameraFacingStripBatch() = default;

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
    // Parameters the caller fills for this call only are copied; a source's stay with it.
    const bool copiedStyle = source == nullptr;
    const size_t recordSize = AlignedRecordSize(pointCount, objectToWorld == nullptr, source != nullptr, copiedStyle);
    if (size_t(m_BlockEnd - m_BlockNext) < recordSize)
    {
        const size_t blockSize = std::max(kStripJobBlockBytes, recordSize);
        auto* block = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, blockSize, alignof(LineStripJobRecord)));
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
    auto* record = new (m_BlockNext) LineStripJobRecord;
    m_BlockNext += recordSize;
    record->camera = m_Camera.get();
    record->source = source;
    record->objectToWorld = objectToWorld;
    record->pointCount = pointCount;
    record->copiedStyle = copiedStyle;
    record->style = copiedStyle ? new (&record->CopiedStyle()) LineParameters(parameters) : &parameters;
    m_Records.push_back(record);
    m_VertexCounts.push_back(2 * pointCount);

    strip.offset = m_ByteOffset;
    strip.view = m_WorldToClip;
    strip.mask = m_CullingMask;
    m_Strips.push_back(&strip);
    m_ByteOffset += uint32_t(stripBytes);
    return record;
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
    return record ? record->Points() : nullptr;
}

void CameraFacingStripBatch::Build()
{
    if (m_Records.empty())
        return;
    DynamicVBOChunkHandle chunk;
    m_Run.Run(m_Device, &BuildStripOfRecord, m_Records.data(), m_VertexCounts.data(), int32_t(m_Records.size()),
              kStripVertexStride, kPrimitiveTriangleStrip, chunk);
    for (CachedStrip* strip : m_Strips)
        strip->chunk = chunk;
    for (void* record : m_Records)
    {
        auto& strip = *static_cast<LineStripJobRecord*>(record);
        if (strip.copiedStyle)
            strip.CopiedStyle().~LineParameters();
        strip.~LineStripJobRecord();
    }
    for (void* block : m_Blocks)
        KV_FREE(kMemTempJobAlloc, block);
    m_Records.clear();
    m_VertexCounts.clear();
    m_Blocks.clear();
    m_Strips.clear();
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
