/*
 * Drives the capture functions against two made-up cameras whose presets, ranges and frames the
 * tests control. Opened controllers are inspected directly for the chosen preset and durations.
 * Produced frames wait on the main run loop, and running it sends them through the controller to a
 * callback that records them. Further cases cover pixel read-back, refused openings, rotation and
 * the permission request. Devices, authorization status, callback and recorded frames are global
 * state, so the fixture sets them before a test and clears the devices, callback and pending
 * frames after it.
 */
#include "Classes/Kolvi/CameraCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Kolvi/DisplayTestSupport.h"
#include "Classes/ShellAssert.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Player/iOS/CameraAuthorization.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Testing/LogCapture.h"

namespace
{
// Global, because the frame callback captures nothing and has nowhere else to put its frames.
std::vector<std::pair<uintptr_t, void*>> g_Frames;

std::shared_ptr<av::CaptureDevice> MakeDevice(const std::string& name, av::CapturePosition position)
{
    auto device = std::make_shared<av::CaptureDevice>();
    device->localizedName = name;
    device->position = position;
    // The widest preset of the controller's table, 1920, is left out on purpose of these devices'
    // lists, so wide requests must fall back to 1280.
    device->supportedPresets = {av::kCaptureSessionPreset352x288, av::kCaptureSessionPreset640x480,
                                av::kCaptureSessionPreset1280x720};
    return device;
}

// Builds a range with matching durations: rates 2 to 30 give a shortest duration of 1/30 and a
// longest of 1/2. The duration's value is 1 throughout, so comparing timescales is enough.
av::FrameRateRange Range(double minimum, double maximum)
{
    return {minimum, maximum, av::MediaTime::Make(1, int32_t(maximum)), av::MediaTime::Make(1, int32_t(minimum))};
}

class CameraCaptureTest : public DisplayTestFixture
{
protected:
    void SetUp() override
    {
        DisplayTestFixture::SetUp();
        back = MakeDevice("Back Camera", av::CapturePosition::Back);
        front = MakeDevice("Front Camera", av::CapturePosition::Front);
        // Fixes the indexes used below: 0 opens the back camera, 1 the front one.
        av::SetCaptureDevicesForTests({back, front});
        av::SetAuthorizationStatusForTests(av::MediaType::Video, av::AuthorizationStatus::Authorized);
        g_Frames.clear();
        SetCameraFrameArrivedCallback([](uintptr_t texture, void* userData) { g_Frames.emplace_back(texture, userData); });
    }
    void TearDown() override
    {
        // The callback goes first and the run loop is drained after it, so a frame still waiting
        // is not recorded and does not spill into the next test.
        SetCameraFrameArrivedCallback(nullptr);
        av::SetCaptureDevicesForTests({});
        uikit::RunLoop::Main().RunUntilIdle();
        DisplayTestFixture::TearDown();
    }

    std::shared_ptr<av::CaptureDevice> back;
    std::shared_ptr<av::CaptureDevice> front;
    // Only its address matters: it is the user pointer expected back with the frames.
    int userRecord = 0;
};
} // namespace

