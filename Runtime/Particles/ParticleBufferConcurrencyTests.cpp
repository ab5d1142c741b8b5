// Render jobs hold references to a system's buffer while the system may go away: whichever holder
// drops the last reference frees the buffer, exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
struct ReleaseRecord
{
    // Atomic because the hook adds to it on whichever thread drops the last reference.
    std::atomic<int> count{0};
    std::thread::id thread;
};

void RecordRelease(ParticleBuffer& buffer, void* userData)
{
    ReleaseRecord& record = *static_cast<ReleaseRecord*>(userData);
    // A plain field: the test reads it only after joining the job, and the join makes this write
    // visible.
    record.thread = std::this_thread::get_id();
    // The freeing holder still sees every particle the system wrote.
    EXPECT_EQ(buffer.GetParticleCount(), 16u);
    record.count.fetch_add(1);
}
} // namespace

TEST(ParticleBufferConcurrency, AJobHoldingTheLastReferenceFreesTheBuffer)
{
    ReleaseRecord record;
    ParticleBuffer* buffer = ParticleBuffer::Create();
    buffer->SetReleaseHook(&RecordRelease, &record);
    ASSERT_TRUE(buffer->Resize(16));
    // The job's reference is taken before its thread starts, so the count is already 2 when the
    // system lets go.
    buffer->Retain();
    std::atomic<bool> systemGone{false};
    std::thread job([buffer, &systemGone] {
        // Holds the job back until the system's release is done, which fixes the job as the last
        // holder.
        while (!systemGone.load())
            std::this_thread::yield();
        buffer->Release();
    });
    // Read before the join, after which the thread object no longer has this id.
    const std::thread::id jobThread = job.get_id();
    buffer->Release(); // the system is destroyed first
    EXPECT_EQ(record.count.load(), 0);
    systemGone.store(true);
    job.join();
    EXPECT_EQ(record.count.load(), 1);
    EXPECT_EQ(record.thread, jobThread);
}

TEST(ParticleBufferConcurrency, ManyHoldersReleasingAtOnceFreeEachBufferOnce)
{
    constexpr int kBuffers = 200;
    constexpr int kThreads = 4;
    // Built at full size because atomics cannot be moved; the record addresses given to the hooks
    // stay valid.
    std::vector<ReleaseRecord> records(kBuffers);
    std::vector<ParticleBuffer*> buffers;
    for (ReleaseRecord& record : records)
    {
        ParticleBuffer* buffer = ParticleBuffer::Create();
        buffer->SetReleaseHook([](ParticleBuffer&, void* data) { static_cast<ReleaseRecord*>(data)->count.fetch_add(1); },
                               &record);
        // Create gave the first reference, so three more make one for each of the four threads.
        for (int holder = 1; holder < kThreads; ++holder)
            buffer->Retain();
        buffers.push_back(buffer);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&buffers] {
            // Every thread walks the buffers in the same order, so their releases tend to meet on
            // the same buffer.
            for (ParticleBuffer* buffer : buffers)
                buffer->Release();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const ReleaseRecord& record : records)
        EXPECT_EQ(record.count.load(), 1);
}
