// The skinned mesh renderer as a component: its stored form, mesh and bones, blend shape weights
// with their animation binding, the bone matrices, bounds that follow the bones, and the bake.
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/Skinning/ScratchArray.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// InitializeClass registers the weight binding for this class under this kind.
constexpr int32_t kBlendShapeBindingKind = 20;
// BindValue returns this when it finds the channel, and -1 when it does not.
constexpr int32_t kFloatValueKind = 100002;
constexpr const char* kBlendShapePrefix = "blendShape.";
// The channel index follows the bracket; AttributeToPropertyPath adds the closing one.
constexpr const char* kWeightPathPrefix = "m_BlendShapeWeights.Array.data[";

using BoneScratch = ScratchArray<Matrix4x4f, SkinnedMeshRenderer::kMaxStackBones>;

// Animation clips drive the weights through "blendShape.<channel name>".
class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    // By now bound.attribute is a channel index, not a name hash, because BindValue has replaced
    // it. An index past the mesh's present channels reads as 0.
    float GetFloatValue(const BoundCurve& bound) const override
    {
        return static_cast<SkinnedMeshRenderer*>(bound.targetObject)->ReadBlendShapeWeight(bound.attribute);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        static_cast<SkinnedMeshRenderer*>(bound.targetObject)->WriteBlendShapeWeight(bound.attribute, value);
    }
    // Weights are plain floats and GenerateBinding refuses reference curves, so the two reference
    // accessors have nothing to do.
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Only the part after the prefix is hashed: "blendShape.Smile" gives the CRC32 of "Smile",
    // which BindValue later compares with the channels' nameHash.
    bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override
    {
        const size_t prefix = std::strlen(kBlendShapePrefix);
        if (isReferenceCurve || attribute.compare(0, prefix, kBlendShapePrefix) != 0)
            return false;
        binding.attribute = ComputeCRC32(attribute.data() + prefix, attribute.size() - prefix);
        return true;
    }
    // Turns the name hash into an index into the current mesh's channels, so that playing a curve
    // needs no search. When two channels have the same hash the first one wins. The index belongs
    // to the mesh that was set at binding time.
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        if (!mesh)
            return -1;
        const std::vector<MeshBlendShapeChannel>& channels = mesh->GetBlendShapeData().channels;
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].nameHash == binding.attribute)
            {
                bound.attribute = uint32_t(i);
                bound.targetObject = &target;
                return kFloatValueKind;
            }
        return -1;
    }
    // Maps "m_BlendShapeWeights.Array.data[3]" to "blendShape." plus the name of channel 3; strtol
    // stops at the closing bracket. The class is checked before the cast, and a channel the mesh
    // does not have gives an empty string.
    std::string PropertyPathToAttribute(Object& target, const char* propertyPath) const override
    {
        const size_t prefix = std::strlen(kWeightPathPrefix);
        if (!propertyPath || std::strncmp(propertyPath, kWeightPathPrefix, prefix) != 0 ||
            !IsDerivedFrom(target.GetClassID(), SkinnedMeshRenderer::kClassID))
            return {};
        const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        const long channel = std::strtol(propertyPath + prefix, nullptr, 10);
        if (!mesh || channel < 0 || size_t(channel) >= mesh->GetBlendShapeData().channels.size())
            return {};
        return kBlendShapePrefix + mesh->GetBlendShapeData().channels[size_t(channel)].name;
    }
    // Uses the channel index that BindValue stored: attribute 3 gives
    // "m_BlendShapeWeights.Array.data[3]".
    std::string AttributeToPropertyPath(const BoundCurve& bound) const override
    {
        return kWeightPathPrefix + std::to_string(bound.attribute) + "]";
    }
};

BlendshapePropertyBinding* s_BlendShapeBinding = nullptr;

