// The skinned mesh renderer's deformation: the path choice (none, CPU job, GPU), the skin
// records, their dispatch to the device's geometry jobs or GPU skinning, the per-frame batch over
// the visible renderers, on-demand skinning at draw time, and the hand-over to cloth.
#include <algorithm>
#include <cstring>

#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCompute.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Skinning/ScratchArray.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Output buffer usages: the device's dynamic and stream vertex data, and the static copy a GPU
// skinning pass writes.
constexpr int32_t kOutputUsageDynamic = 1;
constexpr int32_t kOutputUsageStream = 2;
constexpr int32_t kOutputUsageGPUWritten = 3;
// The first stream of a skinned mesh: position, normal, tangent.
constexpr uint32_t kSkinnedStreamChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                            (1u << kShaderChannelTangent);

// Reset at the start of each batch call, before its early returns, so a call that skins nothing
// leaves zeros and a second call in the frame replaces the numbers of the first.
SkinningBatchStats s_LastBatchStats;

bool IsDrawTimeGPUSkinningAllowed(const GfxDevice& device)
{
    // These devices run the skinning pass between draws only at a cost; the frame batch may still.
    const int32_t kind = int32_t(device.GetRenderer());
    return kind != kGfxRendererOpenGLES3x && kind != kGfxRendererOpenGLCore;
}

// The GPU pass reads float positions, normals and tangents packed in that order.
bool HasGPUSkinnableStream(const Mesh& mesh)
{
    const VertexData& data = mesh.GetVertexData();
    const StreamInfo& stream = data.GetStream(0);
    // Any further channel in the stream rules the GPU pass out, and so does a missing position.
    if ((stream.channelMask & ~kSkinnedStreamChannels) || !(stream.channelMask & (1u << kShaderChannelVertex)))
        return false;
    // The offset the next present channel must have. With all three, position is at 0, normal at
    // 12, tangent at 24 and the stride is 40; without normals the tangent moves to 12 and the
    // stride is 28. Padding anywhere breaks the match and the mesh is skinned on the CPU.
    uint32_t expected = 0;
    for (const int32_t channel : {int32_t(kShaderChannelVertex), int32_t(kShaderChannelNormal), int32_t(kShaderChannelTangent)})
    {
        const ChannelInfo& info = data.GetChannel(channel);
        if (!info.IsValid())
            continue;
        const uint8_t dimension = channel == kShaderChannelTangent ? 4 : 3;
        if (info.stream != 0 || info.format != kChannelFormatFloat || info.dimension != dimension ||
            info.offset != expected)
            return false;
        expected += 4u * dimension;
    }
    return expected == stream.stride;
}

// Looks at the mesh's channels without asking for their stream. That holds because GPU records are
// made only after HasGPUSkinnableStream found each present one in stream 0.
uint32_t GPUSkinChannelsOf(const Mesh& mesh)
{
    uint32_t channels = kGPUSkinPosition;
    if (mesh.HasChannel(kShaderChannelNormal))
        channels |= kGPUSkinNormal;
    if (mesh.HasChannel(kShaderChannelTangent))
        channels |= kGPUSkinTangent;
    return channels;
}
} // namespace

// Cloth rules the GPU out because its input has to be read back on the CPU. The mesh test stands
// before the stream test, which dereferences the mesh.
bool SkinnedMeshRenderer::CanSkinOnGPU() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return !m_Cloth && m_GPUPoseBuffer && settings && settings->gpuSkinning && GetGraphicsCaps().hasGPUSkinning &&
           m_CachedMesh && HasGPUSkinnableStream(*m_CachedMesh);
}

