/*
 * Tests the staging ring alone, then whole trips of commands through the upload manager, on one
 * thread that plays the device's thread. The manager tests write files to the test file system,
 * queue commands for them and run passes by hand, or let the device's AsyncResourceUpload wait for
 * a command. A recording device keeps the calls it gets, and these calls are compared with the
 * expected textures and byte counts. Between passes a marker read makes sure that earlier reads
 * are over, so what the next pass finds does not depend on timing. The manager and the conversion
 * function are process-wide, so the fixture takes both down after each test.
 */
#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
using Call = GfxDeviceCall;

constexpr uint32_t kOneMB = 1u << 20;
// Dimension 2 in bits 14-17 and a mip count of 1: (2 << 14) | 1 = 32769.
constexpr uint32_t kFlags2D = (uint32_t(kAsyncUploadDimension2D) << kAsyncUploadDimensionShift) | 1u;

// Ring cases: a 16-byte ring, reservations and releases in order; the offset a reservation
// gets, or -1 when it does not fit.
struct RingStep
{
    bool allocate;
    uint32_t bytes;
    // Not looked at for a release; the cases put 0 there.
    int32_t expectedOffset;
};

struct RingCase
{
    // Becomes the test's name suffix, so it must be unique in the suite and hold only characters
    // gtest accepts there.
    const char* name;
    std::vector<RingStep> steps;
};

class AsyncUploadRingBufferTest : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(AsyncUploadRingBufferTest, ReservesContiguousBytesInOrder)
{
    AsyncUploadRingBuffer ring(16);
    ASSERT_TRUE(ring.IsValid());
    for (size_t i = 0; i < GetParam().steps.size(); ++i)
    {
        const RingStep& step = GetParam().steps[i];
        if (!step.allocate)
        {
            ring.Release(step.bytes);
            continue;
        }
        const uint8_t* bytes = ring.Allocate(step.bytes);
        // Offsets are compared instead of pointers because the ring's base address differs from
        // run to run.
        EXPECT_EQ(bytes ? int32_t(bytes - ring.GetData()) : -1, step.expectedOffset) << "step " << i;
    }
}

// In the wrap cases 8 and 4 bytes put the writer at 12, and releasing 8 puts the reader at 8. Six
// bytes do not fit in the 4 left at the end, so they go to offset 0 and the writer stands at 6.
// Two more would bring it to 8, level with the reader, where a full ring would look like an empty
// one, so they are refused; one byte still fits at 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncUploadRingBufferTest,
    ::testing::Values(
        RingCase{"ExactSizeFitsAFreshRing", {{true, 16, 0}}},
        RingCase{"ExactSizeFitsARingEmptiedAtAnyPosition", {{true, 4, 0}, {false, 4, 0}, {true, 16, 0}}},
        RingCase{"ExactSizeWaitsWhileAnythingIsReserved", {{true, 4, 0}, {true, 16, -1}}},
        RingCase{"ShortEndWrapsToAFreeFront", {{true, 8, 0}, {true, 4, 8}, {false, 8, 0}, {true, 6, 0}}},
        RingCase{"WrappedWriterStopsBeforeTheReader",
                 {{true, 8, 0}, {true, 4, 8}, {false, 8, 0}, {true, 6, 0}, {true, 2, -1}, {true, 1, 6}}},
        RingCase{"ReleasingPastTheWrapMarkReadsOnFromTheStart",
                 {{true, 12, 0}, {false, 12, 0}, {true, 8, 0}, {false, 8, 0}, {true, 16, 0}}},
        RingCase{"LargerThanTheRingNeverFits", {{true, 17, -1}}}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

class AsyncUploadManagerTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // Passes start their reads on this service, so it has to exist before the first one runs.
        CreateAsyncReadManager();
    }

    void TearDown() override
    {
        // The upload manager goes first: its read slots own the read commands the read service may
        // still be working on.
        DestroyAsyncUploadManager();
        DestroyAsyncReadManager();
        // Left installed, the function would leak into later tests, and the case that expects a
        // conversion to fail without one would depend on test order.
        SetAsyncUploadConvertFunction(nullptr);
        FileSystemTest::TearDown();
    }

    std::string WriteTexture(const std::string& name, size_t size)
    {
        WriteDiskFile(PathOf(name), MakeMixedBytes(size));
        return PathOf(name);
    }

    // Fills and queues a 2D command reading imageSize bytes of the path; the count to wait with.
    uint32_t Queue(AsyncUploadCommand*& command, TextureID texture, const std::string& path, uint32_t imageSize,
                   uint32_t flags = kFlags2D)
    {
        command = Manager().AllocateCommand();
        command->mainTexture = texture;
        // Differs from the main texture, so an upload to it by mistake would show up in the
        // recorded calls. It matters only when the flags share the data.
        command->secondTexture = texture + 100;
        command->imageSize = imageSize;
        command->width = 16;
        command->height = 16;
        command->flags = flags;
        command->filePath = path;
        command->textureName = "texture" + std::to_string(texture);
        return Manager().QueueCommand(*command);
    }

    // The read service runs reads in order: once a read of our own is done, so are the earlier.
    void WaitForIssuedReads()
    {
        const std::string path = WriteTexture("marker", 1);
        char byte = 0;
        // The command and its one-byte buffer live on this stack frame, which is allowed only
        // because the wait below ends before the function returns.
        AsyncReadCommand marker;
        marker.path = path;
        marker.buffer = &byte;
        marker.size = 1;
        AsyncReadRequest(marker);
        AsyncReadWaitDone(marker);
    }

    void Pass(int32_t timeSliceMs, int32_t bufferSizeMB = 1) { Manager().ScheduleAsyncCommands(m_Device, timeSliceMs, bufferSizeMB); }

    // (texture, bytes) of each upload, in order.
    std::vector<std::pair<int64_t, int64_t>> Uploads() const
    {
        // Parameter, name and settings calls are left out, so tests about order and timing compare
        // uploads alone.
        std::vector<std::pair<int64_t, int64_t>> uploads;
        for (const RecordedGfxDeviceCall& call : m_Device.GetCalls())
            if (call.call == Call::UploadTexture2D || call.call == Call::UploadTextureCube)
                uploads.emplace_back(call.first, call.second);
        return uploads;
    }

    static AsyncUploadManager& Manager() { return GetAsyncUploadManager(); }

    // The state after the last command is finished: the ring is freed and the counters are back at
    // 0. The largest ring size outlives this reset, which is why tests can still check it
    // afterwards.
    void ExpectIdle() const
    {
        EXPECT_EQ(Manager().GetRingSize(), 0u);
        EXPECT_EQ(Manager().GetIssuedCount(), 0u);
        EXPECT_EQ(Manager().GetCompletedCount(), 0u);
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }

    // Declared before m_MachineClock, which is built from it; members are constructed in
    // declaration order and destroyed in reverse.
    FakeClock m_Clock;
    FakeMachineClock m_MachineClock{m_Clock};
    RecordingGfxDevice m_Device{kGfxRendererOpenGLES3x};
};