// Grows out by the box, skipping a box no vertex filled.
void MergeBox(MinMaxAABB& out, const MinMaxAABB& box)
{
    // An unfilled box has its minimum at plus infinity and its maximum at minus infinity.
    // Encapsulating those corners would stretch the result to infinity, so a box with either
    // corner in that state is left out.
    constexpr float kInfinity = MinMaxAABB::kInfinity;
    const bool emptyMin = box.m_Min.x == kInfinity && box.m_Min.y == kInfinity && box.m_Min.z == kInfinity;
    const bool emptyMax = box.m_Max.x == -kInfinity && box.m_Max.y == -kInfinity && box.m_Max.z == -kInfinity;
    if (!emptyMin && !emptyMax)
    {
        out.Encapsulate(box.m_Min);
        out.Encapsulate(box.m_Max);
    }
}

// A box from (1, 0, 0) to (3, 4, 6) becomes centre (2, 2, 3) and extent (1, 2, 3), the extent
// being half the size.
AABB ToCentreExtent(const MinMaxAABB& box)
{
    return AABB{(box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f};
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode, kRendererSkinnedMesh)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A pending pose job reads m_PoseJobData, which lives in this object, so it must finish before
    // the members go.
    WaitForPoseJob();
}

// The calls follow the stored order. m_AABB and m_DirtyAABB are stored as a pair, the flag telling
// whether the box still has to be computed.
template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    NotePictureChange();
    m_Mesh = mesh;
    // m_CachedMesh, the channel count and the animator binding all derive from m_Mesh, so they are
    // brought up to date at once.
    RefreshMesh();
}

void SkinnedMeshRenderer::SetBones(std::vector<PPtr<Transform>> bones)
{
    m_Bones = std::move(bones);
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root)
{
    m_RootBone = root;
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetQuality(int32_t quality)
{
    m_Quality = quality;
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetStoredAABB(const AABB& box)
{
    m_AABB = box;
    // With the flag cleared, UpdateTransformInfo keeps the given box instead of computing one.
    // Changing to another mesh sets the flag again in RefreshMesh.
    m_DirtyAABB = false;
    BoundsChanged();
}

// The lookup covers live objects only, and the cast rejects an ID that names something other than
// a transform. The result is null when there is neither a root bone nor a game object, so callers
// have to test it.
Transform* SkinnedMeshRenderer::GetRootBoneTransform() const
{
    if (Object* root = LookUpLiveObject(m_RootBone.GetInstanceID()))
        if (Transform* transform = dynamic_cast<Transform*>(root))
            return transform;
    return GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr;
}

int32_t SkinnedMeshRenderer::GetBonesPerVertex() const
{
    int32_t bones = m_Quality;
    if (bones == 0)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings one bone per vertex is used. A current blendWeights of 3 ends
        // up as 4 below.
        bones = quality ? quality->GetCurrent().blendWeights : 1;
    }
    // The mesh has weights for 1, 2 and 4 bones only; anything else reads the four.
    return bones == 1 || bones == 2 ? bones : 4;
}

float SkinnedMeshRenderer::ReadBlendShapeWeight(uint32_t channel) const
{
    // Both limits are needed: the array may be longer than the channel count after a change of
    // mesh, and shorter because it grows only on a write.
    return channel < m_BlendShapeWeights.size() && channel < m_BlendShapeChannelCount ? m_BlendShapeWeights[channel]
                                                                                       : 0.0f;
}

void SkinnedMeshRenderer::WriteBlendShapeWeight(uint32_t channel, float weight)
{
    // A write past the mesh's channels is logged and dropped, leaving the array as it was.
    if (channel >= m_BlendShapeChannelCount)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Array index (%d) is out of bounds (size=%d)", int32_t(channel),
                      int32_t(m_BlendShapeChannelCount));
        KV_LOG_ERROR(message);
        return;
    }
    // Here the channel is at or past the array's end but below the channel count, so the resize
    // can only grow. With 5 channels and an empty array, writing channel 2 makes five entries, the
    // other four 0.
    if (channel >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(m_BlendShapeChannelCount, 0.0f);
    m_BlendShapeWeights[channel] = weight;
}

// This is the length of the leading run that matters, not the number of non-zero weights: {0, 50,
// 0, 30, 0} gives 4, and the zeros inside the run are included.
int32_t SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    const size_t count = std::min(m_BlendShapeWeights.size(), size_t(m_BlendShapeChannelCount));
    // Counting down with i - 1 as the index keeps the unsigned counter from wrapping below zero.
    for (size_t i = count; i > 0; --i)
        if (m_BlendShapeWeights[i - 1] > kBlendShapeWeightEpsilon)
            return int32_t(i);
    return 0;
}

