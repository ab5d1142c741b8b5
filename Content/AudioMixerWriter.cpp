/*
 * Compiles a mixer description into a constant and turns that constant into stored bytes.
 * BuildAudioMixerConstant flattens the description's vectors into arrays from the caller's
 * allocator, and items refer to one another by index, so the order of the description is kept.
 * WriteAudioMixerConstant serializes the result in native order first, and asks
 * AudioMixerConstantTypeTree for the layout only when the bytes must be swapped.
 */
#include "Content/AudioMixerWriter.h"

#include <cstring>

#include "Runtime/Audio/mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
// Copies raw bytes, so T must be trivially copyable and hold no pointers of its own that need a
// deep copy. A failed allocation is passed on as null.
template <class T>
T* CopyArray(pelvaro::memory::Allocator& allocator, const std::vector<T>& source)
{
    T* elements = allocator.ConstructArray<T>(source.size());
    if (elements)
        std::memcpy(elements, source.data(), source.size() * sizeof(T));
    return elements;
}

// Packs the names one after another, each with its terminating zero, and the size counts those
// zeros: "A" and "Bc" take 5 bytes. The names are found by order, so they must follow the order of
// the items they belong to.
void SetNames(pelvaro::memory::Allocator& allocator, const std::vector<std::string>& names, uint32_t& size,
              OffsetPtr<char>& buffer)
{
    std::vector<char> bytes;
    for (const std::string& name : names)
    {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    size = uint32_t(bytes.size());
    buffer.Set(CopyArray(allocator, bytes));
}

} // namespace

AudioMixerConstant* BuildAudioMixerConstant(const MixerDescription& description, pelvaro::memory::Allocator& allocator)
{
    AudioMixerConstant* constant = CreateAudioMixerConstant(allocator);
    // Groups, IDs and names are filled in the same loop, so one index means the same group in all
    // three.
    std::vector<GroupConstant> groups;
    std::vector<GUID> groupIDs;
    std::vector<std::string> groupNames;
    for (const MixerGroupDescription& group : description.groups)
    {
        groups.push_back({group.parent, group.volumeIndex, group.pitchIndex, group.mute, group.solo, group.bypassEffects});
        groupIDs.push_back(group.id);
        groupNames.push_back(group.name);
    }
    constant->groupCount = uint32_t(groups.size());
    constant->groups.Set(CopyArray(allocator, groups));
    constant->groupGUIDs.Set(CopyArray(allocator, groupIDs));
    SetNames(allocator, groupNames, constant->groupNameSize, constant->groupNameBuffer);

    constant->effectCount = uint32_t(description.effects.size());
    // Effects are constructed in place rather than copied from a vector, because each one owns a
    // nested array that is set in the loop.
    constant->effects.Set(allocator.ConstructArray<EffectConstant>(description.effects.size()));
    std::vector<GUID> effectIDs(description.effects.size());
    uint32_t sideChainTargets = 0;
    for (size_t i = 0; i < description.effects.size(); ++i)
    {
        const MixerEffectDescription& from = description.effects[i];
        EffectConstant& effect = constant->effects[i];
        effect.type = from.type;
        effect.groupConstantIndex = from.group;
        effect.sendTargetEffectIndex = from.sendTarget;
        effect.wetMixLevelIndex = from.wetLevelIndex;
        effect.prevEffectIndex = from.previous;
        effect.bypass = from.bypass;
        effect.parameterCount = uint32_t(from.parameterIndices.size());
        effect.parameterIndices.Set(CopyArray(allocator, from.parameterIndices));
        // The description has no ID for an effect, so its position supplies one: effect 0 gets 1,
        // effect 1 gets 2.
        effectIDs[i].data[0] = uint32_t(i + 1);
        // The comparison adds 1 or 0: a duck volume, a receive and an effect of another type make
        // 2.
        sideChainTargets += from.type == kMixerEffectDuckVolume || from.type == kMixerEffectReceive;
    }
    constant->effectGUIDs.Set(CopyArray(allocator, effectIDs));
    // Only a negative value asks for the count; an explicit 0 is stored as 0.
    constant->numSideChainBuffers =
        description.sideChainBuffers < 0 ? sideChainTargets : uint32_t(description.sideChainBuffers);

    constant->snapshotCount = uint32_t(description.snapshots.size());
    constant->snapshots.Set(allocator.ConstructArray<SnapshotConstant>(description.snapshots.size()));
    std::vector<GUID> snapshotIDs;
    std::vector<std::string> snapshotNames;
    for (size_t i = 0; i < description.snapshots.size(); ++i)
    {
        const MixerSnapshotDescription& from = description.snapshots[i];
        SnapshotConstant& snapshot = constant->snapshots[i];
        snapshot.nameHash = HashMixerName(from.name.c_str());
        snapshot.valueCount = uint32_t(from.values.size());
        snapshot.values.Set(CopyArray(allocator, from.values));
        // One count is stored for both transition arrays and it is taken from the types, so
        // transitionIndices must have the same length.
        snapshot.transitionCount = uint32_t(from.transitionTypes.size());
        snapshot.transitionTypes.Set(CopyArray(allocator, from.transitionTypes));
        snapshot.transitionIndices.Set(CopyArray(allocator, from.transitionIndices));
        snapshotIDs.push_back(from.id);
        snapshotNames.push_back(from.name);
    }
    constant->snapshotGUIDs.Set(CopyArray(allocator, snapshotIDs));
    SetNames(allocator, snapshotNames, constant->snapshotNameSize, constant->snapshotNameBuffer);
    SetNames(allocator, description.pluginNames, constant->pluginNameSize, constant->pluginEffectNameBuffer);

    // Exposed parameters keep only the hash of their name, and the value index sits at the same
    // position in the second array.
    std::vector<uint32_t> exposedNames;
    std::vector<uint32_t> exposedIndices;
    for (const MixerExposedDescription& exposed : description.exposed)
    {
        exposedNames.push_back(HashMixerName(exposed.name.c_str()));
        exposedIndices.push_back(exposed.valueIndex);
    }
    constant->exposedCount = uint32_t(exposedNames.size());
    constant->exposedParameterNames.Set(CopyArray(allocator, exposedNames));
    constant->exposedParameterIndices.Set(CopyArray(allocator, exposedIndices));
    return constant;
}

std::vector<uint8_t> WriteAudioMixerConstant(AudioMixerConstant& constant, bool swapped)
{
    AudioMixerConstantRoot root{&constant};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter provider(bytes);
    WriteTransfer transfer;
    pelvaro::BlobTransferContext context;
    // The context must be set before the transfer starts and stay alive until it ends.
    transfer.SetUserData(&context);
    transfer.GetCachedWriter().InitWrite(provider);
    transfer.TransferRoot(root);
    // Completes the cached writer's output before the bytes are copied out.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> stored(bytes.begin(), bytes.end());
    // Swapping needs the type tree, since raw bytes alone do not tell how wide each field is.
    if (swapped)
        SwapStoredByteOrder(AudioMixerConstantTypeTree(constant), stored);
    return stored;
}

TypeTree AudioMixerConstantTypeTree(AudioMixerConstant& constant)
{
    // The same root wrapper as in writing, so the tree describes exactly the layout of the stored
    // bytes.
    AudioMixerConstantRoot root{&constant};
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &root, sizeof(root));
    transfer.TransferRoot(root);
    return tree;
}
