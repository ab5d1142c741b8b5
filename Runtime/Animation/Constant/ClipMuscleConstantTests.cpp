/*
 * Checks the stored form of a muscle clip constant against bytes spelled out by hand, and the way
 * reads place it in its owner's chain. SmallClipBytes gives the expected bytes and MakeSmallClip
 * the same clip built in memory; Write and Read carry an owner between the two forms. Later tests
 * damage counts, sizes and key streams to pin what a read keeps, refuses or reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animation/Constant/MuscleClipTestSupport.h"
#include "Runtime/Animation/Constant/SmallClipTestSupport.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace pelvaro::animation
{
namespace
{
using blobtesting::StreamBytes;

using testing::MuscleClipOwner;
using testing::SmallClipCurves;

// The value of the size field in the pinned bytes. A write stores the owner's field as it stands,
// so MakeSmallClip has to set the same number.
constexpr uint32_t kStoredSize = 0x600;

// Appends a default pose of 1012 bytes: 48 for the root transform, 32 for eight floats, 4 + 4 * 76
// for the goals, 2 * 148 for the hands, 4 + 52 * 4 and 4 + 28 * 4 for the last two arrays. Arrays
// carry their count in front, and the last one counts 7 elements of four floats each.
StreamBytes& DefaultPose(StreamBytes& s)
{
    s.Identity();
    for (int i = 0; i < 8; ++i)
        s.F32(0);
    s.I32(4);
    for (int g = 0; g < 4; ++g)
    {
        s.Identity();
        for (int i = 0; i < 7; ++i)
            s.F32(0);
    }
    for (int hand = 0; hand < 2; ++hand)
    {
        // A hand is a transform, the count 20 and 24 floats: the 20 counted ones and four single
        // values.
        s.Identity().I32(20);
        for (int i = 0; i < 24; ++i)
            s.F32(0);
    }
    s.I32(52);
    for (int i = 0; i < 52; ++i)
        s.F32(0);
    s.I32(7);
    for (int i = 0; i < 28; ++i)
        s.F32(0);
    return s;
}

// One streamed curve (a key at 0: 0.5 + t), one dense curve of two frames, one constant curve.
struct SmallClipLayout
{
    bool bigEndian = false;
    // As many slots as this are really written, so a count above 155 still leaves the later fields
    // where a reader expects them.
    int32_t indexCount = 155;
    // Changes only the count: three deltas are written whatever it says, so a larger one claims
    // bytes that are not there.
    int32_t deltaCount = 3;
};

// Spells out the stored constant field by field, in the order of the Transfer methods. Any change
// to that order, to a field's width or to the alignment at the end shows up as a difference from
// these bytes.
std::vector<uint8_t> SmallClipBytes(const SmallClipLayout& layout)
{
    StreamBytes s;
    s.bigEndian = layout.bigEndian;
    s.U32(kStoredSize);
    DefaultPose(s);
    s.Identity().Identity().Identity();
    s.F32(1.5f).F32(0).F32(0).F32(0);
    // m_Clip: the key stream's 14 words, then the dense, constant and binding parts.
    s.I32(14).F32(0).U32(1).U32(0).F32(0).F32(0).F32(1).F32(0.5f);
    // The stream ends with a frame at infinity that has one key of zeros. Each of the two frames
    // takes 2 words of header and 5 for its key, which makes the 14 words counted above.
    s.F32(std::numeric_limits<float>::infinity()).U32(1).U32(0).F32(0).F32(0).F32(0).F32(0);
    s.U32(1);
    // Dense part: 2 frames, 1 curve, 30 samples a second from time 0, then the count 2 and the
    // samples.
    s.I32(2).U32(1).F32(30).F32(0).I32(2).F32(0.25f).F32(0.5f);
    s.I32(1).F32(2);
    s.I32(3);
    for (uint32_t i = 0; i < 3; ++i)
        s.U32(100 + i).U32(200 + i).U32(kFloatType).U32(i);
    // Start time 0 and stop time 1, followed by four zeros for the orientation offset, level,
    // cycle offset and average angular speed.
    s.F32(0).F32(1).F32(0).F32(0).F32(0).F32(0);
    s.I32(layout.indexCount);
    // Slot 13 names clip curve 2, the constant one after one streamed and one dense curve; the
    // other slots have no curve.
    for (int32_t i = 0; i < layout.indexCount; ++i)
        s.I32(i == 13 ? 2 : -1);
    s.I32(layout.deltaCount);
    // Start i and stop i + 0.5, so the last delta is 2 to 2.5.
    for (int32_t i = 0; i < 3; ++i)
        s.F32(float(i)).F32(float(i) + 0.5f);
    s.I32(0);
    // Ten switches of one byte each; the two set ones are m_LoopTime (index 1) and
    // m_KeepOriginalPositionY (index 7).
    for (uint8_t flag : {0, 1, 0, 0, 0, 0, 0, 1, 0, 0})
        s.Byte(flag);
    s.Align4();
    return s.bytes;
}

// Speed, loop switch and stored size are set here to agree with SmallClipBytes. A failed assertion
// leaves only this helper, not the test that called it.
void MakeSmallClip(MuscleClipOwner& owner)
{
    owner.m_MuscleClip = animationwriter::CreateClipMuscleConstant(SmallClipCurves(), owner.allocator);
    ASSERT_NE(owner.m_MuscleClip, nullptr);
    owner.m_MuscleClip->m_AverageSpeed.x = 1.5f;
    owner.m_MuscleClip->m_LoopTime = true;
    owner.m_MuscleClipSize = kStoredSize;
}

// Takes the owner as non-const because writing fills in what is null: an absent constant, clip or
// binding is created in the owner before its bytes go out.
std::vector<uint8_t> Write(MuscleClipOwner& owner)
{
    BlobTransferContext outer;
    return blobtesting::WriteBlob(owner, outer);
}

// The result is how far the read got, which tests compare with the number of bytes to show that
// nothing was left over.
template <class Kind>
uint64_t Read(MuscleClipOwner& owner, const std::vector<uint8_t>& bytes)
{
    BlobTransferContext outer;
    return blobtesting::ReadBlob<Kind>(owner, bytes, outer);
}

TEST(ClipMuscleConstant, DefaultConstantTakes1874BytesAndPaddingAndReadsBackItsDefaults)
{
    MuscleClipOwner written;
    const std::vector<uint8_t> bytes = Write(written);
    ASSERT_NE(written.m_MuscleClip, nullptr);
    // The size field, then 1012 of pose, 144 of start transforms, 16 of speed, 36 of empty clip,
    // 24 of floats, 624 of index array, 8 for two empty arrays and 10 switches make 1874; two zero
    // bytes bring the total to a multiple of four.
    EXPECT_EQ(bytes.size(), 4u + 1874u + 2u);
    EXPECT_EQ(bytes[4 + 1874], 0);
    EXPECT_EQ(bytes[4 + 1875], 0);

    MuscleClipOwner read;
    EXPECT_EQ(Read<ReadTransfer>(read, bytes), bytes.size());
    const ClipMuscleConstant& constant = *read.m_MuscleClip;
    EXPECT_EQ(constant.m_StopTime, 1);
    EXPECT_EQ(constant.m_StartTime, 0);
    const bool flags[] = {constant.m_Mirror, constant.m_LoopTime, constant.m_LoopBlend,
                          constant.m_LoopBlendOrientation, constant.m_LoopBlendPositionY,
                          constant.m_LoopBlendPositionXZ, constant.m_KeepOriginalOrientation,
                          constant.m_KeepOriginalPositionY, constant.m_KeepOriginalPositionXZ,
                          constant.m_HeightFromFeet};
    // Index 7 is m_KeepOriginalPositionY, the one switch that a new constant has on.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(flags[i], i == 7) << i;
    for (int32_t slot : constant.m_IndexArray)
        EXPECT_EQ(slot, -1);
    EXPECT_EQ(constant.m_StartX, math::xform());
    ASSERT_NE(constant.m_Clip.Get(), nullptr);
    EXPECT_EQ(constant.m_Clip->GetCurveCount(), 0u);
    ASSERT_NE(constant.m_Clip->m_Binding.Get(), nullptr);
    EXPECT_EQ(constant.m_Clip->m_Binding->m_Count, 0u);
    EXPECT_EQ(read.fault, nullptr);
}

TEST(ClipMuscleConstant, NullClipWritesAnEmptyClipAndKeepsItCreated)
{
    MuscleClipOwner owner;
    // A constant made by hand has a null m_Clip, unlike one that a write created along with its
    // parts.
    owner.m_MuscleClip = owner.allocator.Construct<ClipMuscleConstant>();
    const std::vector<uint8_t> bytes = Write(owner);
    ASSERT_NE(owner.m_MuscleClip->m_Clip.Get(), nullptr);
    EXPECT_NE(owner.m_MuscleClip->m_Clip->m_Binding.Get(), nullptr);
    // The clip's nine counts and numbers follow the pose, three start transforms and the speed.
    const size_t clipStart = 4 + 1012 + 3 * 48 + 16;
    for (size_t i = clipStart; i < clipStart + 36; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes.size(), 1880u);
}

// A stored constant of some version holding only its loop switches.
struct LoopSwitches
{
    // Held per object rather than as a constant, so that one type can write data of version 1 and
    // of version 2.
    int32_t version;
    bool storesLoopTime;
    bool loopTime;
    bool loopBlend;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // Leaving the field out also leaves it out of the type tree, which is how the checked read
        // comes to find it absent.
        if (storesLoopTime)
            transfer.Transfer(loopTime, "m_LoopTime");
        transfer.Transfer(loopBlend, "m_LoopBlend");
    }
};

// In version 1 data the blend decides even where a loop time is stored, in both directions. In
// version 2 data a stored loop time counts, and a missing one stays at the default false whatever
// the blend says.
TEST(ClipMuscleConstant, CheckedReadOfVersionOneTakesTheLoopFromTheLoopBlend)
{
    const struct
    {
        LoopSwitches stored;
        bool loopTime;
    } cases[] = {
        {{1, false, false, true}, true},
        {{1, true, false, true}, true},
        {{1, true, true, false}, false},
        {{2, false, false, true}, false},
        {{2, true, true, false}, true},
    };
    for (const auto& c : cases)
    {
        // Transfer is not const, so the case is copied before it is written.
        LoopSwitches stored = c.stored;
        SCOPED_TRACE(::testing::Message() << "version " << stored.version << " loop time " << stored.storesLoopTime);
        memory::ChainedAllocator allocator;
        // The constant is read here without an owner, so the context has to name the chain itself.
        BlobTransferContext context{&allocator};
        const TypeTree tree = blobtesting::BlobTypeTree(stored);
        ClipMuscleConstant read;
        blobtesting::ReadBlobChecked(read, tree, blobtesting::WriteBlob(stored, context), context);
        EXPECT_EQ(read.m_LoopTime, c.loopTime);
        EXPECT_EQ(read.m_LoopBlend, stored.loopBlend);
        // Absent parts stay as a new constant has them.
        EXPECT_TRUE(read.m_Clip.IsNull());
        EXPECT_EQ(read.m_StopTime, 1);
    }
}

// Runs the same clip through each kind of transfer and compares the bytes written afterwards, so a
// field that one kind skips or reorders is caught.
TEST(ClipMuscleConstant, SmallClipIsPinnedInEveryTransferKind)
{
    const std::vector<uint8_t> expected = SmallClipBytes({});
    MuscleClipOwner made;
    MakeSmallClip(made);
    EXPECT_EQ(Write(made), expected);

    MuscleClipOwner read;
    EXPECT_EQ(Read<ReadTransfer>(read, expected), expected.size());
    EXPECT_EQ(read.m_MuscleClipSize, kStoredSize);
    // Writing back what was read must give the same bytes, which covers the fields that are not
    // checked one by one.
    EXPECT_EQ(Write(read), expected);

    MuscleClipOwner swapped;
    // Big-endian input is swapped while it is read; the write that follows is in native order and
    // so must match the little-endian bytes.
    Read<SwappedReadTransfer>(swapped, SmallClipBytes({.bigEndian = true}));
    EXPECT_EQ(Write(swapped), expected);
    ASSERT_NE(swapped.m_MuscleClip, nullptr);
    EXPECT_EQ(swapped.m_MuscleClip->m_IndexArray[13], 2);

    MuscleClipOwner described;
    const TypeTree tree = blobtesting::BlobTypeTree(described);
    // Describing the type must not create the constant, although a write of the same null pointer
    // does.
    EXPECT_EQ(described.m_MuscleClip, nullptr);
    const TypeTreeCursor owner = tree.Root().FindChildByPath("m_Record");
    EXPECT_STREQ(owner.FirstChild().Name(), "m_MuscleClipSize");
    EXPECT_STREQ(owner.FirstChild().Type(), "unsigned int");
    const TypeTreeCursor constant = owner.FindChildByPath("m_MuscleClip");
    EXPECT_STREQ(constant.Type(), "ClipMuscleConstant");
    EXPECT_EQ(constant.GetNode().m_Version, 2);
    // A blob pointer appears in the tree as an OffsetPtr node whose child "data" has the type
    // pointed to, so paths through it need that extra step.
    EXPECT_STREQ(constant.FindChildByPath("m_Clip").Type(), "OffsetPtr");
    EXPECT_STREQ(constant.FindChildByPath("m_Clip.data").Type(), "Clip");
    EXPECT_STREQ(constant.FindChildByPath("m_Clip.data.m_Binding.data.m_ValueArray.Array.data.m_Type").Type(),
                 "unsigned int");
    EXPECT_STREQ(constant.FindChildByPath("m_IndexArray").Type(), "staticvector");
    EXPECT_STREQ(constant.FindChildByPath("m_ValueArrayDelta.Array.data").Type(), "ValueDelta");
    // Align after the last switch marks that field alone. A mark on an earlier switch would pad
    // the ten packed bytes apart.
    EXPECT_NE(constant.FindChildByPath("m_HeightFromFeet").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(constant.FindChildByPath("m_LoopTime").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);

    MuscleClipOwner checked;
    BlobTransferContext outer;
    blobtesting::ReadBlobChecked(checked, tree, expected, outer);
    EXPECT_EQ(Write(checked), expected);

    // Changes every ID it is handed. The constant holds no object references, so remapping must
    // leave its bytes as they were.
    struct ChangingIDs final : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID + 1; }
    } functor;
    RemapTransfer remap(0, &functor, true);
    remap.TransferRoot(read);
    EXPECT_EQ(Write(read), expected);
}

TEST(ClipMuscleConstant, RightStoredSizeReadsTheWholeConstantIntoOneBlock)
{
    // A size larger than the data reserves what is left to read and one record, which holds
    // this constant; what it used is the right size.
    std::vector<uint8_t> bytes = SmallClipBytes({});
    const uint32_t unbounded = 0xFFFFFFFFu;
    std::memcpy(bytes.data(), &unbounded, 4);
    MuscleClipOwner probe;
    Read<ReadTransfer>(probe, bytes);
    // The tail's used bytes stand for the whole constant only if there is a single block, so this
    // has to hold before they are taken as the right size.
    ASSERT_EQ(probe.allocator.GetBlockCount(), 1u);
    EXPECT_EQ(probe.allocator.GetReservedBytes(), bytes.size() - 4 + sizeof(ClipMuscleConstant));
    const size_t used = probe.allocator.GetTailUsedBytes();

    const uint32_t rightSize = uint32_t(used);
    std::memcpy(bytes.data(), &rightSize, 4);
    MuscleClipOwner read;
    Read<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.allocator.GetBlockCount(), 1u);
    EXPECT_EQ(read.allocator.GetReservedBytes(), used);
    // Used equals reserved: the pieces fill the block to its last byte, with no rest.
    EXPECT_EQ(read.allocator.GetTailUsedBytes(), used);

    // One byte short costs a second block.
    const uint32_t shortSize = rightSize - 1;
    std::memcpy(bytes.data(), &shortSize, 4);
    MuscleClipOwner shortRead;
    Read<ReadTransfer>(shortRead, bytes);
    EXPECT_EQ(shortRead.allocator.GetBlockCount(), 2u);
    // A size that is too small costs a block but no data: the constant still writes back at full
    // length.
    EXPECT_EQ(Write(shortRead).size(), bytes.size());
}

// Writes keys to words and walks them back, with a frame of two keys, one of a single key and the
// end frame that the writer adds by itself.
TEST(ClipMuscleConstant, WriterKeyStreamWalksBackToTheWrittenKeys)
{
    const std::vector<animationwriter::StreamedFrame> frames = {
        {0.f, {StreamedKey{0, {1, 2, 3, 4}}, StreamedKey{2, {0, 0, 0, 7}}}},
        {0.5f, {StreamedKey{1, {0, 0, 1, -1}}}},
    };
    const std::vector<uint32_t> words = animationwriter::WriteStreamedKeyStream(frames);
    // A frame takes 2 words for time and key count and 5 for each key: 12 for the first, 7 for the
    // second and 7 for the end frame with its one key.
    EXPECT_EQ(words.size(), (2 + 10) + (2 + 5) + (2 + 5));
    // The last argument is the curve count. Key indices must be below it, and the highest one used
    // here is 2.
    StreamedKeyWalker walker(words.data(), words.size(), 3);
    for (const animationwriter::StreamedFrame& frame : frames)
    {
        ASSERT_TRUE(walker.NextFrame());
        EXPECT_EQ(walker.GetFrameTime(), frame.time);
        ASSERT_EQ(walker.GetKeyCount(), frame.keys.size());
        for (uint32_t k = 0; k < frame.keys.size(); ++k)
        {
            const StreamedKey key = walker.GetKey(k);
            EXPECT_EQ(key.m_CurveIndex, frame.keys[k].m_CurveIndex);
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(key.m_Coefficients[c], frame.keys[k].m_Coefficients[c]);
        }
    }
    ASSERT_TRUE(walker.NextFrame());
    // The end frame is walked like any other and is told apart only by its infinite time. The
    // stream is over after it, with the position at the last word and no damage reported.
    EXPECT_TRUE(std::isinf(walker.GetFrameTime()));
    EXPECT_FALSE(walker.NextFrame());
    EXPECT_FALSE(walker.IsDamaged());
    EXPECT_EQ(walker.GetPosition(), words.size());
}

TEST(ClipMuscleConstant, WalkerStopsAtDamagedFrames)
{
    const std::vector<uint32_t> words =
        animationwriter::WriteStreamedKeyStream({{0.f, {StreamedKey{0, {0, 0, 0, 1}}}}});
    // The whole stream is 14 words, a 7-word frame and the 7-word end frame. Cut to 11 words, the
    // second frame lacks 3; cut to 8, one word is left where a header needs 2. In both, the first
    // frame is still walked. The other three spoil the first frame itself, so none is.
    const struct
    {
        const char* what;
        size_t wordCount;
        uint32_t curveCount;
        uint32_t keyCount;
        int wholeFrames;
    } cases[] = {
        {"cut mid-frame", words.size() - 3, 1, 1, 1},
        {"cut in a header", 8, 1, 1, 1},
        {"key of a missing curve", words.size(), 0, 1, 0},
        {"frame without keys", words.size(), 1, 0, 0},
        {"key count past the words", words.size(), 1, 0x40000000u, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> damaged = words;
        // Word 1 is the first frame's key count. The cases that damage something else put back the
        // 1 it already had.
        damaged[1] = c.keyCount;
        StreamedKeyWalker walker(damaged.data(), c.wordCount, c.curveCount);
        int frames = 0;
        while (walker.NextFrame())
            ++frames;
        EXPECT_EQ(frames, c.wholeFrames);
        EXPECT_TRUE(walker.IsDamaged());
        // Damage must not push the walker past the words it was given, even when a count asks for
        // 0x40000000 keys of 5 words each.
        EXPECT_LE(walker.GetPosition(), c.wordCount);
    }
}

// Reading into a record that already has an array does not reuse or free the old one, so repeated
// reads into the same chain grow it until it is released.
TEST(ClipMuscleConstant, ArrayReadAgainGetsNewStorageAndLeavesTheOldInTheChain)
{
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    ConstantClip constants;
    blobtesting::ReadBlob<ReadTransfer>(constants, StreamBytes().I32(0).bytes, context);
    EXPECT_EQ(constants.m_DataSize, 0u);
    EXPECT_TRUE(constants.data.IsNull());
    // A count of zero leaves the pointer null and asks the chain for nothing, so not even a first
    // block is opened.
    EXPECT_EQ(allocator.GetBlockCount(), 0u);

    blobtesting::ReadBlob<ReadTransfer>(constants, StreamBytes().I32(2).F32(1).F32(2).bytes, context);
    ASSERT_EQ(constants.m_DataSize, 2u);
    const float* first = constants.data.Get();
    blobtesting::ReadBlob<ReadTransfer>(constants, StreamBytes().I32(3).F32(4).F32(5).F32(6).bytes, context);
    ASSERT_EQ(constants.m_DataSize, 3u);
    EXPECT_NE(constants.data.Get(), first);
    EXPECT_EQ(constants.data[2], 6);
    // The first storage is not given back: it keeps its values until the chain is released.
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 2);
    // Two floats of the first array and three of the second lie in the same block, with no padding
    // between them.
    EXPECT_EQ(allocator.GetTailUsedBytes(), 5 * sizeof(float));
}

// A stored array whose elements are of a type the reader does not take: the new storage stays
// as the read made it, zero.
struct WordsStoredAsText
{
    std::vector<std::string> data;
    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "data");
    }
};

// The stored count is taken although the elements cannot be converted, so the array has its three
// entries, each zero rather than leftover memory.
TEST(ClipMuscleConstant, CheckedReadOfUnreadableElementsLeavesZeroedStorage)
{
    WordsStoredAsText stored{{"a", "b", "c"}};
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    ConstantClip constants;
    blobtesting::ReadBlobChecked(constants, blobtesting::BlobTypeTree(stored), blobtesting::WriteBlob(stored, context),
                                 context);
    ASSERT_EQ(constants.m_DataSize, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(constants.data[i], 0);
}

TEST(ClipMuscleConstant, HumanoidCurveOfTheRootRotationsWIsSlot13)
{
    // The lookup goes through a table that has to be built first; its key is the CRC-32 of the
    // name's 7 characters.
    BuildHumanoidCurveTable();
    EXPECT_EQ(FindHumanoidCurve(ComputeCRC32("RootQ.w", 7)), 13);
}

TEST(ClipMuscleConstant, StaticVectorCountAboveCapacityKeepsWhatFitsAndReadsOnInPlace)
{
    MuscleClipOwner read;
    // 200 slots are stored for a capacity of 155. The extra 45 (180 bytes) must be consumed and
    // dropped, or the delta count would be read from the middle of them.
    const std::vector<uint8_t> bytes = SmallClipBytes({.indexCount = 200});
    EXPECT_EQ(Read<ReadTransfer>(read, bytes), bytes.size());
    ASSERT_NE(read.m_MuscleClip, nullptr);
    EXPECT_EQ(read.m_MuscleClip->m_IndexArray[13], 2);
    EXPECT_EQ(read.m_MuscleClip->m_IndexArray[154], -1);
    // These fields lie behind the oversized array, so their right values show that the read went
    // on at the correct place.
    ASSERT_EQ(read.m_MuscleClip->m_ValueArrayDeltaCount, 3u);
    EXPECT_EQ(read.m_MuscleClip->m_ValueArrayDelta[2].m_Stop, 2.5f);
    EXPECT_TRUE(read.m_MuscleClip->m_KeepOriginalPositionY);
    EXPECT_EQ(read.fault, nullptr);
}

// A million deltas would need 8,000,000 bytes, far more than the data has left. The array stays
// empty and the owner records the fault, while the constant itself is still there.
TEST(ClipMuscleConstant, CountPastTheBytesLeftIsRefused)
{
    MuscleClipOwner read;
    Read<ReadTransfer>(read, SmallClipBytes({.deltaCount = 1000000}));
    ASSERT_NE(read.m_MuscleClip, nullptr);
    EXPECT_EQ(read.m_MuscleClip->m_ValueArrayDeltaCount, 0u);
    EXPECT_STREQ(read.fault, kFaultCountExceedsBytes);
    // The refusal comes before any storage for the claimed count is made, so the chain stays below
    // 12288 bytes.
    EXPECT_LT(read.allocator.GetReservedBytes(), 3 * memory::AnimationDataBlockSize);
}

TEST(ClipMuscleConstant, HugeStoredSizeReservesNoMoreThanTheBytesLeft)
{
    std::vector<uint8_t> bytes = SmallClipBytes({});
    const uint32_t huge = 0x80000000u;
    std::memcpy(bytes.data(), &huge, 4);
    MuscleClipOwner read;
    Read<ReadTransfer>(read, bytes);
    ASSERT_NE(read.m_MuscleClip, nullptr);
    // The field keeps the number as stored; only the reservation made from it is limited.
    EXPECT_EQ(read.m_MuscleClipSize, huge);
    EXPECT_EQ(read.m_MuscleClip->m_IndexArray[13], 2);
    // The reserved block holds the rest of the data and one record; the constant fits it.
    EXPECT_EQ(read.allocator.GetBlockCount(), 1u);
    EXPECT_EQ(read.allocator.GetReservedBytes(), bytes.size() - 4 + sizeof(ClipMuscleConstant));
}
} // namespace
} // namespace pelvaro::animation
