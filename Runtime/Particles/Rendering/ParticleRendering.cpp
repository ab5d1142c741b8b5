/*
 * Turns particle systems into vertices for one camera and draws them. PrepareParticleGeometry runs
 * on the main thread: it copies what each renderer's job needs, groups the jobs into a mesh chunk
 * and a quad chunk, and waits for them. Each job sorts its system's particles, evaluates their
 * look and writes the vertices. The chunk, offsets and counts are kept in the renderer's
 * PreparedParticleGeometry, which DrawParticleGeometry reads later, so preparing has to come
 * before drawing. Quads share one index list, while mesh particles bring their own indices and
 * matrix.
 */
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
#include "Runtime/Particles/Rendering/ParticleRenderModules.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"

namespace
{
// Position, normal, colour, texture coordinate 0 and tangent: the layout of ParticleVertex.
constexpr uint32_t kParticleVertexChannels = 0x8F;

// What one job writes from; freed by the job. Without a buffer it writes the shared indices.
struct alignas(16) ParticleGeometryJob
{
    // The job descriptor points at this member, so the job must stay at its address until it has
    // run.
    GeometryJobOutput output;
    // Retained when the job is prepared and released at the end of its run.
    ParticleBuffer* buffer = nullptr;
    ParticleGeometryParams params;
    ParticleRenderSettings settings;
    ParticleRenderModules modules;
    int32_t indexCount = 0;
    // Mesh particles: the table, and the prepared geometry that draws the chunk ends the job sets.
    MeshParticleTable meshes;
    // Points into the renderer's own record, which the job fills in while the preparing thread
    // waits.
    PreparedParticleGeometry* drawn = nullptr;
};

// NewJob builds the job with placement new, so the destructor is called by hand before the memory
// goes back under the same label.
void DeleteJob(ParticleGeometryJob* job)
{
    job->~ParticleGeometryJob();
    KV_FREE(kMemTempJobAlloc, job);
}

void WriteMeshes(ParticleGeometryJob& job, const GeometryJobOutput& output, const ParticleRenderData& data)
{
    MeshParticleTable& table = job.meshes;
    const ParticleBuffer& buffer = *job.buffer;
    // Without output memory the chunk count becomes 0. It is copied to the renderer below, and
    // DrawMeshParticles then draws nothing.
    if (!output.vertices || !output.indices)
        table.chunkCount = 0;
    else if (job.settings.sortMode != kParticleSortUnsorted)
        // Sorted, the particles draw their meshes in another order: the chunks end elsewhere,
        // within the room the table gave them.
        SetMeshParticleChunkEnds(table, buffer, output.vertexBytes / table.vertexStride,
                                 output.indexBytes / uint32_t(sizeof(uint16_t)));
    WriteMeshParticles(job.params, job.settings, buffer, data, table, output.vertices, output.indices);
    job.drawn->meshChunkCount = table.chunkCount;
    std::copy(table.chunkEnds, table.chunkEnds + table.chunkCount, job.drawn->meshChunkEnds);
}

// Runs once for each job and frees it at the end, so neither jobData nor anything inside it may be
// used afterwards. Missing output memory skips the quad or index writing, but the buffer is still
// released.
void RunParticleGeometryJob(GeometryJobOutput& output, void* jobData)
{
    auto* job = static_cast<ParticleGeometryJob*>(jobData);
    if (job->buffer)
    {
        ParticleBuffer& buffer = *job->buffer;
        // Sorting needs particleToCamera, which this call computes.
        CompleteGeometryParams(job->params, job->settings);
        // Sorting comes before the evaluation because colours, sizes and frames are stored by
        // particle index; a later reordering would give them to the wrong particles.
        SortParticles(buffer, job->settings.sortMode, job->params.particleToCamera);
        const size_t count = buffer.GetParticleCount();
        dynamic_array<ColorRGBA32> colors(count, kMemTempJobAlloc);
        dynamic_array<float> sizes(count, kMemTempJobAlloc);
        // Stays empty without the sheet module. The null pointer passed on in that case, not the
        // empty array, tells the later steps that there are no frames.
        dynamic_array<float> frames(job->modules.uv.enabled ? count : 0, kMemTempJobAlloc);
        EvaluateRenderData(job->modules, buffer, colors.data(), sizes.data(),
                           job->modules.uv.enabled ? frames.data() : nullptr, 0, count);
        ParticleRenderData data;
        data.colors = colors.data();
        data.sizes = sizes.data();
        data.frames = job->modules.uv.enabled ? frames.data() : nullptr;
        // A mesh count above 0 marks a mesh job; BuildMeshParticleTable is called just for
        // renderers in the mesh mode.
        if (job->meshes.meshCount > 0)
            WriteMeshes(*job, output, data);
        else if (output.vertices)
            WriteQuads(job->params, job->settings, buffer, data, reinterpret_cast<ParticleVertex*>(output.vertices));
        job->meshes.ReleaseMeshData();
        // Balances the Retain made at preparation, and comes after the last read of the buffer.
        buffer.Release();
    }
    else if (output.indices)
    {
        WriteQuadIndices(output.indices, job->indexCount);
    }
    DeleteJob(job);
}

ParticleGeometryJob* NewJob()
{
    // The job type asks for 16-byte alignment, so the allocation has to pass that on.
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleGeometryJob), alignof(ParticleGeometryJob));
    return new (memory) ParticleGeometryJob;
}

