#pragma once
// Video capture: devices, their inputs, the video data output and the session that joins them,
// and the platform's media authorisation. A double the tests script: they list the devices,
// say what each supports, answer access requests and produce frames; a frame of a running
// session reaches its output's delegate on the main run loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Host/AVFoundation/MediaBuffers.h"

namespace av
{
enum class CapturePosition
{
    Unspecified,
    Back,
    Front,
};

enum class MediaType
{
    Video,
    Audio,
};

// The platform's statuses.
enum class AuthorizationStatus
{
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

struct FrameRateRange
{
    double minFrameRate = 0;
    double maxFrameRate = 0;
    MediaTime minFrameDuration;
    MediaTime maxFrameDuration;
};

struct CaptureDeviceFormat
{
    std::vector<FrameRateRange> videoSupportedFrameRateRanges;
};

// Session preset names.
extern const char* const kCaptureSessionPreset352x288;
extern const char* const kCaptureSessionPreset640x480;
extern const char* const kCaptureSessionPreset1280x720;
extern const char* const kCaptureSessionPreset1920x1080;
extern const char* const kCaptureSessionPresetHigh;

class CaptureDevice
{
public:
    std::string localizedName;
    CapturePosition position = CapturePosition::Back;
    std::optional<CaptureDeviceFormat> activeFormat;
    // Presets a session with this device can use.
    std::vector<std::string> supportedPresets;
    bool canLock = true;
    bool canMakeInput = true;
    // Whether the device has the active frame-duration properties.
    bool hasActiveFrameDurations = true;
    MediaTime activeMinFrameDuration;
    MediaTime activeMaxFrameDuration;

    bool LockForConfiguration();
    void UnlockForConfiguration();
    bool IsLocked() const { return m_Locked; }

private:
    bool m_Locked = false;
};

// The devices of the media type in the platform's order (the double's list, set by tests).
std::vector<std::shared_ptr<CaptureDevice>> DevicesWithMediaType(MediaType type);
void SetCaptureDevicesForTests(std::vector<std::shared_ptr<CaptureDevice>> devices);

struct CaptureDeviceInput
{
    // Null when the device cannot give an input.
    static std::shared_ptr<CaptureDeviceInput> Make(const std::shared_ptr<CaptureDevice>& device);
    std::shared_ptr<CaptureDevice> device;
};

class CaptureVideoDataOutput
{
public:
    using SampleDelegate = std::function<void(const SampleBuffer&)>;

    bool alwaysDiscardsLateVideoFrames = false;
    MediaTime minFrameDuration;
    // Exactly the pixel format entry is understood.
    std::optional<uint32_t> videoSettingsPixelFormat;
    // Delivered on the main run loop (the only delivery queue here).
    void SetSampleBufferDelegate(SampleDelegate delegate) { m_Delegate = std::move(delegate); }
    const SampleDelegate& GetSampleBufferDelegate() const { return m_Delegate; }

private:
    SampleDelegate m_Delegate;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession>
{
public:
    static std::shared_ptr<CaptureSession> Create();

    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& GetSessionPreset() const { return m_Preset; }

    void AddInput(std::shared_ptr<CaptureDeviceInput> input);
    void RemoveInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void AddOutput(std::shared_ptr<CaptureVideoDataOutput> output);
    void RemoveOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    const std::vector<std::shared_ptr<CaptureDeviceInput>>& GetInputs() const { return m_Inputs; }
    const std::vector<std::shared_ptr<CaptureVideoDataOutput>>& GetOutputs() const { return m_Outputs; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }

private:
    CaptureSession() = default;

    std::string m_Preset = kCaptureSessionPresetHigh;
    std::vector<std::shared_ptr<CaptureDeviceInput>> m_Inputs;
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> m_Outputs;
    bool m_Running = false;
};

// The double's camera: a BGRA frame of the size (rows padded by `rowPadding` bytes, pixel (x, y)
// = B x, G y, R row-parity, A 255) from the device, posted to every output of each running session
// that has it as input. Returns how many outputs it was posted to.
int ProduceCaptureFrame(const std::shared_ptr<CaptureDevice>& device, int32_t width, int32_t height,
                        int32_t rowPadding = 0);

// Media authorisation. A request's completion runs when the tests answer it, on a thread of its
// own (the platform answers on its own queue).
AuthorizationStatus AuthorizationStatusForMediaType(MediaType type);
void RequestAccessForMediaType(MediaType type, std::function<void(bool granted)> completion);
void SetAuthorizationStatusForTests(MediaType type, AuthorizationStatus status);
size_t PendingAccessRequestCount();
// Answers every pending request at once and waits until their completions returned.
void AnswerAccessRequests(bool granted);
} // namespace av
