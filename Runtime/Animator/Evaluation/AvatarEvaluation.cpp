/*
 * Allocates and frees the records of avatar evaluation, copies node outputs and writes the avatar
 * memory as a blob image. The create functions choose which optional parts a record gets from the
 * constant and the flags passed in, and a part not wanted stays null, which the destroy and copy
 * functions rely on. Destruction runs from the inside out: what a record points to goes first, the
 * record last, through the same allocator. The blob size and the blob bytes both come from
 * AvatarMemory::Transfer, which keeps them in step.
 */
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"

#include <algorithm>

#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Serialize/Blob/BlobSizeTransfer.h"
#include "Runtime/Serialize/Blob/BlobWriter.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

namespace pelvaro::animation
{
namespace
{
// Writes a record's fields into the writer's current region in blob layout: numbers at their
// own alignment, bools a byte each.
class BlobImageWriteTransfer : public TransferBase
{
public:
    explicit BlobImageWriteTransfer(BlobWriter& writer) : TransferBase(0), m_Writer(writer) {}
    // Marks the direction for code that branches on it: fields are read from the record and never
    // assigned.
    static constexpr bool kIsReading = false;

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        // The field's name and flags are ignored, since the image holds values only and a field is
        // identified by its position.
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferPrimitive(T& value)
    {
        // Pads with zero bytes up to a multiple of the value's size: a 4-byte float at cursor 5
        // gets three zeros and starts at 8. The padding is written rather than skipped, so the
        // image has no undefined bytes there.
        if constexpr (!std::is_same_v<T, bool>)
            while (m_Writer.GetCurrentRegion().cursor % sizeof(T) != 0)
                m_Writer.Write(uint8_t(0));
        m_Writer.Write(value);
    }
    // Does nothing, so a request to align adds no bytes and flags stay next to each other.
    void Align() {}

private:
    BlobWriter& m_Writer;
};

template <class T>
void DestroyRecord(T* record, memory::Allocator& allocator)
{
    if (!record)
        return;
    // The destructor is called by hand because Deallocate receives only memory to give back.
    // Records here hold raw pointers, so whatever they own must be released before this call.
    record->~T();
    allocator.Deallocate(record);
}

// The parts an avatar output and a node output share: values, their mask, the motion output and
// the two human poses.
template <class Output>
void DestroySharedOutputParts(Output& output, memory::Allocator& allocator)
{
    // The pointers are left as they were, so the caller has to destroy the record itself straight
    // afterwards.
    DestroyValueArray(output.m_Values, allocator);
    DestroyValueArrayMask(output.m_ValuesMask, allocator);
    DestroyRecord(output.m_MotionOutput, allocator);
    DestroyRecord(output.m_HumanPose, allocator);
    DestroyRecord(output.m_SecondHumanPose, allocator);
}

void DestroyClipBindings(ClipValueBindings& bindings, memory::Allocator& allocator)
{
    // The arrays differ in element type, so they are viewed as untyped pointers to share one loop.
    // They are given back without running destructors, which suits plain element data only.
    for (const void* array : {static_cast<const void*>(bindings.m_PositionCurves), static_cast<const void*>(bindings.m_QuaternionCurves),
                              static_cast<const void*>(bindings.m_EulerCurves), static_cast<const void*>(bindings.m_RotationOrders),
                              static_cast<const void*>(bindings.m_ScaleCurves), static_cast<const void*>(bindings.m_FloatCurves),
                              static_cast<const void*>(bindings.m_IntCurves), static_cast<const void*>(bindings.m_IntegerTable)})
        if (array)
            allocator.Deallocate(const_cast<void*>(array));
    // Drops the pointers to the arrays just freed.
    bindings = ClipValueBindings();
}
} // namespace

uint64_t AvatarMemory::TransferBlobSize() const
{
    BlobSizeTransfer transfer;
    // Transfer is not const because one field list serves every kind of transfer. A field added
    // there changes the size and the written image together.
    const_cast<AvatarMemory*>(this)->Transfer(transfer);
    return transfer.GetSize();
}

void AvatarMemory::TransferBlobWrite(BlobWriter& writer) const
{
    // The region is opened with its full size, so the size pass has to run before the first field
    // is written. Pop then closes the region.
    writer.Push(TransferBlobSize(), this, alignof(AvatarMemory));
    BlobImageWriteTransfer transfer(writer);
    const_cast<AvatarMemory*>(this)->Transfer(transfer);
    writer.Pop();
}

AvatarInput* CreateAvatarInput(memory::Allocator& allocator)
{
    return allocator.Construct<AvatarInput>();
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    DestroyRecord(input, allocator);
}

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>();
}

