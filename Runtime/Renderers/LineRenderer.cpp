#include "Runtime/Renderers/LineRenderer.h"

#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"

namespace
{
constexpr uint32_t kStoredLineMetaFlags = 0x800;

// One rebuilt strip: written by the device (output), then the copies the job works on, then the
// points. The record and its points are one allocation of 288 + 12 n bytes, freed by the job.
struct alignas(16) LineStripJobRecord
{
    GeometryJobOutput output;
    Matrix4x4f objectToWorld;
    LineParameters parameters;
    bool worldSpace = false;

    Vector3f* Points() { return reinterpret_cast<Vector3f*>(this + 1); }
};
static_assert(sizeof(LineStripJobRecord) == 288);

LineStripJobRecord* NewLineStripJobRecord(uint32_t pointCount)
{
    const size_t bytes = sizeof(LineStripJobRecord) + size_t(pointCount) * sizeof(Vector3f);
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, alignof(LineStripJobRecord));
    return new (memory) LineStripJobRecord;
}

// Runs on a worker. Without output (no chunk) it only frees its record.
void RunLineStripJob(GeometryJobOutput& output, void* jobData)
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

struct StripVertexLayout
{
    uint32_t availableChannels = 0;
    const VertexDeclaration* declaration = nullptr;
};

StripVertexLayout GetStripVertexLayout(GfxDevice& device, const ChannelAssignments& channels)
{
    const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kStripChannelMask);
    return StripVertexLayout{format->GetAvailableChannels(),
                             format->GetVertexDeclaration(device, channels.channelMask, nullptr)};
}

void ApplySharedProperties(GfxDevice& device, const ShaderPropertySheet* sheet)
{
    if (sheet)
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, sheet));
}
} // namespace

template <class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(startWidth, "startWidth", kStoredLineMetaFlags);
    transfer.Transfer(endWidth, "endWidth", kStoredLineMetaFlags);
    transfer.Transfer(startColor, "m_StartColor", kStoredLineMetaFlags);
    transfer.Transfer(endColor, "m_EndColor", kStoredLineMetaFlags);
}

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererLine)
{
    m_Renderable = 0;
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kStoredLineMetaFlags);
    transfer.Transfer(m_Parameters, "m_Parameters", kStoredLineMetaFlags);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

KV_IMPLEMENT_OBJECT_TRANSFER(LineRenderer)

void LineRenderer::InitializeClass()
{
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_WorldSpace", "m_UseWorldSpace");
    GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Register(&PrepareLineRenderers);
}

void LineRenderer::CleanupClass()
{
    GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Unregister(&PrepareLineRenderers);
}

void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    m_UseWorldSpace = worldSpace;
    BoundsChanged();
}

void LineRenderer::SetPositions(std::vector<Vector3f> positions)
{
    m_Positions = std::move(positions);
    SetRenderable(m_Positions.size() >= 2);
    BoundsChanged();
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetRenderable(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        BoundsChanged();
}

void LineRenderer::ResetHook()
{
    Super::ResetHook();
    m_UseWorldSpace = true;
    m_Positions = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    m_Parameters.startColor = m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    SetRenderable(true);
}

void LineRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    if (m_BoundsDirty)
        BoundsChanged();
}

void LineRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
        if (Transform* transform = GetRenderTransform())
        {
            Matrix4x4f matrix;
            m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(matrix);
            m_TransformInfo.worldMatrix = matrix;
        }
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& position : m_Positions)
        box.Encapsulate(position);
    const AABB positions = box.IsValid() ? box.ToAABB() : AABB::zero;
    if (m_UseWorldSpace)
    {
        m_TransformInfo.worldAABB = positions;
        // A singular matrix inverts to zeros: the local box collapses to the origin.
        Matrix4x4f worldToLocal;
        InvertAffineMatrix(m_TransformInfo.worldMatrix, worldToLocal);
        TransformAABB(positions, worldToLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = positions;
        TransformAABB(positions, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

bool LineRenderer::IsStripCurrent(const DynamicVBO* vbo, const Matrix4x4f& worldToClip, uint32_t cullingMask) const
{
    return vbo && vbo->IsHandleValid(m_CachedChunk) && m_CachedMask == cullingMask &&
           std::memcmp(m_CachedView.m_Data, worldToClip.m_Data, sizeof(worldToClip.m_Data)) == 0;
}

void PrepareLineRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera)
{
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    const uint32_t cullingMask = camera.GetCullingMask();
    GfxDevice& device = GetGfxDevice();
    const DynamicVBO* vbo = device.GetDynamicVBO();

    std::vector<GeometryJobDesc> jobs;
    std::vector<LineRenderer*> rebuilt;
    uint32_t byteOffset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto& line = static_cast<LineRenderer&>(*renderers[i]);
        if (line.IsStripCurrent(vbo, worldToClip, cullingMask))
            continue;
        const uint32_t pointCount = uint32_t(line.m_Positions.size());
        if (pointCount < 2)
            continue;
        LineStripJobRecord* record = NewLineStripJobRecord(pointCount);
        if (!line.m_UseWorldSpace)
            record->objectToWorld = line.GetTransformInfo().worldMatrix;
        record->parameters.startColor = line.m_Parameters.startColor;
        record->parameters.endColor = line.m_Parameters.endColor;
        record->parameters.startWidth = line.m_Parameters.startWidth;
        record->parameters.endWidth = line.m_Parameters.endWidth;
        record->parameters.worldToCamera = worldToCamera;
        record->parameters.cameraToWorld = cameraToWorld;
        record->worldSpace = line.m_UseWorldSpace;
        std::memcpy(record->Points(), line.m_Positions.data(), size_t(pointCount) * sizeof(Vector3f));

        GeometryJobDesc job;
        job.handle = device.AllocateGeometryJob();
        job.output = &record->output;
        job.jobData = record;
        job.vertexStride = kStripVertexStride;
        job.vertexCount = 2 * pointCount;
        jobs.push_back(job);

        line.m_CachedOffset = byteOffset;
        line.m_CachedView = worldToClip;
        line.m_CachedMask = cullingMask;
        rebuilt.push_back(&line);
        byteOffset += 2 * kStripVertexStride * pointCount;
    }
    if (jobs.empty())
        return;
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&RunLineStripJob, jobs.data(), int32_t(jobs.size()),
                                          kPrimitiveTriangleStrip, chunk);
    for (LineRenderer* line : rebuilt)
        line->m_CachedChunk = chunk;
    // The first job's handle is the chunk's fence.
    device.SyncGeometryJob(jobs[0].handle);
}

void LineRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    if (m_Positions.size() < 2)
        return;
    Camera* camera = GetCameraManager().GetCurrentCamera();
    if (!camera)
        return;
    BaseRenderer* self = this;
    GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Invoke(&self, 1, *camera);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!vbo || !vbo->IsHandleValid(m_CachedChunk))
        return;
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    ApplySharedProperties(device, m_CustomProperties);
    const StripVertexLayout layout = GetStripVertexLayout(device, channels);
    const DynamicVBODrawRange range{kStripVertexStride, m_CachedOffset, 2 * uint32_t(m_Positions.size()), 0, 0};
    vbo->DrawChunk(m_CachedChunk, channels, layout.availableChannels, layout.declaration, &range, 1);
}

void LineRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    std::vector<DynamicVBODrawRange> ranges;
    ranges.reserve(size_t(batch.count));
    DynamicVBOChunkHandle chunk;
    for (int32_t i = 0; i < batch.count; ++i)
    {
        auto& line = static_cast<LineRenderer&>(*batch.instances[i].renderer);
        if (line.m_Positions.size() < 2)
            continue;
        if (ranges.empty())
            chunk = line.m_CachedChunk;
        ApplySharedProperties(device, line.m_CustomProperties);
        ranges.push_back(
            DynamicVBODrawRange{kStripVertexStride, line.m_CachedOffset, 2 * uint32_t(line.m_Positions.size()), 0, 0});
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (ranges.empty() || !vbo || !vbo->IsHandleValid(chunk))
        return;
    const StripVertexLayout layout = GetStripVertexLayout(device, channels);
    vbo->DrawChunk(chunk, channels, layout.availableChannels, layout.declaration, ranges.data(),
                   uint32_t(ranges.size()));
}