// The view's width at the far plane.
float ViewWidth(const Camera& camera)
{
    // The orthographic size counts as half the view's height: size 5 with an aspect of 1.6 gives a
    // width of 16.
    if (camera.GetOrthographic())
        return 2.0f * camera.GetOrthographicSize() * camera.GetAspect();
    // The field of view is the vertical angle in degrees. With 90 degrees, a far plane at 100 and
    // an aspect of 1, the half angle's tangent is 1 and the width 200.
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
    // Without a transform the rotation stays the identity. The zero translation keeps the
    // emitter's position out of this matrix.
    if (const Transform* transform = system.GetGameObject().QueryTransform())
        params.emitterRotation.SetTR(Vector3f::zero, transform->GetRotation());
    params.cameraVelocity = camera.GetVelocity();
    params.particleScale = state.particleScale;
    SetParticleSizeLimits(params, settings, camera.GetOrthographic(), viewWidth, camera.GetFar());
    return params;
}

// True when the geometry was made for the same view and its chunk still exists. The matrices are
// compared bit by bit, so the smallest camera change leads to a new preparation.
bool IsCurrent(const PreparedParticleGeometry& prepared, DynamicVBO& vbo, const Matrix4x4f& clip, uint32_t mask)
{
    return vbo.IsHandleValid(prepared.chunk) && prepared.cullingMask == mask &&
           std::memcmp(&prepared.clipMatrix, &clip, sizeof(Matrix4x4f)) == 0;
}
} // namespace

namespace
{
// The jobs of one schedule call, and the renderers that draw from its chunk.
struct ParticleJobGroup
{
    std::vector<GeometryJobDesc> jobs;
    std::vector<PreparedParticleGeometry*> prepared;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;

    // Queues a job and records where its output will lie in the chunk. The offsets follow from the
    // jobs added before, so the jobs have to be scheduled in the order they were added.
    void Add(GfxDevice& device, ParticleGeometryJob* job, uint32_t stride, uint32_t vertices, uint32_t indices,
             PreparedParticleGeometry& geometry)
    {
        GeometryJobDesc desc;
        desc.handle = device.AllocateGeometryJob();
        desc.output = &job->output;
        desc.jobData = job;
        desc.vertexStride = stride;
        desc.vertexCount = vertices;
        desc.indexCount = indices;
        jobs.push_back(desc);
        // The scheduler starts each job's vertices at a multiple of its stride.
        geometry.vertexByteOffset = (vertexBytes + stride - 1) / stride * stride;
        // Takes the rounded start: with 100 bytes used and a stride of 52, the vertices begin at
        // 104. Indices are all two bytes wide and need no padding.
        geometry.indexByteOffset = indexBytes;
        vertexBytes = geometry.vertexByteOffset + stride * vertices;
        indexBytes += uint32_t(sizeof(uint16_t)) * indices;
        prepared.push_back(&geometry);
    }
    // Runs the jobs into one chunk and waits for them; true when there were any.
    bool Run(GfxDevice& device)
    {
        if (jobs.empty())
            return false;
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunParticleGeometryJob, jobs.data(), int32_t(jobs.size()),
                                              kPrimitiveTriangles, chunk);
        // The first job's handle is the chunk's fence.
        device.SyncGeometryJob(jobs[0].handle);
        // The renderers get the handle after the wait, so a valid chunk in their record already
        // has its contents.
        for (PreparedParticleGeometry* geometry : prepared)
            geometry->chunk = chunk;
        return true;
    }
};

