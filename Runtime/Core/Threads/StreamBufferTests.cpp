/*
 * Checks each buffer mode from a single thread, so a call that had to wait for the other side
 * would hang the test. The threaded cases therefore publish and read back before they need the
 * space again. The growable and read-only cases pin down sizes, positions and ownership, and
 * refused calls are counted through the captured log.
 */
#include "Runtime/Core/Threads/StreamBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Testing/LogCapture.h"

namespace
{
TEST(StreamBufferTest, ReservationPastTheEndWrapsToTheStartOnceTheReaderReleased)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 256);
    std::memset(buffer.Reserve(200), 7, 200);
    buffer.PublishWrites();
    EXPECT_TRUE(buffer.HasDataToRead());
    EXPECT_EQ(7, static_cast<const uint8_t*>(buffer.Take(200))[199]);
    buffer.PublishReads();
    EXPECT_FALSE(buffer.HasDataToRead());

    // The writer stands at 200 and 200 + 100 exceeds 256, so the piece goes to position 0. The
    // reads must be published before this, or the writer would wait for space that only this same
    // thread can free.
    EXPECT_EQ(buffer.GetBuffer(), buffer.Reserve(100));
    buffer.PublishWrites();
    EXPECT_TRUE(buffer.HasDataToRead());
    // The reader also stands at 200 and takes the same 100 bytes, so it skips the same 56-byte
    // tail.
    EXPECT_EQ(buffer.GetBuffer(), buffer.Take(100));
    buffer.PublishReads();
    EXPECT_FALSE(buffer.HasDataToRead());
}

TEST(StreamBufferTest, AlignedReservationsSkipTheSameBytesOnBothSides)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 1024);
    buffer.WriteValue<uint8_t>(1);
    buffer.WriteValue<uint64_t>(0x1122334455667788ull, 8);
    buffer.PublishWrites();
    EXPECT_EQ(1, buffer.ReadValue<uint8_t>());
    const void* aligned = buffer.Take(8, 8);
    // The byte ends at position 1, which alignment 8 rounds up to 8, so positions 1 to 7 are
    // skipped.
    EXPECT_EQ(buffer.GetBuffer() + 8, aligned);
    uint64_t value;
    std::memcpy(&value, aligned, 8);
    EXPECT_EQ(0x1122334455667788ull, value);
}

TEST(StreamBufferTest, GrowableBufferGrowsByAtLeastTheStepAndNeverWaits)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeGrowable, 16);
    buffer.Reserve(10);
    EXPECT_EQ(16, buffer.GetBufferSize());
    buffer.Reserve(10);
    EXPECT_EQ(16 + StreamBuffer::kDefaultGrowStep, buffer.GetBufferSize());
    EXPECT_EQ(20, buffer.GetDataSize());
    std::memset(buffer.Reserve(20000), 3, 20000);
    // The end, 20020, is only 11812 past the 8208 bytes present, yet the buffer grows by the whole
    // 20000 requested, as that exceeds the step.
    EXPECT_EQ(16 + StreamBuffer::kDefaultGrowStep + 20000, buffer.GetBufferSize());
    EXPECT_EQ(20020, buffer.GetDataSize());
    buffer.PublishWrites();
    buffer.Take(20);
    EXPECT_EQ(3, static_cast<const uint8_t*>(buffer.Take(20000))[19999]);
    EXPECT_FALSE(buffer.HasDataToRead());
}

TEST(StreamBufferTest, ReadOnlyViewHasDataUntilEverythingIsRead)
{
    std::vector<uint8_t> memory(100);
    std::iota(memory.begin(), memory.end(), uint8_t(0));
    StreamBuffer buffer;
    buffer.CreateReadOnly(memory.data(), 100);
    EXPECT_EQ(100, buffer.GetDataSize());
    for (int32_t i = 0; i < 100; ++i)
    {
        EXPECT_TRUE(buffer.HasDataToRead());
        EXPECT_EQ(i, buffer.ReadValue<uint8_t>());
    }
    EXPECT_FALSE(buffer.HasDataToRead());
    buffer.Destroy();
    EXPECT_EQ(memory[99], 99) << "the view does not own the memory";
}

TEST(StreamBufferTest, ReadingPastAViewAndOversizedReservationsAreRefused)
{
    uint8_t memory[8] = {};
    StreamBuffer view;
    view.CreateReadOnly(memory, 8);
    LogCapture capture;
    EXPECT_EQ(nullptr, view.Take(9));
    // The refused read of 9 bytes left the position at 0, so the whole view can still be read.
    EXPECT_EQ(0u, view.ReadValue<uint64_t>()) << "all 8 bytes are there";
    EXPECT_EQ(nullptr, view.Take(1));
    EXPECT_EQ(nullptr, view.Reserve(1));

    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, 64);
    EXPECT_EQ(nullptr, ring.Reserve(65));
    EXPECT_EQ(ring.GetBuffer(), ring.Reserve(64));
    // One message per refusal: three from the view and one from the ring. The 8-byte read and the
    // reservation that exactly fills the ring log nothing.
    EXPECT_EQ(4u, capture.GetMessages().size());
}

TEST(StreamBufferTest, StreamingDataWritesTheChunkedForm)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeGrowable, 0);
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7};
    buffer.WriteStreamingData(payload.data(), 7, 16, 4);
    // total (4) | pad to 16 | chunk 4 rounded to 16 | marker | pad | chunk 3 rounded to 16 | marker
    const uint8_t* bytes = buffer.GetBuffer();
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    EXPECT_EQ(7u, word);
    EXPECT_EQ(0, std::memcmp(bytes + 16, payload.data(), 4));
    std::memcpy(&word, bytes + 32, 4);
    EXPECT_EQ(StreamBuffer::kChunkMarker, word);
    EXPECT_EQ(0, std::memcmp(bytes + 48, payload.data() + 4, 3));
    std::memcpy(&word, bytes + 64, 4);
    EXPECT_EQ(StreamBuffer::kChunkMarker, word);
    EXPECT_EQ(68, buffer.GetDataSize());

    std::vector<uint8_t> read(7);
    // Size, alignment and chunk size must match the write, because the reader works out the chunk
    // positions from them.
    buffer.ReadStreamingData(read.data(), 7, 16, 4);
    EXPECT_EQ(payload, read);
    EXPECT_FALSE(buffer.HasDataToRead());
}

TEST(StreamBufferTest, SmallAlignmentsMeanNoneButChunksStillTakeWholeWords)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeGrowable, 0);
    const uint8_t payload[5] = {9, 8, 7, 6, 5};
    buffer.WriteStreamingData(payload, 5, 4, 64);
    // The total takes 4 bytes, the 5 payload bytes round up to 8, and the marker takes 4.
    EXPECT_EQ(4 + 8 + 4, buffer.GetDataSize());
    buffer.ReadStreamingData(nullptr, 5, 4, 64);
    EXPECT_FALSE(buffer.HasDataToRead());
}

TEST(StreamBufferTest, DestroyReturnsToTheEmptyViewWithDefaultSettings)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 128);
    buffer.SetSpinCount(3);
    buffer.SetGrowStep(5);
    // The destructor calls this again at the end of the test, so a second call on the emptied
    // buffer must be harmless.
    buffer.Destroy();
    EXPECT_EQ(StreamBuffer::kModeReadOnly, buffer.GetMode());
    EXPECT_EQ(nullptr, buffer.GetBuffer());
    EXPECT_EQ(0, buffer.GetBufferSize());
    EXPECT_EQ(0, buffer.GetChunkSize());
    EXPECT_FALSE(buffer.HasDataToRead());
}
} // namespace
