#pragma once
// A mixer's compiled description, as the authoring tools flatten it: groups as a tree by parent
// index, effects with their group, order and send target, snapshots as arrays of values (one per
// value index: group volumes in dB, pitches, wet levels in dB, effect parameters), the names the
// kit needs and the exposed parameters. Every array is its own block of the mixer's allocator,
// reached through an OffsetPtr beside its count. Loaded once, then read-only on the main thread.
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Animator/Evaluation/BlobTransfer.h"
#include "Runtime/Core/Hashing/CRC32.h"

struct NativeEffectDefinition;

// 16-byte identifier of a mixer group, snapshot or effect, compared word by word.
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};
    friend bool operator==(const GUID&, const GUID&) = default;
};

template <>
struct SerializeTraits<GUID>
{
    static constexpr const char* kNames[] = {"data[0]", "data[1]", "data[2]", "data[3]"};
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    static constexpr uint64_t kStoredSize = 16;
    template <class TransferFunction>
    static void Transfer(GUID& guid, TransferFunction& transfer)
    {
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(guid.data[i], kNames[i]);
    }
    static void SwapStoredBytes(GUID& guid)
    {
        for (uint32_t& word : guid.data)
            SwapEndianBytes(word);
    }
};

constexpr uint32_t kMixerNoIndex = 0xFFFFFFFFu;

// Effect types below 1 are the mixer's own units; 1 to 999 the kit's built-in ones; 1000 and
// above a native plugin named by string (type - 1000) of the plugin name buffer.
constexpr int32_t kMixerEffectDuckVolume = -5;
constexpr int32_t kMixerEffectReceive = -4;
constexpr int32_t kMixerEffectSend = -3;
constexpr int32_t kMixerEffectEmbeddedFader = -2;
constexpr int32_t kMixerEffectFirstPlugin = 1000;

struct GroupConstant
{
    static constexpr uint64_t kStoredSize = 16;
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static const char* GetTypeString() { return "GroupConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(parentConstantIndex, "parentConstantIndex");
        transfer.Transfer(volumeIndex, "volumeIndex");
        transfer.Transfer(pitchIndex, "pitchIndex");
        transfer.Transfer(mute, "mute");
        transfer.Transfer(solo, "solo");
        transfer.Transfer(bypassEffects, "bypassEffects");
        transfer.Align();
    }
};

struct alignas(8) EffectConstant
{
    static constexpr uint64_t kStoredSize = 28;
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    uint32_t wetMixLevelIndex = kMixerNoIndex;
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    uint32_t parameterCount = 0;
    OffsetPtr<uint32_t> parameterIndices;

    static const char* GetTypeString() { return "EffectConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(groupConstantIndex, "groupConstantIndex");
        transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
        transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
        transfer.Transfer(prevEffectIndex, "prevEffectIndex");
        transfer.Transfer(bypass, "bypass");
        transfer.Align();
        pelvaro::TransferBlobArray(transfer, parameterCount, parameterIndices, "parameterIndices");
    }
};

struct alignas(8) SnapshotConstant
{
    static constexpr uint64_t kStoredSize = 16;
    uint32_t nameHash = 0;
    uint32_t valueCount = 0;
    OffsetPtr<float> values;
    // Not stored: 0 (linear) after loading.
    int32_t defaultTransition = 0;
    uint32_t transitionCount = 0;
    OffsetPtr<uint32_t> transitionTypes;
    OffsetPtr<uint32_t> transitionIndices;

    static const char* GetTypeString() { return "SnapshotConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct alignas(8) AudioMixerConstant
{
    uint32_t groupCount = 0;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<GUID> groupGUIDs;
    uint32_t effectCount = 0;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t snapshotCount = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<GUID> snapshotGUIDs;
    uint32_t groupNameSize = 0;
    OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameSize = 0;
    OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginNameSize = 0;
    OffsetPtr<char> pluginEffectNameBuffer;
    uint32_t exposedCount = 0;
    OffsetPtr<uint32_t> exposedParameterNames;
    OffsetPtr<uint32_t> exposedParameterIndices;

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The CRC-32 of a name's bytes (the empty name hashes to 0). Inline, as the next one, so the
// content writer makes constants without linking the audio module's objects.
inline uint32_t HashMixerName(const char* name)
{
    return name ? ComputeCRC32(name, std::strlen(name)) : 0;
}

// An empty constant (every count and offset 0), a block of the allocator.
inline AudioMixerConstant* CreateAudioMixerConstant(pelvaro::memory::Allocator& allocator)
{
    return allocator.Construct<AudioMixerConstant>();
}
// Frees every array, then the record.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, pelvaro::memory::Allocator& allocator);

int32_t FindSnapshotByNameHash(const AudioMixerConstant& constant, const char* name);
int32_t FindExposedParameter(const AudioMixerConstant& constant, const char* name);
int32_t FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid);
// The (index)-th zero-ended string of a name buffer; null past its end.
const char* GetMixerBufferString(const char* buffer, uint32_t size, uint32_t index);
// The name of a plugin effect of type 1000 or above; null when the buffer has no such string.
const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type);
// The registered native effect definition of that name, or null.
const NativeEffectDefinition* FindPluginEffect(const AudioMixerConstant& constant, int32_t type);
// A read constant is used only when its arrays agree with each other; false names the first
// disagreement in reason (counts, indices, a parent cycle, unended names, snapshot value counts).
bool ValidateAudioMixerConstant(const AudioMixerConstant& constant, std::string& reason);
