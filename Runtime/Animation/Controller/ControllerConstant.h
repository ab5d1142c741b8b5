#pragma once
// An animator controller compiled for evaluation: its layers, the state machines they run with
// their states, transitions and conditions, the blend trees the states play, and the parameters
// with their default values. Read into the controller's block chain and never changed after;
// the animator reads it in place, also from its jobs. Indices in it are checked by the
// controller validation before anything evaluates them, not here.
//
// The stored form visits the fields below in order. A checked read upgrades older states
// (version 1: no cycle offset; version 2: clip identifiers turned into clip list indices through
// the stored leaf infos) and blend tree nodes (version 1: the thresholds stood in the node).
#include <cstdint>
#include <type_traits>

#include "Runtime/Animation/Constant/ConstantTransfer.h"
#include "Runtime/Animation/Constant/ValueArrayTransfer.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"

class RenameRegistry;

// The three words of the 96-bit set, in order.
template <>
struct SerializeTraits<pelvaro::human::HumanPoseMask>
{
    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(pelvaro::human::HumanPoseMask& mask, TransferFunction& transfer)
    {
        transfer.Transfer(mask.m_Words[0], "word0");
        transfer.Transfer(mask.m_Words[1], "word1");
        transfer.Transfer(mask.m_Words[2], "word2");
    }
};


namespace pelvaro::animation
{
inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;

    static constexpr uint64_t kStoredSize = 8;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static constexpr uint64_t kStoredSize = 4;
    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_Data, "m_Data");
    }
};

// Layer blending modes; other values act as an override.
inline constexpr int32_t kLayerBlendOverride = 0;
inline constexpr int32_t kLayerBlendAdditive = 1;

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    // 0 for the layer owning the state machine, 1 and up for the layers synced to it.
    uint32_t m_StateMachineMotionSetIndex = 0;
    human::HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static constexpr uint64_t kStoredSize = 40;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        TransferBlobPtr(transfer, m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

// Condition modes, on the parameter's kind: set / not set (bools and triggers), greater / less
// than the threshold (ints and floats), equal / not equal (ints). Other modes never hold.
inline constexpr uint32_t kConditionIf = 1;
inline constexpr uint32_t kConditionIfNot = 2;
inline constexpr uint32_t kConditionGreater = 3;
inline constexpr uint32_t kConditionLess = 4;
inline constexpr uint32_t kConditionEquals = 6;
inline constexpr uint32_t kConditionNotEqual = 7;

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static constexpr uint64_t kStoredSize = 16;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

// Interruption sources: none, the source state, the destination state, source then destination,
// destination then source.
struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    // The source state's normalized time at which the transition fires when it has an exit time.
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = 0;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static constexpr uint64_t kStoredSize = 44;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray, "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
        transfer.Align();
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.Align();
    }
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    static constexpr uint64_t kStoredSize = 8;
    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Destination, "m_Destination");
        TransferBlobArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray, "m_ConditionConstantArray");
    }
};

// An entry point (m_IsEntry) or an exit point of a state machine.
struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    static constexpr uint64_t kStoredSize = 12;
    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray, "m_TransitionConstantArray");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
        transfer.Align();
    }
};

struct Blend1dDataConstant
{
    uint32_t m_ChildThresholdCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    static constexpr uint64_t kStoredSize = 4;
    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildThresholdCount, m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    uint32_t m_NeighborCount = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static constexpr uint64_t kStoredSize = 4;
    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_NeighborCount, m_NeighborArray, "m_NeighborArray");
    }
};

// The pair arrays hold one value per ordered pair of children (i, j) at child count × j + i.
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static constexpr uint64_t kStoredSize = 20;
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildPositionCount, m_ChildPositionArray, "m_ChildPositionArray");
        TransferBlobArray(transfer, m_ChildMagnitudeCount, m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        TransferBlobArray(transfer, m_ChildPairVectorCount, m_ChildPairVectorArray, "m_ChildPairVectorArray");
        TransferBlobArray(transfer, m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        TransferBlobArray(transfer, m_ChildNeighborListCount, m_ChildNeighborListArray, "m_ChildNeighborListArray");
    }
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildBlendEventIDCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
    // The direct weights are scaled down to a sum of 1 when they sum above it.
    bool m_NormalizedBlendValues = false;

    static constexpr uint64_t kStoredSize = 8;
    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildBlendEventIDCount, m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray");
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
        transfer.Align();
    }
};