TEST_F(AsyncUploadManagerTest, AQueuedTextureIsReadUploadedNamedAndIdleFreesTheRing)
{
    AsyncUploadCommand* command = nullptr;
    const uint32_t remembered = Queue(command, 5, WriteTexture("stone", 1000), 1000);
    EXPECT_EQ(remembered, 1u);

    // One pass both makes the ring and starts the read, since the ring is sized before new reads
    // are issued.
    Pass(2);
    EXPECT_EQ(Manager().GetRingSize(), kOneMB);
    EXPECT_EQ(Manager().GetIssuedCount(), 1u);
    // Holds even if the read is already over, because finished reads are only handled inside a
    // pass.
    EXPECT_FALSE(Manager().IsCommandDone(*command, remembered));

    WaitForIssuedReads();
    Pass(2);
    EXPECT_TRUE(Manager().IsCommandDone(*command, remembered));
    // The second number is the byte count for the upload and the dimension (2 for 2D) for the
    // parameters.
    EXPECT_EQ(m_Device.GetCalls(), (std::vector<RecordedGfxDeviceCall>{{Call::UploadTexture2D, 5, 1000},
                                                                       {Call::SetTextureParams, 5, 2},
                                                                       {Call::SetTextureName, 5, 0}}));
    ExpectIdle();
    EXPECT_EQ(Manager().GetLargestRingSize(), kOneMB);
}

