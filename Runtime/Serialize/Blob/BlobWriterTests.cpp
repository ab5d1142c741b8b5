#include "Runtime/Serialize/Blob/BlobWriter.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/Blob/OffsetPtr.h"

namespace
{
struct BlobChild
{
    OffsetPtr<float> samples;
    uint32_t sampleCount;
    uint32_t id;
};
struct BlobRoot
{
    OffsetPtr<BlobChild> children;
    OffsetPtr<BlobRoot> nested;
    uint32_t childCount;
    uint32_t tag;
};

// The plain description the blob is written from.
struct Description
{
    uint32_t tag;
    std::vector<std::vector<float>> children;
    const Description* nested;
};

void WriteRoot(BlobWriter& writer, const Description& description)
{
    writer.Push(sizeof(BlobRoot), &description, alignof(BlobRoot));
    writer.BeginOffsetPtr(!description.children.empty(), nullptr, alignof(BlobChild));
    if (!description.children.empty())
    {
        writer.Push(description.children.size() * sizeof(BlobChild), nullptr, alignof(BlobChild));
        uint32_t id = 0;
        for (const std::vector<float>& samples : description.children)
        {
            writer.BeginOffsetPtr(true, nullptr, alignof(float));
            writer.Push(samples.size() * sizeof(float), samples.data(), alignof(float));
            for (float sample : samples)
                writer.Write(sample);
            writer.Pop();
            writer.Write(uint32_t(samples.size()));
            writer.Write(id++);
        }
        writer.Pop();
    }
    writer.BeginOffsetPtr(description.nested != nullptr, nullptr, alignof(BlobRoot));
    if (description.nested)
        WriteRoot(writer, *description.nested);
    writer.Write(uint32_t(description.children.size()));
    writer.Write(description.tag);
    writer.Pop();
}

void ExpectMatches(const BlobRoot& root, const Description& description)
{
    EXPECT_EQ(root.tag, description.tag);
    ASSERT_EQ(root.childCount, description.children.size());
    EXPECT_EQ(root.children.IsNull(), description.children.empty());
    for (uint32_t i = 0; i < root.childCount; ++i)
    {
        const BlobChild& child = root.children[i];
        EXPECT_EQ(child.id, i);
        ASSERT_EQ(child.sampleCount, description.children[i].size());
        for (uint32_t s = 0; s < child.sampleCount; ++s)
            EXPECT_EQ(child.samples[s], description.children[i][s]);
    }
    ASSERT_EQ(root.nested.IsNull(), description.nested == nullptr);
    if (description.nested)
        ExpectMatches(*root.nested.Get(), *description.nested);
}

TEST(BlobWriter, StructureWithPointersArraysAndNestedBlobWorksAfterCopyToAnotherAddress)
{
    const Description inner{7, {{0.5f}}, nullptr};
    const Description outer{3, {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f}}, &inner};
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, -2);
    WriteRoot(writer, outer);
    EXPECT_EQ(writer.GetRegionDepth(), 0u);

    // The copy lives at another address and the original is wiped, so nothing may point back.
    dynamic_array<uint64_t> moved(blob.size() / 8 + 1, kMemTempAlloc);
    std::memcpy(moved.data(), blob.data(), blob.size());
    std::memset(blob.data(), 0xcd, blob.size());
    ExpectMatches(*reinterpret_cast<const BlobRoot*>(moved.data()), outer);
}

TEST(BlobWriter, PushAlignsTheRegionStartAndZeroFillsTheGap)
{
    dynamic_array<uint8_t> blob(20, uint8_t(0xff), kMemTempAlloc);
    BlobWriter writer(blob, 0, -2);
    EXPECT_TRUE(writer.IsRegionExpected());
    writer.Push(12, nullptr, 16);
    EXPECT_FALSE(writer.IsRegionExpected());
    EXPECT_EQ(writer.GetCurrentRegion().offset, 32u);
    ASSERT_EQ(blob.size(), 44u);
    for (size_t i = 20; i < 44; ++i)
        EXPECT_EQ(blob[i], 0) << i;
    writer.Push(4, nullptr, 4);
    EXPECT_EQ(writer.GetCurrentRegion().offset, 44u) << "an aligned length stays as it is";
}

TEST(BlobWriter, OffsetPointerStoresTheDistanceToItsTargetOrZero)
{
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, -2);
    writer.Push(40, nullptr, 8);
    writer.Write(uint64_t(0));
    BlobWriter::PointerRecord record{};
    writer.BeginOffsetPtr(true, &record, 16);
    EXPECT_TRUE(writer.IsRegionExpected());
    int64_t stored = 0;
    std::memcpy(&stored, blob.data() + 8, 8);
    EXPECT_EQ(stored, 40);
    EXPECT_EQ(record.position, 8u);
    EXPECT_EQ(record.target, 48u);
    EXPECT_EQ(record.length, 40u);
    EXPECT_EQ(writer.GetCurrentRegion().cursor, 16u);

    writer.BeginOffsetPtr(false, &record, 16);
    EXPECT_FALSE(writer.IsRegionExpected());
    std::memcpy(&stored, blob.data() + 16, 8);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(record.position, BlobWriter::kNoTarget);
    EXPECT_EQ(record.target, BlobWriter::kNoTarget);
    EXPECT_EQ(record.length, BlobWriter::kNoTarget);
}

