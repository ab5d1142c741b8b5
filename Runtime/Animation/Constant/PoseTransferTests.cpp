/*
 * Pins the stored bytes of poses and value arrays and what reads make of them. Most tests write a
 * record to a blob, read it back plainly, byte-swapped or checked against a type tree, and compare
 * fields or the bytes of a second write. The small structs stand for data of another shape: they
 * borrow the type name of the real record but lack some of its fields or elements.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Constant/PoseTransfer.h"
#include "Runtime/Animation/Constant/ValueArrayTransfer.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"

namespace pelvaro
{
namespace
{
using blobtesting::StreamBytes;
using human::HumanGoal;
using human::HumanPose;

// Copies the bytes out because an offset into a byte buffer promises no alignment for an int32_t.
// The caller keeps offset + 4 within the buffer.
int32_t StoredInt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(PoseTransfer, DefaultPoseTakes1012BytesWithItsFixedArraysAtCapacity)
{
    BlobTransferContext context;
    HumanPose pose;
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(pose, context);
    ASSERT_EQ(bytes.size(), 1012u);
    // Goals after the root and the look-at pair; each hand's muscles after its grab transform;
    // the body muscles after both hands; the translation offsets after the muscles.
    const std::pair<size_t, int32_t> counts[] = {{80, 4}, {436, 20}, {584, 20}, {684, 52}, {896, 7}};
    // Each offset follows from the sizes before it: 436 = 80 + 4 + 4 x 76 + 48 (the left hand's
    // transform), 584 = 436 + 4 + 80 + 16 + 48, 684 = 584 + 4 + 80 + 16 and 896 = 684 + 4 + 52 x
    // 4.
    for (const auto& [offset, count] : counts)
        EXPECT_EQ(StoredInt(bytes, offset), count) << offset;

    HumanPose read;
    // Markers set before the read: an array the read passed over would keep them, and the bytes
    // written from it would differ from the stored ones.
    read.m_DoFArray[3] = 9;
    read.m_GoalArray[2].m_WeightT = 5;
    EXPECT_EQ(blobtesting::ReadBlob<ReadTransfer>(read, bytes, context), 1012u);
    EXPECT_EQ(blobtesting::WriteBlob(read, context), bytes);
    EXPECT_EQ(context.fault, nullptr);
}

TEST(PoseTransfer, EveryValueSurvivesTheBinaryAndSwappedKinds)
{
    HumanPose pose;
    pose.m_RootX.t = {1, 2, 3, 0};
    pose.m_LookAtWeight = {0.5f, 0, 0, 0};
    // The array entries set here are the last of their arrays (goal 3 of 4, muscle 19 of 20,
    // muscle 51 of 52, offset 6 of 7), so a wrong count or a shifted element shows up.
    pose.m_GoalArray[3].m_HintWeightT = 0.25f;
    pose.m_RightHandPose.m_DoFArray[19] = -1;
    pose.m_RightHandPose.m_Grab = 0.75f;
    pose.m_DoFArray[51] = 0.125f;
    pose.m_TDoFArray[6] = {4, 5, 6, 0};
    BlobTransferContext context;
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(pose, context);
    HumanPose read;
    blobtesting::ReadBlob<ReadTransfer>(read, bytes, context);
    EXPECT_EQ(read.m_RootX.t, pose.m_RootX.t);
    EXPECT_EQ(read.m_GoalArray[3].m_HintWeightT, 0.25f);
    EXPECT_EQ(read.m_RightHandPose.m_DoFArray[19], -1);
    EXPECT_EQ(read.m_RightHandPose.m_Grab, 0.75f);
    EXPECT_EQ(read.m_DoFArray[51], 0.125f);
    EXPECT_EQ(read.m_TDoFArray[6], pose.m_TDoFArray[6]);

    std::vector<uint8_t> swapped = bytes;
    // The stream consists of 4-byte floats and counts alone, 253 words in 1012 bytes, so reversing
    // each group of four gives the same pose in the other byte order. A field of another width
    // would break this loop.
    for (size_t i = 0; i < swapped.size(); i += 4)
        std::reverse(swapped.begin() + i, swapped.begin() + i + 4);
    HumanPose readSwapped;
    blobtesting::ReadBlob<SwappedReadTransfer>(readSwapped, swapped, context);
    // Written in the native order again, the pose must give the unswapped bytes, which compares
    // all fields at once.
    EXPECT_EQ(blobtesting::WriteBlob(readSwapped, context), bytes);
}

// A pose stored with two goals only.
struct TwoGoalPose
{
    math::xform m_RootX;
    HumanGoal m_GoalArray[2];
    // Carries the real record's type name, so the tree made from this struct describes a HumanPose
    // that merely has fewer goals and fields.
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        TransferStaticArray(transfer, m_GoalArray, "m_GoalArray");
    }
};

TEST(PoseTransfer, CheckedReadOfTwoStoredGoalsChangesOnlyTheFirstTwo)
{
    TwoGoalPose stored;
    stored.m_RootX.t = {7, 0, 0, 0};
    stored.m_GoalArray[0].m_WeightT = 1;
    stored.m_GoalArray[1].m_WeightR = 2;
    BlobTransferContext context;
    const TypeTree tree = blobtesting::BlobTypeTree(stored);
    HumanPose read;
    // The 9 tells a goal the read replaced from one it left alone.
    for (HumanGoal& goal : read.m_GoalArray)
        goal.m_HintWeightT = 9;
    read.m_DoFArray[0] = 3;
    blobtesting::ReadBlobChecked(read, tree, blobtesting::WriteBlob(stored, context), context);
    EXPECT_EQ(read.m_RootX.t, stored.m_RootX.t);
    EXPECT_EQ(read.m_GoalArray[0].m_WeightT, 1);
    EXPECT_EQ(read.m_GoalArray[1].m_WeightR, 2);
    // Stored goals are taken whole: their m_HintWeightT of 0 replaces the 9, while goals 2 and 3,
    // beyond the stored count of two, keep it.
    EXPECT_EQ(read.m_GoalArray[0].m_HintWeightT, 0);
    EXPECT_EQ(read.m_GoalArray[1].m_HintWeightT, 0);
    EXPECT_EQ(read.m_GoalArray[2].m_HintWeightT, 9);
    EXPECT_EQ(read.m_GoalArray[3].m_HintWeightT, 9);
    // The stored tree has no m_DoFArray, so the value from before the read stays.
    EXPECT_EQ(read.m_DoFArray[0], 3);
}

TEST(PoseTransfer, TypeTreeNamesTheStaticVectorsAndTheirElements)
{
    HumanPose pose;
    const TypeTree tree = blobtesting::BlobTypeTree(pose);
    const TypeTreeCursor record = tree.Root().FindChildByPath("m_Record");
    ASSERT_TRUE(record);
    EXPECT_STREQ(record.Type(), "HumanPose");
    const TypeTreeCursor goals = record.FindChildByPath("m_GoalArray");
    ASSERT_TRUE(goals);
    EXPECT_STREQ(goals.Type(), "staticvector");
    // Elements of a static vector sit below an "Array" node as "data", the path a lookup of an
    // element's type has to take.
    EXPECT_STREQ(goals.FindChildByPath("Array.data").Type(), "HumanGoal");
    EXPECT_STREQ(record.FindChildByPath("m_LeftHandPose.m_GrabX.q.w").Type(), "float");
    EXPECT_STREQ(record.FindChildByPath("m_TDoFArray.Array.data").Type(), "float4");
}

// Value constants stored without their kind.
struct UntypedValue
{
    // The fields of a ValueConstant without m_Type, 12 bytes instead of 16, so the stored layout
    // does not match and the elements cannot be taken as one block.
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Index = 0;
    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Index, "m_Index");
    }
};
struct UntypedValues
{
    std::vector<UntypedValue> m_ValueArray;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ValueArray, "m_ValueArray");
    }
};

TEST(ValueArrayTransfer, StoredValuesWithoutAKindReadAsKindNone)
{
    UntypedValues stored{{{11, 1, 0}, {12, 2, 1}, {13, 3, 2}}};
    memory::ChainedAllocator allocator;
    // Unlike a pose with its fixed arrays, a value array has a count only known from the data, so
    // the context brings an allocator for the elements. It is declared first and outlives what is
    // read.
    BlobTransferContext context{&allocator};
    const TypeTree tree = blobtesting::BlobTypeTree(stored);
    ValueArrayConstant read;
    blobtesting::ReadBlobChecked(read, tree, blobtesting::WriteBlob(stored, context), context);
    ASSERT_EQ(read.m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.m_ValueArray[i].m_ID, 11 + i);
        // m_Index, stored right after m_TypeID here, still lands in its own field: the missing
        // m_Type does not shift it.
        EXPECT_EQ(read.m_ValueArray[i].m_Type, uint32_t(kNoneType));
        EXPECT_EQ(read.m_ValueArray[i].m_Index, i);
    }
}

TEST(ValueArrayTransfer, StreamIsTheCountAndSixteenBytesAnEntry)
{
    // A count of 2, then ID, type ID, kind and index for each entry: 4 + 2 x 16 = 36 bytes.
    const std::vector<uint8_t> stored = StreamBytes().I32(2).U32(5).U32(6).U32(kFloatType).U32(0).U32(7).U32(8).U32(kIntType).U32(0).bytes;
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    ValueArrayConstant read;
    EXPECT_EQ(blobtesting::ReadBlob<ReadTransfer>(read, stored, context), 36u);
    ASSERT_EQ(read.m_Count, 2u);
    EXPECT_EQ(read.m_ValueArray[1].m_TypeID, 8u);
    // The answer is the entry's position in the array; its stored m_Index is 0.
    EXPECT_EQ(FindValueIndex(&read, 7), 1);
    EXPECT_EQ(blobtesting::WriteBlob(read, context), stored);
}
} // namespace
} // namespace pelvaro
