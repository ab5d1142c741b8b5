#include "Runtime/Core/Threads/StreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Semaphore.h"

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr int32_t kRecords = 20000;
#else
constexpr int32_t kRecords = 100000;
#endif

std::vector<uint8_t> MakePayload(size_t size)
{
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = uint8_t(i * 7 + i / 251);
    return payload;
}

// A 1 MiB payload passes a 256 KiB ring in chunks of half the ring while the reader consumes
// the earlier ones.
TEST(StreamBufferConcurrencyTest, PayloadLargerThanTheRingArrivesComplete)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 256 * 1024);
    buffer.SetSpinCount(100);
    const std::vector<uint8_t> payload = MakePayload(1024 * 1024);
    std::vector<uint8_t> received(payload.size());
    std::thread reader([&] {
        buffer.ReadStreamingData(received.data(), uint32_t(received.size()), 16, uint32_t(buffer.GetChunkSize()));
        buffer.ReadStreamingData(nullptr, uint32_t(payload.size()), 16, uint32_t(buffer.GetChunkSize()));
    });
    for (int32_t pass = 0; pass < 2; ++pass)
        buffer.WriteStreamingData(payload.data(), uint32_t(payload.size()), 16, uint32_t(buffer.GetChunkSize()));
    reader.join();
    EXPECT_EQ(payload, received);
}

// Records of varying size and alignment through a small ring: every one arrives in order and
// intact, across many wraps and with both sides sleeping on and off. The writer publishes every
// third record; the ring is large enough that the unpublished ones never block a wrap.
TEST(StreamBufferConcurrencyTest, RecordsOfVaryingSizeArriveInOrderAcrossWraps)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 2048);
    buffer.SetSpinCount(10);
    std::atomic<int32_t> mismatches{0};
    std::thread reader([&] {
        for (int32_t i = 0; i < kRecords; ++i)
        {
            const int32_t length = buffer.ReadValue<int32_t>(4);
            const auto* bytes = static_cast<const uint8_t*>(buffer.Take(length, 8));
            for (int32_t b = 0; b < length; ++b)
                if (bytes[b] != uint8_t(i + b))
                    mismatches.fetch_add(1);
            buffer.PublishReads();
        }
    });
    for (int32_t i = 0; i < kRecords; ++i)
    {
        const int32_t length = 1 + (i * 37) % 200;
        buffer.WriteValue<int32_t>(length, 4);
        auto* bytes = static_cast<uint8_t*>(buffer.Reserve(length, 8));
        for (int32_t b = 0; b < length; ++b)
            bytes[b] = uint8_t(i + b);
        if (i % 3 == 0 || i == kRecords - 1)
            buffer.PublishWrites();
    }
    reader.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_FALSE(buffer.HasDataToRead());
}

// A writer whose reservation wraps waits (and says so through its notification) until the
// reader has released the bytes it needs.
TEST(StreamBufferConcurrencyTest, WrappedReservationWaitsForTheReadersRelease)
{
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 256);
    buffer.SetSpinCount(0);
    Semaphore writerSleeps;
    buffer.SetWriterWaitNotification(
        [](void* userData, bool waiting) {
            if (waiting)
                static_cast<Semaphore*>(userData)->Signal();
        },
        &writerSleeps);
    std::memset(buffer.Reserve(200), 1, 200);
    buffer.PublishWrites();

    std::atomic<bool> reserved{false};
    std::thread writer([&] {
        std::memset(buffer.Reserve(100), 2, 100);
        reserved.store(true);
        buffer.PublishWrites();
    });
    writerSleeps.WaitForSignal();
    EXPECT_FALSE(reserved.load());
    buffer.Take(200);
    buffer.PublishReads();
    writer.join();
    EXPECT_TRUE(reserved.load());
    const auto* wrapped = static_cast<const uint8_t*>(buffer.Take(100));
    EXPECT_EQ(buffer.GetBuffer(), wrapped);
    EXPECT_EQ(2, wrapped[99]);
}
// A reader with nothing to read pauses several times before each look at the writer's total,
// within the same spin count of pauses, then sleeps; what the writer publishes then reaches it
// without any further write.
TEST(StreamBufferConcurrencyTest, WaitingReaderLooksAfterPausesThenSleepsAndGetsWhatIsPublished)
{
    constexpr int32_t kSpinCount = 160;
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeThreaded, 4096);
    buffer.SetSpinCount(kSpinCount);
    int32_t looks = 0;
    buffer.SetReaderSpinHook(
        [](void* userData) {
            ++*static_cast<int32_t*>(userData);
            return false;
        },
        &looks);
    Semaphore readerSleeps;
    buffer.SetReaderWaitNotification(
        [](void* userData, bool waiting) {
            if (waiting)
                static_cast<Semaphore*>(userData)->Signal();
        },
        &readerSleeps);
    int32_t received = 0;
    std::thread reader([&] { received = buffer.ReadValue<int32_t>(4); });
    readerSleeps.WaitForSignal();
    EXPECT_GE(looks, 1);
    EXPECT_LE(looks, kSpinCount / StreamBuffer::kReaderLooks.pausesBeforeLook);
    buffer.WriteValue<int32_t>(1234, 4);
    buffer.PublishWrites();
    reader.join();
    EXPECT_EQ(1234, received);
}
} // namespace