TEST(BlobWriter, PointerSizeFollowsTheTargetPlatform)
{
    struct Case
    {
        int32_t platform;
        uint32_t pointerSize;
    };
    for (const Case& c : {Case{-2, 8}, Case{19, 8}, Case{20, 8}, Case{25, 8}, Case{9, 4}, Case{0, 4}})
    {
        dynamic_array<uint8_t> blob;
        BlobWriter writer(blob, 0, c.platform);
        writer.Push(16, nullptr, 4);
        writer.BeginOffsetPtr(true, nullptr, 4);
        EXPECT_EQ(writer.GetCurrentRegion().cursor, c.pointerSize) << c.platform;
        int32_t low = 0;
        std::memcpy(&low, blob.data(), 4);
        EXPECT_EQ(low, 16) << c.platform;
    }
}

TEST(BlobWriter, SwapOptionStoresPointersAndValuesInTheOtherByteOrder)
{
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, BlobWriter::kSwapEndianOption, 9);
    writer.Push(8, nullptr, 4);
    writer.BeginOffsetPtr(true, nullptr, 4);
    writer.Write(uint32_t(0x01020304));
    const uint8_t expected[8] = {0, 0, 0, 8, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(blob.data(), expected, 8), 0);
}

// Writes a region of four floats behind an offset pointer and reports its record.
BlobWriter::PointerRecord WriteFloats(BlobWriter& writer, float first)
{
    BlobWriter::PointerRecord record{};
    writer.BeginOffsetPtr(true, &record, 4);
    writer.Push(16, nullptr, 4);
    for (int i = 0; i < 4; ++i)
        writer.Write(first + float(i));
    writer.Pop();
    return record;
}

TEST(BlobWriter, ReduceCopyReusesAnEqualEarlierRunOnlyWithDeduplication)
{
    for (bool deduplicate : {false, true})
    {
        dynamic_array<uint8_t> blob;
        BlobWriter writer(blob, 0, -2);
        writer.SetDeduplication(deduplicate);
        writer.Push(16, nullptr, 8);
        writer.ReduceCopy(WriteFloats(writer, 1.0f), 4);
        const size_t afterFirst = blob.size();
        const BlobWriter::PointerRecord second = WriteFloats(writer, 1.0f);
        writer.ReduceCopy(second, 4);
        int64_t offset = 0;
        std::memcpy(&offset, blob.data() + second.position, 8);
        if (deduplicate)
        {
            EXPECT_EQ(blob.size(), afterFirst);
            EXPECT_EQ(offset, 16 - 8) << "points at the first copy";
        }
        else
        {
            EXPECT_EQ(blob.size(), afterFirst + 16);
            EXPECT_EQ(offset, int64_t(afterFirst) - 8);
        }
    }
}

TEST(BlobWriter, ReduceCopyNeverPointsIntoTheOpenRegionsUnwrittenBytes)
{
    // A 4-byte pointer: the parent's bytes after it are still zero when its child of zeros is reduced;
    // the parent writes them afterwards.
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, 9);
    writer.SetDeduplication(true);
    writer.Push(12, nullptr, 4);
    BlobWriter::PointerRecord record{};
    writer.BeginOffsetPtr(true, &record, 4);
    writer.Push(4, nullptr, 4);
    writer.Write(uint32_t(0));
    writer.Pop();
    writer.ReduceCopy(record, 4);
    writer.Write(uint32_t(7));
    writer.Write(uint32_t(9));
    writer.Pop();

    int32_t offset = 0;
    std::memcpy(&offset, blob.data() + record.position, 4);
    ASSERT_LE(record.position + uint64_t(offset) + 4, blob.size());
    uint32_t child = 1;
    std::memcpy(&child, blob.data() + record.position + uint64_t(offset), 4);
    EXPECT_EQ(child, 0u);
}

TEST(BlobWriter, ReduceCopyKeepsARegionWithoutAnEqualEarlierRun)
{
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, -2);
    writer.SetDeduplication(true);
    writer.Push(8, nullptr, 8);
    const BlobWriter::PointerRecord record = WriteFloats(writer, 9.0f);
    const dynamic_array<uint8_t> before = blob;
    writer.ReduceCopy(record, 4);
    ASSERT_EQ(blob.size(), before.size());
    EXPECT_EQ(std::memcmp(blob.data(), before.data(), blob.size()), 0);
}
} // namespace
