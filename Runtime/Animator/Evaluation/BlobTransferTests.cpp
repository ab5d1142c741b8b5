/*
 * Checks the building blocks of blob records: the size count, the in-place allocator,
 * self-relative pointers, and how fixed and counted arrays pass through a stream. The stream tests
 * assemble bytes by hand or write a record, read them back with a BlobTransferContext over a
 * ChainedAllocator, and then look at both the record and the context's fault.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/Human.h"
#include "Runtime/Animator/Evaluation/InPlaceAllocator.h"
#include "Runtime/Serialize/Blob/BlobSizeTransfer.h"
#include "Testing/LogCapture.h"

namespace pelvaro
{
namespace
{
using blobtesting::StreamBytes;

struct SizedFields
{
    math::xform x;
    bool flag = false;
    uint32_t value = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(value, "value");
    }
};

TEST(BlobSizeTransfer, SizesAnXformABoolAndANumberAt48_49And56)
{
    SizedFields fields;
    BlobSizeTransfer transfer;
    transfer.Transfer(fields.x, "x");
    EXPECT_EQ(transfer.GetSize(), 48u);
    transfer.Transfer(fields.flag, "flag");
    EXPECT_EQ(transfer.GetSize(), 49u);
    transfer.Transfer(fields.value, "value");
    // The number is aligned to 4 first: 49 moves to 52, and 4 more bytes make 56.
    EXPECT_EQ(transfer.GetSize(), 56u);
}

TEST(InPlaceAllocator, AlignedPositionStaysAndAnOversizedRequestFailsWithoutMoving)
{
    // The block itself is aligned to 16, so the first request needs no padding and the positions
    // below are exact.
    alignas(16) uint8_t block[64];
    memory::InPlaceAllocator allocator(block, sizeof(block));
    EXPECT_EQ(allocator.Allocate(16, 16), block);
    EXPECT_EQ(allocator.GetPosition(), 16u);
    EXPECT_EQ(allocator.Allocate(4, 4), block + 16);
    // 44 bytes are left; 45 do not fit.
    EXPECT_EQ(allocator.Allocate(45, 1), nullptr);
    EXPECT_EQ(allocator.GetPosition(), 20u);
    // A 16-byte alignment moves to 32, where 32 bytes remain.
    EXPECT_EQ(allocator.Allocate(33, 16), nullptr);
    // The failed request must not keep its padding: the position is still 20, not 32.
    EXPECT_EQ(allocator.GetPosition(), 20u);
    EXPECT_EQ(allocator.Allocate(32, 16), block + 32);
    EXPECT_EQ(allocator.GetPosition(), 64u);
}

TEST(BlobValueTypes, IdentityXformHasUnitScaleWAndZeroTranslationW)
{
    const math::xform identity;
    EXPECT_EQ(identity.t, (math::float4{0, 0, 0, 0}));
    EXPECT_EQ(identity.q, (math::float4{0, 0, 0, 1}));
    EXPECT_EQ(identity.s, (math::float4{1, 1, 1, 1}));
}

TEST(OffsetPtr, ResolvesAfterItsRecordAndTargetMoveTogether)
{
    struct Pair
    {
        OffsetPtr<int32_t> pointer;
        int32_t target = 7;
    };
    alignas(8) uint8_t first[sizeof(Pair)];
    alignas(8) uint8_t second[sizeof(Pair)];
    Pair* pair = new (first) Pair();
    EXPECT_EQ(pair->pointer.Get(), nullptr);
    pair->pointer.Set(&pair->target);
    // The first copy stays in place, so a pointer holding a plain address would still read 7 from
    // it. Comparing addresses below is what shows that the copy resolves to its own target.
    std::memcpy(second, first, sizeof(first));
    const Pair* copy = reinterpret_cast<const Pair*>(second);
    EXPECT_EQ(copy->pointer.Get(), &copy->target);
    EXPECT_EQ(*copy->pointer, 7);
}

TEST(StaticArrayTransfer, ReadsWhatFitsAndStandsAfterEveryStoredElement)
{
    StreamBytes stream;
    stream.U32(20);
    for (int32_t i = 0; i < 20; ++i)
        stream.I32(100 + i);
    // A marker after the array. The read has to stop in front of it, at byte 84 of 88, even where
    // the record cannot hold all 20 elements.
    stream.U32(0xABCDEF01u);
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    human::Hand hand;
    const uint64_t end = blobtesting::ReadBlob<ReadTransfer>(hand, stream.bytes, context);
    EXPECT_EQ(end, 4u + 20u * 4u);
    for (int32_t i = 0; i < human::kHandBoneCount; ++i)
        EXPECT_EQ(hand.m_HandBoneIndex[i], 100 + i);
    // Storing more elements than the capacity is not damage, so nothing is reported.
    EXPECT_EQ(context.fault, nullptr);
}

TEST(BlobArrayTransfer, EmptyArrayWritesOneZeroAndReadsAsNull)
{
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    skeleton::SkeletonPose pose;
    const std::vector<uint8_t> bytes = blobtesting::WriteBlob(pose, context);
    // Only the 32-bit count is written; a null element pointer adds no bytes.
    EXPECT_EQ(bytes, StreamBytes().U32(0).bytes);
    skeleton::SkeletonPose read;
    blobtesting::ReadBlob<ReadTransfer>(read, bytes, context);
    EXPECT_EQ(read.m_Count, 0u);
    EXPECT_TRUE(read.m_X.IsNull());
}

TEST(BlobArrayTransfer, CountBeyondTheBytesLeftReadsEmptyAndIsReported)
{
    StreamBytes stream;
    // The count claims 2147483647 elements while only 96 bytes follow, enough for two transforms
    // of 48 bytes.
    stream.U32(0x7FFFFFFFu);
    for (int i = 0; i < 24; ++i)
        stream.U32(0);
    LogCapture log;
    memory::ChainedAllocator allocator;
    BlobTransferContext context{&allocator};
    skeleton::SkeletonPose pose;
    blobtesting::ReadBlob<ReadTransfer>(pose, stream.bytes, context);
    EXPECT_EQ(pose.m_Count, 0u);
    EXPECT_STREQ(context.fault, kFaultCountExceedsBytes);
    // The count is refused before any storage is requested, so the allocator has reserved nothing.
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
}
} // namespace
} // namespace pelvaro
