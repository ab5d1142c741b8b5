#pragma once
// The content writer's mixers: a mixer described by its groups, effects, snapshots, plugin names
// and exposed parameters becomes the compiled constant the player loads (with the name hashes,
// name buffers and side-chain count filled in), and the constant becomes its stored bytes in the
// plain or byte-swapped order, with its type tree for checked reads. The writing thread.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

// Constructors with every field defaulted, so a description names only the fields it needs.
struct MixerGroupDescription
{
    MixerGroupDescription(std::string groupName = "", int32_t parentIndex = -1, uint32_t volume = 0, uint32_t pitch = 0,
                          bool muted = false, bool soloed = false, bool bypass = false, GUID groupID = {})
        : name(std::move(groupName)), parent(parentIndex), volumeIndex(volume), pitchIndex(pitch), mute(muted),
          solo(soloed), bypassEffects(bypass), id(groupID)
    {
    }
    std::string name;
    int32_t parent = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    GUID id;
};

struct MixerEffectDescription
{
    MixerEffectDescription(int32_t effectType = 0, uint32_t groupIndex = 0, uint32_t sendTargetIndex = kMixerNoIndex,
                           uint32_t wetLevel = kMixerNoIndex, uint32_t previousEffect = kMixerNoIndex,
                           bool bypassed = false, std::vector<uint32_t> parameters = {})
        : type(effectType), group(groupIndex), sendTarget(sendTargetIndex), wetLevelIndex(wetLevel),
          previous(previousEffect), bypass(bypassed), parameterIndices(std::move(parameters))
    {
    }
    int32_t type = 0;
    uint32_t group = 0;
    uint32_t sendTarget = kMixerNoIndex;
    uint32_t wetLevelIndex = kMixerNoIndex;
    uint32_t previous = kMixerNoIndex;
    bool bypass = false;
    std::vector<uint32_t> parameterIndices;
};

struct MixerSnapshotDescription
{
    MixerSnapshotDescription(std::string snapshotName = "", std::vector<float> snapshotValues = {},
                             std::vector<uint32_t> types = {}, std::vector<uint32_t> indices = {}, GUID snapshotID = {})
        : name(std::move(snapshotName)), values(std::move(snapshotValues)), transitionTypes(std::move(types)),
          transitionIndices(std::move(indices)), id(snapshotID)
    {
    }
    std::string name;
    std::vector<float> values;
    std::vector<uint32_t> transitionTypes;
    std::vector<uint32_t> transitionIndices;
    GUID id;
};

struct MixerExposedDescription
{
    std::string name;
    uint32_t valueIndex = 0;
};

struct MixerDescription
{
    std::vector<MixerGroupDescription> groups;
    std::vector<MixerEffectDescription> effects;
    std::vector<MixerSnapshotDescription> snapshots;
    std::vector<std::string> pluginNames;
    std::vector<MixerExposedDescription> exposed;
    // Effects that take a side-chain buffer; -1 counts the duck volume and receive units.
    int32_t sideChainBuffers = -1;
};

// The constant of the description, every array a block of the allocator.
AudioMixerConstant* BuildAudioMixerConstant(const MixerDescription& description, pelvaro::memory::Allocator& allocator);
// The stored bytes of a constant as the root's field "m_MixerConstant", and that root's type tree;
// byte-swapped on request (the other platforms' order).
std::vector<uint8_t> WriteAudioMixerConstant(AudioMixerConstant& constant, bool swapped = false);
TypeTree AudioMixerConstantTypeTree(AudioMixerConstant& constant);
