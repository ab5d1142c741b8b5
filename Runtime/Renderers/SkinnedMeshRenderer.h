#pragma once
// SkinnedMeshRenderer (class 137): draws a mesh whose vertices follow bone transforms and blend
// shape weights. Bones are the transforms of m_Bones or, with none, the skeleton of the nearest
// animator; the renderer's frame is its root bone (or its own transform). Each frame the visible
// renderers are deformed into an output vertex buffer that stands for the mesh's first stream
// when they draw (Skinning/SkinningPipeline.cpp). Main thread only, except the deformation jobs.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Skinning/SkinPoseJob.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

class Animator;
class Cloth;
class GfxDevice;
class JobBatchDispatcher;
class Transform;
struct GPUSkinPoseBuffer;
struct SkinJob;

// Flags of PrepareSkin.
enum SkinPrepareFlags : uint32_t
{
    kSkinLeaveOutputBuffer = 1,
    kSkinIntoCPUCopy = 2,
    kSkinAllowGPU = 8,
};

// What the last per-frame batch did.
struct SkinningBatchStats
{
    int32_t records = 0;
    int32_t gpuRecords = 0;
    // More entries than the stack holds.
    bool entriesOnHeap = false;
};

class SkinnedMeshRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 2;
    // Bone matrices beyond this many go to a temporary heap block.
    static constexpr int32_t kMaxStackBones = 31;
    // Weights at or below this are no blend shape work.
    static constexpr float kBlendShapeWeightEpsilon = 0.0001f;
    // Geometry job entries of the per-frame batch beyond this many go to a temporary heap block.
    static constexpr int32_t kMaxStackBatchEntries = 24;

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);

    // m_Mesh resolved (loading it when needed).
    Mesh* GetMesh() const { return m_Mesh.Dereference(); }
    Mesh* GetSharedMesh() const { return GetMesh(); }
    // Stores the reference and resolves it at once (RefreshMesh).
    void SetSharedMesh(PPtr<Mesh> mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(std::vector<PPtr<Transform>> bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root);
    // m_RootBone when it is loaded now, else the renderer's own transform; never loads.
    Transform* GetRootBoneTransform() const;
    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality);
    // 1, 2 or 4: m_Quality, or the quality level's "blendWeights" when 0; any other value counts as 4.
    int32_t GetBonesPerVertex() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    const AABB& GetStoredAABB() const { return m_AABB; }
    void SetStoredAABB(const AABB& box);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    uint32_t GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }
    bool IsSkinRequested() const { return m_SkinRequested; }
    bool IsInSkinList() const { return m_SkinListLink.IsLinked(); }
    Cloth* GetCloth() const { return m_Cloth; }
    // The physics module attaches its cloth; null detaches.
    void SetCloth(Cloth* cloth) { m_Cloth = cloth; }
    VertexBuffer* GetOutputVertexBuffer() const { return m_OutputVertexBuffer; }
    const std::vector<uint8_t>& GetCPUVertexCopy() const { return m_CPUVertexCopy; }
    Animator* GetBoundAnimator() const { return m_BoundAnimator; }
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }

    // Blend shapes: the weight when the index is below both the array length and the channel
    // count, else 0; a write grows the array to the channel count first.
    float ReadBlendShapeWeight(uint32_t channel) const;
    void WriteBlendShapeWeight(uint32_t channel, float weight);
    // The channels up to the last weight above the epsilon; 0 when none is.
    int32_t GetActiveBlendShapeCount() const;

    // Bone matrices into output (count of them); false as the renderer's stored form says.
    bool CalculateBoneWorldMatrices(Matrix4x4f* output, int32_t count);
    bool CalculateSkinMatrices(const Matrix4x4f& rootInverse, Matrix4x4f* output, int32_t count);
    bool CalculateRelativeBoneMatrices(const Matrix4x4f& m, Matrix4x4f* output, int32_t count);
    // The bones' boxes under the matrices merged; false without a mesh, for a skin bone past the
    // count or too few bone boxes.
    bool CalculateBoneBounds(const Matrix4x4f* matrices, int32_t count, MinMaxAABB& out);
    // The pose's bounds in the root's local space, scale included.
    bool CalculatePoseBounds(MinMaxAABB& out);

    void UpdateTransformInfo() override;
    // The deformed mesh into target, in the renderer's own space.
    void BakeMesh(Mesh& target);
    void RefreshMesh();
    void UpdateSkinListMembership(bool active);

    // The skinning pipeline.
    SkinJob* PrepareSkin(uint32_t flags, JobBatchDispatcher* batch);
    SkinJob* PrepareSkinForFrame(uint32_t flags, JobBatchDispatcher* batch);
    // Skin matrices under the given matrix, never on the GPU, without output; freed by the caller.
    SkinJob* PreparePoseSampling(const Matrix4x4f& matrix);
    void BindToAnimator();
    void ClearAnimatorBinding();
    void DispatchSkin(SkinJob* record, bool last, GfxDevice& device, GeometryJobDesc* entries, int32_t& entryCount);
    void WaitForSkinJob();
    bool SkinNow();
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                            int32_t materialScheme) override;
    // Mode 1 skins the renderers without cloth, mode 0 those with one for the cloth simulation;
    // with an output array its contents become the renderers that took part (when any did).
    static void SkinVisibleRenderers(int32_t mode, std::vector<SkinnedMeshRenderer*>* output);
    static void UploadClothResults(const std::vector<SkinnedMeshRenderer*>& renderers);
    static const SkinningBatchStats& GetLastBatchStats();
    // Skins into the CPU copy and hands it to the cloth, which writes its particles back into it
    // at once; false when nothing was skinned.
    bool SkinForCloth(uint32_t flags);
    // The CPU copy into the output buffer and the cloth's bounds as the renderer's.
    void UploadClothResult();
    void HandVerticesToCloth(const SkinJob& record, bool applyNow);

    void HandleBecameVisible();
    void HandleBecameInvisible();
    void UpdateSceneRegistration() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Cleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    static void InitializeClass();
    static void CleanupClass();

