/*
 * Stands in for a graphics device and keeps an ordered log of the calls made on it, queries
 * included. Each override appends its entry through Record before doing anything else, then stops
 * there, answers from its own state or the configuration, or forwards to the base class. The
 * configuration makes initialization, frame readiness and device validity fail on demand. The log
 * lives inside the device, so the destructor copies it out when the creator supplied a vector for
 * it.
 */
#include "Runtime/GfxDevice/Recording/RecordingGfxDevice.h"

#include <algorithm>
#include <array>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Indexed by the enum's value, so the names must stay in the enum's order and Destroy must remain
// its last entry, since it sets the size. A name left out still compiles: later names shift down
// and the last slot becomes an empty view.
constexpr std::array<std::string_view, size_t(GfxDeviceCall::Destroy) + 1> kCallNames = {
    "Initialize",      "InvalidateState",     "SetInvertProjectionMatrix", "SetSRGBWrite",
    "GetSRGBWrite",    "IsReadyToBeginFrame", "BeginFrame",                "EndFrame",
    "PresentBackBuffer", "PresentFrame",      "EndDynamicVBOFrame",        "IsValidState",
    "HandleInvalidState", "FinishRendering",  "EndGeometryJobFrame",       "SetActiveDisplay",
    "SetStereoTarget", "SetAsyncUploadParams", "ResetFrameStats",          "BeginFrameStats",
    "EndFrameStats",   "Destroy",
};
}  // namespace

std::string_view GetGfxDeviceCallName(GfxDeviceCall call)
{
    // The index is not checked, so the call must be an enumerator no greater than Destroy. The
    // view refers to a string literal and stays valid for the whole run.
    return kCallNames[size_t(call)];
}

// The destroy log is borrowed, not owned: it must outlive the device, or be null when no log is
// wanted.
RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config,
                                       std::vector<RecordedGfxDeviceCall>* destroyLog)
    : GfxDevice(renderer), m_Config(config), m_DestroyLog(destroyLog)
{
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    if (!m_DestroyLog)
        return;
    // Recorded before the copy so that Destroy is the last entry. The assignment replaces whatever
    // the vector held.
    Record(GfxDeviceCall::Destroy);
    *m_DestroyLog = m_Calls;
}

bool RecordingGfxDevice::Initialize()
{
    Record(GfxDeviceCall::Initialize);
    // The attempt is already logged at this point, but the capabilities are left untouched on
    // failure.
    if (m_Config.failInitialize)
        return false;
    // OpenGL ES kinds report the API level of their kind; an unsupported GPU reports no version.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererName = "Recording device";
    // OpenGL ES 2.0 gives level 1 and major version 2, ES 3.x gives level 2 and version 3, and
    // other kinds give level 0 and version 1. An unsupported GPU keeps its level and reports
    // version 0.
    caps.glLevel = m_Renderer == kGfxRendererOpenGLES20 ? 1 : m_Renderer == kGfxRendererOpenGLES3x ? 2 : 0;
    caps.majorVersion = m_Config.unsupportedGPU ? 0 : caps.glLevel + 1;
    caps.minorVersion = 0;
    return true;
}

void RecordingGfxDevice::InvalidateState()
{
    Record(GfxDeviceCall::InvalidateState);
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The flag is logged as 0 or 1; the base class keeps the actual setting.
    Record(GfxDeviceCall::SetInvertProjectionMatrix, invert);
    GfxDevice::SetInvertProjectionMatrix(invert);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Record(GfxDeviceCall::SetSRGBWrite, enable);
    m_SRGBWrite = enable;
}

bool RecordingGfxDevice::GetSRGBWrite() const
{
    // Queries are logged too, so an expected call sequence has to include them.
    Record(GfxDeviceCall::GetSRGBWrite);
    return m_SRGBWrite;
}

bool RecordingGfxDevice::IsReadyToBeginFrame() const
{
    Record(GfxDeviceCall::IsReadyToBeginFrame);
    return !m_Config.notReady;
}

void RecordingGfxDevice::BeginFrame()
{
    Record(GfxDeviceCall::BeginFrame);
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record(GfxDeviceCall::EndFrame);
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentBackBuffer()
{
    Record(GfxDeviceCall::PresentBackBuffer);
    PresentThroughPlatform();
}

void RecordingGfxDevice::PresentFrame(RenderSurfaceBase* surface)
{
    // Only whether a surface was passed is logged, as 1 or 0, so the log never holds a pointer
    // that could go stale.
    Record(GfxDeviceCall::PresentFrame, surface != nullptr);
    GfxDevice::PresentFrame(surface);
}

void RecordingGfxDevice::EndDynamicVBOFrame(uint64_t frameNumber)
{
    Record(GfxDeviceCall::EndDynamicVBOFrame, int64_t(frameNumber));
}

bool RecordingGfxDevice::IsValidState() const
{
    Record(GfxDeviceCall::IsValidState);
    return !m_Config.invalidState;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record(GfxDeviceCall::HandleInvalidState);
    if (!m_Config.recoverFromInvalidState)
        return false;
    // Recovery clears the configured fault, so IsValidState answers true from here on. Without
    // recovery, the device stays invalid however often this is called.
    m_Config.invalidState = false;
    return true;
}

void RecordingGfxDevice::FinishRendering()
{
    Record(GfxDeviceCall::FinishRendering);
}

void RecordingGfxDevice::EndGeometryJobFrame()
{
    Record(GfxDeviceCall::EndGeometryJobFrame);
}

int32_t RecordingGfxDevice::SetActiveDisplay(int32_t displayIndex)
{
    Record(GfxDeviceCall::SetActiveDisplay, displayIndex);
    // The log holds the index that was asked for; the result is whatever the base class decides.
    return GfxDevice::SetActiveDisplay(displayIndex);
}

void RecordingGfxDevice::SetStereoTarget(int32_t eye)
{
    Record(GfxDeviceCall::SetStereoTarget, eye);
}

void RecordingGfxDevice::SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    Record(GfxDeviceCall::SetAsyncUploadParams, timeSliceMs, bufferSizeMB);
    GfxDevice::SetAsyncUploadParams(timeSliceMs, bufferSizeMB);
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record(GfxDeviceCall::ResetFrameStats);
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record(GfxDeviceCall::BeginFrameStats);
    GfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndFrameStats()
{
    Record(GfxDeviceCall::EndFrameStats);
    GfxDevice::EndFrameStats();
}

std::vector<GfxDeviceCall> RecordingGfxDevice::GetCallSequence() const
{
    // Drops the arguments and returns a separate list, which later calls on the device do not
    // change.
    std::vector<GfxDeviceCall> sequence;
    sequence.reserve(m_Calls.size());
    for (const RecordedGfxDeviceCall& recorded : m_Calls)
        sequence.push_back(recorded.call);
    return sequence;
}

size_t RecordingGfxDevice::CountCalls(GfxDeviceCall call) const
{
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(),
                                [call](const RecordedGfxDeviceCall& recorded) { return recorded.call == call; }));
}

// Const because the const queries log through it as well, which requires m_Calls to be mutable.
// Calls with fewer than two arguments leave the rest at their defaults.
void RecordingGfxDevice::Record(GfxDeviceCall call, int64_t first, int64_t second) const
{
    m_Calls.push_back({call, first, second});
}
