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
#include "Runtime/Player/iOS/ShellFunctions.h"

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

// The capture functions the engine calls are the shell functions of ShellFunctions.h.

// The rotation for a content orientation (1 portrait, 2 upside down, 3 landscape left,
// 4 landscape right) and camera side; any other orientation is a programming error (0).
int CameraVideoRotationDegrees(int32_t orientation, bool frontCamera);
