#include "Runtime/Particles/Rendering/ParticleRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Rendering/ParticleQuads.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"

namespace
{
// Position, normal, colour, texture coordinate 0 and tangent: the layout of ParticleVertex.
constexpr uint32_t kParticleVertexChannels = 0x8F;

// What one job writes from; freed by the job. Without a buffer it writes the shared indices.
struct alignas(16) ParticleGeometryJob
{
    GeometryJobOutput output;
    ParticleBuffer* buffer = nullptr;
    ParticleGeometryParams params;
    ParticleRenderSettings settings;
    int32_t indexCount = 0;
};

void RunParticleGeometryJob(GeometryJobOutput& output, void* jobData)
{
    auto* job = static_cast<ParticleGeometryJob*>(jobData);
    if (job->buffer)
    {
        ParticleBuffer& buffer = *job->buffer;
        CompleteGeometryParams(job->params, job->settings);
        SortParticles(buffer, job->settings.sortMode, job->params.particleToCamera);
        ParticleRenderData data;
        data.colors = buffer.color.data();
        data.sizes = buffer.size.data();
        if (output.vertices)
            WriteQuads(job->params, job->settings, buffer, data, reinterpret_cast<ParticleVertex*>(output.vertices));
        buffer.Release();
    }
    else if (output.indices)
    {
        WriteQuadIndices(output.indices, job->indexCount);
    }
    job->~ParticleGeometryJob();
    KV_FREE(kMemTempJobAlloc, job);
}

ParticleGeometryJob* NewJob()
{
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleGeometryJob), alignof(ParticleGeometryJob));
    return new (memory) ParticleGeometryJob;
}

// The view's width at the far plane.
float ViewWidth(const Camera& camera)
{
    if (camera.GetOrthographic())
        return 2.0f * camera.GetOrthographicSize() * camera.GetAspect();
    return 2.0f * camera.GetFar() * std::tan(camera.GetFov() * 0.5f * kParticleDegreesToRadians) * camera.GetAspect();
}

ParticleRenderSettings SettingsOf(const ParticleSystemRenderer& renderer)
{
    ParticleRenderSettings settings;
    settings.renderMode = renderer.GetRenderMode();
    settings.sortMode = renderer.GetSortMode();
    settings.minParticleSize = renderer.GetMinParticleSize();
    settings.maxParticleSize = renderer.GetMaxParticleSize();
    settings.cameraVelocityScale = renderer.GetCameraVelocityScale();
    settings.velocityScale = renderer.GetVelocityScale();
    settings.lengthScale = renderer.GetLengthScale();
    settings.normalDirection = renderer.GetNormalDirection();
    settings.renderAlignment = renderer.GetRenderAlignment();
    settings.pivot = renderer.GetPivot();
    return settings;
}

// The main-thread part of a system's parameters for the camera.
ParticleGeometryParams ParamsFor(const ParticleSystem& system, const ParticleRenderSettings& settings,
                                 const Camera& camera, float viewWidth)
{
    ParticleGeometryParams params;
    const ParticlePlaybackState& state = system.GetState();
    params.worldToCamera = camera.GetWorldToCameraMatrix();
    params.localSimulation = system.GetMainSettings().moveWithTransform;
    params.particleToWorld = params.localSimulation ? state.localToWorld : Matrix4x4f::identity;
    if (const Transform* transform = system.GetGameObject().QueryTransform())
        params.emitterRotation.SetTR(Vector3f::zero, transform->GetRotation());
    params.cameraVelocity = camera.GetVelocity();
    params.particleScale = state.particleScale;
    SetParticleSizeLimits(params, settings, camera.GetOrthographic(), viewWidth, camera.GetFar());
    return params;
}

bool IsCurrent(const PreparedParticleGeometry& prepared, DynamicVBO& vbo, const Matrix4x4f& clip, uint32_t mask)
{
    return vbo.IsHandleValid(prepared.chunk) && prepared.cullingMask == mask &&
           std::memcmp(&prepared.clipMatrix, &clip, sizeof(Matrix4x4f)) == 0;
}
} // namespace