// Builds the record for one deformation, or returns null when there is nothing to skin or no pose.
// The caller owns the result and must run it with free-after-run set or destroy it. The bone
// matrices may still be being written when this returns; the record's fence then covers them.
SkinJob* SkinnedMeshRenderer::PrepareSkin(uint32_t flags, JobBatchDispatcher* batch)
{
    m_SkinRequested = false;
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetSubMeshCount() == 0)
        return nullptr;
    // The bind poses set the bone count, not the renderer's bone list; it sizes the matrix array
    // and bounds the influence indices.
    int32_t bones = int32_t(mesh->GetBindPoses().size());
    const int32_t active = GetActiveBlendShapeCount();
    bool skinning = false, gpu = false;
    if (bones >= 1)
    {
        // The influences index the matrix array directly, so an index at or past the bone count
        // would read beyond it.
        if (!mesh->CheckBoneIndices(uint32_t(bones)))
        {
            KV_LOG_ERROR_OBJECT("Bone influences do not match bones.", GetInstanceID());
            return nullptr;
        }
        if (mesh->GetSkin().empty())
            bones = 0;
        else if (m_Bones.empty() && !m_BoundAnimator)
        {
            BindToAnimator();
            // A mesh with no skeleton to follow is not dropped: it goes on with 0 bones, as a copy
            // with its blend shapes.
            if (m_SkeletonIndices.empty())
                bones = 0;
        }
        if (bones > 0)
        {
            skinning = true;
            // The GPU pass is given no blend-shape data, so a single active shape keeps the mesh
            // on the CPU.
            gpu = (flags & kSkinAllowGPU) && active == 0 && CanSkinOnGPU();
        }
    }
    else
        bones = 0;

    const VertexData& vertexData = mesh->GetVertexData();
    m_MeshChannelMask = vertexData.GetChannelMask();
    // With 0 bones and 0 shapes the allocation holds one matrix, which the cloth branch below
    // fills. With shapes and no bones it holds none, hence that branch's test for no active
    // shapes. Setting the matrix pointer to null elsewhere loses no memory, since the matrices are
    // part of the record's allocation.
    SkinJob* record = CreateSkinJob(bones, active);
    record->vertexCount = int32_t(mesh->GetVertexCount());
    record->gpu = gpu;
    Transform* root = GetRootBoneTransform();
    if (skinning)
    {
        record->bonesPerVertex = GetBonesPerVertex();
        // The influence form must match the bones per vertex set just above, because the kernels
        // choose the layout by that number.
        record->influences = mesh->GetSkinInfluences(record->bonesPerVertex);
        const Matrix4x4f rootInverse = root ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        // An empty bone list means the animator's pose is used, and a job may fill the matrices
        // later. With a bone list they are computed here from the transforms.
        const bool posed = m_Bones.empty() ? FillPoseFromAnimator(*record, batch)
                                           : CalculateSkinMatrices(rootInverse, record->boneMatrices, bones);
        if (!posed)
        {
            DestroySkinJob(record);
            return nullptr;
        }
    }
    else if (m_Cloth && active == 0 && root)
        // The copied vertices carry the root's scale for the cloth.
        root->GetWorldScaleMatrix4x4(record->boneMatrices[0]);
    else
        record->boneMatrices = nullptr;
    if (active > 0)
    {
        // The weights are copied into the record, so later changes on the renderer do not reach a
        // running job; the shape frames are only pointed to.
        std::copy_n(m_BlendShapeWeights.data(), active, record->blendShapeWeights);
        record->blendShapeData = &mesh->GetBlendShapeData();
    }
    // Only stream 0 is deformed. Source and destination share its stride, so the channel offsets
    // serve both.
    const StreamInfo& stream = vertexData.GetStream(0);
    record->sourceVertices = vertexData.GetData() ? vertexData.GetData() + stream.offset : nullptr;
    record->sourceStride = record->destinationStride = stream.stride;

    if (!(flags & kSkinLeaveOutputBuffer) && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (!m_OutputVertexBuffer)
            m_OutputVertexBuffer = device.CreateVertexBuffer();
        const int32_t usage =
            gpu ? kOutputUsageGPUWritten : int32_t(device.GetRenderer()) == 0 ? kOutputUsageStream : kOutputUsageDynamic;
        const uint32_t size = uint32_t(record->vertexCount) * uint32_t(stream.stride);
        // The buffer is set up again only when its usage or byte size changes: 1000 vertices of 40
        // bytes need 40000. A mesh that moves between GPU and CPU skinning changes usage, and so
        // gets new storage at the same size.
        if (m_OutputVertexBuffer && (usage != m_OutputUsage || size != m_OutputSize))
        {
            device.UpdateBuffer(m_OutputVertexBuffer, GfxBufferUsage(usage), 0, size, nullptr);
            m_OutputUsage = usage;
            m_OutputSize = size;
        }
    }
    // The offsets and destination below serve the CPU kernels alone.
    if (gpu)
        return record;
    for (const int32_t channel : {int32_t(kShaderChannelNormal), int32_t(kShaderChannelTangent)})
    {
        const ChannelInfo& info = vertexData.GetChannel(channel);
        // A normal or tangent in another stream counts as absent, since the kernels see stream 0
        // only. Its offset is then 0, which is the position's, so the flag must be read before the
        // offset.
        const bool present = info.IsValid() && info.stream == 0;
        (channel == kShaderChannelNormal ? record->hasNormals : record->hasTangents) = present;
        (channel == kShaderChannelNormal ? record->normalOffset : record->tangentOffset) = present ? info.offset : 0;
    }
    if (flags & kSkinIntoCPUCopy)
    {
        // Resized before its address is taken, as resizing may move the storage; it must not be
        // resized again until the record has run. The copy belongs to the renderer and outlives
        // the record, which lets UploadClothResult read it later.
        m_CPUVertexCopy.resize(size_t(record->vertexCount) * size_t(stream.stride));
        record->destinationVertices = m_CPUVertexCopy.data();
    }
    return record;
}

