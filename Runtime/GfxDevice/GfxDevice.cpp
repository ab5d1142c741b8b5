#include "Runtime/GfxDevice/GfxDevice.h"

#include <chrono>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t colorBytesPerPixel,
                                     int32_t depthBytesPerPixel, int32_t stencilBytesPerPixel, int32_t sampleCount)
{
    screenWidth = width;
    screenHeight = height;
    if (colorBytesPerPixel >= 0)
        colorBytes = colorBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        depthBytes = depthBytesPerPixel;
    if (stencilBytesPerPixel >= 0)
        stencilBytes = stencilBytesPerPixel;
    if (sampleCount >= 0)
        samples = sampleCount;
    const int64_t perPixel = colorBytes + int64_t(samples > 1 ? samples : 1) * (depthBytes + stencilBytes);
    screenBytes = int32_t(int64_t(screenWidth) * screenHeight * perPixel);
}

void GfxDeviceStats::ResetCounters()
{
    GfxDeviceStats fresh;
    fresh.screenWidth = screenWidth;
    fresh.screenHeight = screenHeight;
    fresh.colorBytes = colorBytes;
    fresh.depthBytes = depthBytes;
    fresh.stencilBytes = stencilBytes;
    fresh.samples = samples;
    fresh.screenBytes = screenBytes;
    fresh.frameStartTime = frameStartTime;
    fresh.frameTime = frameTime;
    fresh.insideFrame = insideFrame;
    *this = fresh;
}

GfxDevice::GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer) {}

GfxDevice::~GfxDevice() = default;

void GfxDevice::PresentFrame(RenderSurfaceBase*)
{
    PresentBackBuffer();
}

void GfxDevice::EndDynamicVBOFrame(uint64_t) {}

int32_t GfxDevice::SetActiveDisplay(int32_t)
{
    return 0;
}

void GfxDevice::SetStereoTarget(int32_t) {}

void GfxDevice::SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    GetAsyncUploadManager().ScheduleAsyncCommands(*this, timeSliceMs, bufferSizeMB);
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.insideFrame = true;
    m_Stats.frameStartTime = NowSeconds();
}

void GfxDevice::EndFrameStats()
{
    if (!m_Stats.insideFrame)
        return;
    m_Stats.insideFrame = false;
    m_Stats.frameTime += float(NowSeconds() - m_Stats.frameStartTime);
}

void GfxDevice::PresentThroughPlatform()
{
    if (const auto present = GetGfxDevicePlatform().presentFrame)
        present(*this);
}
