/*
 * Pins the serialized form of the controller constant and checks how older or sparser stored data
 * is brought up to the current records. A description is built into a constant, written to bytes,
 * read back through plain, byte-swapped and checked transfers, and written again for comparison
 * with a hand-made stream. The Stored* structs stand in for other stored layouts: a test writes
 * one of them and reads the bytes into the current record, guided by the type tree of the stored
 * struct. Records and arrays that are read in come from the allocator of the reading owner, so
 * that owner has to outlive each use of them.
 */
#include "Runtime/Animation/Controller/ControllerConstant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Controller/ControllerConstantTestSupport.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;
using namespace pelvaro::blobtesting;

// The description and the expected bytes both use these identifiers, so changing one here keeps
// the two in step.
constexpr uint32_t kSpeedID = 0xC1;
constexpr uint32_t kGroundedID = 0xD1;

// Two layers running one state machine (the second synced to it, additive, without a mask),
// one state with one transition on a float parameter, a bool and a float parameter.
animationwriter::ControllerDescription TwoLayerDescription()
{
    // Fields left unset keep the defaults of the description, and TwoLayerBytes pins those as
    // well: the first layer's weight is never set here, yet it is expected in the stream as 1.0.
    animationwriter::ControllerDescription description;
    description.layers.resize(2);
    description.layers[0].skeletonMask = {{0x1234, 1.0f}};
    // The state machine index stays 0 while the motion set becomes 1, which is what makes the
    // layer synced: it runs the first layer's states with its own set of motions. The stream
    // therefore holds 0, 1 for this layer against 0, 0 for the first, and the state machine stores
    // two motion sets.
    description.layers[1].motionSet = 1;
    description.layers[1].blendingMode = kLayerBlendAdditive;
    description.layers[1].defaultWeight = 0.5f;
    animationwriter::StateDescription idle;
    idle.nameID = 0xA1;
    idle.pathID = 0xB1;
    idle.clips = {0};
    animationwriter::TransitionDescription loop;
    loop.hasExitTime = true;
    loop.exitTime = 0.75f;
    loop.conditions = {{kConditionGreater, kSpeedID, 0.5f}};
    idle.transitions = {loop};
    description.stateMachines = {{idle}};
    description.parameters = {{kSpeedID, kFloatType, 0.25f}, {kGroundedID, kBoolType, 1}};
    return description;
}

