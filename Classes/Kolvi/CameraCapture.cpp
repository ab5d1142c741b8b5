/*
 * Runs a camera from device choice to pixels in engine memory. Opening builds a controller, picks
 * the frame rate range and the preset nearest to the request, and joins input and output in a
 * session; starting lets frames flow. Each delivered frame goes through the sampling record to
 * become the current texture, and its handle is passed to one callback shared by all controllers.
 * Reading pixels and asking for size or flip use the last frame kept there. Closing stops the
 * session, cuts the frame handler and deletes the controller, so its pointer is dead afterwards.
 */
#include "Classes/Kolvi/CameraCapture.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "Classes/ShellAssert.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

extern "C" int32_t ShellMediaAuthorizationStatus(int32_t kind);

namespace
{
constexpr int32_t kAuthorizationDenied = 2;

struct CapturePreset
{
    const char* preset;
    int width;
};

// Filled once, on first use. The rows go from narrow to wide, which decides ties when a preset is
// picked.
const std::vector<CapturePreset>& PresetTable()
{
    static std::once_flag once;
    static std::vector<CapturePreset> table;
    std::call_once(once, [] {
        table = {{av::kCaptureSessionPreset352x288, 352},
                 {av::kCaptureSessionPreset640x480, 640},
                 {av::kCaptureSessionPreset1280x720, 1280},
                 {av::kCaptureSessionPreset1920x1080, 1920}};
    });
    return table;
}

CameraFrameArrivedCallback g_FrameArrived = nullptr;
} // namespace

void SetCameraFrameArrivedCallback(CameraFrameArrivedCallback callback)
{
    g_FrameArrived = callback;
}

bool CameraCaptureController::initCapture(const std::shared_ptr<av::CaptureDevice>& device, int width, int height,
                                          float fps)
{
    // Kind 1 is video. Only a refusal ends the opening; a status not determined yet goes on.
    if (ShellMediaAuthorizationStatus(1) == kAuthorizationDenied)
        return false;
    // Set before the range is picked, because pickFrameRateRange reads the device from this
    // member.
    captureDevice = device;
    captureInput = av::CaptureDeviceInput::Make(device);
    captureOutput = std::make_shared<av::CaptureVideoDataOutput>();
    if (!captureOutput || !captureInput)
        return false;
    captureOutput->alwaysDiscardsLateVideoFrames = true;
    // The device's frame durations may be changed only while its configuration is locked. If the
    // lock is not given, the rate stays as it was and the opening continues.
    if (captureDevice->LockForConfiguration())
    {
        if (const std::optional<av::FrameRateRange> range = pickFrameRateRange(fps))
        {
            if (captureDevice->hasActiveFrameDurations)
            {
                // The shortest duration belongs to the highest rate. The device receives the whole
                // range and not the exact request: 20 frames asked of a range from 2 to 24 gives
                // durations from 1/24 to 1/2 second.
                captureDevice->activeMinFrameDuration = range->minFrameDuration;
                captureDevice->activeMaxFrameDuration = range->maxFrameDuration;
            }
        }
        else
        {
            // With no range to choose from, the output is limited instead: 30 frames a second
            // becomes a shortest duration of 1/30 second.
            captureOutput->minFrameDuration = av::MediaTime::Make(1, int32_t(fps));
        }
        captureDevice->UnlockForConfiguration();
    }
    // The handler holds a bare `this`, so it has to be removed before the controller is deleted;
    // stop() does that.
    captureOutput->SetSampleBufferDelegate(
        [this](const av::SampleBuffer& sample) { captureOutputDidOutputSampleBuffer(sample); });
    // Four bytes a pixel, which both the texture format and the row copy in
    // KolviCameraCaptureReadToMemory count on.
    captureOutput->videoSettingsPixelFormat = av::kPixelFormat32BGRA;
    captureSession = av::CaptureSession::Create();
    // The input is attached before the preset is picked, since which presets the session can use
    // depends on its device.
    captureSession->AddInput(captureInput);
    captureSession->AddOutput(captureOutput);
    captureSession->SetSessionPreset(pickPresetFromWidth(width, height));
    // A failed cache does not fail the opening; frames then arrive with handle 0 but still with
    // their size.
    VideoSamplingOpen(_cmVideoSampling);
    // The size stays 0 by 0 until a frame arrives and then follows the frames, not the request.
    _width = 0;
    _height = 0;
    return true;
}

std::string CameraCaptureController::pickPresetFromWidth(int width, int) const
{
    const char* chosen = nullptr;
    // Far below the real widths, so that the first usable row wins over it for ordinary requests:
    // for 640, the row 352 is 288 away and this start 10640.
    int bestWidth = -10000;
    for (const CapturePreset& row : PresetTable())
        if (std::abs(width - row.width) < std::abs(width - bestWidth) && captureSession &&
            captureSession->CanSetSessionPreset(row.preset))
        {
            chosen = row.preset;
            bestWidth = row.width;
        }
    if (chosen == nullptr)
    {
        KV_LOG_ERROR("Cannot pick capture preset");
        return av::kCaptureSessionPresetHigh;
    }
    return chosen;
}

std::optional<av::FrameRateRange> CameraCaptureController::pickFrameRateRange(float fps) const
{
    if (!captureDevice || !captureDevice->activeFormat)
        return std::nullopt;
    std::optional<av::FrameRateRange> best;
    float bestDistance = 0.0f;
    for (const av::FrameRateRange& range : captureDevice->activeFormat->videoSupportedFrameRateRanges)
    {
        // The rate nearest to the request inside this range; a request within the range is its own
        // nearest, at distance 0.
        const double clamped =
            fps > range.maxFrameRate ? range.maxFrameRate : (fps > range.minFrameRate ? fps : range.minFrameRate);
        const float distance = std::fabs(fps - float(clamped));
        // An equal distance keeps the earlier range. For 10 frames, a range from 15 to 30 and one
        // from 1 to 5 are both 5 away, so the one listed first is taken.
        if (!best || distance < bestDistance)
        {
            best = range;
            bestDistance = distance;
        }
    }
    if (!best)
        KV_LOG_ERROR("Cannot pick frame rate range");
    return best;
}

