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

// One strip's record: where its vertices go, then the copies the job works on, then the points.
// Records lie one after the other in blocks, so an allocation does not outweigh a strip's own
// work; the chunk's job frees the blocks.
struct alignas(16) LineStripJobRecord
{
    GeometryJobOutput output;
    Matrix4x4f objectToWorld;
    LineParameters parameters;
    bool worldSpace = true;
    uint32_t pointCount = 0;
    // Where the strip's vertices start within the chunk.
    uint32_t byteOffset = 0;

    Vector3f* Points() { return reinterpret_cast<Vector3f*>(this + 1); }
};
static_assert(sizeof(LineStripJobRecord) == 288);

namespace
{
// A block of records; a strip larger than that gets a block of its own size.
constexpr size_t kStripJobBlockBytes = 32 * 1024;

size_t AlignedRecordSize(uint32_t pointCount)
{
    constexpr size_t kAlign = alignof(LineStripJobRecord);
    return (GetStripJobRecordSize(pointCount) + kAlign - 1) / kAlign * kAlign;
}

void BuildStripOfRecord(void* userData, unsigned index)
{
    LineStripJobRecord& record = *static_cast<StripChunkJob*>(userData)->records[index];
    Vector3f* points = record.Points();
    if (!record.worldSpace)
        for (uint32_t i = 0; i < record.pointCount; ++i)
            points[i] = record.objectToWorld.MultiplyPoint3(points[i]);
    MinMaxAABB unusedBounds;
    record.parameters.outVertices = reinterpret_cast<StripVertex*>(record.output.vertices);
    record.parameters.outBounds = &unusedBounds;
    BuildCameraFacingStrip(record.parameters, points, record.pointCount);
}

// The chunk's one geometry job. Its strips are built by one parallel group, so the waking
// counts every strip job at once (one job per strip group used to wake a single worker, and the
// waiting thread ran the rest). Without output (no chunk) it only frees the records.
void RunStripChunkJob(GeometryJobOutput& output, void* jobData)
{
    auto& job = *static_cast<StripChunkJob*>(jobData);
    if (output.vertices)
    {
        for (LineStripJobRecord* record : job.records)
        {
            record->output.vertices = output.vertices + record->byteOffset;
            record->output.vertexBytes = 2 * kStripVertexStride * record->pointCount;
        }
        RunGeometryJobParts(&BuildStripOfRecord, &job, static_cast<int32_t>(job.records.size()));
    }
    for (LineStripJobRecord* record : job.records)
        record->~LineStripJobRecord();
    for (void* block : job.blocks)
        KV_FREE(kMemTempJobAlloc, block);
    job.records.clear();
    job.blocks.clear();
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
    m_Job.records.reserve(capacity);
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
        m_Job.blocks.push_back(m_BlockNext);
    }
    // One copy of the camera's part, then the strip's own fields: the record is written once.
    auto* record = new (m_BlockNext) LineStripJobRecord(*m_Prototype);
    m_BlockNext += recordSize;
    record->byteOffset = m_ByteOffset;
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
    m_Job.records.push_back(record);

    strip.offset = m_ByteOffset;
    strip.view = m_WorldToClip;
    strip.mask = m_CullingMask;
    m_Strips.push_back(&strip);
    m_ByteOffset += 2 * kStripVertexStride * pointCount;
    return record->Points();
}

void CameraFacingStripBatch::Build()
{
    if (m_Job.records.empty())
        return;
    GeometryJobOutput output;
    GeometryJobDesc job;
    job.handle = m_Device.AllocateGeometryJob();
    job.output = &output;
    job.jobData = &m_Job;
    job.vertexStride = kStripVertexStride;
    job.vertexCount = m_ByteOffset / kStripVertexStride;
    DynamicVBOChunkHandle chunk;
    m_Device.ScheduleDynamicVBOGeometryJobs(&RunStripChunkJob, &job, 1, kPrimitiveTriangleStrip, chunk);
    for (CachedStrip* strip : m_Strips)
        strip->chunk = chunk;
    m_Device.SyncGeometryJob(job.handle);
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
