#include "Runtime/Renderers/CameraFacingStripBatch.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"

// One strip's record: the copies its batch works on, then the points. Records lie one after the
// other in blocks, so an allocation does not outweigh a strip's own work; the batch frees the
// blocks once the job is done.
struct alignas(16) LineStripJobRecord
{
    Matrix4x4f objectToWorld;
    LineParameters parameters;
    bool worldSpace = true;
    uint32_t pointCount = 0;

    Vector3f* Points() { return reinterpret_cast<Vector3f*>(this + 1); }
};
static_assert(sizeof(LineStripJobRecord) == 256);

namespace
{
// A block of records; a strip larger than that gets a block of its own size.
constexpr size_t kStripJobBlockBytes = 32 * 1024;

size_t AlignedRecordSize(uint32_t pointCount)
{
    constexpr size_t kAlign = alignof(LineStripJobRecord);
    return (GetStripJobRecordSize(pointCount) + kAlign - 1) / kAlign * kAlign;
}

// One strip of the chunk's job, a batch of the shared chunk runner.
void BuildStripOfRecord(GeometryJobOutput& output, void* batch)
{
    LineStripJobRecord& record = *static_cast<LineStripJobRecord*>(batch);
    Vector3f* points = record.Points();
    if (!record.worldSpace)
        for (uint32_t i = 0; i < record.pointCount; ++i)
            points[i] = record.objectToWorld.MultiplyPoint3(points[i]);
    MinMaxAABB unusedBounds;
    record.parameters.outVertices = reinterpret_cast<StripVertex*>(output.vertices);
    record.parameters.outBounds = &unusedBounds;
    BuildCameraFacingStrip(record.parameters, points, record.pointCount);
}
} // namespace

size_t GetStripJobRecordSize(uint32_t pointCount)
{
    return sizeof(LineStripJobRecord) + size_t(pointCount) * sizeof(Vector3f);
}

CameraFacingStripBatch::CameraFacingStripBatch(Camera& camera, int32_t stripCapacity)
    : m_Device(GetGfxDevice()), m_VBO(m_Device.GetDynamicVBO()), m_Prototype(new LineStripJobRecord),
      m_WorldToClip(camera.GetWorldToClipMatrix()), m_CullingMask(camera.GetCullingMask())
{
    const size_t capacity = size_t(std::max(stripCapacity, 0));
    m_Records.reserve(capacity);
    m_VertexCounts.reserve(capacity);
    m_Strips.reserve(capacity);
    m_Prototype->parameters.worldToCamera = camera.GetWorldToCameraMatrix();
    m_Prototype->parameters.cameraToWorld = camera.GetCameraToWorldMatrix();
}

CameraFacingStripBatch::~CameraFacingStripBatch() = default;

bool CameraFacingStripBatch::IsCurrent(const CachedStrip& strip) const
{
    return m_VBO && m_VBO->IsHandleValid(strip.chunk) && strip.mask == m_CullingMask &&
           std::memcmp(strip.view.m_Data, m_WorldToClip.m_Data, sizeof(m_WorldToClip.m_Data)) == 0;
}

Vector3f* CameraFacingStripBatch::Add(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
                                      const Matrix4x4f* objectToWorld)
{
    const size_t recordSize = AlignedRecordSize(pointCount);
    if (size_t(m_BlockEnd - m_BlockNext) < recordSize)
    {
        const size_t blockSize = std::max(kStripJobBlockBytes, recordSize);
        m_BlockNext = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, blockSize, alignof(LineStripJobRecord)));
        m_BlockEnd = m_BlockNext + blockSize;
        m_Blocks.push_back(m_BlockNext);
    }
    // One copy of the camera's part, then the strip's own fields: the record is written once.
    auto* record = new (m_BlockNext) LineStripJobRecord(*m_Prototype);
    m_BlockNext += recordSize;
    record->worldSpace = objectToWorld == nullptr;
    record->pointCount = pointCount;
    if (objectToWorld)
        record->objectToWorld = *objectToWorld;
    std::copy(std::begin(parameters.colorTable), std::end(parameters.colorTable), record->parameters.colorTable);
    record->parameters.startColor = parameters.startColor;
    record->parameters.endColor = parameters.endColor;
    record->parameters.startWidth = parameters.startWidth;
    record->parameters.endWidth = parameters.endWidth;
    record->parameters.gradient = parameters.gradient;
    m_Records.push_back(record);
    m_VertexCounts.push_back(2 * pointCount);

    strip.offset = m_ByteOffset;
    strip.view = m_WorldToClip;
    strip.mask = m_CullingMask;
    m_Strips.push_back(&strip);
    m_ByteOffset += 2 * kStripVertexStride * pointCount;
    return record->Points();
}

void CameraFacingStripBatch::Build()
{
    if (m_Records.empty())
        return;
    DynamicVBOChunkHandle chunk;
    RunGeometryJobBatches(m_Device, &BuildStripOfRecord, m_Records.data(), m_VertexCounts.data(),
                          int32_t(m_Records.size()), kStripVertexStride, kPrimitiveTriangleStrip, chunk);
    for (CachedStrip* strip : m_Strips)
        strip->chunk = chunk;
    for (void* record : m_Records)
        static_cast<LineStripJobRecord*>(record)->~LineStripJobRecord();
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