TEST_F(AsyncUploadManagerTest, AnExactSizeCommandFitsOnlyWhenTheRingIsEmpty)
{
    const std::string whole = WriteTexture("whole", kOneMB);
    AsyncUploadCommand* small = nullptr;
    AsyncUploadCommand* exact = nullptr;
    Queue(small, 1, WriteTexture("small", 64), 64);
    const uint32_t exactRemembered = Queue(exact, 2, whole, kOneMB);

    // The 64 reserved bytes leave 1048512 of 1048576 free, so the second command has to wait
    // although the ring is large enough for it.
    Pass(2);
    EXPECT_EQ(Manager().GetIssuedCount(), 1u);
    EXPECT_EQ(Manager().GetWantedRingSize(), kOneMB);

    // Once the small one is uploaded the ring is empty and the exact one fits without growing it.
    WaitForIssuedReads();
    // Uploading comes before issuing within a pass, so the space the small command gives back is
    // used at once. The issued count goes on to 2 instead of restarting, as work is still waiting.
    Pass(2);
    EXPECT_EQ(Manager().GetIssuedCount(), 2u);
    EXPECT_EQ(Manager().GetRingSize(), kOneMB);

    // Runs until the command has completed, so no marker read is needed before it.
    EXPECT_TRUE(m_Device.AsyncResourceUpload(*exact, exactRemembered, 1));
    EXPECT_EQ(Uploads(), (std::vector<std::pair<int64_t, int64_t>>{{1, 64}, {2, kOneMB}}));
    EXPECT_EQ(Manager().GetLargestRingSize(), kOneMB);
    ExpectIdle();
}

TEST_F(AsyncUploadManagerTest, ALargerCommandWaitsForTheRingToBeResizedWhenIdle)
{
    // Just past 1 MB: the ring's size is a power of two, so 1048580 bytes need a ring of 2097152.
    const uint32_t largeSize = kOneMB + 4;
    AsyncUploadCommand* small = nullptr;
    AsyncUploadCommand* large = nullptr;
    Queue(small, 1, WriteTexture("small", 64), 64);
    const uint32_t largeRemembered = Queue(large, 2, WriteTexture("large", largeSize), largeSize);

    Pass(2);
    EXPECT_EQ(Manager().GetIssuedCount(), 1u);
    // The wanted size is the command's exact need; rounding up to a power of two shows only in the
    // ring made later.
    EXPECT_EQ(Manager().GetWantedRingSize(), largeSize);

    // The small read is done but not uploaded: not idle, so the ring keeps its size.
    WaitForIssuedReads();
    Pass(0);
    EXPECT_EQ(Manager().GetRingSize(), kOneMB);
    EXPECT_EQ(Manager().GetIssuedCount(), 1u);

    // A single pass uploads the small texture, which makes the ring idle, then replaces the ring
    // and starts the large read in the new one. Replacing it earlier would pull the memory from
    // under bytes still waiting for upload.
    Pass(2);
    EXPECT_EQ(Manager().GetRingSize(), 2 * kOneMB);
    EXPECT_EQ(Manager().GetIssuedCount(), 2u);
    EXPECT_TRUE(m_Device.AsyncResourceUpload(*large, largeRemembered, 1));
    EXPECT_EQ(Uploads(), (std::vector<std::pair<int64_t, int64_t>>{{1, 64}, {2, largeSize}}));
    EXPECT_EQ(Manager().GetLargestRingSize(), 2 * kOneMB);
    ExpectIdle();
}

TEST_F(AsyncUploadManagerTest, ATimeSliceOfZeroUploadsNothingButMovesReadsOn)
{
    AsyncUploadCommand* first = nullptr;
    AsyncUploadCommand* second = nullptr;
    const uint32_t firstRemembered = Queue(first, 1, WriteTexture("first", 256), 256);
    Pass(2);
    WaitForIssuedReads();
    Queue(second, 2, WriteTexture("second", 128), 128);

    // The first command becomes ready but stays in the ring, and the second read still starts, as
    // 256 + 128 bytes fit together.
    Pass(0);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(Manager().IsCommandDone(*first, firstRemembered));
    EXPECT_EQ(Manager().GetIssuedCount(), 2u);

    WaitForIssuedReads();
    Pass(2);
    EXPECT_EQ(Uploads(), (std::vector<std::pair<int64_t, int64_t>>{{1, 256}, {2, 128}}));
    ExpectIdle();
}

TEST_F(AsyncUploadManagerTest, AFailedReadStillCompletesAndKeepsTheRingInOrder)
{
    AsyncUploadCommand* good = nullptr;
    AsyncUploadCommand* missing = nullptr;
    Queue(good, 1, WriteTexture("good", 400), 400);
    const std::string missingPath = PathOf("missing");
    const uint32_t missingRemembered = Queue(missing, 2, missingPath, 96);
    Pass(2);
    WaitForIssuedReads();

    LogCapture capture;
    // The slice limits uploads only, so the failed command completes even with 0 ms, while the
    // good one stays ready.
    Pass(0);
    EXPECT_TRUE(Manager().IsCommandDone(*missing, missingRemembered));
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "async texture load: failed to load texture2 from " + missingPath + "\n");
    // The good read's bytes, reserved first, are still waiting for their upload.
    ASSERT_NE(Manager().GetRingBuffer(), nullptr);
    // Giving back the failed read's 96 bytes right away would move the read position to 96, inside
    // the 400 bytes of the good read. They are marked released and given back once the older
    // reservation is gone.
    EXPECT_EQ(Manager().GetRingBuffer()->GetReadPosition(), 0u);

    Pass(2);
    EXPECT_EQ(Uploads(), (std::vector<std::pair<int64_t, int64_t>>{{1, 400}}));
    ExpectIdle();
}