// For 1000 the distances to 352, 640 and 1280 are 648, 360 and 280, so 1280 wins; when the device
// lacks it, 640 is next. The 4000 case would prefer 1920, but the device does not offer it.
TEST_F(CameraCaptureTest, PresetsFollowTheRequestedWidthAndWhatTheSessionCanUse)
{
    struct Case
    {
        int width, height;
        bool supports720;
        std::string expected;
    };
    const Case cases[] = {
        {496, 300, true, av::kCaptureSessionPreset352x288},  // a tie keeps the smaller preset
        {497, 300, true, av::kCaptureSessionPreset640x480},
        {1000, 700, true, av::kCaptureSessionPreset1280x720},
        {1000, 700, false, av::kCaptureSessionPreset640x480},
        {4000, 3000, true, av::kCaptureSessionPreset1280x720},
    };
    for (const Case& c : cases)
    {
        // The opened device is this same object, so a change to its list holds for the next
        // opening.
        back->supportedPresets = {av::kCaptureSessionPreset352x288, av::kCaptureSessionPreset640x480};
        if (c.supports720)
            back->supportedPresets.push_back(av::kCaptureSessionPreset1280x720);
        CameraCaptureController* controller = KolviCameraCaptureOpen(0, c.width, c.height, 30, &userRecord);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->captureSession->GetSessionPreset(), c.expected) << c.width << " x " << c.height;
        KolviCameraCaptureClose(controller);
    }

    // With no usable preset the opening still succeeds, on the general high preset and with one
    // logged error.
    back->supportedPresets.clear();
    LogCapture log;
    CameraCaptureController* controller = KolviCameraCaptureOpen(0, 640, 480, 30, &userRecord);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->captureSession->GetSessionPreset(), av::kCaptureSessionPresetHigh);
    EXPECT_EQ(log.CountMessage("Cannot pick capture preset"), 1u);
    KolviCameraCaptureClose(controller);
}

// For 60 frames the upper ends decide: 30 is 30 away and 24 is 36 away, whichever comes first. For
// 8 frames the range from 15 to 30 is 7 away and the one from 1 to 5 only 3.
TEST_F(CameraCaptureTest, FrameRatesComeFromTheNearestRangeOrTheOutput)
{
    struct Case
    {
        std::vector<av::FrameRateRange> ranges;
        int fps;
        int expectedRange; // -1: none
    };
    const Case cases[] = {
        {{Range(2, 30), Range(2, 24)}, 60, 0},
        {{Range(2, 24), Range(2, 30)}, 60, 1},
        {{Range(2, 24), Range(2, 30)}, 20, 0}, // both contain it: the first wins
        {{Range(15, 30), Range(1, 5)}, 8, 1},
        {{Range(15, 30), Range(1, 5)}, 10, 0}, // equally far from both: the first
        {{}, 30, -1},
    };
    for (const Case& c : cases)
    {
        back->activeFormat = av::CaptureDeviceFormat{c.ranges};
        LogCapture log;
        CameraCaptureController* controller = KolviCameraCaptureOpen(0, 640, 480, c.fps, &userRecord);
        ASSERT_NE(controller, nullptr);
        if (c.expectedRange >= 0)
        {
            const av::FrameRateRange& range = c.ranges[size_t(c.expectedRange)];
            EXPECT_EQ(back->activeMinFrameDuration.timescale, range.minFrameDuration.timescale) << c.fps;
            EXPECT_EQ(back->activeMaxFrameDuration.timescale, range.maxFrameDuration.timescale) << c.fps;
        }
        else
        {
            // Without ranges the limit lands on the output, as one frame per 1/fps second.
            EXPECT_EQ(log.CountMessage("Cannot pick frame rate range"), 1u);
            EXPECT_EQ(controller->captureOutput->minFrameDuration.value, 1);
            EXPECT_EQ(controller->captureOutput->minFrameDuration.timescale, c.fps);
        }
        // The configuration lock must be given back whether or not a range was found.
        EXPECT_FALSE(back->IsLocked());
        EXPECT_TRUE(controller->captureOutput->alwaysDiscardsLateVideoFrames);
        EXPECT_EQ(controller->captureOutput->videoSettingsPixelFormat, av::kPixelFormat32BGRA);
        KolviCameraCaptureClose(controller);
    }
}