// The same controller as the stream holds it, field after field.
std::vector<uint8_t> TwoLayerBytes(bool bigEndian)
{
    // The bytes are laid down by hand rather than taken from the writer, so a change of field
    // order, width or padding shows up as a mismatch. Byte order changes only the words; single
    // bytes and padding stay the same, so both forms have the same length of 372 bytes.
    StreamBytes b;
    b.bigEndian = bigEndian;
    b.U32(2);                                  // layers
    b.U32(0).U32(0).U32(0).U32(0).U32(0);      // state machine, motion set, body mask
    b.U32(1).U32(0x1234).F32(1.0f);            // skeleton mask
    b.U32(0).I32(0).F32(1.0f).Byte(1).Byte(0); // binding, blending, weight, IK pass, synced timing
    // Padding counts from the start of the stream. The two flags end at offset 50, so two zero
    // bytes bring the next layer to offset 52.
    b.Align4();
    b.U32(0).U32(1).U32(0).U32(0).U32(0);
    // An absent skeleton mask is stored as an empty one, a zero count with no elements.
    b.U32(0);
    b.U32(0).I32(1).F32(0.5f).Byte(1).Byte(0);
    b.Align4();
    b.U32(1);                                    // state machines
    b.U32(1);                                    // states
    b.U32(1);                                    // transitions
    b.U32(1).U32(kConditionGreater).U32(kSpeedID).F32(0.5f).F32(0);
    b.U32(0).U32(0).U32(0).U32(0).F32(0).F32(0); // destination, full path, identifiers, duration, offset
    b.F32(0.75f).Byte(1).Byte(0).Align4();       // exit time, has exit time, fixed duration
    b.I32(0).Byte(1).Byte(0).Align4();           // interruption, ordered, to self
    // Two entries, one for each motion set, both naming blend tree 0. The layers differ in motion
    // set but share the single tree that follows.
    b.U32(2).I32(0).I32(0);                      // blend tree of each motion set
    b.U32(1);                                    // blend trees
    b.U32(1);                                    // nodes
    b.U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0);
    b.U32(0);                                    // 1d thresholds
    b.U32(0).U32(0).U32(0).U32(0).U32(0);        // 2d arrays
    b.U32(0).Byte(0).Align4();                   // direct
    b.U32(0).F32(1.0f).F32(0).Byte(0).Align4();  // clip, duration, cycle offset, mirror
    b.U32(0xA1).U32(0xB1).U32(0xB1).U32(0).U32(0).U32(0).U32(0);
    // The four flags fill a whole word, so no padding is needed before the next count.
    b.F32(1.0f).F32(0).Byte(1).Byte(1).Byte(0).Byte(0);
    b.U32(0).U32(0).U32(0).U32(2);               // any-state, selectors, default, motion sets
    // Both entries end in 0 although they are different parameters: the float and the bool each
    // come first in the default array of their own type.
    b.U32(2).U32(kSpeedID).U32(0).U32(kFloatType).U32(0).U32(kGroundedID).U32(0).U32(kBoolType).U32(0);
    b.U32(1).Byte(1).Align4();                   // bools
    // No ints, then one float, then three more empty arrays. Each empty array still takes its
    // count word.
    b.U32(0).U32(1).F32(0.25f).U32(0).U32(0).U32(0);
    return b.bytes;
}

struct ConstantOwner
{
    // Whatever is read through the context is allocated here, so a record filled by a read must
    // not be used after its owner is gone.
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
};

std::vector<uint8_t> Write(ControllerConstant& constant)
{
    // A separate owner for each write keeps anything the write does to its context, such as a
    // fault or an allocation, away from the owner that holds the constant.
    ConstantOwner scratch;
    return WriteBlob(constant, scratch.context);
}

const TypeTreeCursor FindNode(const TypeTreeCursor& parent, const char* name)
{
    // Looks at direct children and returns the first match, so a deeper node is reached by nesting
    // calls, one for each level. When no name matches, the result is a null cursor, which callers
    // test with IsNull.
    for (TypeTreeCursor child = parent.FirstChild(); !child.IsNull(); child = child.NextSibling())
        if (SerializeStringsEqual(child.Name(), name))
            return child;
    return TypeTreeCursor();
}
} // namespace