SkinJob* SkinnedMeshRenderer::PrepareSkinForFrame(uint32_t flags, JobBatchDispatcher* batch)
{
    SkinJob* record = PrepareSkin(flags, batch);
    if (record && record->gpu)
    {
        record->gpuWeightBuffer = m_CachedMesh->GetSkinBuffer(record->bonesPerVertex);
        if (!record->gpuWeightBuffer)
        {
            // No device copy of the skin: this frame deforms on the CPU.
            DestroySkinJob(record);
            // The second pass builds a whole new record without the GPU flag; it also switches the
            // output buffer from GPU-written to a usage the CPU path can fill.
            record = PrepareSkin(flags & ~uint32_t(kSkinAllowGPU), batch);
        }
    }
    return record;
}

// Makes a record with matrices and influences only, for the given matrix in place of the root's
// inverse. It has no vertices, destination or blend shapes, and the caller destroys it. Null means
// no bind poses, no skin or no pose.
SkinJob* SkinnedMeshRenderer::PreparePoseSampling(const Matrix4x4f& matrix)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetBindPoses().empty() || mesh->GetSkin().empty())
        return nullptr;
    const int32_t bones = int32_t(mesh->GetBindPoses().size());
    if (m_Bones.empty() && !m_BoundAnimator)
    {
        BindToAnimator();
        if (m_SkeletonIndices.empty())
            return nullptr;
    }
    SkinJob* record = CreateSkinJob(bones, 0);
    record->bonesPerVertex = GetBonesPerVertex();
    record->influences = mesh->GetSkinInfluences(record->bonesPerVertex);
    if (!CalculateSkinMatrices(matrix, record->boneMatrices, bones))
    {
        DestroySkinJob(record);
        return nullptr;
    }
    return record;
}

bool SkinnedMeshRenderer::FillPoseFromAnimator(SkinJob& record, JobBatchDispatcher* batch)
{
    if (!m_BoundAnimator)
        BindToAnimator();
    IAnimation* animation = GetIAnimation();
    const JobFunction poseJob = animation ? animation->GetSkeletonPoseJob() : nullptr;
    // The pose job is given one skeleton index per bone, so a shorter list is refused before
    // anything is scheduled.
    if (!m_BoundAnimator || !poseJob || m_SkeletonIndices.size() < size_t(record.boneCount))
        return false;
    // The job reads its input from this member, so an earlier pose job must finish before the
    // fields are overwritten.
    WaitForPoseJob();
    m_PoseJobData.animator = m_BoundAnimator;
    m_PoseJobData.skeletonIndices = m_SkeletonIndices.data();
    m_PoseJobData.rootSkeletonIndex = m_RootSkeletonIndex;
    m_PoseJobData.boneCount = record.boneCount;
    m_PoseJobData.meshData = m_CachedMesh->AcquireSharedMeshData();
    m_PoseJobData.mode = 0;
    // The job writes straight into the record's allocation, which therefore must not be freed
    // before the pose fence is done.
    m_PoseJobData.output = record.boneMatrices;
    // Held by reference because it is used twice: first as what the pose job waits for, then
    // overwritten with the pose job's own fence.
    JobFence& animatorFence = animation->GetAnimatorPoseFence(*m_BoundAnimator);
    if (!JobQueueExists())
    {
        // No workers to read the pose on: read it now.
        SyncFence(animatorFence);
        poseJob(&m_PoseJobData);
        return true;
    }
    if (batch)
        batch->ScheduleJob(m_SkeletonPoseFence, poseJob, &m_PoseJobData, animatorFence);
    else
        ScheduleJobDepends(m_SkeletonPoseFence, poseJob, &m_PoseJobData, animatorFence);
    // Later work on the animator waits for this read of its pose.
    animatorFence = m_SkeletonPoseFence;
    // Makes the skinning wait for the matrices; without it the kernels could read them half
    // written.
    record.fence = m_SkeletonPoseFence;
    return true;
}