TEST_F(CameraCaptureTest, EveryFrameReachesTheEngineAsATextureAndReadsBackBottomUp)
{
    CameraCaptureController* controller = KolviCameraCaptureOpen(1, 352, 288, 30, &userRecord);
    ASSERT_NE(controller, nullptr);
    // Starting at -1 shows that the zeros are really written.
    int width = -1, height = -1;
    KolviCameraCaptureSize(controller, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(KolviCameraCaptureIsFlipped(controller));

    EXPECT_EQ(av::ProduceCaptureFrame(front, 4, 3), 0) << "not running yet";
    KolviCameraCaptureStart(controller);
    // The produced frames are 4 by 3 although 352 by 288 was asked for, so the later size check
    // proves that the size comes from the frame.
    ASSERT_EQ(av::ProduceCaptureFrame(front, 4, 3, 8), 1);
    ASSERT_EQ(av::ProduceCaptureFrame(front, 4, 3, 8), 1);
    EXPECT_TRUE(g_Frames.empty()) << "frames arrive on the main run loop";
    // Delivery happens here, on this thread, and both waiting frames are handed over.
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_EQ(g_Frames.size(), 2u);
    for (const auto& [texture, record] : g_Frames)
    {
        EXPECT_NE(texture, 0u);
        EXPECT_EQ(record, &userRecord);
    }

    // Pausing stops new frames but keeps the last one, which the size and read-back calls below
    // still use.
    KolviCameraCapturePause(controller);
    EXPECT_EQ(av::ProduceCaptureFrame(front, 4, 3), 0);
    KolviCameraCaptureSize(controller, &width, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    // Packed size: 4 columns, 3 rows, 4 bytes a pixel.
    std::vector<uint8_t> pixels(4 * 3 * 4, 0);
    KolviCameraCaptureReadToMemory(controller, pixels.data(), 4, 3);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x)
        {
            // The produced picture carries its column in byte 0 and its source row in byte 1, so a
            // row that was not turned over, or was read with the wrong row length, shows up at
            // once.
            const uint8_t* pixel = &pixels[size_t(row * 4 + x) * 4];
            EXPECT_EQ(pixel[0], x);
            EXPECT_EQ(pixel[1], 2 - row) << "destination row " << row << " is source row " << 2 - row;
            EXPECT_EQ(pixel[3], 255);
        }
    // Each lock taken for reading was matched by an unlock.
    EXPECT_EQ(controller->_cmVideoSampling.cvImageBuffer->GetLockCount(), 0);
    KolviCameraCaptureClose(controller);
}

TEST_F(CameraCaptureTest, ASizeOtherThanTheFramesIsAProgrammingError)
{
    CameraCaptureController* controller = KolviCameraCaptureOpen(0, 352, 288, 30, &userRecord);
    ASSERT_NE(controller, nullptr);
    KolviCameraCaptureStart(controller);
    // A frame has to arrive first, so that 2 by 2 is compared with a real size of 4 by 3.
    av::ProduceCaptureFrame(back, 4, 3);
    uikit::RunLoop::Main().RunUntilIdle();
    // Collects the failed assertion, and the call goes on; that way the test also reaches the
    // guard behind it.
    ShellAssertionRecorder recorder;
    // The filler value would change if a row were copied.
    std::vector<uint8_t> pixels(64, 0xAB);
    KolviCameraCaptureReadToMemory(controller, pixels.data(), 2, 2);
    ASSERT_EQ(recorder.Failures().size(), 1u);
    EXPECT_EQ(recorder.Failures()[0].message, "w == controller->_width && h == controller->_height");
    EXPECT_EQ(pixels[0], 0xAB) << "nothing is written";
    KolviCameraCaptureClose(controller);
}

TEST_F(CameraCaptureTest, OpeningFailsWhenDeniedOrWithoutAnInputOrDevice)
{
    // The refusal is met before an input is made, so the device itself is not at fault here.
    av::SetAuthorizationStatusForTests(av::MediaType::Video, av::AuthorizationStatus::Denied);
    EXPECT_EQ(KolviCameraCaptureOpen(0, 640, 480, 30, &userRecord), nullptr);
    av::SetAuthorizationStatusForTests(av::MediaType::Video, av::AuthorizationStatus::NotDetermined);
    CameraCaptureController* undetermined = KolviCameraCaptureOpen(0, 640, 480, 30, &userRecord);
    EXPECT_NE(undetermined, nullptr) << "a status not determined yet goes on";
    KolviCameraCaptureClose(undetermined);
    av::SetAuthorizationStatusForTests(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    // Permission is granted again, leaving the missing input as the one reason to fail.
    back->canMakeInput = false;
    EXPECT_EQ(KolviCameraCaptureOpen(0, 640, 480, 30, &userRecord), nullptr);
    // Two devices exist, so index 2 is the first one past the end.
    EXPECT_EQ(KolviCameraCaptureOpen(2, 640, 480, 30, &userRecord), nullptr);
}

TEST_F(CameraCaptureTest, DevicesAreListedInThePlatformsOrder)
{
    std::vector<std::string> listed;
    // The list travels through the user pointer, and the name is copied into a string during the
    // call.
    KolviCameraCaptureListDevices(&listed, [](void* user, const char* name, bool isFront) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(name) + (isFront ? " (front)" : ""));
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"Back Camera", "Front Camera (front)"}));
}

