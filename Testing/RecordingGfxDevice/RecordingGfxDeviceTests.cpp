#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using Call = GfxDeviceCall;

TEST(RecordingGfxDeviceTests, RecordsEveryCallInOrderWithItsArguments)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    EXPECT_TRUE(device.Initialize());
    EXPECT_TRUE(device.IsReadyToBeginFrame());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    EXPECT_EQ(device.SetActiveDisplay(0), 0);
    device.SetStereoTarget(1);
    device.SetStereoTarget(0);
    device.EndGeometryJobFrame();
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame(nullptr);
    device.EndDynamicVBOFrame(41);
    device.ResetFrameStats();

    const std::vector<RecordedGfxDeviceCall> expected = {
        {Call::Initialize},
        {Call::IsReadyToBeginFrame},
        {Call::BeginFrame},
        {Call::SetActiveDisplay, 0},
        {Call::SetStereoTarget, 1},
        {Call::SetStereoTarget, 0},
        {Call::EndGeometryJobFrame},
        {Call::EndFrame},
        {Call::SetInvertProjectionMatrix, 0},
        {Call::PresentFrame, 0},
        {Call::PresentBackBuffer},
        {Call::EndDynamicVBOFrame, 41},
        {Call::ResetFrameStats},
    };
    EXPECT_EQ(device.GetCalls(), expected);
    EXPECT_EQ(device.CountCalls(Call::SetStereoTarget), 2u);
    EXPECT_EQ(device.GetCallSequence().front(), Call::Initialize);
}

TEST(RecordingGfxDeviceTests, NamesEveryCallForMessages)
{
    EXPECT_EQ(GetGfxDeviceCallName(Call::Initialize), "Initialize");
    EXPECT_EQ(GetGfxDeviceCallName(Call::IsReadyToBeginFrame), "IsReadyToBeginFrame");
    EXPECT_EQ(GetGfxDeviceCallName(Call::PresentBackBuffer), "PresentBackBuffer");
    EXPECT_EQ(GetGfxDeviceCallName(Call::SetAsyncUploadParams), "SetAsyncUploadParams");
    EXPECT_EQ(GetGfxDeviceCallName(Call::Destroy), "Destroy");
}

TEST(RecordingGfxDeviceTests, SRGBWriteStateIsKeptAndQueriesAreRecorded)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    device.SetSRGBWrite(true);
    EXPECT_TRUE(device.GetSRGBWrite());
    device.SetSRGBWrite(false);
    EXPECT_FALSE(device.GetSRGBWrite());
    const std::vector<RecordedGfxDeviceCall> expected = {
        {Call::SetSRGBWrite, 1}, {Call::GetSRGBWrite}, {Call::SetSRGBWrite, 0}, {Call::GetSRGBWrite}};
    EXPECT_EQ(device.GetCalls(), expected);
}

TEST(RecordingGfxDeviceTests, ConfiguredFailuresAreReported)
{
    RecordingGfxDevice failing(kGfxRendererOpenGLES3x, {.failInitialize = true});
    EXPECT_FALSE(failing.Initialize());

    RecordingGfxDevice notReady(kGfxRendererOpenGLES3x, {.notReady = true});
    EXPECT_FALSE(notReady.IsReadyToBeginFrame());
    notReady.Config().notReady = false;
    EXPECT_TRUE(notReady.IsReadyToBeginFrame());
}

TEST(RecordingGfxDeviceTests, InvalidStateRecoversOnlyWhenAllowed)
{
    RecordingGfxDevice recovering(kGfxRendererOpenGLES3x, {.invalidState = true});
    EXPECT_FALSE(recovering.IsValidState());
    EXPECT_TRUE(recovering.HandleInvalidState());
    EXPECT_TRUE(recovering.IsValidState());

    RecordingGfxDevice lost(kGfxRendererOpenGLES3x, {.invalidState = true, .recoverFromInvalidState = false});
    EXPECT_FALSE(lost.HandleInvalidState());
    EXPECT_FALSE(lost.IsValidState());
    EXPECT_EQ(lost.GetCallSequence(), (std::vector<Call>{Call::HandleInvalidState, Call::IsValidState}));
}

TEST(RecordingGfxDeviceTests, DestructionHandsTheCallsToTheDestroyLog)
{
    std::vector<RecordedGfxDeviceCall> log;
    {
        RecordingGfxDevice device(kGfxRendererOpenGLES20, {}, &log);
        device.FinishRendering();
    }
    const std::vector<RecordedGfxDeviceCall> expected = {{Call::FinishRendering}, {Call::Destroy}};
    EXPECT_EQ(log, expected);
}

TEST(RecordingGfxDeviceTests, PresentReachesThePlatformPresentFunction)
{
    static const GfxDevice* presented;
    static int32_t presentedDrawCalls;
    presented = nullptr;
    presentedDrawCalls = -1;
    GetGfxDevicePlatform().presentFrame = [](const GfxDevice& device) {
        presented = &device;
        presentedDrawCalls = device.GetFrameStats().apiDrawCalls;
    };
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    device.MutableFrameStats().apiDrawCalls = 7;
    device.PresentFrame(nullptr);
    GetGfxDevicePlatform() = {};
    EXPECT_EQ(presented, &device);
    EXPECT_EQ(presentedDrawCalls, 7);
}

TEST(RecordingGfxDeviceTests, AsyncUploadParamsRunAPassOfTheUploadManager)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    const uint64_t passes = GetAsyncUploadManager().GetPassCount();
    device.SetAsyncUploadParams(2, 16);
    EXPECT_EQ(device.GetCalls(), (std::vector<RecordedGfxDeviceCall>{{Call::SetAsyncUploadParams, 2, 16}}));
    EXPECT_EQ(GetAsyncUploadManager().GetPassCount(), passes + 1);
    EXPECT_EQ(GetAsyncUploadManager().GetTimeSliceMs(), 2);
    EXPECT_EQ(GetAsyncUploadManager().GetBufferSizeMB(), 16);
}
}  // namespace
