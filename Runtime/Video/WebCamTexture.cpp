/*
 * Shows the camera's picture as a texture, fed by the shell's capture functions. The texture owns
 * a capture record whose address the shell gets as user data; the frame callback registers the
 * native texture and raises newFrame there, and Update takes the size and lowers the flag.
 * GetImageBuffer copies a frame to main memory on request and notes that in readBack. Play opens
 * the capture on first use and Pause keeps it, while Stop, Cleanup and the destructor close it and
 * free the record.
 */
#include "Runtime/Video/WebCamTexture.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constexpr int32_t kStageFragment = 2;

void FrameArrived(uintptr_t nativeTexture, void* userData)
{
    // The user data is the record that InitCapture handed to KolviCameraCaptureOpen, which is how
    // one callback serves several textures.
    WebCamTexture::OnWebCamFrameCaptured(nativeTexture, *static_cast<WebCamCaptureRecord*>(userData));
}

void InstallFrameCallback()
{
    SetCameraFrameArrivedCallback(&FrameArrived);
}

void RemoveFrameCallback()
{
    SetCameraFrameArrivedCallback(nullptr);
}

bool IsMetalSelected()
{
    return KolviSelectedRenderingAPI() == kKolviRenderingAPIMetal;
}
} // namespace

std::vector<WebCamDevice> ListWebCamDevices()
{
    std::vector<WebCamDevice> devices;
    KolviCameraCaptureListDevices(&devices, [](void* userData, const char* name, bool isFrontFacing) {
        auto& list = *static_cast<std::vector<WebCamDevice>*>(userData);
        const auto taken = [&list](const std::string& text) {
            return std::any_of(list.begin(), list.end(), [&text](const WebCamDevice& device) { return device.name == text; });
        };
        std::string unique = name ? name : "";
        // Each suffix goes onto the name just tried. With Camera and Camera 1 already listed,
        // another Camera becomes Camera 1, is still taken, and ends as Camera 1 2.
        for (int32_t count = 1; taken(unique); ++count)
            unique += " " + std::to_string(count);
        list.push_back({unique, isFrontFacing});
    });
    return devices;
}