// Runs the same controller through each kind of read. Every result is written again and compared
// with the little-endian bytes, so a field lost or swapped on reading shows up even when the read
// itself reports no fault.
TEST(ControllerConstant, TwoLayerControllerIsPinnedInEveryStreamKind)
{
    ConstantOwner owner;
    ControllerConstant* written = animationwriter::CreateControllerConstant(TwoLayerDescription(), owner.allocator);
    ASSERT_NE(written, nullptr);
    const std::vector<uint8_t> expected = TwoLayerBytes(false);
    EXPECT_EQ(Write(*written), expected);

    ConstantOwner plain;
    ControllerConstant read;
    // The returned size has to equal the whole stream: a smaller value would mean the reader
    // stopped early or skipped a field at the end.
    EXPECT_EQ(ReadBlob<ReadTransfer>(read, expected, plain.context), expected.size());
    EXPECT_EQ(plain.context.fault, nullptr);
    EXPECT_EQ(Write(read), expected);

    ConstantOwner swapped;
    ControllerConstant swappedRead;
    // The size of the little-endian form serves here too, since both byte orders give the same
    // length. Writing afterwards yields the little-endian form, so the comparison also proves that
    // every word was swapped exactly once.
    EXPECT_EQ(ReadBlob<SwappedReadTransfer>(swappedRead, TwoLayerBytes(true), swapped.context), expected.size());
    EXPECT_EQ(Write(swappedRead), expected);

    ConstantOwner checked;
    ControllerConstant checkedRead;
    // The tree comes from the current record itself, so stored and current fields agree and
    // nothing is renamed, defaulted or upgraded on this path.
    ReadBlobChecked(checkedRead, BlobTypeTree(checkedRead), expected, checked.context);
    EXPECT_EQ(checked.context.fault, nullptr);
    EXPECT_EQ(Write(checkedRead), expected);

    // What the animator reads in place.
    ASSERT_EQ(checkedRead.m_LayerCount, 2u);
    EXPECT_EQ(checkedRead.m_LayerArray[1]->m_LayerBlendingMode, kLayerBlendAdditive);
    EXPECT_EQ(checkedRead.m_LayerArray[0]->m_SkeletonMask->m_Data[0].m_PathHash, 0x1234u);
    const StateConstant& state = *checkedRead.m_StateMachineArray[0]->m_StateConstantArray[0];
    EXPECT_EQ(state.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventThreshold, 0.5f);
    EXPECT_EQ(checkedRead.m_DefaultValues->m_FloatValues[0], 0.25f);
    EXPECT_EQ(checkedRead.m_DefaultValues->m_BoolValues[0], 1);
    // The stream aligns to 4 bytes at most, while the record in memory holds pointers and is used
    // in place, so its own alignment has to come from the allocator.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(checkedRead.m_DefaultValues.Get()) % alignof(ValueArray), 0u);
}

TEST(ControllerConstant, TypeTreeNamesTheBlendingModeAndAlignsTheBools)
{
    ControllerConstant constant;
    const TypeTree tree = BlobTypeTree(constant);
    const TypeTreeCursor root = FindNode(tree.Root(), "m_Record");
    // The first data node is the array element, a pointer, and the second is the layer it points
    // to. Pointer fields such as m_DefaultValues have the same extra data level, while the plain
    // bools further down have just one.
    const TypeTreeCursor layer = FindNode(FindNode(FindNode(FindNode(root, "m_LayerArray"), "Array"), "data"), "data");
    ASSERT_FALSE(layer.IsNull());
    // The cast is part of the stored field name, so the lookup must spell it out.
    const TypeTreeCursor mode = FindNode(layer, "(int&)m_LayerBlendingMode");
    ASSERT_FALSE(mode.IsNull());
    EXPECT_TRUE(SerializeStringsEqual(mode.Type(), "int"));
    // This flag stands for the padding after the two byte-sized fields that end a layer in the
    // stream.
    EXPECT_TRUE(FindNode(layer, "m_SyncedLayerAffectsTiming").GetNode().m_MetaFlag & kMetaAlignAfter);

    const TypeTreeCursor bools = FindNode(FindNode(FindNode(root, "m_DefaultValues"), "data"), "m_BoolValues");
    ASSERT_FALSE(bools.IsNull());
    // The flag is expected on the field and on its inner Array node alike; a reader that walks the
    // tree needs it to find the count that follows an odd number of bools.
    EXPECT_TRUE(bools.GetNode().m_MetaFlag & kMetaAlignAfter);
    EXPECT_TRUE(FindNode(bools, "Array").GetNode().m_MetaFlag & kMetaAlignAfter);
    EXPECT_TRUE(SerializeStringsEqual(FindNode(FindNode(bools, "Array"), "data").Type(), "bool"));
}