TEST_F(AsyncUploadManagerTest, AWaiterOnAFailedReadReturns)
{
    AsyncUploadCommand* missing = nullptr;
    const uint32_t remembered = Queue(missing, 3, PathOf("missing"), 32);
    LogCapture capture;
    // True means the command has completed, not that a texture was uploaded; a waiter would
    // otherwise hang on a missing file.
    EXPECT_TRUE(m_Device.AsyncResourceUpload(*missing, remembered, 1));
    EXPECT_TRUE(Uploads().empty());
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "async texture load: failed to load texture3 from " + PathOf("missing") + "\n");
    ExpectIdle();
}

TEST_F(AsyncUploadManagerTest, ABufferSizeOfZeroStillMakesARingForTheCommand)
{
    AsyncUploadCommand* command = nullptr;
    const uint32_t remembered = Queue(command, 4, WriteTexture("tiny", 40), 40);
    EXPECT_TRUE(m_Device.AsyncResourceUpload(*command, remembered, 0));
    EXPECT_EQ(Uploads(), (std::vector<std::pair<int64_t, int64_t>>{{4, 40}}));
    // With no configured size the command's 40 bytes decide, rounded up to 64. The ring itself is
    // already freed, so the largest size is what remains to check.
    EXPECT_EQ(Manager().GetLargestRingSize(), 64u);
}

// Upload cases: the flags word and device settings, and what reaches the device.
struct UploadCase
{
    const char* name;
    uint32_t flags;
    bool installConverter;
    bool deviceRejects;
    // Calls expected on the device, without the SetAsyncUploadParams ones, which the test filters
    // out.
    std::vector<RecordedGfxDeviceCall> expected;
    bool logsFailure;
};

// The three sizes differ, so the byte count of a recorded upload tells which data was sent: 512
// the read data, 300 the first target, 200 the second.
constexpr uint32_t kImageBytes = 512;
constexpr uint32_t kFirstTargetBytes = 300;
constexpr uint32_t kSecondTargetBytes = 200;
// Global because the conversion is a plain function pointer with no room for a context; the test
// clears it first and reads it only after the command has completed.
std::vector<std::ptrdiff_t> g_ConvertedTargetOffsets;

// Stands in for the texture module's conversion: records where the targets sit in the ring.
void RecordTargetPlacement(AsyncUploadCommand& command)
{
    for (const AsyncUploadImage& target : command.conversionTargets)
        g_ConvertedTargetOffsets.push_back(target.data - command.readBuffer);
}

class AsyncUploadKindsTest : public AsyncUploadManagerTest, public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(AsyncUploadKindsTest, UploadsByDimensionAndConversion)
{
    const UploadCase& param = GetParam();
    RecordingGfxDeviceConfig config;
    config.failTextureUploads = param.deviceRejects;
    // A device of its own, since the setting that rejects uploads is passed at construction.
    RecordingGfxDevice device(kGfxRendererOpenGLES3x, config);
    g_ConvertedTargetOffsets.clear();
    if (param.installConverter)
        SetAsyncUploadConvertFunction(RecordTargetPlacement);

    AsyncUploadCommand* command = Manager().AllocateCommand();
    command->mainTexture = 7;
    command->secondTexture = 8;
    command->imageSize = kImageBytes;
    command->padding = 4;
    command->flags = param.flags;
    command->filePath = WriteTexture("image", kImageBytes);
    command->conversionTargets[0].size = kFirstTargetBytes;
    command->conversionTargets[0].padding = 4;
    command->conversionTargets[1].size = kSecondTargetBytes;
    const uint32_t remembered = Manager().QueueCommand(*command);

    LogCapture capture;
    // Also true for the cases whose upload fails: those commands complete too, and the failure
    // shows only in the log.
    EXPECT_TRUE(device.AsyncResourceUpload(*command, remembered, 1));
    std::vector<RecordedGfxDeviceCall> calls;
    for (const RecordedGfxDeviceCall& call : device.GetCalls())
        if (call.call != Call::SetAsyncUploadParams)
            calls.push_back(call);
    EXPECT_EQ(calls, param.expected);
    EXPECT_EQ(capture.CountMessage("AsyncResourceUpload failed."), param.logsFailure ? 1u : 0u);
    if (param.installConverter && (param.flags & kAsyncUploadConvertIntoImages))
    {
        // The targets follow the read data in the same reservation, each after the padding of what
        // precedes it: 512 + 4 = 516 for the first, 516 + 300 + 4 = 820 for the second.
        EXPECT_EQ(g_ConvertedTargetOffsets,
                  (std::vector<std::ptrdiff_t>{kImageBytes + 4, kImageBytes + 4 + kFirstTargetBytes + 4}));
    }
    ExpectIdle();
}