// Blend types of a node with children: one parameter, two-parameter directional, freeform polar,
// freeform cartesian, direct.
inline constexpr uint32_t kBlendSimple1d = 0;
inline constexpr uint32_t kBlendSimpleDirectional2d = 1;
inline constexpr uint32_t kBlendFreeformDirectional2d = 2;
inline constexpr uint32_t kBlendFreeformCartesian2d = 3;
inline constexpr uint32_t kBlendDirect = 4;

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlendSimple1d;
    uint32_t m_BlendEventID = kNoIndex;
    uint32_t m_BlendEventYID = kNoIndex;
    // Node 0 is the root; a parent comes before its children.
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    // Index into the controller's clip list; a node with a clip is a leaf.
    uint32_t m_ClipID = kNoIndex;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    static constexpr int32_t kVersion = 2;
    static constexpr uint64_t kStoredSize = 40;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        TransferBlobArray(transfer, m_ChildCount, m_ChildIndices, "m_ChildIndices");
        TransferBlobPtr(transfer, m_Blend1dData, "m_Blend1dData");
        TransferBlobPtr(transfer, m_Blend2dData, "m_Blend2dData");
        TransferBlobPtr(transfer, m_BlendDirectData, "m_BlendDirectData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersionAtMost(1))
                UpgradeThresholds(transfer);
    }

private:
    void UpgradeThresholds(CheckedReadTransfer& transfer);
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static constexpr uint64_t kStoredSize = 4;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_NodeCount, m_NodeArray, "m_NodeArray");
    }
};

// Old data only: the clip identifiers of one motion set and where their clips start in the
// controller's clip list. Never kept in the constant.
struct LeafInfoConstant
{
    uint32_t m_IDCount = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static constexpr uint64_t kStoredSize = 8;
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_IDCount, m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // One per motion set: the blend tree played there, or -1.
    uint32_t m_BlendTreeConstantIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    uint32_t m_BlendTreeConstantCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static constexpr int32_t kVersion = 3;
    static constexpr uint64_t kStoredSize = 52;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        TransferBlobArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray, "m_TransitionConstantArray");
        TransferBlobArray(transfer, m_BlendTreeConstantIndexCount, m_BlendTreeConstantIndexArray,
                          "m_BlendTreeConstantIndexArray");
        TransferBlobArray(transfer, m_BlendTreeConstantCount, m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        // Version 1 stored a cycle offset of another meaning.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersionAtMost(1))
                m_CycleOffset = 0;
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersionAtMost(2))
                UpgradeLeafClipIDs(transfer);
    }

private:
    void UpgradeLeafClipIDs(CheckedReadTransfer& transfer);
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    static constexpr uint64_t kStoredSize = 20;
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_StateConstantCount, m_StateConstantArray, "m_StateConstantArray");
        TransferBlobArray(transfer, m_AnyStateTransitionConstantCount, m_AnyStateTransitionConstantArray,
                          "m_AnyStateTransitionConstantArray");
        TransferBlobArray(transfer, m_SelectorStateConstantCount, m_SelectorStateConstantArray,
                          "m_SelectorStateConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    // The parameters: identifier, kind and slot among the values of that kind.
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_LayerCount, m_LayerArray, "m_LayerArray");
        TransferBlobArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineArray");
        TransferBlobPtr(transfer, m_Values, "m_Values");
        TransferBlobPtr(transfer, m_DefaultValues, "m_DefaultValues");
        // A read always leaves both, empty when they are not stored.
        if constexpr (TransferFunction::kIsReading && !kIsRemapKind<TransferFunction>)
        {
            BlobTransferContext& context = GetBlobContext(transfer);
            if (m_Values.IsNull())
                m_Values.Set(ConstructBlobPart<ValueArrayConstant>(context));
            if (m_DefaultValues.IsNull())
                m_DefaultValues.Set(ConstructBlobPart<ValueArray>(context));
        }
    }
};

// Every stored count and pointed-to record becomes a count with an 8-byte pointer, and every
// element of a pointer array a pointer beside its record: an empty skeleton mask is 4 bytes in
// the stream and 24 in memory.
template <>
inline constexpr uint64_t kConstantMemoryPerStoredByte<ControllerConstant> = 8;

// Frees, through the allocator, a constant the animator built for itself: one layer, one state
// machine whose first state plays one blend tree (see the source for what is given back). Null
// does nothing. Constants of assets go with their block chain instead.
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator);

// The stored fields' old names: "m_HumanLayerArray", "m_HumanLayerCount" and a state's "m_ID".
void RegisterControllerConstantRenames(RenameRegistry& renames);
} // namespace pelvaro::animation