// Fills output from one of two sources: the animator's skeleton when m_Bones is empty and the mesh
// has bind poses, otherwise the bone transforms. The skeleton path needs an earlier
// BindToAnimator, and the skeleton indices must cover count.
bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* output, int32_t count)
{
    const Mesh* mesh = m_CachedMesh;
    if (m_Bones.empty() && mesh && !mesh->GetBindPoses().empty())
    {
        IAnimation* animation = GetIAnimation();
        const JobFunction poseJob = animation ? animation->GetSkeletonPoseJob() : nullptr;
        if (!m_BoundAnimator || !poseJob || count <= 0 || size_t(count) > m_SkeletonIndices.size())
            return false;
        // Finishes an earlier pose job and clears its record before the animator is sampled again.
        WaitForPoseJob();
        SkeletonPoseJobData data;
        data.animator = m_BoundAnimator;
        data.skeletonIndices = m_SkeletonIndices.data();
        data.rootSkeletonIndex = m_RootSkeletonIndex;
        data.boneCount = count;
        data.mode = 1;
        data.output = output;
        // The job function is called directly, not scheduled, so a record on the stack is enough
        // and output is filled on return.
        poseJob(&data);
        return true;
    }
    if (count <= 0 || size_t(count) > m_Bones.size())
        return false;
    // A missing bone gets the identity matrix and does not fail the call; three missing bones out
    // of four still return true. Only when none resolves is the result false, and output then
    // holds identities.
    bool anyResolved = false;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[size_t(i)].Dereference();
        output[i] = bone ? bone->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        anyResolved |= bone != nullptr;
    }
    return anyResolved;
}

// Builds the matrices that take mesh vertices into the root frame. A negative count turns into a
// huge unsigned number and fails the size test, so the loop stays within the bind poses.
bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& rootInverse, Matrix4x4f* output, int32_t count)
{
    if (!m_CachedMesh || size_t(count) > m_CachedMesh->GetBindPoses().size() ||
        !CalculateBoneWorldMatrices(output, count))
        return false;
    const std::vector<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindPoses();
    // Read from right to left: the bind pose takes a vertex into the bone's space, the bone's
    // matrix into the world, and rootInverse into the root frame. The product replaces the world
    // matrix in place.
    for (int32_t i = 0; i < count; ++i)
        output[i] = rootInverse * output[i] * bindPoses[size_t(i)];
    return true;
}

