/*
 * Checks the pool's reuse rules and the constant buffer uploads by counting GL calls and reading
 * buffer contents back through mappings. Frames are advanced by calling EndFrame directly, and the
 * isES3OrCore cap selects between fences and plain frame counting. Pools are local to each test,
 * so each starts at frame 4 with empty lists.
 */
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"

namespace
{
using BufferPoolTest = glestest::WrapperTest;

// The bytes GL holds for the buffer.
std::vector<uint8_t> ReadBack(DataBufferGLES& buffer)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(buffer.GetSize()));
    // Read access only, so the helper doesn't disturb the write stamp. If the mapping fails, the
    // result stays all zeros.
    const void* mapped = buffer.Map(0, buffer.GetSize(), GL_MAP_READ_BIT);
    if (mapped)
        std::memcpy(bytes.data(), mapped, bytes.size());
    buffer.Unmap();
    return bytes;
}

TEST_F(BufferPoolTest, UploadsAllocateLazilyAndReadOnlyMapsKeepTheWriteStamp)
{
    BufferPoolGLES pool;
    DataBufferGLES* whole = pool.Acquire(8, kBufferUsageDynamicVertex, false);
    {
        GLCallCounterGLES counter(Api());
        const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        whole->Upload(0, 8, data);
        EXPECT_EQ(counter.Count(kGLFunction_glBufferData), 1u);
        EXPECT_EQ(counter.Count(kGLFunction_glBufferSubData), 0u);
    }
    EXPECT_EQ(ReadBack(*whole), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // The first buffer is still held, so this is a new one without storage. Its partial write
    // needs an allocation of 8 bytes and then a sub-data call.
    DataBufferGLES* part = pool.Acquire(8, kBufferUsageDynamicVertex, false);
    {
        GLCallCounterGLES counter(Api());
        const uint8_t data[2] = {9, 9};
        part->Upload(2, 2, data);
        EXPECT_EQ(counter.Count(kGLFunction_glBufferData), 1u);
        EXPECT_EQ(counter.Count(kGLFunction_glBufferSubData), 1u);
    }
    EXPECT_EQ(part->GetSize(), 8);

    // Moves the pool from frame 4 to 5. Without this step a stamp wrongly renewed by the read
    // mapping would have the same value and go unnoticed.
    pool.EndFrame();
    const uint32_t written = part->GetLastWriteStamp();
    ReadBack(*part);
    EXPECT_EQ(part->GetLastWriteStamp(), written);
    EXPECT_EQ(part->GetGLUsage(), uint32_t(GL_DYNAMIC_DRAW));
    pool.Release(whole);
    pool.Release(part);
}

TEST_F(BufferPoolTest, AnInvalidUsageIsReportedAndDynamic)
{
    BufferPoolGLES pool;
    // 11 equals kBufferUsageCount, the first value past the valid range.
    DataBufferGLES* buffer = pool.Acquire(16, 11, false);
    EXPECT_EQ(buffer->GetGLUsage(), uint32_t(GL_DYNAMIC_DRAW));
    size_t reports = 0;
    for (const CapturedConsoleLine& line : m_Log.GetConsoleLines())
        reports += line.text == "ERROR: Invalid DataBufferGLES usage: 11\n";
    EXPECT_EQ(reports, 1u);
    pool.Release(buffer);
}

TEST_F(BufferPoolTest, AcquireTakesTheSmallestFreeBufferWithinOneAndAHalfTimesTheSize)
{
    BufferPoolGLES pool;
    DataBufferGLES* large = pool.Acquire(1600, kBufferUsageConstant, false);
    DataBufferGLES* medium = pool.Acquire(1200, kBufferUsageConstant, false);
    // Neither buffer was marked as used, so both go straight to the free list rather than the
    // in-flight list.
    pool.Release(large);
    pool.Release(medium);
    EXPECT_EQ(pool.GetFreeCount(kBufferUsageConstant), 2u);
    // The limit for 1000 bytes is 1500: 1200 fits and 1600 does not. With 1200 taken, the second
    // request finds only 1600 and gets a new buffer.
    EXPECT_EQ(pool.Acquire(1000, kBufferUsageConstant, false), medium);
    DataBufferGLES* fresh = pool.Acquire(1000, kBufferUsageConstant, false);
    EXPECT_NE(fresh, large);
    EXPECT_EQ(fresh->GetSize(), 1000);
    pool.Release(medium);
    pool.Release(fresh);
}

TEST_F(BufferPoolTest, WithoutFencesABufferIsReusableFourFramesAfterItsLastUse)
{
    m_Caps.gles.isES3OrCore = false;
    BufferPoolGLES pool;
    DataBufferGLES* buffer = pool.Acquire(64, kBufferUsageDynamicVertex, false);
    buffer->RecordUse();
    pool.Release(buffer);
    EXPECT_EQ(pool.GetInFlightCount(), 1u);
    // The use stamp is 4 and m_Completed goes 1, 2, 3 here, still below it. The fourth EndFrame
    // brings it to 4 and frees the buffer.
    for (int frame = 1; frame <= 3; ++frame)
    {
        pool.EndFrame();
        EXPECT_EQ(pool.GetInFlightCount(), 1u) << frame;
    }
    pool.EndFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
    EXPECT_EQ(pool.Acquire(64, kBufferUsageDynamicVertex, false), buffer);
    pool.Release(buffer);
}

TEST_F(BufferPoolTest, FencesReleaseBuffersOnceTheGPUHasPassedTheirFrame)
{
    BufferPoolGLES pool;
    DataBufferGLES* buffer = pool.Acquire(64, kBufferUsageDynamicVertex, false);
    buffer->RecordUse();
    pool.Release(buffer);
    // The first EndFrame has no fence to check; it only inserts the one for frame 4. Completion
    // can be seen at the next EndFrame at the earliest.
    pool.EndFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 1u);
    Api().Submit(1);
    pool.EndFrame();
    EXPECT_EQ(pool.GetCompletedFrame(), BufferPoolGLES::kFirstFrame);
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(kBufferUsageDynamicVertex), 1u);
}