TEST(ControllerConstant, ThreeBoolsArePaddedBeforeTheIntCount)
{
    ConstantOwner owner;
    ValueArray values;
    // The middle element is not assigned, so the expected bytes also depend on ConstructArray
    // handing out zeroed elements.
    uint8_t* bools = owner.allocator.ConstructArray<uint8_t>(3);
    bools[0] = 1;
    bools[2] = 1;
    values.m_BoolValues.Set(bools);
    values.m_BoolCount = 3;
    int32_t* ints = owner.allocator.ConstructArray<int32_t>(1);
    ints[0] = 7;
    values.m_IntValues.Set(ints);
    values.m_IntCount = 1;
    const std::vector<uint8_t> expected =
        StreamBytes().U32(3).Byte(1).Byte(0).Byte(1).Byte(0).U32(1).I32(7).U32(0).U32(0).U32(0).U32(0).bytes;
    EXPECT_EQ(WriteBlob(values, owner.context), expected);

    ValueArray read;
    ConstantOwner reader;
    // The pad byte sits at offset 7. A reader that failed to skip it would take the int count from
    // there and see 256 instead of 1.
    EXPECT_EQ(ReadBlob<ReadTransfer>(read, expected, reader.context), expected.size());
    ASSERT_EQ(read.m_IntCount, 1u);
    EXPECT_EQ(read.m_IntValues[0], 7);
}

TEST(ControllerConstant, NullValuesAreWrittenAsEmptyRecords)
{
    ControllerConstant constant;
    // Nine zero words: the counts of layers, state machines and values, then the six array counts
    // of the default values. Both value pointers are null here, yet they still produce their
    // counts, so the stream layout does not depend on whether they are set.
    EXPECT_EQ(Write(constant), std::vector<uint8_t>(9 * 4, 0));
}

TEST(ControllerConstant, CountPastTheBytesLeftIsRefused)
{
    // The count claims 1000 layers with only four bytes left behind it. The read has to report the
    // fault and leave the layer count at zero, so that nobody walks an array that was never
    // filled.
    const std::vector<uint8_t> bytes = StreamBytes().U32(1000).U32(0).bytes;
    ConstantOwner owner;
    ControllerConstant read;
    ReadBlob<ReadTransfer>(read, bytes, owner.context);
    EXPECT_STREQ(owner.context.fault, kFaultCountExceedsBytes);
    EXPECT_EQ(read.m_LayerCount, 0u);
}

// Stored forms of older versions and sparser trees, with the type names of the current records.
namespace
{
// A stored tree of the constant without its two value fields.
struct LayersOnly
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> layers;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, count, layers, "m_LayerArray");
    }
};

struct StoredWeightLayer
{
    float weight = 0.75f;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "m_DefaultWeight");
    }
};
struct StoredWeightLayers
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<StoredWeightLayer>> layers;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, count, layers, "m_LayerArray");
    }
};

struct StoredThresholdNode
{
    uint32_t childCount = 0;
    OffsetPtr<uint32_t> children;
    uint32_t thresholdCount = 0;
    OffsetPtr<float> thresholds;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 kept the thresholds on the node itself. The version has to be stored with the
        // tree, since the move into the one-dimensional blend data is decided by it.
        transfer.SetVersion(1);
        TransferBlobArray(transfer, childCount, children, "m_ChildIndices");
        TransferBlobArray(transfer, thresholdCount, thresholds, "m_ChildThresholdArray");
    }
};

struct StoredOldLayerConstant
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> layers;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, count, layers, "m_HumanLayerArray");
    }
};

struct StoredCondition
{
    uint32_t id = 9;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(id, "m_EventID"); }
};

struct StoredTransition
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<StoredCondition>> conditions;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, count, conditions, "m_ConditionConstantArray");
    }
};

struct StoredDurationNode
{
    float duration = 2;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(duration, "m_Duration");
    }
};

struct StoredTreeOfNodes
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<StoredDurationNode>> nodes;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferBlobArray(transfer, count, nodes, "m_NodeArray"); }
};

struct StoredSparseState
{
    uint32_t transitionCount = 0;
    OffsetPtr<OffsetPtr<StoredTransition>> transitions;
    uint32_t treeCount = 0;
    OffsetPtr<OffsetPtr<StoredTreeOfNodes>> trees;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TransferBlobArray(transfer, transitionCount, transitions, "m_TransitionConstantArray");
        TransferBlobArray(transfer, treeCount, trees, "m_BlendTreeConstantArray");
    }
};

