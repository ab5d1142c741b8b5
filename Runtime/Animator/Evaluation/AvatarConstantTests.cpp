/*
 * Checks the stored form of the avatar constant byte by byte, its upgrade from older versions and
 * its validation. Streams are either assembled by hand, which pins the layout independently of the
 * writer, or written from a humanoid built in code. Version tests keep the current bytes and edit
 * only the type tree, so the checked read believes it has an older file. The damage cases at the
 * end feed one broken stream each through the plain read and compare the fault text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animator/Evaluation/AvatarConstantValidation.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/InPlaceAllocator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Testing/LogCapture.h"

namespace pelvaro::animation
{
namespace
{
using blobtesting::StreamBytes;

// The stream of a skeleton: nodes, identifiers and no axes.
void AppendSkeleton(StreamBytes& stream, const std::vector<int32_t>& parents, uint32_t idCount)
{
    // The node count and the identifier count are stored separately, so a caller can make them
    // disagree. Each node is its parent followed by an axes id, here -1 for none.
    stream.U32(uint32_t(parents.size()));
    for (int32_t parent : parents)
        stream.I32(parent).I32(-1);
    stream.U32(idCount);
    for (uint32_t i = 0; i < idCount; ++i)
        stream.U32(1000 + i);
    stream.U32(0);
}

void AppendPose(StreamBytes& stream, uint32_t count)
{
    stream.U32(count);
    for (uint32_t i = 0; i < count; ++i)
        stream.Identity();
}

// A human without a skeleton (a generic character's), as a file stores it.
void AppendEmptyHuman(StreamBytes& stream)
{
    // The order of the writes is the order of the human's stored fields. An array without its
    // count, or a field left out, would shift everything after it.
    stream.Identity();
    stream.U32(0).U32(0).U32(0); // skeleton
    stream.U32(0);               // its pose
    for (int hand = 0; hand < 2; ++hand)
    {
        stream.U32(15);
        for (int i = 0; i < 15; ++i)
            stream.I32(-1);
    }
    stream.U32(0).U32(0); // handles, colliders
    for (int array = 0; array < 3; ++array)
    {
        stream.U32(24);
        // The middle array holds floats, the bone masses, so 1/24 is written through its bit
        // pattern; the 24 masses add up to about 1. The other two arrays hold -1 in every entry.
        for (int i = 0; i < 24; ++i)
            stream.U32(array == 1 ? std::bit_cast<uint32_t>(1.0f / 24) : 0xFFFFFFFFu);
    }
    for (float value : {1.f, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.f})
        stream.F32(value);
    // Three flag bytes, padded to four so that the next field starts aligned.
    stream.Byte(0).Byte(0).Byte(0).Align4();
}

// A generic avatar constant of a chain of nodes, assembled by hand.
StreamBytes GenericAvatarBytes(const std::vector<int32_t>& parents, uint32_t idCount, int32_t rootMotionBone)
{
    // Follows AvatarConstant::Transfer field by field, so a change to the stored layout has to be
    // made here as well. The two poses are the avatar's pose and the default pose, each as long as
    // the node list.
    StreamBytes stream;
    AppendSkeleton(stream, parents, idCount);
    AppendPose(stream, uint32_t(parents.size()));
    AppendPose(stream, uint32_t(parents.size()));
    stream.U32(0); // name identifiers
    AppendEmptyHuman(stream);
    stream.U32(0).U32(0); // human maps
    stream.I32(rootMotionBone).Identity();
    stream.U32(0).U32(0).U32(0); // root motion skeleton
    stream.U32(0);               // its pose
    stream.U32(0);               // its map
    return stream;
}

// Each node hangs from the one before it: Chain(3) gives -1, 0, 1, where -1 marks the root.
std::vector<int32_t> Chain(int32_t count)
{
    std::vector<int32_t> parents;
    for (int32_t i = 0; i < count; ++i)
        parents.push_back(i - 1);
    return parents;
}

// A humanoid built in code: avatar and human skeletons alike, every human bone mapped.
AvatarConstant* MakeHumanoid(memory::Allocator& allocator, uint32_t nodeCount = 30)
{
    // Both skeletons get the same identifiers and parents, so the maps built between them come out
    // as the identity, which later tests rely on. Two axes are made and only nodes 0 and 1 use
    // them; the others have -1.
    Skeleton* avatarSkeleton = skeleton::CreateSkeleton(nodeCount, 2, allocator);
    Skeleton* humanSkeleton = skeleton::CreateSkeleton(nodeCount, 2, allocator);
    for (uint32_t i = 0; i < nodeCount; ++i)
        for (Skeleton* s : {avatarSkeleton, humanSkeleton})
        {
            s->m_Node[i].m_ParentId = int32_t(i) - 1;
            s->m_Node[i].m_AxesId = i < 2 ? int32_t(i) : -1;
            s->m_ID[i] = 1000 + i;
        }
    Human* human = allocator.Construct<Human>();
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(skeleton::CreateSkeletonPose(*humanSkeleton, allocator));
    human->m_LeftHand.Set(allocator.Construct<human::Hand>());
    human->m_RightHand.Set(allocator.Construct<human::Hand>());
    // Bone n sits on node n, so nodeCount must be at least kHumanBoneCount for these indices to be
    // in range.
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
        human->m_HumanBoneIndex[bone] = bone;
    // Index -1 means no root motion bone. The root motion skeleton is present but has zero nodes.
    return CreateAvatarConstant(avatarSkeleton, skeleton::CreateSkeletonPose(*avatarSkeleton, allocator),
                                skeleton::CreateSkeletonPose(*avatarSkeleton, allocator), human,
                                skeleton::CreateSkeleton(0, 0, allocator), -1, math::xform(), allocator);
}

// The context points at the allocator beside it, so a ReadResult has to be filled and used in
// place; a copy's context would still point at the original's allocator. The arrays of the
// constant come from that allocator too.
struct ReadResult
{
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    AvatarConstant constant;
    const char* fault = nullptr;
};

// The position that ReadBlob returns is dropped, so a fault met while reading has to come out
// through the validation, which gets the same context.
void ReadAndValidate(ReadResult& result, const std::vector<uint8_t>& bytes)
{
    blobtesting::ReadBlob<ReadTransfer>(result.constant, bytes, result.context);
    result.fault = ValidateAvatarConstant(result.constant, result.context);
}

TEST(AvatarConstantStoredForm, EmptySkeletonIsThreeZeros)
{
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    skeleton::Skeleton skeleton;
    // The zeros are the lengths of the nodes, the identifiers and the axes. Nodes and identifiers
    // share m_Count in memory but each array stores its own length.
    EXPECT_EQ(blobtesting::WriteBlob(skeleton, context), StreamBytes().U32(0).U32(0).U32(0).bytes);
}

// An older layout whose axes store nothing but the pre-rotation.
struct PreQOnlyAxes
{
    math::float4 m_PreQ{0.5f, 0.5f, 0.5f, 0.5f};
    static const char* GetTypeString() { return "Axes"; }
    static constexpr uint64_t kStoredSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
    }
};
// Mirrors the array order of the real skeleton and passes for it by type string, so that only the
// axes elements differ from the current layout.
struct PreQOnlySkeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<skeleton::Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<PreQOnlyAxes> m_AxesArray;
    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_Node, "m_Node");
        TransferBlobArray(transfer, m_Count, m_ID, "m_ID");
        TransferBlobArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
    }
};

TEST(AvatarConstantStoredForm, AxesMissingStoredFieldsKeepTheirDefaults)
{
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    PreQOnlySkeleton stored;
    // Two elements are needed because the check below looks at the second: it is only right if the
    // read steps by the 16 stored bytes and not by the size of the full axes.
    stored.m_AxesArray.Set(allocator.ConstructArray<PreQOnlyAxes>(2));
    stored.m_AxesCount = 2;
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(stored, context);
    const TypeTree tree = blobtesting::BlobTypeTree(stored);
    Skeleton read;
    // Only the checked read can do this, since it is given the tree of what was stored; the plain
    // read takes the bytes to be in the current layout.
    blobtesting::ReadBlobChecked(read, tree, bytes, context);
    ASSERT_EQ(read.m_AxesCount, 2u);
    const skeleton::Axes& axes = read.m_AxesArray[1];
    EXPECT_EQ(axes.m_PreQ, (math::float4{0.5f, 0.5f, 0.5f, 0.5f}));
    // From here on the fields are absent from the stored bytes, so these are the values a
    // default-constructed Axes starts with.
    EXPECT_EQ(axes.m_PostQ, (math::float4{0, 0, 0, 1}));
    EXPECT_EQ(axes.m_Sgn, (math::float4{1, 1, 1, 1}));
    EXPECT_EQ(axes.m_Limit.m_Min, (math::float4{1, 1, 1, 1}));
    EXPECT_EQ(axes.m_Limit.m_Max, (math::float4{-1, -1, -1, -1}));
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(context.fault, nullptr);
}

TEST(AvatarConstantStoredForm, HandAssembledGenericAvatarReadsAndValidates)
{
    const StreamBytes stream = GenericAvatarBytes(Chain(10), 10, 3);
    ReadResult result;
    const uint64_t end = blobtesting::ReadBlob<ReadTransfer>(result.constant, stream.bytes, result.context);
    // Ending exactly on the last byte shows that the hand-written layout and the reader agree on
    // every length.
    EXPECT_EQ(end, stream.bytes.size());
    EXPECT_EQ(ValidateAvatarConstant(result.constant, result.context), nullptr);
    EXPECT_EQ(result.constant.m_AvatarSkeleton->m_Count, 10u);
    EXPECT_EQ(result.constant.m_AvatarSkeleton->m_ID[9], 1009u);
    EXPECT_EQ(result.constant.m_RootMotionBoneIndex, 3);
    // The human is present, but its skeleton has zero nodes, and IsHuman asks for at least one.
    EXPECT_FALSE(result.constant.IsHuman());
}

TEST(AvatarConstantStoredForm, HumanWithoutHandsWritesTwoHandsAndReadsThemUnset)
{
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    Human human;
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(human, context);
    // Root, empty skeleton and pose, then each hand as 15 and fifteen -1.
    const size_t firstHand = 48 + 12 + 4;
    for (size_t hand = 0; hand < 2; ++hand)
    {
        // A hand is a length of 4 bytes and 15 indices of 4 bytes, 64 in all, which puts the
        // second hand at 128.
        const size_t offset = firstHand + hand * 64;
        EXPECT_EQ(StreamBytes().U32(15).bytes, std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + 4));
        for (size_t i = 0; i < 15; ++i)
            EXPECT_EQ(bytes[offset + 4 + 4 * i], 0xFF);
    }
    Human read;
    blobtesting::ReadBlob<ReadTransfer>(read, bytes, context);
    // Both hand pointers were null when written, yet the read makes two hands, so the absence of a
    // hand is not kept by a round trip.
    ASSERT_FALSE(read.m_LeftHand.IsNull());
    EXPECT_EQ(read.m_LeftHand->m_HandBoneIndex[14], -1);
    EXPECT_EQ(read.m_RightHand->m_HandBoneIndex[0], -1);
    // The TDoF flag does not change the size.
    Human withTDoF;
    withTDoF.m_HasTDoF = true;
    EXPECT_EQ(blobtesting::WriteBlob(withTDoF, context).size(), bytes.size());
}

TEST(AvatarConstantStoredForm, ThirtyStoredBoneIndicesReadTwentyFour)
{
    StreamBytes stream;
    stream.Identity();
    stream.U32(0).U32(0).U32(0).U32(0);
    for (int hand = 0; hand < 2; ++hand)
    {
        stream.U32(15);
        for (int i = 0; i < 15; ++i)
            stream.I32(-1);
    }
    stream.U32(0).U32(0);
    // Six more than the 24 that the human holds. The read has to keep the first 24 and step over
    // the other 24 bytes, or the masses would start in the wrong place.
    stream.U32(30);
    for (int i = 0; i < 30; ++i)
        stream.I32(i);
    stream.U32(24);
    for (int i = 0; i < 24; ++i)
        stream.F32(0.25f);
    stream.U32(24);
    for (int i = 0; i < 24; ++i)
        stream.I32(-1);
    for (float value : {2.f, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.f})
        stream.F32(value);
    stream.Byte(1).Byte(0).Byte(1).Align4();
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    Human human;
    // Reaching the end of the stream, together with the correct mass and scale below, shows that
    // the surplus indices were skipped and not taken for later fields.
    EXPECT_EQ(blobtesting::ReadBlob<ReadTransfer>(human, stream.bytes, context), stream.bytes.size());
    EXPECT_EQ(human.m_HumanBoneIndex[23], 23);
    EXPECT_EQ(human.m_HumanBoneMass[0], 0.25f);
    EXPECT_EQ(human.m_Scale, 2.0f);
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_TRUE(human.m_HasTDoF);
}

// With bone 3 the upgrade copies the avatar skeleton and its pose and adds an identity map. With
// -1 there is no root motion bone and the stored empty skeleton stays.
TEST(AvatarConstantVersions, VersionOneGetsARootMotionSkeletonOfTheAvatar)
{
    for (int32_t rootMotionBone : {3, -1})
    {
        const StreamBytes stream = GenericAvatarBytes(Chain(10), 10, rootMotionBone);
        AvatarConstant current;
        TypeTree tree = blobtesting::BlobTypeTree(current);
        // Only the version in the tree changes. The bytes still have every current field, so the
        // root motion skeleton is read as empty first and then replaced by the upgrade.
        tree.GetNode(tree.Root().FindChildByPath("m_Record")).m_Version = 1;
        ReadResult result;
        blobtesting::ReadBlobChecked(result.constant, tree, stream.bytes, result.context);
        const Skeleton& rootMotion = *result.constant.m_RootMotionSkeleton;
        if (rootMotionBone == -1)
        {
            EXPECT_EQ(rootMotion.m_Count, 0u);
            continue;
        }
        ASSERT_EQ(rootMotion.m_Count, 10u);
        EXPECT_EQ(rootMotion.m_ID[9], 1009u);
        EXPECT_EQ(rootMotion.m_Node[9].m_ParentId, 8);
        ASSERT_EQ(result.constant.m_RootMotionSkeletonIndexCount, 10u);
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_EQ(result.constant.m_RootMotionSkeletonIndexArray[i], i);
        EXPECT_EQ(result.constant.m_RootMotionSkeletonPose->m_Count, 10u);
        EXPECT_EQ(ValidateAvatarConstant(result.constant, result.context), nullptr);
    }
}

TEST(AvatarConstantVersions, VersionTwoHumanoidGetsAReverseMapAndVersionThreeKeepsItsOwn)
{
    memory::ChainedAllocator allocator;
    AvatarConstant* humanoid = MakeHumanoid(allocator);
    // Count and array are cleared together, so the bytes carry a reverse map of length zero, as if
    // it had never been stored.
    humanoid->m_HumanSkeletonReverseIndexCount = 0;
    humanoid->m_HumanSkeletonReverseIndexArray.Set(nullptr);
    BlobTransferContext context{&allocator};
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(*humanoid, context);
    // The same bytes are read under both versions. Version 2 rebuilds the reverse map from the
    // stored forward map; version 3 skips that step and keeps the empty one.
    for (int16_t version : {2, 3})
    {
        TypeTree tree = blobtesting::BlobTypeTree(*humanoid);
        tree.GetNode(tree.Root().FindChildByPath("m_Record")).m_Version = version;
        ReadResult result;
        blobtesting::ReadBlobChecked(result.constant, tree, bytes, result.context);
        if (version == 3)
        {
            EXPECT_EQ(result.constant.m_HumanSkeletonReverseIndexCount, 0u);
            continue;
        }
        ASSERT_EQ(result.constant.m_HumanSkeletonReverseIndexCount, 30u);
        // The forward map is the identity over 30 nodes, so its reverse is too and the last entry
        // is 29.
        EXPECT_EQ(result.constant.m_HumanSkeletonReverseIndexArray[29], 29);
        EXPECT_EQ(ValidateAvatarConstant(result.constant, result.context), nullptr);
    }
}

TEST(AvatarConstantVersions, OldFieldNamesReadIntoTheAvatarSkeletonAndPose)
{
    // Has to come before the read, which looks up the renames while it matches stored fields to
    // current ones. Nothing in this test takes them out of the registry again.
    RegisterAvatarConstantRenames(GetRenameRegistry());
    const StreamBytes stream = GenericAvatarBytes(Chain(4), 4, -1);
    AvatarConstant current;
    TypeTree tree = blobtesting::BlobTypeTree(current);
    // The paths use the current names because the tree comes from the current type; afterwards it
    // looks like one from a file with the old names. The bytes need no change, as they hold no
    // field names.
    tree.SetName(tree.Root().FindChildByPath("m_Record.m_AvatarSkeleton"), "m_Skeleton");
    tree.SetName(tree.Root().FindChildByPath("m_Record.m_AvatarSkeletonPose"), "m_SkeletonPose");
    ReadResult result;
    blobtesting::ReadBlobChecked(result.constant, tree, stream.bytes, result.context);
    EXPECT_EQ(result.constant.m_AvatarSkeleton->m_Count, 4u);
    EXPECT_EQ(result.constant.m_AvatarSkeletonPose->m_Count, 4u);
    EXPECT_EQ(ValidateAvatarConstant(result.constant, result.context), nullptr);
}

// Hands every id back unchanged and counts the requests, so that a remap pass can be shown to find
// none.
class CountingIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        ++calls;
        return instanceID;
    }
    int calls = 0;
};

TEST(AvatarConstantStoredForm, RoundTripsInEveryTransferKind)
{
    memory::ChainedAllocator allocator;
    AvatarConstant* humanoid = MakeHumanoid(allocator);
    // Values that differ from the defaults in the human, the axes and the pose. A transfer that
    // lost one of them would write other bytes, which the comparisons below would catch.
    humanoid->m_Human->m_HumanBoneMass[3] = 0.125f;
    humanoid->m_AvatarSkeleton->m_AxesArray[1].m_Length = 2.5f;
    humanoid->m_AvatarSkeletonPose->m_X[7].t = {1, 2, 3, 0};
    BlobTransferContext context{&allocator};
    const std::vector<uint8_t> written = blobtesting::WriteBlob(*humanoid, context);
    const TypeTree tree = blobtesting::BlobTypeTree(*humanoid);
    EXPECT_EQ(tree.GetNodes()[tree.Root().FindChildByPath("m_Record").GetIndex()].m_Version, 3);
    EXPECT_EQ(std::string(tree.Root().FindChildByPath("m_Record.m_Human").Type()), "OffsetPtr");
    EXPECT_EQ(std::string(tree.Root().FindChildByPath("m_Record.m_Human.data.m_HumanBoneIndex").Type()), "staticvector");

    {
        // Plain read: writing the result again must give the same bytes, which compares every
        // stored field without listing them.
        ReadResult read;
        blobtesting::ReadBlob<ReadTransfer>(read.constant, written, read.context);
        EXPECT_EQ(blobtesting::WriteBlob(read.constant, read.context), written);
        EXPECT_EQ(ValidateAvatarConstant(read.constant, read.context), nullptr);
    }
    {
        // Checked read with the tree of the current version 3, so no upgrade may alter the record.
        ReadResult read;
        blobtesting::ReadBlobChecked(read.constant, tree, written, read.context);
        EXPECT_EQ(blobtesting::WriteBlob(read.constant, read.context), written);
    }
    {
        std::vector<uint8_t> swapped = written;
        // The tree tells the swap where each stored value starts and how wide it is. The swapping
        // read must then undo it exactly.
        ASSERT_TRUE(SwapStoredByteOrder(tree, swapped));
        ReadResult read;
        blobtesting::ReadBlob<SwappedReadTransfer>(read.constant, swapped, read.context);
        EXPECT_EQ(blobtesting::WriteBlob(read.constant, read.context), written);
    }
    CountingIDs ids;
    RemapTransfer remap(0, &ids, true);
    blobtesting::BlobRoot<AvatarConstant> root{humanoid};
    remap.TransferRoot(root);
    // The constant refers to its parts by blob pointers and holds no object references, so the
    // remap has nothing to ask for.
    EXPECT_EQ(ids.calls, 0);
}

// Reads the whole constant into one buffer, copies the raw bytes elsewhere and follows the links
// in the copy. That works only if each link is stored as a distance from its own place and not as
// an address.
TEST(AvatarConstantStoredForm, ConstantReadIntoOneBlockResolvesAfterAMemcpy)
{
    memory::ChainedAllocator source;
    AvatarConstant* humanoid = MakeHumanoid(source, 100);
    BlobTransferContext sourceContext{&source};
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(*humanoid, sourceContext);

    // Both buffers have the 16-byte alignment that AvatarConstant asks for. Being static keeps the
    // two 64 KB arrays off the stack.
    alignas(16) static uint8_t block[64 * 1024];
    alignas(16) static uint8_t copyBlock[sizeof(block)];
    memory::InPlaceAllocator allocator(block, sizeof(block));
    BlobTransferContext context{&allocator};
    AvatarConstant* constant = allocator.Construct<AvatarConstant>();
    blobtesting::ReadBlob<ReadTransfer>(*constant, bytes, context);
    ASSERT_EQ(context.fault, nullptr);
    // The allocator's position is the number of bytes in use, so this copies everything that was
    // read and nothing beyond it.
    std::memcpy(copyBlock, block, allocator.GetPosition());
    // The record lies at the same offset in the copy as in the first buffer.
    const AvatarConstant* copy = reinterpret_cast<const AvatarConstant*>(copyBlock + (reinterpret_cast<uint8_t*>(constant) - block));
    // A link that still held an absolute address would lead into the first buffer and fail this
    // test.
    const auto inCopy = [&](const void* p) {
        return p >= copyBlock && p < copyBlock + allocator.GetPosition();
    };
    EXPECT_TRUE(inCopy(copy->m_AvatarSkeleton.Get()));
    EXPECT_TRUE(inCopy(copy->m_AvatarSkeleton->m_Node.Get()));
    EXPECT_TRUE(inCopy(copy->m_Human->m_Skeleton->m_ID.Get()));
    EXPECT_TRUE(inCopy(copy->m_Human->m_LeftHand.Get()));
    EXPECT_TRUE(inCopy(copy->m_HumanSkeletonReverseIndexArray.Get()));
    EXPECT_EQ(copy->m_AvatarSkeleton->m_ID[99], 1099u);
    EXPECT_EQ(copy->m_HumanSkeletonIndexArray[99], 99);
    BlobTransferContext copyContext{&source};
    EXPECT_EQ(ValidateAvatarConstant(*copy, copyContext), nullptr);
    // The cast is needed because Transfer is not const: the same function reads and writes.
    EXPECT_EQ(blobtesting::WriteBlob(const_cast<AvatarConstant&>(*copy), copyContext), bytes);
}

// Damaged constants: each fails its check by name, while a sound one read the same way loads and
// memory stays bounded by the bytes read.
struct DamageCase
{
    // The name becomes part of the test's name, so it must be unique and made of letters, digits
    // or underscores. The bytes come from a function, so each stream is built when its test runs
    // and not while the table is initialized.
    const char* name;
    std::vector<uint8_t> (*bytes)();
    const char* fault;
};

std::vector<uint8_t> HumanoidBytes(void (*damage)(AvatarConstant&))
{
    memory::ChainedAllocator allocator;
    AvatarConstant* humanoid = MakeHumanoid(allocator);
    // The damage comes after the maps are built from a sound humanoid, so the one edited field is
    // all that is wrong in the bytes.
    damage(*humanoid);
    BlobTransferContext context{&allocator};
    return blobtesting::WriteBlob(*humanoid, context);
}

// Each value lies outside what its stream allows: 12 identifiers for 10 nodes, axes id 7 where
// there are two axes, bone index 40 among 30 nodes, and root motion bone 10 where the last node is
// 9.
const DamageCase kDamageCases[] = {
    {"NodeAndIDLengths", [] { return GenericAvatarBytes(Chain(10), 12, -1).bytes; }, skeleton::kFaultNodeIDLengths},
    {"ParentAfterNode",
     [] {
         std::vector<int32_t> parents = Chain(10);
         // Node 3 now names node 5 as its parent, which breaks the rule that parents precede their
         // children.
         parents[3] = 5;
         return GenericAvatarBytes(parents, 10, -1).bytes;
     },
     "a node's parent does not come before it"},
    {"AxesIdOutOfRange",
     [] { return HumanoidBytes([](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[4].m_AxesId = 7; }); },
     "an axes id is out of range"},
    {"HumanBoneIndexOutOfRange",
     [] { return HumanoidBytes([](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[21] = 40; }); },
     "a human bone index is out of range"},
    {"NoLeftLowerArm",
     [] { return HumanoidBytes([](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[human::kLeftLowerArm] = -1; }); },
     "the human bone LeftLowerArm is absent"},
    {"HugeCount",
     [] {
         StreamBytes stream;
         // Claims 2^31 nodes with only 96 bytes behind the count. At 8 stored bytes per node that
         // is 2^34 bytes, which a 32-bit product would turn into 0, so the check has to hold up
         // against overflow.
         stream.U32(0x80000000u);
         stream.bytes.resize(100);
         return stream.bytes;
     },
     kFaultCountExceedsBytes},
    {"RootMotionBoneOutOfRange", [] { return GenericAvatarBytes(Chain(10), 10, 10).bytes; },
     "the root motion bone is out of range"},
};

// Empty, because it only gives the parameterized tests their suite name and parameter type.
class DamagedAvatarConstant : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedAvatarConstant, FailsItsCheckByNameBesideASoundOne)
{
    LogCapture log;
    const std::vector<uint8_t> damaged = GetParam().bytes();
    ReadResult bad;
    ReadAndValidate(bad, damaged);
    EXPECT_STREQ(bad.fault, GetParam().fault);
    // The limit follows the size of the input and not the counts it claims: the 100 bytes of
    // HugeCount allow at most 4296 reserved bytes.
    EXPECT_LE(bad.allocator.GetReservedBytes(), 4096 + 2 * damaged.size());

    // Sound streams of both kinds must pass the same path, which rules out a check that rejects
    // everything.
    ReadResult good;
    ReadAndValidate(good, GenericAvatarBytes(Chain(10), 10, 3).bytes);
    EXPECT_EQ(good.fault, nullptr);
    ReadResult goodHumanoid;
    ReadAndValidate(goodHumanoid, HumanoidBytes([](AvatarConstant&) {}));
    EXPECT_EQ(goodHumanoid.fault, nullptr);
}

// The generator appends the case name instead of an index, so a failure shows up as, for example,
// HugeCount.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedAvatarConstant, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
} // namespace pelvaro::animation
