// Muscle clip constants as clips store them (the size field, then the constant): the first byte
// picks the read (plain, swapped, or checked against the current layout marked as version 1 or
// 2, so the loop switch conversion runs), the rest is the data. The constant read is validated
// as binding a clip does, walked (its key stream frame by frame, its curve counts), its clip
// sampled whatever the validation said (the kernels bound their own reads), and written again.
#include "Runtime/Animation/Constant/ClipValidation.h"
#include "Runtime/Animation/Constant/MuscleClipTestSupport.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"

using namespace pelvaro;
using animation::testing::MuscleClipOwner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    BlobTransferContext outer;
    MuscleClipOwner owner;
    switch (data[0] % 4)
    {
    case 0: blobtesting::ReadBlob<ReadTransfer>(owner, bytes, outer); break;
    case 1: blobtesting::ReadBlob<SwappedReadTransfer>(owner, bytes, outer); break;
    default:
    {
        MuscleClipOwner layout;
        TypeTree tree = blobtesting::BlobTypeTree(layout);
        tree.GetNode(tree.Root().FindChildByPath("m_Record.m_MuscleClip")).m_Version = int16_t(data[0] % 4 - 1);
        blobtesting::ReadBlobChecked(owner, tree, bytes, outer);
    }
    }
    if (!owner.m_MuscleClip)
        return 0;
    (void)animation::ValidateClipCurveData(*owner.m_MuscleClip);
    if (const animation::Clip* clip = owner.m_MuscleClip->m_Clip.Get())
    {
        animation::StreamedKeyWalker walker(clip->m_StreamedClip);
        float coefficientSum = 0;
        while (walker.NextFrame())
            for (uint32_t k = 0; k < walker.GetKeyCount(); ++k)
                coefficientSum += walker.GetKey(k).m_Coefficients[3];
        (void)coefficientSum;
        (void)clip->GetCurveCount();
        // Sampled forward, far out, backwards and before the start, every curve and one by one.
        memory::PelvaroAllocator allocator;
        animation::ClipMemory* clipMemory = animation::CreateClipMemory(*clip, clip->GetCurveCount(), allocator);
        animation::ClipOutput* output = animation::CreateClipOutput(*clip, allocator);
        if (clipMemory && output)
        {
            for (float time : {0.0f, 0.5f, 1e9f, 0.25f, -1.0f})
                animation::EvaluateClip(*clip, time, *clipMemory, *output);
            for (uint32_t curve = 0; curve <= output->m_Count; ++curve)
                (void)animation::EvaluateClipCurve(*clip, 0.5f, *clipMemory, curve);
        }
        animation::DestroyClipMemory(clipMemory, allocator);
        animation::DestroyClipOutput(output, allocator);
    }
    blobtesting::WriteBlob(owner, outer);
    return 0;
}