struct StoredMachine
{
    // Unlike the other stored structs this one starts with a count of 1, so states must be set
    // before it is written.
    uint32_t count = 1;
    OffsetPtr<OffsetPtr<StoredSparseState>> states;
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferBlobArray(transfer, count, states, "m_StateConstantArray"); }
};

struct StoredLeafNode
{
    uint32_t m_ClipID = 0;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_ClipID, "m_ClipID");
    }
};
struct StoredTree
{
    uint32_t count = 0;
    OffsetPtr<OffsetPtr<StoredLeafNode>> nodes;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, count, nodes, "m_NodeArray");
    }
};
struct StoredState
{
    // Kept as a field rather than a constant, so that one layout can be written as version 1, 2 or
    // 3 and the upgrade steps differ by version alone.
    int32_t version = 2;
    uint32_t treeCount = 0;
    OffsetPtr<OffsetPtr<StoredTree>> trees;
    // Stored under the old name m_ID and expected back in m_PathID for all three versions.
    uint32_t id = 0x77;
    float cycleOffset = 0.5f;
    uint32_t leafCount = 0;
    OffsetPtr<LeafInfoConstant> leaves;

    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TransferBlobArray(transfer, treeCount, trees, "m_BlendTreeConstantArray");
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(cycleOffset, "m_CycleOffset");
        TransferBlobArray(transfer, leafCount, leaves, "m_LeafInfoArray");
    }
};

template <class T>
T* NewArray(memory::Allocator& allocator, std::initializer_list<T> values)
{
    // The copy belongs to the allocator, so the array outlives the initializer list but not the
    // owner the allocator came from.
    T* array = allocator.ConstructArray<T>(values.size());
    std::copy(values.begin(), values.end(), array);
    return array;
}

// One blend tree with one leaf holding clip identifier 0xC1, and leaf infos
// [{(0xA, 0xC1), offset 0}, {(0xC1), offset 5}].
StoredState& MakeStoredState(ConstantOwner& owner, int32_t version)
{
    // The state and everything below it live in the owner's allocator, so the returned reference
    // is valid only as long as that owner.
    auto& state = *owner.allocator.Construct<StoredState>();
    state.version = version;
    auto* node = owner.allocator.Construct<StoredLeafNode>();
    node->m_ClipID = 0xC1;
    auto* tree = owner.allocator.Construct<StoredTree>();
    auto* nodePointer = owner.allocator.ConstructArray<OffsetPtr<StoredLeafNode>>(1);
    nodePointer[0].Set(node);
    tree->nodes.Set(nodePointer);
    tree->count = 1;
    auto* treePointer = owner.allocator.ConstructArray<OffsetPtr<StoredTree>>(1);
    treePointer[0].Set(tree);
    state.trees.Set(treePointer);
    state.treeCount = 1;
    auto* leaves = owner.allocator.ConstructArray<LeafInfoConstant>(2);
    // In this list 0xC1 sits at position 1 with offset 0, which gives clip index 1. The next list
    // holds it at position 0 with offset 5, which gives 5. The two results differ on purpose, so
    // the test can tell which match decides.
    leaves[0].m_IDArray.Set(NewArray<uint32_t>(owner.allocator, {0xA, 0xC1}));
    leaves[0].m_IDCount = 2;
    leaves[1].m_IDArray.Set(NewArray<uint32_t>(owner.allocator, {0xC1}));
    leaves[1].m_IDCount = 1;
    leaves[1].m_IndexOffset = 5;
    state.leaves.Set(leaves);
    state.leafCount = 2;
    return state;
}

void ReadStoredState(int32_t version, ConstantOwner& reader, StateConstant& state)
{
    // The writer ends with this call while the state lives on, so the state may hold memory only
    // from the reader, which the caller passes in and keeps.
    ConstantOwner writer;
    StoredState& stored = MakeStoredState(writer, version);
    ReadBlobChecked(state, BlobTypeTree(stored), WriteBlob(stored, writer.context), reader.context);
}
} // namespace