void CameraCaptureController::captureOutputDidOutputSampleBuffer(const av::SampleBuffer& sample)
{
    size_t width = 0;
    size_t height = 0;
    const uintptr_t texture = VideoSamplingTakeSample(_cmVideoSampling, sample, width, height);
    _width = width;
    _height = height;
    // The callback runs even when the handle is 0, so the engine has to expect frames without a
    // texture.
    if (g_FrameArrived)
        g_FrameArrived(texture, _userData);
}

void CameraCaptureController::start()
{
    captureSession->StartRunning();
}

void CameraCaptureController::pause()
{
    // The sampling record is left alone, so the last frame can still be measured and read while
    // paused.
    captureSession->StopRunning();
}

void CameraCaptureController::stop()
{
    // Also called after a failed opening, when the session or output may not exist yet; hence the
    // null tests.
    if (captureSession)
    {
        captureSession->StopRunning();
        captureSession->RemoveInput(captureInput);
        captureSession->RemoveOutput(captureOutput);
    }
    captureDevice.reset();
    captureInput.reset();
    // From here on no frame handler refers to this controller, even if something else still holds
    // the output.
    if (captureOutput)
        captureOutput->SetSampleBufferDelegate(nullptr);
    captureOutput.reset();
    captureSession.reset();
    VideoSamplingClose(_cmVideoSampling);
}

void KolviCameraCaptureListDevices(void* userData, CameraDeviceCallback callback)
{
    // The order here is the order of the device index taken by KolviCameraCaptureOpen. The name
    // belongs to the device, so a receiver that keeps it should copy it.
    for (const auto& device : av::DevicesWithMediaType(av::MediaType::Video))
        callback(userData, device->localizedName.c_str(), device->position == av::CapturePosition::Front);
}

CameraCaptureController* KolviCameraCaptureOpen(int deviceIndex, int width, int height, int fps, void* userData)
{
    const auto devices = av::DevicesWithMediaType(av::MediaType::Video);
    // The negative test comes first, because the cast would turn -1 into a huge index.
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
        return nullptr;
    auto* controller = new CameraCaptureController();
    if (!controller->initCapture(devices[size_t(deviceIndex)], width, height, float(fps)))
    {
        controller->stop();
        delete controller;
        return nullptr;
    }
    // Set before the caller can start the session, so the first frame already carries it.
    controller->_userData = userData;
    return controller;
}

void KolviCameraCaptureStart(CameraCaptureController* controller)
{
    controller->start();
}

void KolviCameraCapturePause(CameraCaptureController* controller)
{
    controller->pause();
}

void KolviCameraCaptureClose(CameraCaptureController* controller)
{
    controller->stop();
    delete controller;
}

void KolviCameraCaptureSize(CameraCaptureController* controller, int* width, int* height)
{
    *width = int(controller->_width);
    *height = int(controller->_height);
}

void KolviCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    SHELL_ASSERT(uint64_t(width) == controller->_width && uint64_t(height) == controller->_height,
                 "KolviCameraCaptureReadToMemory", "w == controller->_width && h == controller->_height");
    const PixelBufferRef& image = controller->_cmVideoSampling.cvImageBuffer;
    // Repeats the asserted condition, because a failed assertion can return, as it does under the
    // tests' recorder; nothing is written for a wrong size or before the first frame.
    if (!image || uint64_t(width) != controller->_width || uint64_t(height) != controller->_height)
        return;
    // A row in the buffer may be longer than its pixels, so source rows are stepped by this and
    // destination rows by the packed width.
    const size_t rowBytes = image->GetBytesPerRow();
    std::vector<uint8_t> scratch(size_t(height) * rowBytes);
    // The whole image is copied in one go, which keeps the lock short; the rows are turned over
    // afterwards from the scratch copy.
    image->LockBaseAddress(true);
    std::memcpy(scratch.data(), image->GetBaseAddress(), scratch.size());
    image->UnlockBaseAddress(true);
    const size_t packedRow = size_t(width) * 4;
    auto* rows = static_cast<uint8_t*>(destination);
    // Writes the picture bottom row first: with height 3, destination row 0 comes from source row
    // 2 and row 2 from source row 0.
    for (int row = 0; row < height; ++row)
        std::memcpy(rows + size_t(row) * packedRow, scratch.data() + size_t(height - 1 - row) * rowBytes, packedRow);
}

int CameraVideoRotationDegrees(int32_t orientation, bool frontCamera)
{
    switch (orientation)
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        // In landscape the two camera sides differ by half a turn; in portrait they agree.
        return frontCamera ? 180 : 0;
    case 4:
        return frontCamera ? 0 : 180;
    default:
        SHELL_ASSERT(false, "KolviCameraCaptureVideoRotationDeg",
                     "false && \"bad orientation returned from KolviCurrentOrientation()\"");
        return 0;
    }
}

int KolviCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    // A controller without a device counts as a back camera.
    const bool front = controller->captureDevice && controller->captureDevice->position == av::CapturePosition::Front;
    return CameraVideoRotationDegrees(KolviCurrentOrientation(), front);
}

bool KolviCameraCaptureIsFlipped(CameraCaptureController* controller)
{
    // Before the first frame there is no texture: not flipped.
    return TextureCacheTextureIsFlipped(controller->_cmVideoSampling.cvTextureCacheTexture);
}
