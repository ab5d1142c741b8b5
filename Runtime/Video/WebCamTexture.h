#pragma once
// WebCamTexture (class 158, registered under Texture): the device camera as a texture. The shell's
// capture delivers each frame as a native texture of the device, bound under this texture's
// identifier, so no pixel passes through main memory unless someone reads the frame back. Between
// it and BaseVideoTexture sits BaseWebCamTexture with the requested capture settings. Main thread
// (the shell delivers frames on the main run loop).
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Video/BaseVideoTexture.h"

class CameraCaptureController;

// Shared with the shell's capture: what the newest frame is and where it goes.
struct WebCamCaptureRecord
{
    CameraCaptureController* controller = nullptr;
    uintptr_t nativeTexture = 0;
    TextureID textureID = 0;
    // A frame arrived since the last update.
    bool newFrame = false;
    // The newest frame has been copied into the image buffer.
    bool readBack = false;
};

struct WebCamDevice
{
    std::string name;
    bool isFrontFacing = false;
};

// The shell's video capture devices, a repeated name made unique (" 1", then " 2" onto that, ...).
std::vector<WebCamDevice> ListWebCamDevices();
// The index of the device of the name (empty: the first), or -1 with the error.
int32_t FindWebCamDevice(const std::string& name);

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(MemoryLabel label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

    void SetRequestedWidth(int32_t width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int32_t height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    ~BaseWebCamTexture() override = default;

    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
};

class WebCamTexture : public BaseWebCamTexture
{
    KV_DECLARE_OBJECT_CLASS(WebCamTexture, Texture)
public:
    WebCamTexture(MemoryLabel label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}

    // The newest frame's size, and its bind with the sampler settings.
    void Update() override;
    // Starts the capture, opening it first when there is none; playing even when none could be made.
    void Play() override;
    void Pause() override;
    // Stops and drops the capture and the image buffer.
    void Stop() override;
    // The newest frame in main memory (rows bottom first), read at most once a frame.
    const uint32_t* GetImageBuffer() override;
    int32_t GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    // 14 (blue, green, red, alpha: the camera's pixels).
    int32_t GetBufferTextureFormat() const override { return 14; }
    bool IsCreated() const { return m_IsCreated; }

    // From the shell's capture, once a frame: the record's native texture is bound under its
    // identifier.
    static void OnWebCamFrameCaptured(uintptr_t nativeTexture, WebCamCaptureRecord& record);

protected:
    ~WebCamTexture() override;
    void Cleanup() override;

private:
    void InitCapture();
    void DropCapture();

    bool m_IsCreated = false;
    WebCamCaptureRecord* m_Capture = nullptr;
};

// Installs the frame callback with the shell.
void RegisterWebCamTextureClass(ClassRegistry& registry);