// Mesh particles turn about their axes: the buffers get them once the renderer draws meshes.
void AddRotationAxes(ParticleSystem& system)
{
    // The check keeps a system that is prepared again from getting the axes twice.
    for (ParticleBuffer* buffer : {&system.GetParticles(), &system.GetIncomingParticles()})
        if (!buffer->HasAxisOfRotation())
            buffer->AddAxisOfRotation();
}
} // namespace

// Prepares the renderers that have no current geometry for this camera. They must all be
// ParticleSystemRenderers, since the cast below is unchecked. Without a device or a dynamic vertex
// buffer nothing happens.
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
    ParticleJobGroup meshJobs, quadJobs;
    uint32_t largest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto& renderer = static_cast<ParticleSystemRenderer&>(*renderers[i]);
        PreparedParticleGeometry& geometry = renderer.GetPreparedGeometry();
        if (IsCurrent(geometry, *vbo, clip, mask))
            continue;
        const Kolvi::GameObject* gameObject = renderer.GetGameObjectPtr();
        ParticleSystem* system = gameObject ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
        // The record is reset before the early exits below, so a system that is now empty cannot
        // be drawn with its earlier chunk or counts.
        geometry.chunk = DynamicVBOChunkHandle();
        geometry.clipMatrix = clip;
        geometry.cullingMask = mask;
        geometry.meshChunkCount = 0;
        geometry.particleCount = system ? uint32_t(system->GetParticleCount()) : 0;
        if (geometry.particleCount == 0)
            continue;
        const bool meshes = renderer.GetRenderMode() == kParticleRenderMeshParticles;
        // Done before the job exists, because the job then works on the same buffer.
        if (meshes)
            AddRotationAxes(*system);
        ParticleGeometryJob* job = NewJob();
        if (meshes && !BuildMeshParticleTable(renderer, system->GetParticles(), job->meshes))
        {
            // Without a usable first mesh nothing is drawn.
            geometry.particleCount = 0;
            // The job is not queued yet and holds no reference to the buffer, so deleting it is
            // all the cleanup needed here. The zero particle count makes drawing skip this
            // renderer.
            DeleteJob(job);
            continue;
        }
        job->settings = SettingsOf(renderer);
        job->params = ParamsFor(*system, job->settings, camera, viewWidth);
        job->modules = ParticleRenderModules(system->GetModules());
        if (job->modules.uv.enabled)
        {
            // The stored tile counts are bounded by the consistency check from below only.
            job->params.tilesX = uint16_t(std::clamp(job->modules.uv.tilesX, 1, 65535));
            // The clamp comes before the narrowing: 70,000 would otherwise wrap to 4,464 in 16
            // bits. The lower bound of 1 keeps the tile count from becoming zero.
            job->params.tilesY = uint16_t(std::clamp(job->modules.uv.tilesY, 1, 65535));
        }
        job->buffer = &system->GetParticles();
        // Keeps the buffer alive until the job releases it.
        job->buffer->Retain();
        if (meshes)
        {
            job->drawn = &geometry;
            // Mesh vertices are placed by this matrix when drawn, unlike quads, which are drawn
            // with the identity.
            geometry.drawMatrix = job->params.particleToWorld;
            geometry.meshVertexStride = job->meshes.vertexStride;
            geometry.meshFormat = job->meshes.format;
            meshJobs.Add(device, job, job->meshes.vertexStride, job->meshes.VertexCount(), job->meshes.IndexCount(),
                         geometry);
        }
        else
        {
            // Quad jobs ask for no indices, so the group's index space stays free for the shared
            // list added after the loop.
            quadJobs.Add(device, job, sizeof(ParticleVertex), 4 * geometry.particleCount, 0, geometry);
            largest = std::max(largest, geometry.particleCount);
        }
    }
    if (!quadJobs.jobs.empty())
    {
        ParticleGeometryJob* indices = NewJob();
        // The list needs to cover just the longest single draw range, as larger systems are split
        // and each range starts again at index 0. If the largest system has 3 particles, that
        // makes 18 indices.
        indices->indexCount = int32_t(6 * std::min(largest, kParticlesPerDrawRange));
        GeometryJobDesc indexDesc;
        indexDesc.handle = device.AllocateGeometryJob();
        indexDesc.output = &indices->output;
        indexDesc.jobData = indices;
        indexDesc.vertexStride = 1;
        indexDesc.indexCount = uint32_t(indices->indexCount);
        // Bypasses Add because no renderer owns this job. It is the only one in the group with
        // indices, so the list starts at index byte 0, which the quad draws rely on.
        quadJobs.jobs.push_back(indexDesc);
    }
    // Both results are stored first; joining the calls with || would skip the quads whenever
    // meshes ran.
    const bool ranMeshes = meshJobs.Run(device);
    const bool ranQuads = quadJobs.Run(device);
    if (ranMeshes || ranQuads)
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SetPendingGfxFence(device.InsertCPUFence());
}

