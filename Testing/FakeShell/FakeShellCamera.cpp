/*
 * Keeps a list of open captures and plays the camera for them: a frame a test delivers is stored
 * in each running capture and announced through one shared callback. Opening, starting, pausing
 * and closing update the counters in the FakeShellCamera singleton, which a test reads. The size
 * and pixel queries read what the last delivered frame left in the capture.
 */
#include "Testing/FakeShell/FakeShellCamera.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "Host/AVFoundation/Capture.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

class CameraCaptureController
{
public:
    std::shared_ptr<av::CaptureDevice> device;
    void* userData = nullptr;
    bool running = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

namespace
{
CameraFrameArrivedCallback g_FrameArrived = nullptr;
std::vector<CameraCaptureController*> g_Captures;
} // namespace

FakeShellCamera& FakeShellCamera::Get()
{
    static FakeShellCamera camera;
    return camera;
}

void FakeShellCamera::Reset()
{
    *this = FakeShellCamera();
}

void FakeShellCamera::DeliverFrame(uintptr_t nativeTexture, int width, int height, std::vector<uint32_t> pixels)
{
    // Loops over a copy, so a callback that opens a capture does not invalidate the iteration; the
    // new capture first gets the next frame.
    const std::vector<CameraCaptureController*> captures = g_Captures;
    for (CameraCaptureController* capture : captures)
    {
        if (!capture->running)
            continue;
        // Stored before the callback, so the engine can ask for size and pixels from inside it.
        capture->width = width;
        capture->height = height;
        capture->pixels = pixels;
        if (g_FrameArrived)
            g_FrameArrived(nativeTexture, capture->userData);
    }
}

void SetCameraFrameArrivedCallback(CameraFrameArrivedCallback callback)
{
    g_FrameArrived = callback;
}

void KolviCameraCaptureListDevices(void* userData, CameraDeviceCallback callback)
{
    for (const auto& device : av::DevicesWithMediaType(av::MediaType::Video))
        callback(userData, device->localizedName.c_str(), device->position == av::CapturePosition::Front);
}

CameraCaptureController* KolviCameraCaptureOpen(int deviceIndex, int width, int height, int fps, void* userData)
{
    // Recorded before the checks, so a refused open still appears in `opens` while `openCaptures`
    // stays unchanged.
    FakeShellCamera::Get().opens.push_back({deviceIndex, width, height, fps});
    const auto devices = av::DevicesWithMediaType(av::MediaType::Video);
    // The range test comes first and guards the indexing: with one device, index 1 returns null.
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size() ||
        !av::CaptureDeviceInput::Make(devices[size_t(deviceIndex)]))
        return nullptr;
    auto* capture = new CameraCaptureController();
    capture->device = devices[size_t(deviceIndex)];
    capture->userData = userData;
    g_Captures.push_back(capture);
    ++FakeShellCamera::Get().openCaptures;
    return capture;
}

void KolviCameraCaptureStart(CameraCaptureController* controller)
{
    controller->running = true;
    ++FakeShellCamera::Get().starts;
}

void KolviCameraCapturePause(CameraCaptureController* controller)
{
    controller->running = false;
    ++FakeShellCamera::Get().pauses;
}

void KolviCameraCaptureClose(CameraCaptureController* controller)
{
    // The controller must still be in the list, since erasing the end iterator is undefined.
    g_Captures.erase(std::find(g_Captures.begin(), g_Captures.end(), controller));
    delete controller;
    FakeShellCamera& camera = FakeShellCamera::Get();
    ++camera.closes;
    --camera.openCaptures;
}

void KolviCameraCaptureSize(CameraCaptureController* controller, int* width, int* height)
{
    *width = controller->width;
    *height = controller->height;
}

void KolviCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    // On a size mismatch or without pixels, the destination stays untouched.
    if (width != controller->width || height != controller->height ||
        controller->pixels.size() != size_t(width) * size_t(height))
        return;
    auto* rows = static_cast<uint32_t*>(destination);
    // Reverses the row order, giving the bottom row first: at height 3, destination row 0 takes
    // source row 2.
    for (int row = 0; row < height; ++row)
        std::memcpy(rows + size_t(row) * size_t(width), controller->pixels.data() + size_t(height - 1 - row) * size_t(width),
                    size_t(width) * 4);
}

int KolviCameraCaptureVideoRotationDeg(CameraCaptureController*)
{
    return FakeShellCamera::Get().rotationDegrees;
}

bool KolviCameraCaptureIsFlipped(CameraCaptureController*)
{
    return FakeShellCamera::Get().flipped;
}