TEST(ControllerConstant, OldStatesAreUpgradedByTheirStoredVersion)
{
    // The stored m_ID reaches m_PathID through a rename, so the renames must be registered before
    // the read.
    RegisterControllerConstantRenames(GetRenameRegistry());
    struct Case
    {
        int32_t version;
        uint32_t clipID;
        float cycleOffset;
    };
    // Version 2 turns identifiers into clip list indices, the later match deciding; version 1
    // also drops its cycle offset; version 3 ignores a leaf info array.
    for (const Case& c : {Case{1, 5, 0.0f}, Case{2, 5, 0.5f}, Case{3, 0xC1, 0.5f}})
    {
        ConstantOwner reader;
        StateConstant state;
        ReadStoredState(c.version, reader, state);
        ASSERT_EQ(state.m_BlendTreeConstantCount, 1u) << c.version;
        // Versions 1 and 2 expect 5, the result of the later leaf info. Matching has to use the
        // identifier as stored: if the first match replaced 0xC1 with 1 at once, the second list
        // would find nothing and the result would stay 1.
        EXPECT_EQ(state.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID, c.clipID) << c.version;
        EXPECT_EQ(state.m_CycleOffset, c.cycleOffset) << c.version;
        EXPECT_EQ(state.m_PathID, 0x77u) << c.version;
        // One blend tree index a leaf info when the infos are applied, none without a tree there.
        EXPECT_EQ(state.m_BlendTreeConstantIndexCount, c.version <= 2 ? 2u : 0u) << c.version;
        for (uint32_t i = 0; i < state.m_BlendTreeConstantIndexCount; ++i)
            EXPECT_EQ(state.m_BlendTreeConstantIndexArray[i], -1);
    }
}

TEST(ControllerConstant, VersionOneNodeThresholdsMoveIntoOneDimensionalData)
{
    ConstantOwner writer;
    StoredThresholdNode stored;
    // The child indices keep their place on the node while the thresholds move, so the check of
    // m_ChildCount at the end guards against the upgrade disturbing its neighbours.
    stored.children.Set(NewArray<uint32_t>(writer.allocator, {1, 2}));
    stored.childCount = 2;
    stored.thresholds.Set(NewArray<float>(writer.allocator, {0.0f, 1.0f}));
    stored.thresholdCount = 2;

    ConstantOwner reader;
    BlendTreeNodeConstant node;
    ReadBlobChecked(node, BlobTypeTree(stored), WriteBlob(stored, writer.context), reader.context);
    // The stored tree has no one-dimensional data, so the upgrade must create that record itself
    // before it can move the thresholds in.
    ASSERT_NE(node.m_Blend1dData.Get(), nullptr);
    ASSERT_EQ(node.m_Blend1dData->m_ChildThresholdCount, 2u);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[0], 0.0f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    EXPECT_EQ(node.m_ChildCount, 2u);
}

TEST(ControllerConstant, OldLayerArrayNameFillsTheLayers)
{
    RegisterControllerConstantRenames(GetRenameRegistry());
    ConstantOwner writer;
    StoredOldLayerConstant stored;
    auto* layers = writer.allocator.ConstructArray<OffsetPtr<LayerConstant>>(2);
    for (int i = 0; i < 2; ++i)
    {
        layers[i].Set(writer.allocator.Construct<LayerConstant>());
        // Weights 0.25 and 0.5 tell the two layers apart, so the check on the second also covers
        // their order. Both are exact in binary, which makes comparison with EXPECT_EQ sound.
        layers[i]->m_DefaultWeight = 0.25f * float(i + 1);
    }
    stored.layers.Set(layers);
    stored.count = 2;

    ConstantOwner reader;
    ControllerConstant read;
    ReadBlobChecked(read, BlobTypeTree(stored), WriteBlob(stored, writer.context), reader.context);
    ASSERT_EQ(read.m_LayerCount, 2u);
    EXPECT_EQ(read.m_LayerArray[1]->m_DefaultWeight, 0.5f);
}