// Sends a prepared record on its way and takes over its ownership. A GPU record is submitted and
// freed at once. A CPU record becomes one more entry in the caller's array, which the caller must
// then schedule; the job frees the record after its run.
void SkinnedMeshRenderer::DispatchSkin(SkinJob* record, bool last, GfxDevice& device, GeometryJobDesc* entries,
                                       int32_t& entryCount)
{
    // An earlier job may still be writing this renderer's output, and its handle is about to be
    // replaced.
    WaitForSkinJob();
    Mesh& mesh = *m_CachedMesh;
    if (record->gpu)
    {
        // The matrices are uploaded on this thread right below, so the pose job must be finished
        // here and not merely chained.
        if (record->fence.group)
            SyncFence(record->fence);
        device.UpdateSkinPoseBuffer(m_GPUPoseBuffer, record->boneMatrices, record->boneCount);
        MeshBuffers buffers;
        mesh.GetMeshBuffers(buffers, mesh.GetVertexData().GetStream(0).channelMask);
        GPUSkinningInfo info;
        info.sourceBuffer = buffers.streamCount ? buffers.streams[0].buffer : nullptr;
        info.sourceStride = buffers.streamCount ? buffers.streams[0].stride : 0;
        info.skinBuffer = record->gpuWeightBuffer;
        info.pose = m_GPUPoseBuffer;
        info.destinationBuffer = m_OutputVertexBuffer;
        info.vertexCount = uint32_t(record->vertexCount);
        info.bonesPerVertex = record->bonesPerVertex;
        info.channels = GPUSkinChannelsOf(mesh);
        // Only the last GPU record of a batch asks for the flush, so the passes before it can go
        // without one.
        info.flush = last;
        device.SkinOnGPU(info);
        GfxDeviceStats& stats = device.GetFrameStatsForUpdate();
        ++stats.gpuSkinnedMeshes;
        stats.gpuSkinnedVertices += record->vertexCount;
        // No job will run this record, so nothing else would free it.
        DestroySkinJob(record);
        return;
    }
    // Keeps the mesh data alive while a worker reads vertices and influences from it; the
    // reference is released when the record is freed.
    record->keptObject = mesh.AcquireSharedMeshData();
    m_GeometryJob = device.AllocateGeometryJob();
    GeometryJobDesc& entry = entries[entryCount++];
    entry = GeometryJobDesc();
    entry.handle = m_GeometryJob;
    // Points into the renderer, which must therefore stay in place until the job is synced.
    entry.output = &m_GeometryOutput;
    entry.jobData = record;
    entry.vertexBuffer = m_OutputVertexBuffer;
    entry.vertexSize = m_OutputSize;
}

void SkinnedMeshRenderer::WaitForSkinJob()
{
    if (m_GeometryJob.value != 0 && IsGfxDevice())
        GetGfxDevice().SyncGeometryJob(m_GeometryJob);
    // Clearing the handle makes a repeated wait cost nothing.
    m_GeometryJob = GeometryJobHandle();
}

bool SkinnedMeshRenderer::SkinNow()
{
    if (!IsGfxDevice())
        return false;
    // The cloth owns the vertices: what is drawn is its result, never the plain skin.
    if (m_Cloth)
    {
        // Runs without the flag that leaves the output buffer alone, so the buffer is created and
        // sized before the upload writes to it.
        if (!SkinForCloth(0))
            return false;
        UploadClothResult();
        return true;
    }
    GfxDevice& device = GetGfxDevice();
    const bool gpuAllowed = IsDrawTimeGPUSkinningAllowed(device);
    SkinJob* record = PrepareSkinForFrame(gpuAllowed ? uint32_t(kSkinAllowGPU) : 0u, nullptr);
    if (!record)
        return false;
    GeometryJobDesc entry;
    int32_t count = 0;
    // A single record is its own last one, so GPU skinning flushes here. Where the GPU is not
    // allowed the record is a CPU one, and the argument is not looked at.
    DispatchSkin(record, gpuAllowed, device, &entry, count);
    // The count stays 0 when the GPU took the record.
    if (count == 1)
        device.ScheduleGeometryJobs(&DeformSkinnedMeshJob, &entry, 1);
    return true;
}

