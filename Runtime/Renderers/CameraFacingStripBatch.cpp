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

// One strip's record: written by the device (output, on a job's first record), then the copies
// the job works on, then the points. Short strips share a job as a chain of records laid one after
// the other in the job's one block, so neither the job's scheduling nor an allocation a strip
// outweighs the strip's own work; the job frees the block.
struct alignas(16) LineStripJobRecord
{
    GeometryJobOutput output;
    Matrix4x4f objectToWorld;
    LineParameters parameters;
    bool worldSpace = true;
    uint32_t pointCount = 0;
    LineStripJobRecord* next = nullptr;

    Vector3f* Points() { return reinterpret_cast<Vector3f*>(this + 1); }
};
static_assert(sizeof(LineStripJobRecord) == 288);

namespace
{
// Points a job gathers before the next strip starts a job of its own.
constexpr uint32_t kStripPointsPerJob = 512;
// A job's block; a strip larger than that gets a block of its own size.
constexpr size_t kStripJobBlockBytes = 32 * 1024;

size_t AlignedRecordSize(uint32_t pointCount)
{
    constexpr size_t kAlign = alignof(LineStripJobRecord);
    return (GetStripJobRecordSize(pointCount) + kAlign - 1) / kAlign * kAlign;
}

// Runs on a worker over its chain of strips, which lie one after the other in its output.
// Without output (no chunk) it only frees the records.
void RunStripJob(GeometryJobOutput& output, void* jobData)
{
    auto* out = reinterpret_cast<StripVertex*>(output.vertices);
    for (auto* record = static_cast<LineStripJobRecord*>(jobData); record != nullptr;)
    {
        if (out)
        {
            Vector3f* points = record->Points();
            if (!record->worldSpace)
                for (uint32_t i = 0; i < record->pointCount; ++i)
                    points[i] = record->objectToWorld.MultiplyPoint3(points[i]);
            MinMaxAABB unusedBounds;
            record->parameters.outVertices = out;
            record->parameters.outBounds = &unusedBounds;
            BuildCameraFacingStrip(record->parameters, points, record->pointCount);
            out += 2 * record->pointCount;
        }
        LineStripJobRecord* next = record->next;
        record->~LineStripJobRecord();
        record = next;
    }
    // The first record starts the block.
    KV_FREE(kMemTempJobAlloc, jobData);
}
} // namespace

size_t GetStripJobRecordSize(uint32_t pointCount)
{
    return sizeof(LineStripJobRecord) + size_t(pointCount) * sizeof(Vector3f);
}

CameraFacingStripBatch::CameraFacingStripBatch(Camera& camera)
    : m_Device(GetGfxDevice()), m_VBO(m_Device.GetDynamicVBO()), m_WorldToCamera(camera.GetWorldToCameraMatrix()),
      m_CameraToWorld(camera.GetCameraToWorldMatrix()), m_WorldToClip(camera.GetWorldToClipMatrix()),
      m_CullingMask(camera.GetCullingMask())
{
}

bool CameraFacingStripBatch::IsCurrent(const CachedStrip& strip) const
{
    return m_VBO && m_VBO->IsHandleValid(strip.chunk) && strip.mask == m_CullingMask &&
           std::memcmp(strip.view.m_Data, m_WorldToClip.m_Data, sizeof(m_WorldToClip.m_Data)) == 0;
}

Vector3f* CameraFacingStripBatch::Add(CachedStrip& strip, uint32_t pointCount, const LineParameters& parameters,
                                      const Matrix4x4f* objectToWorld)
{
    const size_t recordSize = AlignedRecordSize(pointCount);
    const bool joinsLastJob = !m_Jobs.empty() && m_Jobs.back().vertexCount < 2 * kStripPointsPerJob &&
                              size_t(m_BlockEnd - m_BlockNext) >= recordSize;
    if (!joinsLastJob)
    {
        const size_t blockSize = std::max(kStripJobBlockBytes, recordSize);
        m_BlockNext = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, blockSize, alignof(LineStripJobRecord)));
        m_BlockEnd = m_BlockNext + blockSize;
    }
    auto* record = new (m_BlockNext) LineStripJobRecord;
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
    record->parameters.worldToCamera = m_WorldToCamera;
    record->parameters.cameraToWorld = m_CameraToWorld;

    if (!joinsLastJob)
    {
        GeometryJobDesc job;
        job.handle = m_Device.AllocateGeometryJob();
        job.output = &record->output;
        job.jobData = record;
        job.vertexStride = kStripVertexStride;
        m_Jobs.push_back(job);
    }
    else
        m_LastRecord->next = record;
    m_LastRecord = record;
    m_Jobs.back().vertexCount += 2 * pointCount;

    strip.offset = m_ByteOffset;
    strip.view = m_WorldToClip;
    strip.mask = m_CullingMask;
    m_Strips.push_back(&strip);
    m_ByteOffset += 2 * kStripVertexStride * pointCount;
    return record->Points();
}

void CameraFacingStripBatch::Build()
{
    if (m_Jobs.empty())
        return;
    DynamicVBOChunkHandle chunk;
    m_Device.ScheduleDynamicVBOGeometryJobs(&RunStripJob, m_Jobs.data(), int32_t(m_Jobs.size()),
                                            kPrimitiveTriangleStrip, chunk);
    for (CachedStrip* strip : m_Strips)
        strip->chunk = chunk;
    // The first job's handle is the chunk's fence.
    m_Device.SyncGeometryJob(m_Jobs[0].handle);
    m_Jobs.clear();
    m_Strips.clear();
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
