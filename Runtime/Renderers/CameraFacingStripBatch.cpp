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

// One strip's job: written by the device (output), then the copies the job works on, then the
// points, all in one allocation freed by the job.
struct alignas(16) LineStripJobRecord
{
    GeometryJobOutput output;
    Matrix4x4f objectToWorld;
    LineParameters parameters;
    bool worldSpace = true;

    Vector3f* Points() { return reinterpret_cast<Vector3f*>(this + 1); }
};
static_assert(sizeof(LineStripJobRecord) == 288);

namespace
{
// Runs on a worker. Without output (no chunk) it only frees its record.
void RunStripJob(GeometryJobOutput& output, void* jobData)
{
    auto* record = static_cast<LineStripJobRecord*>(jobData);
    if (output.vertices)
    {
        const uint32_t pointCount = output.vertexBytes / (2 * kStripVertexStride);
        Vector3f* points = record->Points();
        if (!record->worldSpace)
            for (uint32_t i = 0; i < pointCount; ++i)
                points[i] = record->objectToWorld.MultiplyPoint3(points[i]);
        MinMaxAABB unusedBounds;
        record->parameters.outVertices = reinterpret_cast<StripVertex*>(output.vertices);
        record->parameters.outBounds = &unusedBounds;
        BuildCameraFacingStrip(record->parameters, points, pointCount);
    }
    record->~LineStripJobRecord();
    KV_FREE(kMemTempJobAlloc, record);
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
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, GetStripJobRecordSize(pointCount), alignof(LineStripJobRecord));
    auto* record = new (memory) LineStripJobRecord;
    record->worldSpace = objectToWorld == nullptr;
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

    GeometryJobDesc job;
    job.handle = m_Device.AllocateGeometryJob();
    job.output = &record->output;
    job.jobData = record;
    job.vertexStride = kStripVertexStride;
    job.vertexCount = 2 * pointCount;
    m_Jobs.push_back(job);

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