void SkinnedMeshRenderer::Render(int32_t subsetIndex, const ChannelAssignments& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh || !IsGfxDevice())
        return;
    // Skins at draw time only if a request is pending or no output exists yet; otherwise the frame
    // batch's result is drawn.
    if ((m_SkinRequested || !m_OutputVertexBuffer) && !SkinNow())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties)
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, m_CustomProperties));
    // The job writes the buffer this draw reads.
    WaitForSkinJob();
    MeshBuffers buffers;
    if (!m_OutputVertexBuffer || !mesh->GetMeshBuffers(buffers, channels.channelMask) || !buffers.indexBuffer ||
        buffers.streamCount == 0)
        return;
    // Only stream 0 is swapped for the deformed vertices; any other streams and the indices still
    // come from the mesh.
    buffers.streams[0].buffer = m_OutputVertexBuffer;
    DrawMeshBuffers(buffers, *mesh, channels, subsetIndex);
}

int32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                             int32_t materialScheme)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh)
        return -1;
    if (mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh->UploadMeshData();
    // Failing here, before the node is added, leaves no half-filled node in the queue.
    if ((m_SkinRequested || !m_OutputVertexBuffer) && !SkinNow())
        return -1;
    WaitForSkinJob();
    const int32_t index = Renderer::AddAsRenderNode(queue, rendererList, visibleIndex, materialScheme);
    const uint32_t offset = queue.AllocateFrameData(sizeof(MeshRenderNodeData));
    // Constructed in place in the queue's frame memory; the node refers to it by offset, and its
    // cleanup function is set below.
    MeshRenderNodeData* record = new (queue.GetFrameData<MeshRenderNodeData>(offset)) MeshRenderNodeData;
    FillMeshRenderNodeData(*record, *mesh, nullptr, GetInstanceID(), m_OutputVertexBuffer);
    RenderNode& node = queue.GetNode(size_t(index));
    node.batchKey = kRendererSkinnedMesh;
    node.customDataOffset = int32_t(offset);
    node.customDraw = &DrawMeshRenderNode;
    node.cleanup = &CleanupMeshRenderNode;
    return index;
}

const SkinningBatchStats& SkinnedMeshRenderer::GetLastBatchStats()
{
    return s_LastBatchStats;
}

// Mode 1 skins the renderers without cloth into their device buffers; any other mode skins those
// with cloth into their CPU copies and hands them to physics. All poses are prepared and started
// first, then the skinning is dispatched.
void SkinnedMeshRenderer::SkinVisibleRenderers(int32_t mode, std::vector<SkinnedMeshRenderer*>* output)
{
    s_LastBatchStats = SkinningBatchStats();
    const int32_t listed = SkinnedRendererList::Count();
    // The batch hands its work to the device and the job queue, which the player always has.
    if (listed == 0 || (mode == 1 && !IsGfxDevice()) || !JobQueueExists())
        return;
    // Sized by the whole list, an upper bound, since renderers of the other kind and those without
    // a record are passed over.
    ScratchArray<SkinnedMeshRenderer*, kMaxStackBatchEntries> renderers(listed);
    ScratchArray<SkinJob*, kMaxStackBatchEntries> records(listed);
    int32_t count = 0;
    const SkinJob* lastGPU = nullptr;
    {
        // Every pose job of the frame starts together, before any dispatch.
        JobBatchDispatcher batch(kJobStartByWorker, -1);
        SkinnedRendererList::ForEachInJoinOrder([&](SkinnedMeshRenderer& renderer) {
            const bool hasCloth = renderer.m_Cloth != nullptr;
            // Skips the wrong kind: in mode 1 the sides are equal for a renderer with cloth, in
            // the other modes for one without.
            if ((mode == 1) == hasCloth)
                return;
            SkinJob* record =
                renderer.PrepareSkinForFrame(mode == 1 ? kSkinAllowGPU : kSkinIntoCPUCopy, &batch);
            if (!record)
                return;
            // A cloth record is still read after its run, for the hand-over, so it must not free
            // itself.
            record->freeAfterRun = !hasCloth;
            // The last one is known only after the whole walk, which is one reason dispatch is a
            // separate loop.
            if (record->gpu)
                lastGPU = record;
            renderers.Data()[count] = &renderer;
            records.Data()[count] = record;
            ++count;
        });
        batch.KickJobs();
    }
    if (count == 0)
        return;
    s_LastBatchStats.records = count;
    if (mode == 1)
    {
        GfxDevice& device = GetGfxDevice();
        ScratchArray<GeometryJobDesc, kMaxStackBatchEntries> entries(count);
        s_LastBatchStats.entriesOnHeap = entries.IsOnHeap();
        int32_t entryCount = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            SkinJob* record = records.Data()[i];
            // Counted before the dispatch, which frees a GPU record.
            s_LastBatchStats.gpuRecords += record->gpu ? 1 : 0;
            renderers.Data()[i]->DispatchSkin(record, record == lastGPU, device, entries.Data(), entryCount);
        }
        device.ScheduleGeometryJobs(&DeformSkinnedMeshJob, entries.Data(), entryCount);
    }
    else
    {
        ScratchArray<JobFence, kMaxStackBatchEntries> fences(count);
        {
            JobBatchDispatcher batch(kJobStartByWorker, -1);
            for (int32_t i = 0; i < count; ++i)
            {
                fences.Data()[i] = JobFence();
                // The records' own pose fences are waited for inside the run, so they need not be
                // named as dependencies here.
                batch.ScheduleJob(fences.Data()[i], &RunSkinJob, records.Data()[i]);
            }
            batch.KickJobs();
        }
        for (int32_t i = 0; i < count; ++i)
        {
            SyncFence(fences.Data()[i]);
            // The vertices are handed over on this thread after the job is done and before the
            // record with their layout is destroyed. The false leaves out the immediate
            // application that SkinForCloth asks for.
            renderers.Data()[i]->HandVerticesToCloth(*records.Data()[i], false);
            DestroySkinJob(records.Data()[i]);
        }
    }
    // Lists the renderers that got a record, in join order. The early returns above leave the
    // caller's list as it was.
    if (output)
        output->assign(renderers.Data(), renderers.Data() + count);
}

