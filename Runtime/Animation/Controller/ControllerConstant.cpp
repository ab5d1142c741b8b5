/*
 * Brings older stored blend tree nodes and states up to the current layout, frees constants that
 * were allocated block by block, and registers the former field names. Both upgrades run at the
 * end of a record's Transfer in a checked read, after its current fields are filled. They take new
 * storage from the allocator of the transfer's blob context, as the read itself does. The state
 * upgrade relies on its blend trees having been read already, because it rewrites the clip
 * identifiers in their leaves. Freeing is separate from that path and works through a general
 * allocator.
 */
#include "Runtime/Animation/Controller/ControllerConstant.h"

#include <algorithm>

#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace pelvaro::animation
{
namespace
{
// Gives the old array a count and a pointer to be read into, since the state no longer has fields
// for them.
struct LeafInfoArray
{
    uint32_t m_Count = 0;
    OffsetPtr<LeafInfoConstant> m_Data;
};
} // namespace

// Reads the thresholds, which old data keeps in the node itself, into the node's 1D record under
// the same field name.
void BlendTreeNodeConstant::UpgradeThresholds(CheckedReadTransfer& transfer)
{
    BlobTransferContext& context = GetBlobContext(transfer);
    // An old node has no such record stored, so one is made here. If that fails, the pointer stays
    // null and the thresholds are not read.
    if (m_Blend1dData.IsNull())
        m_Blend1dData.Set(ConstructBlobPart<Blend1dDataConstant>(context));
    if (Blend1dDataConstant* data = m_Blend1dData.Get())
        TransferBlobArray(transfer, data->m_ChildThresholdCount, data->m_ChildThresholdArray, "m_ChildThresholdArray");
}

void StateConstant::UpgradeLeafClipIDs(CheckedReadTransfer& transfer)
{
    // The leaf infos live in the chain like everything read, but nothing refers to them after.
    BlobTransferContext& context = GetBlobContext(transfer);
    LeafInfoArray* stored = ConstructBlobPart<LeafInfoArray>(context);
    if (!stored)
        return;
    TransferBlobArray(transfer, stored->m_Count, stored->m_Data, "m_LeafInfoArray");
    // Without stored leaf infos, the count of 0 would otherwise empty the blend tree indices
    // below. The state stays as it was read.
    if (!transfer.DidReadLastField())
        return;
    const uint32_t leafCount = stored->m_Count;
    const LeafInfoConstant* leaves = stored->m_Data.Get();

    // One leaf info per motion set, as one blend tree index. Entries the stored index array
    // lacks play no blend tree, so the count never exceeds the storage behind it.
    if (leafCount != m_BlendTreeConstantIndexCount)
    {
        // Three leaf infos over the stored indices {0} give {0, -1, -1}; one leaf info over {0, 1}
        // gives {0}. No leaf infos give a null array with count 0, which is not a failure. When
        // storage can't be had, the old array and its count stay together.
        int32_t* indices = leafCount && context.allocator ? context.allocator->ConstructArray<int32_t>(leafCount) : nullptr;
        if (leafCount && !indices)
            context.Report(kFaultOutOfMemory);
        else
        {
            const uint32_t kept = std::min(leafCount, m_BlendTreeConstantIndexCount);
            std::fill_n(indices, leafCount, -1);
            std::copy_n(m_BlendTreeConstantIndexArray.Get(), kept, indices);
            m_BlendTreeConstantIndexArray.Set(indices);
            m_BlendTreeConstantIndexCount = leafCount;
        }
    }

    // Every match is applied, comparing the identifier as read: the last equal entry decides.
    for (uint32_t tree = 0; tree < m_BlendTreeConstantCount; ++tree)
    {
        BlendTreeConstant* blendTree = m_BlendTreeConstantArray[tree].Get();
        for (uint32_t node = 0; blendTree && node < blendTree->m_NodeCount; ++node)
        {
            BlendTreeNodeConstant* leaf = blendTree->m_NodeArray[node].Get();
            if (!leaf)
                continue;
            // Kept apart because m_ClipID changes during the search. With the identifiers {5, 0}
            // at offset 0, a leaf with 5 becomes 0; comparing the new value would match the second
            // entry and turn it into 1. An identifier found nowhere stays as it is.
            const uint32_t storedID = leaf->m_ClipID;
            for (uint32_t k = 0; k < leafCount; ++k)
                for (uint32_t l = 0; l < leaves[k].m_IDCount; ++l)
                    if (leaves[k].m_IDArray[l] == storedID)
                        leaf->m_ClipID = leaves[k].m_IndexOffset + l;
        }
    }
}

// Works from the innermost blocks outwards, because each pointer is read from the block that holds
// it. Only the node and neighbor loops go over whole arrays; elsewhere the first element is taken.
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    // Storage never allocated is skipped.
    const auto release = [&allocator](const void* block) {
        if (block)
            allocator.Deallocate(const_cast<void*>(block));
    };
    // These are followed without null checks, so the constant must have a first state machine,
    // state and blend tree, as well as a first layer and both value records.
    StateMachineConstant* stateMachine = constant->m_StateMachineArray[0].Get();
    StateConstant* state = stateMachine->m_StateConstantArray[0].Get();
    BlendTreeConstant* blendTree = state->m_BlendTreeConstantArray[0].Get();

    for (uint32_t i = 0; i < blendTree->m_NodeCount; ++i)
    {
        BlendTreeNodeConstant* node = blendTree->m_NodeArray[i].Get();
        if (!node)
            continue;
        release(node->m_ChildIndices.Get());
        if (const Blend1dDataConstant* data = node->m_Blend1dData.Get())
            release(data->m_ChildThresholdArray.Get());
        if (const BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
            release(data->m_ChildBlendEventIDArray.Get());
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            release(data->m_ChildPositionArray.Get());
            release(data->m_ChildMagnitudeArray.Get());
            release(data->m_ChildPairVectorArray.Get());
            release(data->m_ChildPairAvgMagInvArray.Get());
            // The lists lie side by side in one block, so only the array inside each is freed
            // here, and that block after the loop.
            for (uint32_t n = 0; n < data->m_ChildNeighborListCount; ++n)
                release(data->m_ChildNeighborListArray[n].m_NeighborArray.Get());
            release(data->m_ChildNeighborListArray.Get());
        }
        release(node);
    }
    release(blendTree->m_NodeArray.Get());
    release(blendTree);

    release(state->m_BlendTreeConstantArray.Get());
    release(state->m_BlendTreeConstantIndexArray.Get());
    release(state->m_TransitionConstantArray.Get());
    release(state);

    release(stateMachine->m_SelectorStateConstantArray.Get());
    release(stateMachine->m_AnyStateTransitionConstantArray.Get());
    release(stateMachine->m_StateConstantArray.Get());
    release(stateMachine);

    release(constant->m_LayerArray[0].Get());

    ValueArray* defaults = constant->m_DefaultValues.Get();
    release(defaults->m_BoolValues.Get());
    release(defaults->m_IntValues.Get());
    release(defaults->m_FloatValues.Get());
    release(defaults->m_PositionValues.Get());
    release(defaults->m_QuaternionValues.Get());
    release(defaults->m_ScaleValues.Get());
    release(defaults);

    ValueArrayConstant* values = constant->m_Values.Get();
    release(values->m_ValueArray.Get());
    release(values);

    release(constant->m_LayerArray.Get());
    release(constant->m_StateMachineArray.Get());
    release(constant);
}

// Each rename holds for one type only. That matters for "m_ID", which is still a current field of
// TransitionConstant and must not be redirected there.
void RegisterControllerConstantRenames(RenameRegistry& renames)
{
    renames.RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    renames.RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    renames.RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}
} // namespace pelvaro::animation