// Leaves the bind poses out, since CalculateBoneBounds moves boxes that are already in each bone's
// own space. World-to-root times bone-to-world gives bone-to-root.
bool SkinnedMeshRenderer::CalculateRelativeBoneMatrices(const Matrix4x4f& m, Matrix4x4f* output, int32_t count)
{
    if (!CalculateBoneWorldMatrices(output, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        output[i] = m * output[i];
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, int32_t count, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    // The mesh's skin may not refer to a bone at or past count, because there would be no matrix
    // for it.
    if (!mesh || count < 0 || !mesh->CheckBoneIndices(uint32_t(count)))
        return false;
    const std::vector<MinMaxAABB>& boxes = mesh->GetBoneBounds();
    if (boxes.size() < size_t(count))
        return false;
    // Cleared only after the checks, so a call that fails leaves the caller's box alone.
    out = MinMaxAABB();
    for (int32_t i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        // MergeBox leaves moved invalid for a bone that no vertex filled, and such a bone adds
        // nothing to the bounds.
        MinMaxAABB moved;
        MergeBox(moved, box);
        if (!moved.IsValid())
            continue;
        AABB transformed;
        TransformAABB(ToCentreExtent(moved), matrices[i], transformed);
        out.Encapsulate(transformed.GetMin());
        out.Encapsulate(transformed.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculatePoseBounds(MinMaxAABB& out)
{
    Transform* root = GetRootBoneTransform();
    if (!m_CachedMesh || !root)
        return false;
    const int32_t count = int32_t(m_CachedMesh->GetBindPoses().size());
    // Up to kMaxStackBones matrices stay on the stack; larger skeletons use a heap block for the
    // length of the call.
    BoneScratch matrices(count);
    return CalculateRelativeBoneMatrices(root->GetWorldToLocalMatrix(), matrices.Data(), count) &&
           CalculateBoneBounds(matrices.Data(), count, out);
}

// Fills m_TransformInfo with the drawing matrix, its scale flags and the local and world bounds.
// The bounds come from the current pose when m_UpdateWhenOffscreen is set, otherwise from the kept
// m_AABB. Without a root transform the previous values stay.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetRootBoneTransform();
    if (!root)
        return;
    Vector3f position;
    Quaternionf rotation;
    const uint8_t scaleKind = root->GetPositionRotationAndKind(position, rotation);
    Matrix4x4f rotationTranslation;
    rotationTranslation.SetTR(position, rotation);
    const Mesh* mesh = m_CachedMesh;
    // A renderer without a mesh counts as skinned, so mesh may be null in the branches below.
    const bool skinned = !mesh || !mesh->GetSkin().empty();
    TransformInfo& info = m_TransformInfo;
    if (skinned || scaleKind == kNoScaleTransform || m_Cloth)
    {
        // The bones' world matrices already carry the scale, so the drawing matrix keeps only
        // rotation and translation. Of the scale flags only the mirrored one is kept.
        info.worldMatrix = rotationTranslation;
        info.transformType = scaleKind & kOddNegativeScaleTransform;
    }
    else
    {
        // A mesh without skin weights gets no scale from bones, so the full matrix is used and its
        // scale has to be classified.
        info.worldMatrix = root->GetLocalToWorldMatrix();
        info.transformType = ClassifyScale(info.worldMatrix, 1e-5f) | (scaleKind & kOddNegativeScaleTransform);
    }
    // Skinned vertices leave the matrix's scale behind, so lighting must renormalise.
    if (GetBonesPerVertex() != 1)
        info.transformType |= kNonUniformScaleTransform;

    // This path works in world space from the bones as they are now and leaves m_AABB untouched.
    // If the matrices or the bone boxes cannot be had, control falls through to the kept box.
    if (m_UpdateWhenOffscreen && mesh && !mesh->GetSkin().empty())
    {
        const int32_t count = int32_t(mesh->GetBindPoses().size());
        BoneScratch matrices(count);
        MinMaxAABB box;
        if (CalculateBoneWorldMatrices(matrices.Data(), count) && CalculateBoneBounds(matrices.Data(), count, box))
        {
            info.worldAABB = ToCentreExtent(box);
            // The local box is the world box taken back through position and rotation only,
            // matching the drawing matrix without scale.
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }
    // The box is computed once and kept while the flag is clear. On failure it becomes zero but
    // the flag stays set, so the next call tries again.
    if (m_DirtyAABB)
    {
        MinMaxAABB box;
        // Without skin weights no bone moves the vertices, so the mesh's own bounds serve.
        if (mesh && mesh->GetSkin().empty())
        {
            m_AABB = mesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (CalculatePoseBounds(box))
        {
            m_AABB = ToCentreExtent(box);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB::zero;
    }
    // Without scale the rotation and translation are the whole transform, so the kept box is the
    // local box as it stands.
    if (scaleKind == kNoScaleTransform)
    {
        info.localAABB = m_AABB;
        TransformAABB(m_AABB, info.worldMatrix, info.worldAABB);
        return;
    }
    // m_AABB is in the root's local space before scaling, so the world box needs the full matrix.
    // For the local box, position and rotation are divided out and the scale remains: under a
    // uniform scale of 2 an extent of (1, 1, 1) becomes (2, 2, 2).
    const Matrix4x4f localToWorld = root->GetLocalToWorldMatrix();
    TransformAABB(m_AABB, localToWorld, info.worldAABB);
    TransformAABB(m_AABB, InvertedMatrix(rotationTranslation) * localToWorld, info.localAABB);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (!source)
        return;
    // The bake is in the renderer's own space, whatever the root bone.
    const PPtr<Transform> savedRoot = m_RootBone;
    // With the reference cleared, GetRootBoneTransform falls back to the renderer's own transform
    // while the skin is prepared. The saved root is put back at the end, also when there was
    // nothing to skin.
    m_RootBone = PPtr<Transform>();
    if (SkinJob* record = PrepareSkin(kSkinLeaveOutputBuffer, nullptr))
    {
        // The target starts as the source's geometry, so every channel the deformation does not
        // write, the indices and the sub-meshes are already the source's.
        if (&target != source)
            target.CopyGeometryFrom(*source);
        // The deformation is written into the vertices, so weights and blend shapes are taken off
        // the target; otherwise they could be applied a second time.
        target.SetBoneWeights(nullptr, 0);
        target.SetBlendShapeData(BlendShapeData());
        Mesh::ChannelIterator positions = target.GetChannelIterator(kShaderChannelVertex, kChannelFormatFloat, 3);
        // SkinVertices steps through the output by the record's stride, so it runs only when the
        // target's vertex layout has the same one.
        if (positions.pointer && int32_t(positions.stride) == record->destinationStride)
        {
            record->destinationVertices = positions.pointer;
            SkinVertices(*record);
        }
        // The record came from PrepareSkin and belongs to this method, so it is freed whether or
        // not the vertices were written.
        DestroySkinJob(record);
        target.SetChannelsDirty(m_MeshChannelMask, true);

        Transform* own = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr;
        const int32_t count = int32_t(source->GetBindPoses().size());
        BoneScratch matrices(count);
        MinMaxAABB box;
        // The own matrix is taken without scale, so the bones' scale stays in the baked bounds.
        if (own && CalculateRelativeBoneMatrices(own->GetWorldToLocalMatrixNoScale(), matrices.Data(), count) &&
            CalculateBoneBounds(matrices.Data(), count, box))
            target.SetBounds(ToCentreExtent(box));
    }
    m_RootBone = savedRoot;
}

// Brings the state derived from m_Mesh up to date. The link, the dirty box and the cloth are
// touched only when the mesh really changed; the channel count and the animator binding are
// renewed on each call.
void SkinnedMeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        m_DirtyAABB = true;
        SetTransformDirty();
        // The one link node has to leave the old mesh's users before it can join the new mesh's.
        m_MeshUserLink.Unlink();
        if (mesh)
            mesh->AddUser(m_MeshUserLink);
        if (m_Cloth)
            SkinForCloth(kSkinLeaveOutputBuffer);
    }
    m_BlendShapeChannelCount = m_CachedMesh ? uint32_t(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    // The skeleton indices were looked up from the mesh's bone names, so they are dropped here and
    // BindToAnimator has to make them again.
    ClearAnimatorBinding();
}

// A renderer is in the per-frame list only while visible, enabled and active. Adding a listed
// renderer changes nothing, so this may be called whenever one of the three might have changed.
void SkinnedMeshRenderer::UpdateSkinListMembership(bool active)
{
    if (m_Visible && GetEnabled() && active)
        SkinnedRendererList::Add(*this);
    else
        SkinnedRendererList::Remove(*this);
}

void SkinnedMeshRenderer::HandleBecameVisible()
{
    // Set first, because UpdateSkinListMembership reads it.
    m_Visible = true;
    // With a root bone or pose-driven bounds, the transform info can be out of date without the
    // renderer's own transform having moved.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        SetTransformDirty();
    UpdateSkinListMembership(GetGameObjectPtr() && GetGameObjectPtr()->IsActive());
    m_SkinRequested = true;
}

void SkinnedMeshRenderer::HandleBecameInvisible()
{
    m_Visible = false;
    UpdateSkinListMembership(false);
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    const bool active = GetGameObjectPtr() && GetGameObjectPtr()->IsActive();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Revisited every frame: the bones move although the renderer's own transform does not.
        QueueSceneRegistrationUpdate();
        SetTransformDirty();
    }
    // Runs outside the condition above, so a renderer that was disabled or deactivated also leaves
    // the list here.
    UpdateSkinListMembership(active);
    Super::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Created once and only when there is a device; a later awake keeps the existing buffer, and
    // Cleanup deletes it.
    if (!m_GPUPoseBuffer && IsGfxDevice())
        m_GPUPoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Super::AwakeFromLoad(mode);
    // The mesh is resolved after the base has awoken and before the renderer may join the skinning
    // list.
    RefreshMesh();
    UpdateSkinListMembership(GetGameObjectPtr() && GetGameObjectPtr()->IsActive());
    SetTransformDirty();
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    // Zero means the bone count follows the quality settings; see GetBonesPerVertex.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::Cleanup()
{
    // The skin job may still be writing the output buffer, so it has to end before the buffers are
    // deleted and the mesh link is dropped.
    WaitForSkinJob();
    m_MeshUserLink.Unlink();
    SkinnedRendererList::Remove(*this);
    ClearAnimatorBinding();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_GPUPoseBuffer)
            device.DeleteGPUSkinPoseBuffer(m_GPUPoseBuffer);
        device.DeleteBuffer(m_OutputVertexBuffer);
    }
    // Cleared even without a device, so no stale pointer is left for a later call.
    m_GPUPoseBuffer = nullptr;
    m_OutputVertexBuffer = nullptr;
    Super::Cleanup();
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Leaves the list whatever m_Visible says; the flag itself is kept, so a later membership
    // update can bring the renderer back.
    SkinnedRendererList::Remove(*this);
    ClearAnimatorBinding();
}

// Links the mesh's bones, by name hash, to the skeleton of the nearest animator. The old binding
// is cleared first and the new one stored only after each lookup has succeeded, so an early return
// leaves the renderer unbound.
void SkinnedMeshRenderer::BindToAnimator()
{
    ClearAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    if (!mesh)
        return;
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Skeleton index i is used with bind pose i, so the two lists must have the same length.
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        KV_LOG_ERROR_OBJECT("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Transform* own = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr;
    Animator* animator = nullptr;
    Transform* animatorTransform = nullptr;
    // Climbs from the renderer's own transform towards the top and stops at the first animator, so
    // an animator on the same object wins over one on a parent.
    for (Transform* t = own; t && !animator; t = t->GetParent())
        if (t->GetGameObjectPtr())
        {
            animator = t->GetGameObjectPtr()->QueryComponent<Animator>();
            animatorTransform = t;
        }
    IAnimation* animation = GetIAnimation();
    if (!animator || !animation)
        return;
    WaitForPoseJob();
    uint16_t root = 0;
    // When the animator sits on the renderer's own object, the root index stays 0 and needs no
    // lookup.
    if (animatorTransform != own)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // Without a stored root bone name, the renderer's path below the animator stands in for
        // it. If the hash is still 0, the binding is given up.
        if (rootHash == 0)
        {
            const std::string path = own->GetRelativePath(animatorTransform);
            rootHash = ComputeCRC32(path.data(), path.size());
        }
        if (rootHash == 0 || !animation->BindSkeletonIndices(*animator, &rootHash, 1, &root))
            return;
    }
    // Filled in a local vector, so a failed lookup leaves no half-written indices in the member.
    std::vector<uint16_t> indices(hashes.size());
    if (!animation->BindSkeletonIndices(*animator, hashes.data(), int32_t(hashes.size()), indices.data()))
        return;
    m_SkeletonIndices = std::move(indices);
    m_RootSkeletonIndex = root;
    m_BoundAnimator = animator;
    // Registered last, when the binding is complete. ClearAnimatorBinding removes it with the same
    // function and user data, so the pair has to match.
    animator->AddEvent(&HandleAnimatorEvent, this);
}

// Also works with nothing bound. The event is removed while the animator pointer is still held,
// and the pose job is waited for before the indices it may read are freed.
void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    if (m_BoundAnimator)
        m_BoundAnimator->RemoveEvent(&HandleAnimatorEvent, this);
    WaitForPoseJob();
    m_SkeletonIndices.clear();
    // Clearing alone would keep the memory; this asks for it to be given back.
    m_SkeletonIndices.shrink_to_fit();
    m_RootSkeletonIndex = 0;
    m_BoundAnimator = nullptr;
}

// The order matters: the job ends first, then the mesh data held for it is released, then the
// record is reset. After the reset a second call finds no fence and no data, so nothing is
// released twice.
void SkinnedMeshRenderer::WaitForPoseJob()
{
    if (m_SkeletonPoseFence.group)
        SyncFence(m_SkeletonPoseFence);
    m_SkeletonPoseFence = JobFence();
    if (m_PoseJobData.meshData)
        m_PoseJobData.meshData->Release(kMemVertexData);
    m_PoseJobData = SkeletonPoseJobData();
}

void SkinnedMeshRenderer::HandleAnimatorEvent(void* userData, Object*, int32_t kind)
{
    // A destroyed animator says so only through the object's own notice.
    if (kind == Animator::kEventBindingsTornDown || kind == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}

void SkinnedMeshRenderer::HandleMeshDeleted(Object& receiver, int32_t, MessageData&)
{
    // The mesh drops the user link itself.
    SkinnedMeshRenderer& renderer = static_cast<SkinnedMeshRenderer&>(receiver);
    // The job may still be reading the mesh, so it ends before the pointer is dropped. m_Mesh
    // keeps its reference; only the resolved pointer goes.
    renderer.WaitForSkinJob();
    renderer.m_CachedMesh = nullptr;
    renderer.m_BlendShapeChannelCount = 0;
}

void SkinnedMeshRenderer::HandleVisibleMessage(Object& receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer&>(receiver).HandleBecameVisible();
}

void SkinnedMeshRenderer::HandleInvisibleMessage(Object& receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer&>(receiver).HandleBecameInvisible();
}

void SkinnedMeshRenderer::InitializeClass()
{
    // Data stored under an old field name is read into the field's new name.
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_LodMesh", "m_Mesh");
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterMessageHandler(kClassID, kOnBecameVisible, &HandleVisibleMessage, kOnBecameVisible.parameterType);
    RegisterMessageHandler(kClassID, kOnBecameInvisible, &HandleInvisibleMessage, kOnBecameInvisible.parameterType);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted, kOnDidModifyMeshDelete.parameterType);
    // Without an animation module no binding is made and the pointer stays null, which
    // CleanupClass can delete without a test.
    if (IAnimation* animation = GetIAnimation())
    {
        s_BlendShapeBinding = new BlendshapePropertyBinding();
        animation->RegisterBinding(kClassID, kBlendShapeBindingKind, s_BlendShapeBinding);
    }
}

void SkinnedMeshRenderer::CleanupClass()
{
    delete s_BlendShapeBinding;
    s_BlendShapeBinding = nullptr;
    SkinnedRendererList::Clear();
}

// The list is a ring around this node. A static inside the function is built on first use, so the
// list does not depend on the order in which other statics are initialised.
ListNode<SkinnedMeshRenderer>& SkinnedRendererList::Sentinel()
{
    static ListNode<SkinnedMeshRenderer> sentinel;
    return sentinel;
}

void SkinnedRendererList::Add(SkinnedMeshRenderer& renderer)
{
    // A renderer already in the list keeps its place. New ones go in right after the sentinel,
    // which is why walking backwards from it gives the order of joining.
    if (!renderer.m_SkinListLink.IsLinked())
        renderer.m_SkinListLink.InsertAfter(Sentinel());
}

void SkinnedRendererList::Remove(SkinnedMeshRenderer& renderer)
{
    renderer.m_SkinListLink.Unlink();
}

int32_t SkinnedRendererList::Count()
{
    int32_t count = 0;
    // The walk ends when it is back at the sentinel, which is not counted; the cost grows with the
    // length of the list.
    for (ListNode<SkinnedMeshRenderer>* node = Sentinel().GetNext(); node != &Sentinel(); node = node->GetNext())
        ++count;
    return count;
}

// Takes the renderers out one by one without destroying them, until the sentinel is linked to
// nothing.
void SkinnedRendererList::Clear()
{
    while (Sentinel().IsLinked())
        Sentinel().GetNext()->Unlink();
}
