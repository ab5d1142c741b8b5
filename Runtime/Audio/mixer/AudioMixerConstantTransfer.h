#pragma once
// The stored form of the mixer constant in every transfer kind. Arrays that share a count store
// it again; a later count that differs is reported as damage of the read (the constant is not
// used), and the record keeps the first array's count so its own arrays stay in bounds.
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

inline constexpr const char* kMixerFaultCountsDisagree = "counts that should agree differ";

template <class T, class TransferFunction>
void TransferSharedCountArray(TransferFunction& transfer, uint32_t sharedCount, OffsetPtr<T>& elements,
                              const char* name)
{
    uint32_t count = sharedCount;
    pelvaro::TransferBlobArray(transfer, count, elements, name);
    if (count != sharedCount)
        pelvaro::GetBlobContext(transfer).Report(kMixerFaultCountsDisagree);
}

template <class TransferFunction>
void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    pelvaro::TransferBlobArray(transfer, valueCount, values, "values");
    pelvaro::TransferBlobArray(transfer, transitionCount, transitionTypes, "transitionTypes");
    TransferSharedCountArray(transfer, transitionCount, transitionIndices, "transitionIndices");
}

template <class TransferFunction>
void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    pelvaro::TransferBlobArray(transfer, groupCount, groups, "groups");
    TransferSharedCountArray(transfer, groupCount, groupGUIDs, "groupGUIDs");
    pelvaro::TransferBlobArray(transfer, effectCount, effects, "effects");
    TransferSharedCountArray(transfer, effectCount, effectGUIDs, "effectGUIDs");
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    pelvaro::TransferBlobArray(transfer, snapshotCount, snapshots, "snapshots");
    TransferSharedCountArray(transfer, snapshotCount, snapshotGUIDs, "snapshotGUIDs");
    pelvaro::TransferBlobArray(transfer, groupNameSize, groupNameBuffer, "groupNameBuffer");
    transfer.Align();
    pelvaro::TransferBlobArray(transfer, snapshotNameSize, snapshotNameBuffer, "snapshotNameBuffer");
    transfer.Align();
    pelvaro::TransferBlobArray(transfer, pluginNameSize, pluginEffectNameBuffer, "pluginEffectNameBuffer");
    transfer.Align();
    pelvaro::TransferBlobArray(transfer, exposedCount, exposedParameterNames, "exposedParameterNames");
    TransferSharedCountArray(transfer, exposedCount, exposedParameterIndices, "exposedParameterIndices");
}

// A constant alone as a transfer root, stored as the field "m_MixerConstant" (the content
// writer's bytes, the fuzz target's input).
struct AudioMixerConstantRoot
{
    static constexpr const char* kClassName = "AudioMixerConstantRoot";
    AudioMixerConstant* constant;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*constant, "m_MixerConstant");
    }
};
