/*
 * Frees, searches and checks the flattened mixer description. The lookups are linear scans that
 * return the first match as an index, or -1; the string functions walk buffers of zero-ended names
 * packed end to end. A plugin effect is resolved in two steps, from its type to a string of the
 * plugin name buffer and from that string to a registered definition. Validation uses the same
 * string walk and stops at the first disagreement. Destruction has to run from the innermost
 * arrays outward, because the outer blocks hold the pointers to the inner ones.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <cstring>
#include <vector>

#include "Runtime/Audio/NativeEffect.h"

namespace
{
// Releases one block and nothing its elements point to, so nested arrays must be freed before the
// array that holds them. The pointer is taken by reference so that the owner's own field becomes
// null; a second call on the same field then does nothing.
template <class T>
void FreeArray(pelvaro::memory::Allocator& allocator, OffsetPtr<T>& elements)
{
    if (!elements.IsNull())
        allocator.Deallocate(elements.Get());
    elements.Set(nullptr);
}
} // namespace

void DestroyAudioMixerConstant(AudioMixerConstant* constant, pelvaro::memory::Allocator& allocator)
{
    if (!constant)
        return;
    FreeArray(allocator, constant->groups);
    // The parameter index pointers live inside the effects block, so this loop must precede the
    // release of that block. The null test covers a record whose count is set while its array is
    // absent.
    for (uint32_t i = 0; i < constant->effectCount && !constant->effects.IsNull(); ++i)
        FreeArray(allocator, constant->effects[i].parameterIndices);
    FreeArray(allocator, constant->effects);
    FreeArray(allocator, constant->effectGUIDs);
    FreeArray(allocator, constant->groupGUIDs);
    for (uint32_t i = 0; i < constant->snapshotCount && !constant->snapshots.IsNull(); ++i)
    {
        // Taken by reference: the three pointers cleared below are the ones stored in the
        // snapshots block, which is released after the loop.
        SnapshotConstant& snapshot = constant->snapshots[i];
        FreeArray(allocator, snapshot.values);
        FreeArray(allocator, snapshot.transitionTypes);
        FreeArray(allocator, snapshot.transitionIndices);
    }
    FreeArray(allocator, constant->snapshots);
    FreeArray(allocator, constant->groupNameBuffer);
    FreeArray(allocator, constant->pluginEffectNameBuffer);
    FreeArray(allocator, constant->exposedParameterNames);
    FreeArray(allocator, constant->exposedParameterIndices);
    FreeArray(allocator, constant->snapshotNameBuffer);
    FreeArray(allocator, constant->snapshotGUIDs);
    // The record sits in allocator memory, so its destructor is called by hand before the block is
    // returned.
    constant->~AudioMixerConstant();
    allocator.Deallocate(constant);
}

// Only hashes are compared, since a snapshot record carries no text. A null name hashes to 0, the
// same as the empty name.
int32_t FindSnapshotByNameHash(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = HashMixerName(name);
    for (uint32_t i = 0; i < constant.snapshotCount; ++i)
        if (constant.snapshots[i].nameHash == hash)
            return int32_t(i);
    return -1;
}

// The result is a position in the exposed list, not a value index; exposedParameterIndices maps
// one to the other. With a single exposed parameter that drives value 2, the result is 0.
int32_t FindExposedParameter(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = HashMixerName(name);
    for (uint32_t i = 0; i < constant.exposedCount; ++i)
        if (constant.exposedParameterNames[i] == hash)
            return int32_t(i);
    return -1;
}

int32_t FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    for (uint32_t i = 0; i < constant.groupCount; ++i)
        if (constant.groupGUIDs[i] == guid)
            return int32_t(i);
    return -1;
}

// Example: in the 5 bytes "A", 0, "BC", 0, index 1 skips one string, stops at position 2 and
// returns "BC". Index 2 moves on to position 5, which equals the size, and gives null.
const char* GetMixerBufferString(const char* buffer, uint32_t size, uint32_t index)
{
    uint32_t position = 0;
    for (uint32_t skipped = 0; skipped < index; ++skipped)
    {
        while (position < size && buffer[position] != 0)
            ++position;
        // Steps over the terminating zero, and may carry the position past the size; the inner
        // loop then reads nothing and the test below refuses it.
        ++position;
    }
    // A start inside the buffer isn't enough: the string must also end there, or a caller reading
    // up to the zero would run past the buffer.
    if (position >= size || !std::memchr(buffer + position, 0, size - position))
        return nullptr;
    return buffer + position;
}

const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type)
{
    // Keeps the subtraction below from going negative and wrapping to a huge unsigned index. Type
    // 1000 maps to string 0 and type 1002 to string 2.
    if (type < kMixerEffectFirstPlugin)
        return nullptr;
    return GetMixerBufferString(constant.pluginEffectNameBuffer.Get(), constant.pluginNameSize,
                                uint32_t(type - kMixerEffectFirstPlugin));
}

const NativeEffectDefinition* FindPluginEffect(const AudioMixerConstant& constant, int32_t type)
{
    const char* name = GetPluginEffectName(constant, type);
    if (!name)
        return nullptr;
    int32_t count = 0;
    NativeEffectHandle* handles = RefreshEffectDefinitions(count);
    // Handles without a definition are skipped, and the first definition whose name matches wins.
    // The comparison is bounded by the size of the definition's name field.
    for (int32_t i = 0; i < count; ++i)
        if (const NativeEffectDefinition* definition = handles[i].GetDefinition())
            if (std::strncmp(definition->name, name, sizeof(definition->name)) == 0)
                return definition;
    return nullptr;
}

namespace
{
bool NameBufferEnds(const OffsetPtr<char>& buffer, uint32_t size)
{
    // Size 0 is accepted and must be tested first, because size - 1 would wrap around.
    return size == 0 || buffer[size - 1] == 0;
}

// Counts terminating zeros, so an empty string counts too. The result equals the number of strings
// only when the buffer ends in a zero, which the validation establishes before it calls this.
uint32_t CountStrings(const OffsetPtr<char>& buffer, uint32_t size)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < size; ++i)
        count += buffer[i] == 0;
    return count;
}
} // namespace

// The two count tests come first because later steps read snapshot 0 and group 0 directly. On
// success, reason keeps whatever it held.
bool ValidateAudioMixerConstant(const AudioMixerConstant& constant, std::string& reason)
{
    auto refuse = [&](std::string text) {
        reason = std::move(text);
        return false;
    };
    if (constant.groupCount == 0)
        return refuse("it has no master group");
    if (constant.snapshotCount == 0)
        return refuse("it has no snapshot");
    if (!NameBufferEnds(constant.groupNameBuffer, constant.groupNameSize) ||
        !NameBufferEnds(constant.snapshotNameBuffer, constant.snapshotNameSize) ||
        !NameBufferEnds(constant.pluginEffectNameBuffer, constant.pluginNameSize))
        return refuse("a name buffer lacks its terminating zero");
    // Surplus names pass; what matters is that each group index finds a string.
    if (CountStrings(constant.groupNameBuffer, constant.groupNameSize) < constant.groupCount)
        return refuse("the group names are fewer than the groups");
    // Snapshot 0 sets the range for every value index checked below. With equal counts, an index
    // that fits one snapshot fits them all.
    const uint32_t valueCount = constant.snapshots[0].valueCount;
    for (uint32_t i = 0; i < constant.snapshotCount; ++i)
    {
        const SnapshotConstant& snapshot = constant.snapshots[i];
        if (snapshot.valueCount != valueCount)
            return refuse("snapshot " + std::to_string(i) + " holds another number of values than snapshot 0");
        for (uint32_t j = 0; j < snapshot.transitionCount; ++j)
            if (snapshot.transitionIndices[j] >= valueCount)
                return refuse("a transition of snapshot " + std::to_string(i) + " names no value");
    }
    if (constant.groups[0].parentConstantIndex >= 0)
        return refuse("the master group has a parent");
    for (uint32_t i = 0; i < constant.groupCount; ++i)
    {
        const GroupConstant& group = constant.groups[i];
        if (group.volumeIndex >= valueCount || group.pitchIndex >= valueCount)
            return refuse("group " + std::to_string(i) + " names a value out of range");
        if (i > 0 && (group.parentConstantIndex < 0 || uint32_t(group.parentConstantIndex) >= constant.groupCount))
            return refuse("group " + std::to_string(i) + " has parent index " +
                          std::to_string(group.parentConstantIndex) + " outside the groups");
        // Every walk to the root ends within the group count, or the parents form a cycle.
        int32_t walk = int32_t(i);
        for (uint32_t steps = 0; walk > 0; ++steps)
        {
            if (steps >= constant.groupCount)
                return refuse("the parents of group " + std::to_string(i) + " form a cycle");
            walk = constant.groups[walk].parentConstantIndex;
        }
    }
    uint32_t sideChainTargets = 0;
    for (uint32_t i = 0; i < constant.effectCount; ++i)
    {
        const EffectConstant& effect = constant.effects[i];
        const std::string which = "effect " + std::to_string(i);
        if (effect.type == 0)
            return refuse(which + " has type 0");
        // Unlike the three links below, the group has no "none" exemption: an effect left at
        // kMixerNoIndex is refused here.
        if (effect.groupConstantIndex >= constant.groupCount)
            return refuse(which + " names a group out of range");
        // kMixerNoIndex means no link and is the largest uint32_t, so it would fail the range test
        // if it weren't exempted first.
        if (effect.prevEffectIndex != kMixerNoIndex && effect.prevEffectIndex >= constant.effectCount)
            return refuse(which + " names a previous effect out of range");
        if (effect.sendTargetEffectIndex != kMixerNoIndex && effect.sendTargetEffectIndex >= constant.effectCount)
            return refuse(which + " sends to an effect out of range");
        if (effect.wetMixLevelIndex != kMixerNoIndex && effect.wetMixLevelIndex >= valueCount)
            return refuse(which + " names a wet level out of range");
        for (uint32_t j = 0; j < effect.parameterCount; ++j)
            if (effect.parameterIndices[j] >= valueCount)
                return refuse(which + " names a parameter value out of range");
        if (effect.type >= kMixerEffectFirstPlugin && !GetPluginEffectName(constant, effect.type))
            return refuse(which + " names plugin string " + std::to_string(effect.type - kMixerEffectFirstPlugin) +
                          " past the plugin names");
        // Adds 1 when any of the three conditions holds. A send, a duck volume and one plugin give
        // 2 targets, so a request for 3 buffers is refused and one for 2 or fewer passes.
        sideChainTargets += effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive ||
                            effect.type >= kMixerEffectFirstPlugin;
    }
    // Plugins may or may not take a side chain; more buffers than could be taken is damage.
    if (constant.numSideChainBuffers > sideChainTargets)
        return refuse("it asks for more side-chain buffers than it has targets");
    for (uint32_t i = 0; i < constant.exposedCount; ++i)
        if (constant.exposedParameterIndices[i] >= valueCount)
            return refuse("exposed parameter " + std::to_string(i) + " names a value out of range");
    return true;
}
