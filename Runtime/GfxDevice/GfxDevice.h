#pragma once
// The rendering device interface. The player loop, start-up and the shell reach the one device
// of the process through GetGfxDevice (GfxDeviceSetup.h) and never call the graphics API
// themselves. This is the part of the interface the player layer drives; the drawing, state,
// buffer and texture operations join it with the renderers that use them.
#include <cstdint>

// The renderer kinds a device reports. Code that depends on the API branches on this value.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
};

// One group of drawing counters, added to by the draw and batch bookkeeping.
struct GfxDrawStatsGroup
{
    int32_t calls = 0;
    int32_t objects = 0;
    int32_t primitives = 0;
    int32_t vertices = 0;
};

// The per-frame drawing statistics of a device. ResetFrameStats zeroes the counters; the
// screen parameters stay. The present step copies them into the shell's frame record.
struct GfxDeviceStats
{
    // Counters, zeroed every frame.
    int32_t apiDrawCalls = 0;  // every draw submitted to the API
    int32_t batches = 0;       // the first range of every draw
    int32_t primitives = 0;
    int32_t triangles = 0;
    int32_t vertices = 0;
    GfxDrawStatsGroup drawCalls;    // AddDrawCallStats
    GfxDrawStatsGroup staticBatches;  // AddBatchStats
    int32_t setPassCalls = 0;       // IncrementStatsCounter
    int32_t shadowCasters = 0;
    int32_t renderTargetChanges = 0;
    int32_t vertexBufferUploads = 0;
    int32_t indexBufferUploads = 0;
    int32_t usedTextureCount = 0;
    uint64_t usedTextureBytes = 0;
    int32_t renderTextureCount = 0;
    int32_t renderTextureBytes = 0;

    // Screen parameters: the back buffer's size and bytes per pixel.
    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t colorBytes = 4;
    int32_t depthBytes = 4;
    int32_t stencilBytes = 4;
    int32_t samples = 0;
    int32_t screenBytes = 64 * 64 * (4 + 4 + 4);

    // Frame timing: the start of the frame being counted, the accumulated frame time.
    double frameStartTime = 0.0;
    float frameTime = 0.0f;
    bool insideFrame = false;

    // A negative byte or sample count keeps the previous value.
    void SetScreenParams(int32_t width, int32_t height, int32_t colorBytesPerPixel, int32_t depthBytesPerPixel,
                         int32_t stencilBytesPerPixel, int32_t sampleCount);
    void ResetCounters();
};

struct RenderSurfaceBase;

class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Brings the device up (context, back buffer, capabilities record). False leaves a device
    // that may only be destroyed. Called once, by InitializeGfxDevice.
    virtual bool Initialize() = 0;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    // Set by BeginFrame, cleared by EndFrame; nothing else changes it.
    bool IsInsideFrame() const { return m_InsideFrame; }

    // Forgets every cached API state so that the next setters apply it again.
    virtual void InvalidateState() {}
    virtual void SetInvertProjectionMatrix(bool invert) { m_InvertProjectionMatrix = invert; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // Whether colour writes are converted to sRGB.
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() const = 0;

    // Frames.
    virtual bool IsReadyToBeginFrame() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Shows the back buffer; on this platform through the present function the player layer
    // installed (PresentThroughPlatform).
    virtual void PresentBackBuffer() = 0;
    // The render loop passes null after EndFrame: present the back buffer.
    virtual void PresentFrame(RenderSurfaceBase* surface);
    // Ends the frame of the dynamic vertex buffer; the player loop passes its graphics frame number.
    virtual void EndDynamicVBOFrame(uint64_t frameNumber);
    virtual bool IsValidState() const = 0;
    // Tries to recover from an invalid state; false when the device stays lost this frame.
    virtual bool HandleInvalidState() { return true; }
    // Waits until the API has finished all submitted work.
    virtual void FinishRendering() = 0;
    // Retires the frame's geometry jobs.
    virtual void EndGeometryJobFrame() {}

    // Displays and stereo: the render loop selects each display before drawing its cameras
    // (returns 0), and the right eye (1) for the second pass of a stereo frame, then 0.
    virtual int32_t SetActiveDisplay(int32_t displayIndex);
    virtual void SetStereoTarget(int32_t eye);

    // Frees a render surface record the device made; null, a record of another device and the
    // device's own back-buffer records are left alone.
    virtual void DeallocRenderSurface(RenderSurfaceBase*) {}

    // Runs one pass of the asynchronous upload manager with the quality level's values.
    virtual void SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB);

    // Statistics.
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

protected:
    // Hands the finished frame to the platform layer's present function, when one is installed.
    void PresentThroughPlatform();

    GfxDeviceRenderer m_Renderer;
    bool m_InsideFrame = false;
    bool m_InvertProjectionMatrix = false;
    GfxDeviceStats m_Stats;
};
