// Avatar constants as avatar assets store them: the first byte picks the read (plain, swapped,
// or checked against the current layout marked as version 1 or 2, so the upgrades run), the rest
// is the constant. A constant that passes validation is given to the kernels: its global pose is
// computed and it is written again.
#include <cstdlib>

#include "Runtime/Animator/Evaluation/AvatarConstantValidation.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"

using namespace pelvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    memory::ChainedAllocator allocator;
    allocator.Reserve(size);
    BlobTransferContext context{&allocator};
    animation::AvatarConstant constant;
    switch (data[0] % 4)
    {
    case 0:
        blobtesting::ReadBlob<ReadTransfer>(constant, bytes, context);
        break;
    case 1:
        blobtesting::ReadBlob<SwappedReadTransfer>(constant, bytes, context);
        break;
    default:
    {
        animation::AvatarConstant layout;
        TypeTree tree = blobtesting::BlobTypeTree(layout);
        tree.GetNode(tree.Root().FindChildByPath("m_Record")).m_Version = int16_t(data[0] % 4 - 1);
        blobtesting::ReadBlobChecked(constant, tree, bytes, context);
    }
    }
    if (animation::ValidateAvatarConstant(constant, context))
        return 0;
    const skeleton::Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(avatarSkeleton, allocator);
    if (!global)
        std::abort();
    skeleton::ComputeGlobalPose(avatarSkeleton, *constant.m_AvatarSkeletonPose, *global);
    blobtesting::WriteBlob(constant, context);
    return 0;
}