// The memory holds values and no pointers, so destroying the record is enough; a pointer field
// added later would need its own release here.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    DestroyRecord(memory, allocator);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = allocator.Construct<AvatarWorkspace>();
    if (!workspace)
        return nullptr;
    const skeleton::Skeleton* humanSkeleton = constant.m_Human.IsNull() ? nullptr : constant.m_Human->m_Skeleton.Get();
    // Iterates by reference to pointer so that the new poses land in the workspace's own array.
    // Without both skeletons the entries keep their null default.
    if (humanSkeleton && !constant.m_AvatarSkeleton.IsNull())
        for (skeleton::SkeletonPose*& pose : workspace->m_HumanPoses)
            pose = skeleton::CreateSkeletonPose(*humanSkeleton, allocator);
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    for (skeleton::SkeletonPose* pose : workspace->m_HumanPoses)
        skeleton::DestroySkeletonPose(pose, allocator);
    DestroyRecord(workspace, allocator);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool appliesRootMotion,
                                 memory::Allocator& allocator)
{
    AvatarOutput* output = allocator.Construct<AvatarOutput>();
    if (!output)
        return nullptr;
    const bool hasHuman = !constant.m_Human.IsNull();
    const skeleton::Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    if (avatarSkeleton && avatarSkeleton->m_Count > 0)
    {
        // Three outcomes: no hierarchy gives an affine pose, a hierarchy with a human gives a
        // skeleton pose, and a hierarchy without a human gives neither.
        if (!hasTransformHierarchy)
            output->m_AffinePose = skeleton::CreateSkeletonAffinePose(*avatarSkeleton, allocator);
        else if (hasHuman)
            output->m_SkeletonPose = skeleton::CreateSkeletonPose(*avatarSkeleton, allocator);
    }
    // Past this point a motion output is certain to be wanted. A constant without a human but with
    // root motion bone 7 gets one and no human poses.
    if (!hasHuman && constant.m_RootMotionBoneIndex == -1 && !appliesRootMotion)
        return output;
    output->m_MotionOutput = allocator.Construct<MotionOutput>();
    if (hasHuman)
    {
        output->m_SecondHumanPose = allocator.Construct<HumanPose>();
        output->m_HumanPose = allocator.Construct<HumanPose>();
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    skeleton::DestroySkeletonPose(output->m_SkeletonPose, allocator);
    skeleton::DestroySkeletonAffinePose(output->m_AffinePose, allocator);
    DestroySharedOutputParts(*output, allocator);
    DestroyRecord(output, allocator);
}

AnimationNodeOutput* CreateAnimationNodeOutput(const ValueArrayConstant& values, bool wantsMotion, bool hasHuman,
                                               bool onePose, memory::Allocator& allocator)
{
    AnimationNodeOutput* output = allocator.Construct<AnimationNodeOutput>();
    if (!output)
        return nullptr;
    output->m_Values = CreateValueArray(values, allocator);
    output->m_ValuesMask = CreateValueArrayMask(values, allocator);
    // A human needs the motion output even when the caller did not ask for motion.
    if (wantsMotion || hasHuman)
        output->m_MotionOutput = allocator.Construct<MotionOutput>();
    if (hasHuman)
    {
        output->m_HumanPose = allocator.Construct<HumanPose>();
        if (!onePose)
            output->m_SecondHumanPose = allocator.Construct<HumanPose>();
    }
    return output;
}

void DestroyAnimationNodeOutput(AnimationNodeOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    DestroySharedOutputParts(*output, allocator);
    DestroyRecord(output, allocator);
}

void CopyAnimationNodeOutput(const AnimationNodeOutput& source, AnimationNodeOutput& destination, bool hasMotion,
                             bool hasHuman, const human::HumanPoseMask& mask)
{
    // A part is copied only when both records have it; otherwise the destination keeps what it
    // had. The argument order changes below: this call takes the source first, the next ones the
    // destination first.
    if (source.m_Values && destination.m_Values)
        ValueArrayCopy(*source.m_Values, *destination.m_Values);
    if (source.m_ValuesMask && destination.m_ValuesMask)
        CopyValueArrayMask(*destination.m_ValuesMask, *source.m_ValuesMask);
    if (source.m_MotionOutput && destination.m_MotionOutput)
        CopyMotionOutput(*destination.m_MotionOutput, *source.m_MotionOutput, hasMotion, hasHuman, mask);
    // The second pose is reached only when both records also have a first one.
    if (!hasHuman || !source.m_HumanPose || !destination.m_HumanPose)
        return;
    human::HumanPoseCopyMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (source.m_SecondHumanPose && destination.m_SecondHumanPose)
        human::HumanPoseCopyMasked(*destination.m_SecondHumanPose, *source.m_SecondHumanPose, mask);
}

AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t indexCount,
                                 memory::Allocator& allocator)
{
    AnimationSet* set = allocator.Construct<AnimationSet>();
    if (!set)
        return nullptr;
    // The counts are stored before the arrays exist, which is why DestroyAnimationSet tests the
    // layer mask and clip arrays for null before looping over them.
    set->m_ClipCount = clipCount;
    set->m_LayerCount = layerCount;
    set->m_IndexCount = indexCount;
    set->m_Clips = allocator.ConstructArray<AnimationSetClip>(clipCount);
    set->m_LayerMasks = allocator.ConstructArray<ValueArrayMask*>(layerCount);
    set->m_Indices = allocator.ConstructArray<int32_t>(indexCount);
    // A null array is a failure only when its count is above 0. A set with no layers is complete
    // without a mask array.
    if ((clipCount > 0 && !set->m_Clips) || (layerCount > 0 && !set->m_LayerMasks) ||
        (indexCount > 0 && !set->m_Indices))
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // Starts each index at -1 so that an unfilled one cannot be taken for entry 0.
    std::fill_n(set->m_Indices, indexCount, -1);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (!set)
        return;
    // The masks and bindings are reached through the arrays, so these loops must run before the
    // arrays are freed below. The clip constants the entries point to are left alone: the set does
    // not own them.
    if (set->m_LayerMasks)
        for (uint32_t layer = 0; layer < set->m_LayerCount; ++layer)
            DestroyValueArrayMask(set->m_LayerMasks[layer], allocator);
    if (set->m_Clips)
        for (uint32_t clip = 0; clip < set->m_ClipCount; ++clip)
            DestroyClipBindings(set->m_Clips[clip].m_Bindings, allocator);
    allocator.Deallocate(set->m_Clips);
    allocator.Deallocate(set->m_Indices);
    allocator.Deallocate(set->m_LayerMasks);
    DestroyValueArrayConstant(set->m_ValuesConstant, allocator);
    DestroyRecord(set, allocator);
}

