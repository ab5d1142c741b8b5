// Controller constants as controllers store them (the size field, then the constant): the first
// byte picks the read (plain, swapped, or checked against the current layout with its states and
// blend tree nodes marked as version 1 or 2, so the upgrades run), the rest is the data. The
// merged bindings of the constant read are built (its layers' skeleton masks), and it is written
// again. A constant that passes validation (for a list of as many clips as the first byte's high
// bits say) has every blend tree evaluated, as a controller playing it would.
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerConstantTestSupport.h"
#include "Runtime/Animation/Controller/ControllerConstantValidation.h"
#include "Runtime/Animator/Evaluation/BlendTree.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"

using namespace pelvaro;
using animation::testing::ControllerConstantOwner;

namespace
{
void MarkVersion(TypeTree& tree, const TypeTreeCursor& node, const char* type, int16_t version)
{
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        if (SerializeStringsEqual(child.Type(), type))
            tree.GetNode(child).m_Version = version;
        MarkVersion(tree, child, type, version);
    }
}
void EvaluateEveryBlendTree(const animation::ControllerConstant& controller, memory::Allocator& allocator)
{
    animation::BlendTreeInput input{controller.m_Values.Get(), controller.m_DefaultValues.Get()};
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
    {
        const animation::StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const animation::StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
            {
                const animation::BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[t];
                animation::BlendTreeOutput* output = animation::CreateBlendTreeOutput(tree.m_NodeCount, allocator);
                animation::BlendTreeWorkspace* workspace = animation::CreateBlendTreeWorkspace(tree.m_NodeCount, allocator);
                if (output && workspace)
                    animation::EvaluateBlendTree(tree, input, *output, *workspace, nullptr, 0);
                animation::DestroyBlendTreeWorkspace(workspace, allocator);
                animation::DestroyBlendTreeOutput(output, allocator);
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    BlobTransferContext outer;
    ControllerConstantOwner owner;
    switch (data[0] % 4)
    {
    case 0: blobtesting::ReadBlob<ReadTransfer>(owner, bytes, outer); break;
    case 1: blobtesting::ReadBlob<SwappedReadTransfer>(owner, bytes, outer); break;
    default:
    {
        ControllerConstantOwner layout;
        TypeTree tree = blobtesting::BlobTypeTree(layout);
        const int16_t version = int16_t(data[0] % 4 - 1);
        MarkVersion(tree, tree.Root(), "StateConstant", version);
        MarkVersion(tree, tree.Root(), "BlendTreeNodeConstant", version);
        blobtesting::ReadBlobChecked(owner, tree, bytes, outer);
    }
    }
    if (!owner.m_Controller)
        return 0;
    memory::PelvaroAllocator heap;
    const dynamic_array<PPtr<AnimationClip>> noClips(kMemTempAlloc);
    animation::DestroyAnimationSetBindings(animation::BuildControllerAnimationSetBindings(owner.m_Controller, noClips, heap),
                                           heap);
    blobtesting::WriteBlob(owner, outer);
    const uint32_t clipCount = data[0] >> 2;
    if (!animation::ValidateControllerConstant(*owner.m_Controller, clipCount))
        EvaluateEveryBlendTree(*owner.m_Controller, heap);
    return 0;
}