// Records a sparse stored tree creates keep their defaults for every field it lacks.
TEST(ControllerConstant, NewRecordsOfACheckedReadHoldTheirDefaults)
{
    ConstantOwner writer;
    memory::Allocator& a = writer.allocator;
    StoredSparseState stored;
    auto* condition = a.ConstructArray<OffsetPtr<StoredCondition>>(1);
    condition[0].Set(a.Construct<StoredCondition>());
    auto* transition = a.ConstructArray<OffsetPtr<StoredTransition>>(1);
    transition[0].Set(a.Construct<StoredTransition>());
    transition[0]->conditions.Set(condition);
    transition[0]->count = 1;
    stored.transitions.Set(transition);
    stored.transitionCount = 1;
    auto* node = a.ConstructArray<OffsetPtr<StoredDurationNode>>(1);
    node[0].Set(a.Construct<StoredDurationNode>());
    auto* tree = a.ConstructArray<OffsetPtr<StoredTreeOfNodes>>(1);
    tree[0].Set(a.Construct<StoredTreeOfNodes>());
    tree[0]->nodes.Set(node);
    tree[0]->count = 1;
    stored.trees.Set(tree);
    stored.treeCount = 1;

    ConstantOwner reader;
    StateConstant state;
    // A value other than the default of 1, so a read that reset absent fields would be noticed.
    state.m_Speed = 3;
    ReadBlobChecked(state, BlobTypeTree(stored), WriteBlob(stored, writer.context), reader.context);
    // The record read into keeps what it held for absent fields.
    EXPECT_EQ(state.m_Speed, 3.0f);
    const TransitionConstant& readTransition = *state.m_TransitionConstantArray[0];
    EXPECT_EQ(readTransition.m_ExitTime, 0.9f);
    EXPECT_TRUE(readTransition.m_OrderedInterruption);
    const ConditionConstant& readCondition = *readTransition.m_ConditionConstantArray[0];
    EXPECT_EQ(readCondition.m_ConditionMode, kConditionIf);
    // The identifier comes from the stored condition, while the mode beside it was not stored and
    // has to be the default.
    EXPECT_EQ(readCondition.m_EventID, 9u);
    const BlendTreeNodeConstant& readNode = *state.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_EQ(readNode.m_Duration, 2.0f);
    EXPECT_EQ(readNode.m_ClipID, kNoIndex);
    EXPECT_EQ(readNode.m_BlendEventID, kNoIndex);
    EXPECT_EQ(readNode.m_BlendEventYID, kNoIndex);

    // A new state, as a pointer array's read makes it.
    StoredMachine machine;
    auto* states = a.ConstructArray<OffsetPtr<StoredSparseState>>(1);
    // The state built above is reused by pointer, although it is a local and not in the allocator.
    // That works because the machine is written before this scope ends.
    states[0].Set(&stored);
    machine.states.Set(states);
    // Read into the chain, as a controller's constant is.
    StateMachineConstant& readMachine = *reader.allocator.Construct<StateMachineConstant>();
    ReadBlobChecked(readMachine, BlobTypeTree(machine), WriteBlob(machine, writer.context), reader.context);
    ASSERT_EQ(readMachine.m_StateConstantCount, 1u);
    const StateConstant& newState = *readMachine.m_StateConstantArray[0];
    // Here the state was created by the read, so its speed is the default 1, not the 3 set on the
    // separate state above.
    EXPECT_EQ(newState.m_Speed, 1.0f);
    EXPECT_TRUE(newState.m_IKOnFeet);
    EXPECT_TRUE(newState.m_WriteDefaultValues);
}