AnimationSetClipMemories* CreateAnimationSetClipMemories(const AnimationSet& set, bool useEntryCurveCount,
                                                         memory::Allocator& allocator)
{
    AnimationSetClipMemories* memories = allocator.Construct<AnimationSetClipMemories>();
    if (!memories)
        return nullptr;
    memories->m_ClipCount = set.m_ClipCount;
    memories->m_Memories = allocator.ConstructArray<ClipMemory*>(set.m_ClipCount);
    const Clip* largest = nullptr;
    uint32_t largestCount = 0;
    // The array test in the condition skips the whole loop when the pointer array could not be
    // allocated, leaving the output null too.
    for (uint32_t index = 0; memories->m_Memories && index < set.m_ClipCount; ++index)
    {
        const AnimationSetClip& entry = set.m_Clips[index];
        const Clip* clip = entry.m_Clip ? entry.m_Clip->m_Clip.Get() : nullptr;
        // The slot stays null, which keeps the memories at the same indices as the set's clips.
        if (!clip)
            continue;
        const uint32_t count = useEntryCurveCount ? entry.m_UsedCurveCount : GetClipCurveCount(*entry.m_Clip);
        memories->m_Memories[index] = CreateClipMemory(*clip, count, allocator);
        // The first clip is taken even with a count of 0, so an output is still made when no clip
        // has curves. Ties keep the earlier clip: counts 0, 12, 12 and 5 choose the second.
        if (!largest || count > largestCount)
        {
            largest = clip;
            largestCount = count;
        }
    }
    if (largest)
        memories->m_Output = CreateClipOutput(*largest, allocator);
    return memories;
}

void DestroyAnimationSetClipMemories(AnimationSetClipMemories* memories, memory::Allocator& allocator)
{
    if (!memories)
        return;
    // The clip count is set even when the pointer array is null, so the array is tested before the
    // loop.
    if (memories->m_Memories)
        for (uint32_t index = 0; index < memories->m_ClipCount; ++index)
            DestroyClipMemory(memories->m_Memories[index], allocator);
    allocator.Deallocate(memories->m_Memories);
    DestroyClipOutput(memories->m_Output, allocator);
    DestroyRecord(memories, allocator);
}
} // namespace pelvaro::animation