TEST_F(BufferPoolTest, FreeBuffersAreTrimmedAtAge59NotBefore)
{
    m_Caps.gles.isES3OrCore = false;
    BufferPoolGLES pool;
    while (pool.GetFrame() < 100)
        pool.EndFrame();
    // Used in frame 100, with a size bonus of only about 0.09 for 512 bytes, so age alone decides.
    DataBufferGLES* buffer = pool.Acquire(512, kBufferUsageDynamicVertex, false);
    buffer->RecordUse();
    pool.Release(buffer);
    while (pool.GetFrame() < 150)
        pool.EndFrame();
    EXPECT_EQ(pool.GetFreeCount(kBufferUsageDynamicVertex), 1u);
    // Trimming runs only on multiples of ten. At 150 the age is 50, too young; at 159 the age is
    // 59 but no trim runs; frame 160 deletes it.
    while (pool.GetFrame() < 159)
        pool.EndFrame();
    EXPECT_EQ(pool.GetFreeCount(kBufferUsageDynamicVertex), 1u);
    pool.EndFrame();
    EXPECT_EQ(pool.GetFreeCount(kBufferUsageDynamicVertex), 0u);
}

TEST_F(BufferPoolTest, ConstantBuffersUploadOnlyChangedBytesAndRebindEveryTime)
{
    BufferPoolGLES pool;
    // Declared after the pool so that it is destroyed first and can still release its buffers into
    // it.
    ConstantBufferManagerGLES constants(pool);
    constants.Add(7, 16);
    const uint32_t entry = constants.Find(7, 2, 16);
    ASSERT_NE(entry, ConstantBufferManagerGLES::kNotFound);
    EXPECT_EQ(constants.Find(8, -1, 16), ConstantBufferManagerGLES::kNotFound);
    // Uploads the zeroed block once, since a new entry starts dirty.
    constants.UploadAll();
    EXPECT_FALSE(constants.IsDirty(entry));

    // 0.0f is four zero bytes, the same as the fresh copy holds, so the update changes nothing.
    const float value = 0.0f;
    GLCallCounterGLES counter(Api());
    constants.Update(entry, 4, &value, 4);
    EXPECT_FALSE(constants.IsDirty(entry));
    // Something else took binding 2: the clean entry is bound again.
    Api().BindUniformBuffer(2, 0);
    counter.Reset();
    constants.UploadAll();
    EXPECT_EQ(counter.Count(kGLFunction_glBufferData) + counter.Count(kGLFunction_glBufferSubData), 0u);
    EXPECT_EQ(counter.Count(kGLFunction_glBindBufferBase), 1u);

    // A range past the block's end is refused.
    const uint8_t tooMuch[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // 12 + 8 = 20 exceeds the 16 bytes of the block.
    constants.Update(entry, 12, tooMuch, 8);
    EXPECT_FALSE(constants.IsDirty(entry));

    const float changed = 2.5f;
    constants.Update(entry, 4, &changed, 4);
    EXPECT_TRUE(constants.IsDirty(entry));
    constants.UploadAll();
    std::vector<uint8_t> expected(16, 0);
    std::memcpy(expected.data() + 4, &changed, 4);
    // Nothing recorded a use, so the upload went into the entry's existing buffer. The bytes
    // around the changed four must still be zero.
    EXPECT_EQ(ReadBack(*constants.GetBuffer(entry)), expected);
}

TEST_F(BufferPoolTest, ClearBufferRangeZeroesExactlyTheRangeThroughAMapping)
{
    BufferPoolGLES pool;
    DataBufferGLES* buffer = pool.Acquire(16, kBufferUsageScratch, false);
    const std::vector<uint8_t> ones(16, 0xFF);
    buffer->Upload(0, 16, ones.data());
    Api().ClearBufferRange(buffer->GetName(), buffer->GetTarget(), 4, 8);
    std::vector<uint8_t> expected(16, 0xFF);
    // Offset 4 and length 8 cover bytes 4 to 11; both ends must keep 0xFF.
    std::fill(expected.begin() + 4, expected.begin() + 12, 0);
    EXPECT_EQ(ReadBack(*buffer), expected);

    // The first buffer is still held, so this one is new and is cleared by its constructor, not by
    // the reuse path in Acquire.
    DataBufferGLES* cleared = pool.Acquire(32, kBufferUsageScratch, true);
    EXPECT_EQ(ReadBack(*cleared), std::vector<uint8_t>(32, 0));
    pool.Release(buffer);
    pool.Release(cleared);
}
}  // namespace