TEST(ControllerConstant, ReadLeavesValuesAndDefaultsEvenWhenNotStored)
{
    ConstantOwner owner;
    ControllerConstant read;
    LayersOnly stored;
    // The stored tree names the layer array alone, so neither value pointer is touched by stored
    // data. Both must still point to empty records afterwards, which lets code that uses the
    // constant follow them without a null check.
    ReadBlobChecked(read, BlobTypeTree(stored), WriteBlob(stored, owner.context), owner.context);
    ASSERT_NE(read.m_Values.Get(), nullptr);
    ASSERT_NE(read.m_DefaultValues.Get(), nullptr);
    EXPECT_EQ(read.m_Values->m_Count, 0u);
}

TEST(ControllerConstant, ARightStoredSizeReadsIntoOneBlockAndAHugeOneIsCapped)
{
    using pelvaro::animation::testing::ControllerConstantOwner;
    ControllerConstantOwner written;
    written.m_Controller = animationwriter::CreateControllerConstant(TwoLayerDescription(), written.allocator);
    written.m_ControllerSize = 0x80000000u;
    // This context has no allocator of its own; each ControllerConstantOwner passes its own chain
    // to the transfer.
    BlobTransferContext outer;
    const std::vector<uint8_t> bytes = WriteBlob(written, outer);

    // The memory form is larger than the stream: a huge size asks for at most 8 bytes a stored
    // byte, which holds it.
    ControllerConstantOwner huge;
    ReadBlob<ReadTransfer>(huge, bytes, outer);
    ASSERT_NE(huge.m_Controller, nullptr);
    EXPECT_EQ(huge.allocator.GetBlockCount(), 1u);
    // The size word leads the stream, so bytes.size() - 4 is what remains after it. For a constant
    // of 372 stored bytes the reservation is 2976 bytes plus one root record, instead of the 2 GiB
    // the stored size asks for.
    EXPECT_EQ(huge.allocator.GetReservedBytes(), (bytes.size() - 4) * 8 + sizeof(ControllerConstant));
    EXPECT_GT(huge.allocator.GetTailUsedBytes(), bytes.size());

    std::vector<uint8_t> rightSized = bytes;
    const uint32_t used = uint32_t(huge.allocator.GetTailUsedBytes());
    // Overwrites the leading size word with what the first read really used. The copy is in host
    // byte order, which fits the unswapped read that follows on a little-endian machine.
    std::memcpy(rightSized.data(), &used, sizeof(used));
    ControllerConstantOwner right;
    ReadBlob<ReadTransfer>(right, rightSized, outer);
    EXPECT_EQ(right.allocator.GetBlockCount(), 1u);
    // The block is exactly as large as the use measured before, with no slack, so staying at one
    // block shows that the read needs the same amount each time.
    EXPECT_EQ(right.allocator.GetReservedBytes(), used);
    // Lengths are compared rather than contents, because this owner was read from a stream with a
    // different size word.
    EXPECT_EQ(WriteBlob(right, outer).size(), bytes.size());
}

TEST(ControllerConstant, ANewLayerOfASparseReadRunsTheIKPass)
{
    ConstantOwner writer;
    StoredWeightLayers stored;
    auto* layers = writer.allocator.ConstructArray<OffsetPtr<StoredWeightLayer>>(1);
    layers[0].Set(writer.allocator.Construct<StoredWeightLayer>());
    stored.layers.Set(layers);
    stored.count = 1;
    ConstantOwner reader;
    ControllerConstant& read = *reader.allocator.Construct<ControllerConstant>();
    ReadBlobChecked(read, BlobTypeTree(stored), WriteBlob(stored, writer.context), reader.context);
    ASSERT_EQ(read.m_LayerCount, 1u);
    EXPECT_EQ(read.m_LayerArray[0]->m_DefaultWeight, 0.75f);
    // The stored layer has a weight and nothing else, so these two values must come from the
    // defaults of the newly made layer. Zeroed memory alone would leave the IK pass off.
    EXPECT_TRUE(read.m_LayerArray[0]->m_IKPass);
    EXPECT_EQ(read.m_LayerArray[0]->m_LayerBlendingMode, kLayerBlendOverride);
}