void SkinnedMeshRenderer::HandVerticesToCloth(const SkinJob& record, bool applyNow)
{
    IPhysics* physics = GetIPhysics();
    if (!physics || !m_Cloth || !record.destinationVertices)
        return;
    const auto* vertices = static_cast<const uint8_t*>(record.destinationVertices);
    // Normals and tangents are passed as pointers into the same interleaved vertices, stepped by
    // the one stride; null stands for a missing channel, whose offset of 0 would otherwise point
    // at the positions.
    physics->SetClothSkinnedVertices(*m_Cloth, vertices, record.hasNormals ? vertices + record.normalOffset : nullptr,
                                     record.hasTangents ? vertices + record.tangentOffset : nullptr,
                                     uint32_t(record.destinationStride), record.vertexCount, applyNow);
}

bool SkinnedMeshRenderer::SkinForCloth(uint32_t flags)
{
    SkinJob* record = PrepareSkin(flags | kSkinIntoCPUCopy, nullptr);
    if (!record)
        return false;
    SkinVertices(*record);
    HandVerticesToCloth(*record, true);
    DestroySkinJob(record);
    return true;
}

void SkinnedMeshRenderer::UploadClothResults(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->UploadClothResult();
}

void SkinnedMeshRenderer::UploadClothResult()
{
    // An empty copy means that no CPU skin has been made for the cloth, so there is nothing to
    // upload.
    if (m_CPUVertexCopy.empty())
        return;
    if (IsGfxDevice() && m_OutputVertexBuffer)
    {
        GfxDevice& device = GetGfxDevice();
        if (void* mapped = device.BeginBufferWrite(m_OutputVertexBuffer, 0, m_OutputSize))
        {
            // The copy and the device buffer are sized separately, so the smaller size bounds both
            // the read and the write.
            const size_t bytes = std::min(m_CPUVertexCopy.size(), size_t(m_OutputSize));
            std::memcpy(mapped, m_CPUVertexCopy.data(), bytes);
            device.EndBufferWrite(m_OutputVertexBuffer, uint32_t(bytes));
        }
    }
    IPhysics* physics = GetIPhysics();
    Transform* root = GetRootBoneTransform();
    if (physics && m_Cloth && root)
    {
        // The cloth's bounds are in world space and are brought into the root's space. Clearing
        // the dirty flag marks them as current.
        TransformAABB(physics->GetClothWorldBounds(*m_Cloth), root->GetWorldToLocalMatrix(), m_AABB);
        m_DirtyAABB = false;
    }
    BoundsChanged();
}

void DeformSkinnedMeshJob(GeometryJobOutput& output, void* record)
{
    SkinJob& job = *static_cast<SkinJob*>(record);
    // A buffer that could not be mapped gets nothing.
    job.outputOverride = output.vertices;
    if (!output.vertices)
        job.destinationVertices = nullptr;
    // Runs even without a destination, because the run is what frees the record and releases the
    // mesh data it keeps.
    RunSkinJob(record);
}