TEST(CameraRotationTest, RotationByOrientationAndSide)
{
    struct Case
    {
        int orientation, back, front;
    };
    // The sides agree in the two portrait orientations and swap 0 and 180 in the two landscape
    // ones.
    for (const Case& c : {Case{1, 90, 90}, Case{2, 270, 270}, Case{3, 0, 180}, Case{4, 180, 0}})
    {
        EXPECT_EQ(CameraVideoRotationDegrees(c.orientation, false), c.back) << c.orientation;
        EXPECT_EQ(CameraVideoRotationDegrees(c.orientation, true), c.front) << c.orientation;
    }
    // Orientation 0 is outside the four known values and must raise exactly one assertion.
    ShellAssertionRecorder recorder;
    CameraVideoRotationDegrees(0, false);
    ASSERT_EQ(recorder.Failures().size(), 1u);
    EXPECT_EQ(recorder.Failures()[0].message, "false && \"bad orientation returned from KolviCurrentOrientation()\"");
}

// The shell's answers to the engine's authorisation request: both kinds are asked of the
// platform, whose two answers arrive on threads of their own and complete the request in the
// next frame.
TEST(ShellMediaAccessTest, TwoPlatformAnswersCompleteTheEnginesRequest)
{
    // The two kinds get different states, so that the answers below show which kind was asked.
    av::SetAuthorizationStatusForTests(av::MediaType::Video, av::AuthorizationStatus::NotDetermined);
    av::SetAuthorizationStatusForTests(av::MediaType::Audio, av::AuthorizationStatus::Restricted);
    EXPECT_EQ(ShellMediaAuthorizationStatus(1), 0);
    // A restricted status is reported as 2, the same value the camera opening treats as a refusal.
    EXPECT_EQ(ShellMediaAuthorizationStatus(2), 2);
    // Kind 3 asks for both at once: video is undetermined at 0 and audio gives 2, and the refusal
    // decides.
    EXPECT_EQ(ShellMediaAuthorizationStatus(3), 2);
    // Both kinds are now undetermined, so the request below has to ask the platform twice.
    av::SetAuthorizationStatusForTests(av::MediaType::Audio, av::AuthorizationStatus::NotDetermined);

    InstallCameraAuthorization({&ShellMediaAuthorizationStatus, &ShellRequestMediaAccess});
    AsyncOperation* operation = RequestUserAuthorization(kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(av::PendingAccessRequestCount(), 2u);
    // Answers both waiting requests, yet the operation stays open until the callbacks are
    // delivered.
    av::AnswerAccessRequests(true);
    EXPECT_FALSE(operation->IsDone());
    // Stands for the next frame: the stored answers are handed over on this thread and complete
    // the operation.
    DeliverPlatformCallbacks();
    EXPECT_TRUE(operation->IsDone());
    // Gives back the reference the test received with the request.
    operation->Release();

    // Hooks and statuses are global and this test has no fixture, so it puts them back itself.
    InstallCameraAuthorization({});
    SetAuthorizationResultDelivery(nullptr);
    av::SetAuthorizationStatusForTests(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    av::SetAuthorizationStatusForTests(av::MediaType::Audio, av::AuthorizationStatus::Authorized);
}