void PrepareParticleGeometry(BaseRenderer* const* renderers, int32_t count, Camera& camera)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!vbo)
        return;
    const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
    const uint32_t mask = camera.GetCullingMask();
    const float viewWidth = ViewWidth(camera);
    std::vector<GeometryJobDesc> jobs;
    std::vector<PreparedParticleGeometry*> prepared;
    uint32_t vertexBytes = 0;
    uint32_t largest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto& renderer = static_cast<ParticleSystemRenderer&>(*renderers[i]);
        PreparedParticleGeometry& geometry = renderer.GetPreparedGeometry();
        if (IsCurrent(geometry, *vbo, clip, mask))
            continue;
        const Kolvi::GameObject* gameObject = renderer.GetGameObjectPtr();
        ParticleSystem* system = gameObject ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
        geometry.chunk = DynamicVBOChunkHandle();
        geometry.clipMatrix = clip;
        geometry.cullingMask = mask;
        // Mesh particles are not drawn: they prepare nothing.
        const bool quads = renderer.GetRenderMode() != kParticleRenderMeshParticles;
        geometry.particleCount = system && quads ? uint32_t(system->GetParticleCount()) : 0;
        if (geometry.particleCount == 0)
            continue;
        ParticleGeometryJob* job = NewJob();
        job->settings = SettingsOf(renderer);
        job->params = ParamsFor(*system, job->settings, camera, viewWidth);
        job->buffer = &system->GetParticles();
        job->buffer->Retain();
        GeometryJobDesc desc;
        desc.handle = device.AllocateGeometryJob();
        desc.output = &job->output;
        desc.jobData = job;
        desc.vertexStride = sizeof(ParticleVertex);
        desc.vertexCount = 4 * geometry.particleCount;
        jobs.push_back(desc);
        geometry.vertexByteOffset = vertexBytes;
        vertexBytes += uint32_t(kParticleQuadBytes) * geometry.particleCount;
        largest = std::max(largest, geometry.particleCount);
        prepared.push_back(&geometry);
    }
    if (jobs.empty())
        return;
    ParticleGeometryJob* indices = NewJob();
    indices->indexCount = int32_t(6 * std::min(largest, kParticlesPerDrawRange));
    GeometryJobDesc indexDesc;
    indexDesc.handle = device.AllocateGeometryJob();
    indexDesc.output = &indices->output;
    indexDesc.jobData = indices;
    indexDesc.vertexStride = 1;
    indexDesc.indexCount = uint32_t(indices->indexCount);
    jobs.push_back(indexDesc);

    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&RunParticleGeometryJob, jobs.data(), int32_t(jobs.size()),
                                          kPrimitiveTriangles, chunk);
    // The first job's handle is the chunk's fence.
    device.SyncGeometryJob(jobs[0].handle);
    for (PreparedParticleGeometry* geometry : prepared)
        geometry->chunk = chunk;
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->SetPendingGfxFence(device.InsertCPUFence());
}

void DrawParticleGeometry(BaseRenderer* const* renderers, int32_t count, const ChannelAssignments& channels)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!vbo)
        return;
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kParticleVertexChannels);
    std::vector<DynamicVBODrawRange> ranges;
    const DynamicVBOChunkHandle* chunk = nullptr;
    const auto draw = [&] {
        if (chunk && !ranges.empty() && vbo->IsHandleValid(*chunk))
            vbo->DrawChunk(*chunk, channels, format->GetAvailableChannels(),
                           format->GetVertexDeclaration(device, channels.channelMask, nullptr), ranges.data(),
                           uint32_t(ranges.size()));
        ranges.clear();
    };
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& renderer = static_cast<const ParticleSystemRenderer&>(*renderers[i]);
        const PreparedParticleGeometry& geometry = renderer.GetPreparedGeometry();
        if (geometry.particleCount == 0 || renderer.GetRenderMode() == kParticleRenderMeshParticles)
            continue;
        // Renderers prepared together share a chunk and one draw.
        if (chunk && (chunk->chunkId != geometry.chunk.chunkId))
            draw();
        chunk = &geometry.chunk;
        for (uint32_t first = 0; first < geometry.particleCount; first += kParticlesPerDrawRange)
        {
            const uint32_t block = std::min(kParticlesPerDrawRange, geometry.particleCount - first);
            ranges.push_back(DynamicVBODrawRange{uint32_t(sizeof(ParticleVertex)),
                                                 geometry.vertexByteOffset + uint32_t(kParticleQuadBytes) * first,
                                                 4 * block, 0, 6 * block});
        }
    }
    draw();
}