constexpr uint32_t kDimensionCube = uint32_t(kAsyncUploadDimensionCube) << kAsyncUploadDimensionShift;
constexpr uint32_t kDimension3D = 3u << kAsyncUploadDimensionShift;
constexpr uint32_t kUsageMode6 = uint32_t(kAsyncUploadUsageModeFirstTargetOnly) << kAsyncUploadUsageModeShift;

// A rejected upload is still recorded, but no parameters follow it, whereas an unsupported
// dimension or a missing converter stops the command before any device call. After a conversion
// the main texture gets the second target (200 bytes) and the sharing texture the first (300); in
// usage mode 6 the main texture gets the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncUploadKindsTest,
    ::testing::Values(
        UploadCase{"Plain2D", kFlags2D, false, false,
                   {{Call::UploadTexture2D, 7, kImageBytes}, {Call::SetTextureParams, 7, 2}}, false},
        UploadCase{"SharedWithASecondTexture", kFlags2D | kAsyncUploadSharesSecondTexture, false, false,
                   {{Call::UploadTexture2D, 7, kImageBytes},
                    {Call::SetTextureParams, 7, 2},
                    {Call::UploadTexture2D, 8, kImageBytes},
                    {Call::SetTextureParams, 8, 2}},
                   false},
        UploadCase{"Cube", kDimensionCube, false, false,
                   {{Call::UploadTextureCube, 7, kImageBytes}, {Call::SetTextureParams, 7, 4}}, false},
        UploadCase{"OtherDimensionFails", kDimension3D, false, false, {}, true},
        UploadCase{"DeviceRejects", kFlags2D, false, true, {{Call::UploadTexture2D, 7, kImageBytes}}, true},
        UploadCase{"ConvertedUsageMode6UploadsTheFirstTarget", kFlags2D | kAsyncUploadConvertIntoImages | kUsageMode6,
                   true, false,
                   {{Call::UploadTexture2D, 7, kFirstTargetBytes}, {Call::SetTextureParams, 7, 2}}, false},
        UploadCase{"ConvertedUploadsTheSecondTargetAndSharesTheFirst",
                   kFlags2D | kAsyncUploadConvertIntoImages | kAsyncUploadSharesSecondTexture, true, false,
                   {{Call::UploadTexture2D, 7, kSecondTargetBytes},
                    {Call::SetTextureParams, 7, 2},
                    {Call::UploadTexture2D, 8, kFirstTargetBytes},
                    {Call::SetTextureParams, 8, 2}},
                   false},
        UploadCase{"ConversionWithoutAConverterFails", kFlags2D | kAsyncUploadConvertIntoImages, false, false, {},
                   true}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

TEST_F(AsyncUploadManagerTest, PooledCommandsKeepCountingAndNeverStartAtZero)
{
    AsyncUploadCommand* command = nullptr;
    // A missing file is the shortest way to complete a command and get it back into the pool.
    const uint32_t remembered = Queue(command, 1, PathOf("missing"), 8);
    LogCapture capture;
    EXPECT_TRUE(m_Device.AsyncResourceUpload(*command, remembered, 1));
    AsyncUploadCommand* again = Manager().AllocateCommand();
    ASSERT_EQ(again, command);
    // Reuse does not reset the counter, so someone still holding the old count of 1 can tell that
    // their use of the command is over.
    EXPECT_EQ(again->completionCount.load(), 2u);

    // A counter about to wrap: completing takes it to 0, and the pool hands it out with 1.
    again->completionCount.store(UINT32_MAX);
    again->filePath = PathOf("missing");
    EXPECT_EQ(Manager().QueueCommand(*again), UINT32_MAX);
    // The wait has to end although the counter goes from 4294967295 to 0, so completion cannot be
    // tested as a counter greater than the remembered one.
    EXPECT_TRUE(m_Device.AsyncResourceUpload(*again, UINT32_MAX, 1));
    EXPECT_EQ(again->completionCount.load(), 0u);
    EXPECT_EQ(Manager().AllocateCommand()->completionCount.load(), 1u);
}
} // namespace