int32_t FindWebCamDevice(const std::string& name)
{
    const std::vector<WebCamDevice> devices = ListWebCamDevices();
    if (name.empty())
    {
        if (!devices.empty())
            return 0;
        KV_LOG_ERROR("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                     "other applications (like Skype).");
        return -1;
    }
    // The list position doubles as the shell's device index in InitCapture, so the list has to
    // keep the shell's order.
    for (size_t index = 0; index < devices.size(); ++index)
        if (devices[index].name == name)
            return int32_t(index);
    KV_LOG_ERROR("Cannot find webcam device " + name + ".");
    return -1;
}

WebCamTexture::~WebCamTexture()
{
    // After Cleanup the record is already gone, and this call returns at once.
    DropCapture();
}

// The device texture's deletion lets go of a bound frame, which the capture's texture cache owns.
void WebCamTexture::Cleanup()
{
    DropCapture();
    BaseWebCamTexture::Cleanup();
}

void WebCamTexture::InitCapture()
{
    m_UsesImageBuffer = false;
    const int32_t index = FindWebCamDevice(m_DeviceName);
    // No record is made here, so m_Capture stays null and the next Play searches again.
    if (index < 0)
        return;
    // The record has to exist before the open call, because its address is passed along as the
    // callback's user data.
    m_Capture = KV_NEW(WebCamCaptureRecord, GetMemoryLabel());
    m_Capture->controller =
        KolviCameraCaptureOpen(index, m_RequestedWidth, m_RequestedHeight, int(m_RequestedFPS), m_Capture);
    // Needed before the first frame, which is registered under this identifier.
    m_Capture->textureID = m_TextureID;
    m_IsCreated = m_Capture->controller != nullptr;
    if (!m_IsCreated)
    {
        // Frees the record of the failed open and clears m_IsPlaying, which Play sets again after
        // InitCapture returns.
        Stop();
        return;
    }
    // Until the first frame arrives the texture samples the device's placeholder.
    if (IsMetalSelected() && IsGfxDevice())
        if (auto* metal = dynamic_cast<GfxDeviceMetal*>(&GetGfxDevice()))
            metal->BindPlaceholderTexture(m_TextureID);
}

void WebCamTexture::Play()
{
    if (m_Capture)
        KolviCameraCaptureStart(m_Capture->controller);
    else
    {
        InitCapture();
        // False also when no device was found, which keeps a null record from being dereferenced.
        if (m_IsCreated)
            KolviCameraCaptureStart(m_Capture->controller);
    }
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    if (m_Capture)
        KolviCameraCapturePause(m_Capture->controller);
    m_IsPlaying = false;
}

void WebCamTexture::DropCapture()
{
    if (!m_Capture)
        return;
    // The shell closes the capture before the record is freed, because the frame callback writes
    // into that record.
    if (m_Capture->controller)
        KolviCameraCaptureClose(m_Capture->controller);
    KV_DELETE(m_Capture, GetMemoryLabel());
    m_Capture = nullptr;
    m_IsCreated = false;
}

void WebCamTexture::Stop()
{
    DropCapture();
    ReleaseVideoMemory();
    m_IsPlaying = false;
}

void WebCamTexture::OnWebCamFrameCaptured(uintptr_t nativeTexture, WebCamCaptureRecord& record)
{
    // The record holds one pending frame, not a queue: a second frame before Update replaces the
    // first.
    record.nativeTexture = nativeTexture;
    record.newFrame = true;
    record.readBack = false;
    // The identifier refers to the new frame from here on, though the reported size changes only
    // in the next Update.
    GetGfxDevice().RegisterNativeTexture(record.textureID, reinterpret_cast<void*>(nativeTexture), 2);
}

void WebCamTexture::Update()
{
    if (!m_Capture || !m_Capture->newFrame)
        return;
    int width = 0;
    int height = 0;
    KolviCameraCaptureSize(m_Capture->controller, &width, &height);
    if (width != m_Width || height != m_Height)
    {
        // The image buffer goes with the old size. A buffer for 352 x 288 has 405,504 bytes, too
        // few for the 1,228,800 of a 640 x 480 frame.
        ReleaseVideoMemory();
        SetImageSize(width, height);
    }
    if (!IsMetalSelected())
    {
        GfxDevice& device = GetGfxDevice();
        const GfxTextureBinding binding{0, -1, m_TextureID};
        device.SetTextures(kStageFragment, 1, &binding);
        ApplyVideoSamplerSettings(0);
    }
    m_DidUpdateThisFrame = true;
    m_Capture->newFrame = false;
}

const uint32_t* WebCamTexture::GetImageBuffer()
{
    if (!m_Capture || m_Capture->readBack)
        return m_ImageBuffer;
    int width = 0;
    int height = 0;
    KolviCameraCaptureSize(m_Capture->controller, &width, &height);
    // Before Update has taken a new size the buffer may not fit the frame, so it is returned
    // unfilled. A frame of 0 x 480 is turned away even when the sizes agree.
    if (width != m_Width || height != m_Height || width <= 0 || height <= 0)
        return m_ImageBuffer;
    if (!m_ImageBuffer)
    {
        // Read back without the spare row the image buffer of InitVideoMemory has.
        m_ImageBlock = static_cast<uint32_t*>(
            KV_MALLOC_NULL(GetMemoryLabel(), size_t(width) * size_t(height) * 4, kDefaultMemoryAlignment));
        m_ImageBuffer = m_ImageBlock;
        // readBack stays false here, so the next call tries the allocation again.
        if (!m_ImageBuffer)
            return nullptr;
    }
    KolviCameraCaptureReadToMemory(m_Capture->controller, m_ImageBuffer, width, height);
    m_Capture->readBack = true;
    return m_ImageBuffer;
}

int32_t WebCamTexture::GetVideoRotationAngle() const
{
    if (!m_Capture)
    {
        KV_LOG_ERROR_OBJECT("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                            GetInstanceID());
        return 0;
    }
    return KolviCameraCaptureVideoRotationDeg(m_Capture->controller);
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    if (!m_Capture)
    {
        KV_LOG_ERROR_OBJECT("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                            GetInstanceID());
        return false;
    }
    return KolviCameraCaptureIsFlipped(m_Capture->controller);
}

void RegisterWebCamTextureClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<WebCamTexture>(registry, &InstallFrameCallback, nullptr, &RemoveFrameCallback);
}
