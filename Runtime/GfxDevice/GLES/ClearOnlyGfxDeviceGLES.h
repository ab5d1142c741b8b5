#pragma once
// The OpenGL ES device as far as the player layer needs it: it owns an EGL display and an
// OpenGL ES 3 context (OpenGL ES 2 when asked for, or when 3 is not available), renders into a
// framebuffer whose colour renderbuffer is the back buffer, clears it at every frame start and
// presents through the platform layer. It runs headless on Mesa (the surfaceless platform, or
// the default display with a 1x1 pbuffer when that is missing).
#include <array>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"

class ClearOnlyGfxDeviceGLES final : public GfxDevice
{
public:
    static constexpr int32_t kDefaultBackBufferSize = 64;

    // renderer: kGfxRendererOpenGLES3x or kGfxRendererOpenGLES20; the renderer kind changes to
    // the one of the context actually created.
    explicit ClearOnlyGfxDeviceGLES(GfxDeviceRenderer renderer, int32_t width = kDefaultBackBufferSize,
                                    int32_t height = kDefaultBackBufferSize);
    ~ClearOnlyGfxDeviceGLES() override;

    bool Initialize() override;
    // Skips the surfaceless platform and takes the default display with a pbuffer (set before
    // Initialize); the path taken where Mesa's surfaceless platform is missing.
    void SetUseDefaultDisplay(bool useDefaultDisplay) { m_UseDefaultDisplay = useDefaultDisplay; }
    bool UsesPbuffer() const { return m_Display.UsesPbuffer(); }

    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    bool IsReadyToBeginFrame() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    bool IsValidState() const override { return true; }
    void FinishRendering() override;

    // The colour BeginFrame clears the back buffer to (each 0..1).
    void SetClearColor(float red, float green, float blue, float alpha);
    // Resizes the back buffer; before Initialize it only sets the size to create.
    bool SetBackBufferSize(int32_t width, int32_t height);
    int32_t GetBackBufferWidth() const { return m_Width; }
    int32_t GetBackBufferHeight() const { return m_Height; }
    // The framebuffer that holds the back buffer (bound by BeginFrame).
    uint32_t GetBackBufferFramebuffer() const { return m_Framebuffer; }
    // The OpenGL ES version the device uses (2 or 3), whatever later version the driver gave;
    // 0 before Initialize.
    int32_t GetApiMajorVersion() const { return m_ApiMajorVersion; }

    uint64_t GetFrameCount() const { return m_FrameCount; }
    uint64_t GetPresentCount() const { return m_PresentCount; }

private:
    bool OpenDisplay();
    bool CreateContext(int32_t majorVersion);
    bool CreateBackBuffer();
    bool AllocateBackBufferStorage();
    void FillGraphicsCaps();
    // Releases whatever Initialize created, also after a failed one.
    void Shutdown();

    int32_t m_Width;
    int32_t m_Height;
    std::array<float, 4> m_ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    bool m_SRGBWrite = false;

    SharedEGLDisplay m_Display;
    EGLContextHandles m_Context;
    bool m_UseDefaultDisplay = false;
    int32_t m_ApiMajorVersion = 0;
    int32_t m_DriverMajorVersion = 0;
    int32_t m_DriverMinorVersion = 0;

    uint32_t m_Framebuffer = 0;
    uint32_t m_ColorRenderbuffer = 0;
    uint32_t m_ColorFormat = 0;

    uint64_t m_FrameCount = 0;
    uint64_t m_PresentCount = 0;
};