namespace
{
// One draw of a mesh system's chunks, with its matrix.
void DrawMeshParticles(GfxDevice& device, DynamicVBO& vbo, const PreparedParticleGeometry& geometry,
                       const ChannelAssignments& channels)
{
    if (!geometry.meshFormat || geometry.meshChunkCount == 0 || !vbo.IsHandleValid(geometry.chunk))
        return;
    DynamicVBODrawRange ranges[kMaxMeshParticleChunks];
    uint32_t rangeCount = 0;
    MeshParticleChunkEnd before;
    // Chunk ends are running totals, so each range is the difference from the end before. With
    // ends of 100 vertices and 300 indices, then 150 and 450, the second range has 50 vertices
    // from vertex 100 and 150 indices from index byte 600.
    for (int32_t j = 0; j < geometry.meshChunkCount; ++j)
    {
        const MeshParticleChunkEnd& end = geometry.meshChunkEnds[j];
        if (end.indices > before.indices)
            ranges[rangeCount++] = DynamicVBODrawRange{
                geometry.meshVertexStride, geometry.vertexByteOffset + before.vertices * geometry.meshVertexStride,
                end.vertices - before.vertices,
                geometry.indexByteOffset + before.indices * uint32_t(sizeof(uint16_t)), end.indices - before.indices};
        before = end;
    }
    if (rangeCount == 0)
        return;
    device.SetWorldMatrixAndType(geometry.drawMatrix, 0);
    const MeshVertexFormat& format = *geometry.meshFormat;
    vbo.DrawChunk(geometry.chunk, channels, format.GetAvailableChannels(),
                  format.GetVertexDeclaration(device, channels.channelMask, nullptr), ranges, rangeCount);
}
} // namespace

// Draws what was last prepared, without checking it against a camera. Mesh systems go first, each
// with its own matrix, and the quads follow, whatever their order in the list.
void DrawParticleGeometry(BaseRenderer* const* renderers, int32_t count, const ChannelAssignments& channels)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!vbo)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& renderer = static_cast<const ParticleSystemRenderer&>(*renderers[i]);
        if (renderer.GetRenderMode() == kParticleRenderMeshParticles && renderer.GetPreparedGeometry().particleCount > 0)
            DrawMeshParticles(device, *vbo, renderer.GetPreparedGeometry(), channels);
    }
    // Quad vertices are already in world space, and the mesh draws may have left another matrix
    // set.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kParticleVertexChannels);
    std::vector<DynamicVBODrawRange> ranges;
    const DynamicVBOChunkHandle* chunk = nullptr;
    // Draws the collected ranges and empties the list, even when the chunk is no longer valid, so
    // that its ranges cannot end up in the next chunk's draw.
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
        // Splits a system into ranges that all use the shared list from its start. Five particles
        // left over make a last range of 20 vertices and 30 indices, and each particle before it
        // moves the vertex offset by 208 bytes.
        for (uint32_t first = 0; first < geometry.particleCount; first += kParticlesPerDrawRange)
        {
            const uint32_t block = std::min(kParticlesPerDrawRange, geometry.particleCount - first);
            ranges.push_back(DynamicVBODrawRange{uint32_t(sizeof(ParticleVertex)),
                                                 geometry.vertexByteOffset + uint32_t(kParticleQuadBytes) * first,
                                                 4 * block, 0, 6 * block});
        }
    }
    // The loop draws only when the chunk changes, so the last chunk's ranges are still waiting
    // here.
    draw();
}
