/*
 * Pins the serialized byte form of one sample object and the way references inside it are
 * rewritten. MakeSample and a hand-written stream give the expected values for both directions,
 * writing and reading. The corrupt cases overwrite one count in a copy of that stream and count
 * the logged messages. The reference cases use a stub functor and a stub mapper whose simple
 * arithmetic makes each result predictable.
 */
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr const char* kCorruptedStreamMessage =
    "The file 'MemoryStream' is corrupted! Remove it and launch kolvi again!\n[Position out of bounds!]";

// The values expose byte order, padding and sign: 0x01020304 has four different bytes, "abc" needs
// one byte of padding after it, and -12 sets the high bytes of its id.
SampleFields MakeSample()
{
    SampleFields sample;
    sample.m_Flag = true;
    sample.m_Count = 0x01020304;
    sample.m_Label = "abc";
    sample.m_Targets = {{5}, {-12}};
    return sample;
}

// The little-endian stream of MakeSample, assembled by hand.
const std::vector<uint8_t> kSampleLittleEndian = {
    0x01, 0x00, 0x00, 0x00,                                                 // m_Flag, aligned
    0x04, 0x03, 0x02, 0x01,                                                 // m_Count
    0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00,                            // m_Label, aligned
    0x02, 0x00, 0x00, 0x00,                                                 // two targets
    0x05, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,                         // instance 5, path 0
    0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,                         // instance -12
};

// Only the multi-byte integers are reversed against the little-endian stream; the bool byte, the
// characters and the padding keep their places.
const std::vector<uint8_t> kSampleBigEndian = {
    0x01, 0x00, 0x00, 0x00,
    0x01, 0x02, 0x03, 0x04,
    0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c', 0x00,
    0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0xFF, 0xFF, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0,
};
} // namespace

TEST(BinaryTransfers, WriteGivesTheStreamFormAndReadRestoresIt)
{
    SampleFields sample = MakeSample();
    EXPECT_EQ(WriteRootToBytes(sample), kSampleLittleEndian);

    SampleFields read;
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, kSampleLittleEndian), kSampleLittleEndian.size());
    EXPECT_EQ(read, sample);
}

TEST(BinaryTransfers, SwappedReadOfABigEndianCopyGivesTheSameObject)
{
    SampleFields read;
    EXPECT_EQ(ReadRootFromBytes<SwappedReadTransfer>(read, kSampleBigEndian), kSampleBigEndian.size());
    EXPECT_EQ(read, MakeSample());
}

TEST(BinaryTransfers, EmptyStringWritesOnlyItsLength)
{
    SampleFields sample;
    const std::vector<uint8_t> bytes = WriteRootToBytes(sample);
    // Four parts of four bytes: the flag with its padding, the count, the label length and the
    // target count. No padding follows the zero length, since the position is already a multiple
    // of 4.
    EXPECT_EQ(bytes, std::vector<uint8_t>(16, 0));
}

TEST(BinaryTransfers, StoredBoolOtherThanOneReadsAsTrue)
{
    std::vector<uint8_t> bytes = kSampleLittleEndian;
    // Byte 0 is m_Flag. The read has to turn a nonzero byte into true; copying 7 straight into a
    // bool would not give a valid one.
    bytes[0] = 7;
    SampleFields read;
    ReadRootFromBytes<ReadTransfer>(read, bytes);
    EXPECT_TRUE(read.m_Flag);
}

struct CorruptCountCase
{
    const char* name;
    size_t offset;
    uint32_t count;
    bool refusedBeforeReading;
    // A read that runs off the data passes both the stream's end and the range's end.
    size_t messages;
};

class BinaryTransfersCorruptCount : public ::testing::TestWithParam<CorruptCountCase>
{
};

TEST_P(BinaryTransfersCorruptCount, CountBeyondTheDataIsRefusedWithoutAllocating)
{
    std::vector<uint8_t> bytes = kSampleLittleEndian;
    const uint32_t count = GetParam().count;
    std::memcpy(bytes.data() + GetParam().offset, &count, sizeof(count));
    LogCapture log;
    SampleFields read;
    ReadRootFromBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(log.CountMessage(kCorruptedStreamMessage), GetParam().messages);
    EXPECT_EQ(read.m_Targets.empty(), GetParam().refusedBeforeReading);
}

// Offset 8 holds the label length and 16 the target count. A count of 5 gets through to the
// elements: the 24 bytes left hold two targets of 12 bytes, and the third starts at 44, the end of
// the data, so both limits report.
INSTANTIATE_TEST_SUITE_P(Counts, BinaryTransfersCorruptCount,
                         ::testing::Values(CorruptCountCase{"HugeString", 8, 0x7FFFFFFF, true, 1},
                                           CorruptCountCase{"NegativeString", 8, 0xFFFFFFFF, true, 1},
                                           CorruptCountCase{"HugeVector", 16, 0x10000000, true, 1},
                                           CorruptCountCase{"TruncatedVector", 16, 5, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// The two directions are not inverses: reading adds the file id, so 5 is stored as (1, 500) and
// comes back as 500 / 100 + 1 = 6. A lost file id would give 5.
class OffsetMapper : public LocalIdentifierMapper
{
public:
    void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 1;
        pathID = int64_t(instanceID) * 100;
    }
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID) override { return int32_t(pathID / 100) + fileID; }
};
} // namespace

TEST(RemapTransfer, VisitsReferencesWithTheirFieldFlags)
{
    for (const bool writeBack : {false, true})
    {
        SampleFields sample = MakeSample();
        RecordingFunctor functor;
        RemapTransfer transfer(0, &functor, writeBack);
        transfer.TransferRoot(sample);
        EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{5, 0x40}, {-12, 0x40}}));
        // With write-back the functor's answer replaces the id, 5 + 1000 and -12 + 1000; without
        // it the object keeps its ids, although the functor is called all the same.
        EXPECT_EQ(sample.m_Targets[0].instanceID, writeBack ? 1005 : 5);
        EXPECT_EQ(sample.m_Targets[1].instanceID, writeBack ? 988 : -12);
    }
}

TEST(BinaryTransfers, FileIdentifiersGoThroughTheMapper)
{
    SampleFields sample = MakeSample();
    OffsetMapper mapper;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter provider(bytes);
    WriteTransfer write(kTransferFileIdentifiers);
    write.SetLocalIdentifierMapper(&mapper);
    write.GetCachedWriter().InitWrite(provider);
    write.TransferRoot(sample);
    ASSERT_TRUE(write.GetCachedWriter().CompleteWriting());
    int32_t fileID = 0;
    int64_t pathID = 0;
    // The first target starts at 20, after flag (4), count (4), label (8) and target count (4);
    // its path follows at 24.
    std::memcpy(&fileID, bytes.data() + 20, 4);
    std::memcpy(&pathID, bytes.data() + 24, 8);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 500);

    MemoryCacheReader source(bytes);
    SampleFields read;
    ReadTransfer transfer(kTransferFileIdentifiers, kMemTempAlloc);
    transfer.SetLocalIdentifierMapper(&mapper);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    transfer.TransferRoot(read);
    EXPECT_EQ(read.m_Targets[0].instanceID, 6);
    EXPECT_EQ(read.m_Targets[1].instanceID, -11);
}
