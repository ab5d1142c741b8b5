/*
 * Models capture devices, sessions and access permission within the process. Devices and
 * permission states are set by the test functions, and frames are painted by ProduceCaptureFrame,
 * which posts them to the main run loop for the outputs of running sessions that use the device.
 * Access requests wait in a queue until AnswerAccessRequests is called. The device list, running
 * sessions, permission states and requests share one mutex-guarded state.
 */
#include "Host/AVFoundation/Capture.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "Host/UIKit/RunLoop.h"

namespace av
{
const char* const kCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const kCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const kCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const kCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const kCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
struct CaptureState
{
    std::mutex mutex;
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    // Weak, so being listed as running does not keep a session alive.
    std::vector<std::weak_ptr<CaptureSession>> runningSessions;
    AuthorizationStatus video = AuthorizationStatus::Authorized;
    AuthorizationStatus audio = AuthorizationStatus::Authorized;
    std::vector<std::function<void(bool)>> pendingRequests;
};

CaptureState& State()
{
    // Allocated once and never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static CaptureState* state = new CaptureState();
    return *state;
}
} // namespace

bool CaptureDevice::LockForConfiguration()
{
    // The lock does not nest: a second call before UnlockForConfiguration fails, even from the
    // same caller.
    if (!canLock || m_Locked)
        return false;
    m_Locked = true;
    return true;
}

void CaptureDevice::UnlockForConfiguration()
{
    m_Locked = false;
}

std::vector<std::shared_ptr<CaptureDevice>> DevicesWithMediaType(MediaType type)
{
    // Other media types get an empty list, whatever devices were set.
    if (type != MediaType::Video)
        return {};
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().devices;
}

void SetCaptureDevicesForTests(std::vector<std::shared_ptr<CaptureDevice>> devices)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().devices = std::move(devices);
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::Make(const std::shared_ptr<CaptureDevice>& device)
{
    if (!device || !device->canMakeInput)
        return nullptr;
    return std::make_shared<CaptureDeviceInput>(CaptureDeviceInput{device});
}

std::shared_ptr<CaptureSession> CaptureSession::Create()
{
    // StartRunning calls weak_from_this, which needs the session to be owned by a shared_ptr.
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

bool CaptureSession::CanSetSessionPreset(const std::string& preset) const
{
    // Accepted even with no inputs. Other presets need at least one input whose device lists them,
    // so a session without inputs refuses them.
    if (preset == kCaptureSessionPresetHigh)
        return true;
    return std::any_of(m_Inputs.begin(), m_Inputs.end(), [&](const auto& input) {
        const auto& presets = input->device->supportedPresets;
        return std::find(presets.begin(), presets.end(), preset) != presets.end();
    });
}

void CaptureSession::AddInput(std::shared_ptr<CaptureDeviceInput> input)
{
    // A null input is ignored, but one added twice is kept twice; RemoveInput then removes both
    // entries.
    if (input)
        m_Inputs.push_back(std::move(input));
}

void CaptureSession::RemoveInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    m_Inputs.erase(std::remove(m_Inputs.begin(), m_Inputs.end(), input), m_Inputs.end());
}

void CaptureSession::AddOutput(std::shared_ptr<CaptureVideoDataOutput> output)
{
    if (output)
        m_Outputs.push_back(std::move(output));
}

void CaptureSession::RemoveOutput(const std::shared_ptr<CaptureVideoDataOutput>& output)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
}

void CaptureSession::StartRunning()
{
    // Keeps the session listed once, as a second entry would deliver each frame twice.
    if (m_Running)
        return;
    m_Running = true;
    std::lock_guard<std::mutex> lock(State().mutex);
    State().runningSessions.push_back(weak_from_this());
}

void CaptureSession::StopRunning()
{
    m_Running = false;
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& sessions = State().runningSessions;
    // Also drops the entries of sessions that no longer exist, along with this one.
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                  [this](const auto& weak) {
                                      const auto session = weak.lock();
                                      return !session || session.get() == this;
                                  }),
                   sessions.end());
}

// Returns the number of deliveries posted, which may exceed the number received, since the output
// or its delegate may be gone when the run loop gets to them.
int ProduceCaptureFrame(const std::shared_ptr<CaptureDevice>& device, int32_t width, int32_t height,
                        int32_t rowPadding)
{
    const std::shared_ptr<PixelBuffer> buffer = PixelBuffer::Create(width, height, kPixelFormat32BGRA, rowPadding);
    if (!buffer)
        return 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Steps by the buffer's own row length, which may be longer than width * 4 because of
            // the padding.
            uint8_t* pixel = buffer->Bytes().data() + size_t(y) * buffer->GetBytesPerRow() + size_t(x) * 4;
            // In BGRA order, blue holds x, green y and red the row's parity: pixel (3, 5) is 3, 5,
            // 1, 255. Coordinates wrap at 256, so x = 300 is stored as 44.
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = uint8_t(y & 1);
            pixel[3] = 255;
        }
    // Strong references are collected under the lock and used after it is released, so the
    // sessions stay alive through the loop below without the mutex being held.
    std::vector<std::shared_ptr<CaptureSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (const auto& weak : State().runningSessions)
            if (auto session = weak.lock())
                sessions.push_back(std::move(session));
    }
    int posted = 0;
    // The outputs share this one pixel buffer, so a delegate that changes it changes it for the
    // others too.
    const SampleBuffer sample{buffer, MediaTime::Zero()};
    for (const auto& session : sessions)
    {
        const auto& inputs = session->GetInputs();
        if (std::none_of(inputs.begin(), inputs.end(), [&](const auto& input) { return input->device == device; }))
            continue;
        for (const auto& output : session->GetOutputs())
        {
            // Weak, so a waiting frame does not keep a removed output alive. The delegate is
            // looked up at delivery, so one set after posting still gets the frame.
            std::weak_ptr<CaptureVideoDataOutput> target = output;
            uikit::RunLoop::Main().Post([target, sample] {
                if (const auto live = target.lock())
                    if (const auto& delegate = live->GetSampleBufferDelegate())
                        delegate(sample);
            });
            ++posted;
        }
    }
    return posted;
}

AuthorizationStatus AuthorizationStatusForMediaType(MediaType type)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // Any type other than Video reads the audio status.
    return type == MediaType::Video ? State().video : State().audio;
}

void RequestAccessForMediaType(MediaType, std::function<void(bool granted)> completion)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // The completion is only stored, whatever the type or current status; nothing calls it until
    // AnswerAccessRequests runs.
    State().pendingRequests.push_back(std::move(completion));
}

void SetAuthorizationStatusForTests(MediaType type, AuthorizationStatus status)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    (type == MediaType::Video ? State().video : State().audio) = status;
}

size_t PendingAccessRequestCount()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().pendingRequests.size();
}

void AnswerAccessRequests(bool granted)
{
    std::vector<std::function<void(bool)>> requests;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Taken out under the lock and called without it, so a completion may ask for access again
        // without deadlock; that new request waits for the next answer.
        requests.swap(State().pendingRequests);
    }
    std::vector<std::thread> answers;
    // Each completion runs on a thread of its own, and all are joined before returning, so a
    // completion must not wait for the calling thread. The stored authorization status is not
    // changed by the answer.
    for (auto& request : requests)
        answers.emplace_back([request = std::move(request), granted] { request(granted); });
    for (std::thread& answer : answers)
        answer.join();
}
} // namespace av
