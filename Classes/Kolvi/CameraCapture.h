#pragma once
// The capture side of the engine's web-camera texture: lists the video capture devices, opens
// one with a requested size and frame rate, turns every frame into a native texture (through
// the video texture cache) for the engine, copies the current frame into engine memory on
// request, and tells how the picture is rotated and whether it is flipped. Main thread only:
// frames are delivered on the main run loop.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kolvi/CVTextureCache.h"
#include "Host/AVFoundation/Capture.h"

class CameraCaptureController
{
public:
    bool initCapture(const std::shared_ptr<av::CaptureDevice>& device, int width, int height, float fps);
    void captureOutputDidOutputSampleBuffer(const av::SampleBuffer& sample);
    void start();
    void pause();
    void stop();
    std::string pickPresetFromWidth(int width, int height) const;
    std::optional<av::FrameRateRange> pickFrameRateRange(float fps) const;

    std::shared_ptr<av::CaptureDevice> captureDevice;
    std::shared_ptr<av::CaptureSession> captureSession;
    std::shared_ptr<av::CaptureDeviceInput> captureInput;
    std::shared_ptr<av::CaptureVideoDataOutput> captureOutput;
    CMVideoSampling _cmVideoSampling;
    void* _userData = nullptr;
    uint64_t _width = 0;
    uint64_t _height = 0;
};

// The engine's part: called once a frame arrives with its native texture (0 when none could be
// made) and the record the engine opened the camera with. Installed by the engine's web-camera
// texture; without one frames are kept but not announced.
using CameraFrameArrivedCallback = void (*)(uintptr_t nativeTexture, void* userData);
void SetCameraFrameArrivedCallback(CameraFrameArrivedCallback callback);

using CameraDeviceCallback = void (*)(void* userData, const char* name, bool isFrontFacing);
extern "C" {
void KolviCameraCaptureListDevices(void* userData, CameraDeviceCallback callback);
// The controller, owned by the caller until KolviCameraCaptureClose; null on failure.
CameraCaptureController* KolviCameraCaptureOpen(int deviceIndex, int width, int height, int fps, void* userData);
void KolviCameraCaptureStart(CameraCaptureController* controller);
void KolviCameraCapturePause(CameraCaptureController* controller);
void KolviCameraCaptureClose(CameraCaptureController* controller);
void KolviCameraCaptureSize(CameraCaptureController* controller, int* width, int* height);
// Packed rows of width x 4 bytes, the last source row first; the size must be the frame's.
void KolviCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
int KolviCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
bool KolviCameraCaptureIsFlipped(CameraCaptureController* controller);
}

// The rotation for a content orientation (1 portrait, 2 upside down, 3 landscape left,
// 4 landscape right) and camera side; any other orientation is a programming error (0).
int CameraVideoRotationDegrees(int32_t orientation, bool frontCamera);