protected:
    ~SkinnedMeshRenderer() override;

private:
    friend class SkinnedRendererList;
    bool CanSkinOnGPU() const;
    // The pose job's fence, then the mesh data it held.
    void WaitForPoseJob();
    bool FillPoseFromAnimator(SkinJob& record, JobBatchDispatcher* batch);
    static void HandleMeshDeleted(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleVisibleMessage(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleInvisibleMessage(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleAnimatorEvent(void* userData, Object* sender, int32_t kind);

    JobFence m_SkeletonPoseFence;
    GeometryJobHandle m_GeometryJob;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    std::vector<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    Animator* m_BoundAnimator = nullptr;
    uint32_t m_BlendShapeChannelCount = 0;
    std::vector<float> m_BlendShapeWeights;
    AABB m_AABB = AABB::zero;
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_Visible = false;
    VertexBuffer* m_OutputVertexBuffer = nullptr;
    int32_t m_OutputUsage = -1;
    uint32_t m_OutputSize = 0;
    // Where the pending geometry job's mapped buffer is handed over.
    GeometryJobOutput m_GeometryOutput;
    std::vector<uint8_t> m_CPUVertexCopy;
    uint32_t m_MeshChannelMask = 0;
    bool m_SkinRequested = false;
    Cloth* m_Cloth = nullptr;
    GPUSkinPoseBuffer* m_GPUPoseBuffer = nullptr;
    // What the pending pose job reads; kept here so it outlives the scheduling call.
    SkeletonPoseJobData m_PoseJobData;
    ListNode<Object> m_MeshUserLink{this};
    ListNode<SkinnedMeshRenderer> m_SkinListLink{this};
};

// The renderers the per-frame batch deforms: joined at the front, walked from the back, so in
// the order they joined. Main thread only.
class SkinnedRendererList
{
public:
    static void Add(SkinnedMeshRenderer& renderer);
    static void Remove(SkinnedMeshRenderer& renderer);
    static int32_t Count();
    // From the first to join to the last.
    template <class F>
    static void ForEachInJoinOrder(F&& visit)
    {
        for (ListNode<SkinnedMeshRenderer>* node = Sentinel().GetPrev(); node != &Sentinel();)
        {
            ListNode<SkinnedMeshRenderer>* previous = node->GetPrev();
            visit(*node->GetOwner());
            node = previous;
        }
    }
    static void Clear();

private:
    static ListNode<SkinnedMeshRenderer>& Sentinel();
};

// The geometry job that deforms one record into the mapped output buffer (nothing when mapping
// failed), freeing the record after its run when asked.
void DeformSkinnedMeshJob(GeometryJobOutput& output, void* record);
